// The update's rules apart from its windows: the order of versions and the installation of a
// new program file, which either puts the whole new program in place or leaves the old one.

#include "shared/WebUpdate.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QByteArray kNewProgram = "#!/bin/sh\necho new program\n";
const QByteArray kOldProgram = "#!/bin/sh\necho old program\n";


} // namespace

class TestWebUpdate : public QObject {
    Q_OBJECT

private slots:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << 1;
        QTest::newRow("missing numbers count 0") << "1.0"
                                                 << "1.0.0.0" << 0;
        QTest::newRow("build number") << "1.0.0.1"
                                      << "1.0.0.0" << 1;
        QTest::newRow("older") << "0.99"
                               << "1.0" << -1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = CompareVersions(a, b);
        QCOMPARE((c > 0) - (c < 0), sign);
        QCOMPARE(-CompareVersions(b, a) > 0, sign > 0);
    }

    // The new program replaces the old one whole, with the old one's permissions; a write that
    // fails (the disk fills up on the way) leaves the old program as it was, with the German
    // text of a full disk as the reason, and nothing beside it.
    void installProgramFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("replaced") << "replace" << true << QString();
        QTest::newRow("full disk") << "fulldisk" << false
                                   << QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
        QTest::newRow("no program file") << "missing" << false << QString();
    }

    void installProgramFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath(QStringLiteral("GVQ-Setup.exe"));
        testsupport::writeFile(source, kNewProgram);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        const QString program = dir.filePath(QStringLiteral("bin/gvq-tabrix"));
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup;
        QFileDevice::Permissions before;
        if (kind != QLatin1String("missing")) {
            testsupport::writeFile(program, kOldProgram);
            QVERIFY(QFile::setPermissions(program, mode));
            before = QFile::permissions(program);
        }

        QString why;
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        if (kind == QLatin1String("fulldisk")) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            small.rlim_cur = 8;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        const bool installed = InstallProgramFile(source, program, why);
        ::setrlimit(RLIMIT_FSIZE, &saved);

        QCOMPARE(installed, ok);
        const QStringList left =
            QDir(dir.filePath(QStringLiteral("bin"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (kind == QLatin1String("missing")) {
            QVERIFY(!why.isEmpty());
            QCOMPARE(left, QStringList());
            return;
        }
        QCOMPARE(left, QStringList{QStringLiteral("gvq-tabrix")});
        QCOMPARE(testsupport::readFile(program), ok ? kNewProgram : kOldProgram);
        QCOMPARE(QFile::permissions(program), before);
        QCOMPARE(why, error);
        QCOMPARE(testsupport::readFile(source), kNewProgram);
    }
};

QTEST_GUILESS_MAIN(TestWebUpdate)
#include "tst_webupdate.moc"
