// The update's rules apart from its windows: the order of versions, the installation of a
// new program file, which either puts the whole new program in place or leaves the old one,
// the log, and what becomes of a downloaded file (packages encrypted by the openssl tool).

#include "platform/ui/StandardMessage.h"
#include "records/ctvbase2.h"
#include "shared/WebUpdate.h"
#include "support/OpensslTool.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The two programs differ only in their echoed text, so reading the program file tells which one
// is in place.
const QByteArray kNewProgram = "#!/bin/sh\necho new program\n";
const QByteArray kOldProgram = "#!/bin/sh\necho old program\n";

// The package as the program expects it: AES-256-ECB with PKCS #7 padding under the program
// pass phrase, made by openssl.
QByteArray encryptPackage(const QByteArray &plain)
{
    // -K takes the raw key as hex, so the pass phrase's Latin-1 bytes are hex-encoded; the plain
    // package goes in as input and the ciphertext is returned.
    return testsupport::openssl(
        {"enc", "-aes-256-ecb", "-K", QString::fromLatin1(ProgramPassphrase().toLatin1().toHex())}, plain);
}

// Records the standard message dialogs instead of showing them.
class ShownDialogs {
public:
    // Installs a handler that records each standard message and answers 1, keeping the handler it
    // replaced; the destructor puts that one back, so recording lasts only for the object's scope.
    ShownDialogs()
    {
        m_previous = ui::setStandardMessageHandler([this](const ui::StandardMessage &m) {
            shown << m;
            return 1;
        });
    }
    ~ShownDialogs() { ui::setStandardMessageHandler(m_previous); }
    QList<ui::StandardMessage> shown;

private:
    ui::StandardMessageHandler m_previous;
};

} // namespace

class TestWebUpdate : public QObject {
    Q_OBJECT

private slots:
    // 1.10 beats 1.9 because parts compare as numbers, and missing trailing parts count as 0, so
    // 1.0 equals 1.0.0.0.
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
        // Only the sign of CompareVersions is fixed, so it is reduced to -1, 0 or 1 before
        // comparing.
        QCOMPARE((c > 0) - (c < 0), sign);
        // Swapping the arguments must flip the order: for a greater than b, the negated reverse
        // comparison is positive too.
        QCOMPARE(-CompareVersions(b, a) > 0, sign > 0);
    }

    // The new program replaces the old one whole, with the old one's permissions; a write that
    // fails (the disk fills up on the way) leaves the old program as it was, with the German
    // text of a full disk as the reason, and nothing beside it.
    void installProgramFile_data()
    {
        // kind picks the setup: replace an existing program, replace it under a tiny file-size
        // limit, or install with no program present.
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
        // The missing row writes no old program, so before stays empty.
        if (kind != QLatin1String("missing")) {
            testsupport::writeFile(program, kOldProgram);
            QVERIFY(QFile::setPermissions(program, mode));
            before = QFile::permissions(program);
        }

        QString why;
        // The limit is saved before any change so it can be put back right after the call, before
        // the test itself writes or reads files.
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        if (kind == QLatin1String("fulldisk")) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            // 8 bytes is less than kNewProgram holds, so the new program cannot be written whole.
            small.rlim_cur = 8;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        const bool installed = InstallProgramFile(source, program, why);
        ::setrlimit(RLIMIT_FSIZE, &saved);

        QCOMPARE(installed, ok);
        const QStringList left =
            QDir(dir.filePath(QStringLiteral("bin"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // With no program file the install fails with some reason and leaves nothing in bin, not
        // even a partial file.
        if (kind == QLatin1String("missing")) {
            QVERIFY(!why.isEmpty());
            QCOMPARE(left, QStringList());
            return;
        }
        // In the other rows only the program file remains, so no temporary copy is left beside it.
        QCOMPARE(left, QStringList{QStringLiteral("gvq-tabrix")});
        QCOMPARE(testsupport::readFile(program), ok ? kNewProgram : kOldProgram);
        // Replaced or not, the program keeps the permissions it had before.
        QCOMPARE(QFile::permissions(program), before);
        QCOMPARE(why, error);
        // The source file is left untouched either way.
        QCOMPARE(testsupport::readFile(source), kNewProgram);
    }


    // Each line goes to the end of the log file after the date and time.
    void updateLogFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("gvqupdatelog.txt"));
        testsupport::writeFile(file, "frühere Zeile\n");
        const QDateTime before = QDateTime::currentDateTime();
        const UpdateLog log = UpdateLogFile(file);
        log(QStringLiteral("Lade https://server/gvq/update/gvq_update_2.inf"));
        log(QStringLiteral("Keine neuere Version: 1.0"));
        const QStringList lines = QString::fromUtf8(testsupport::readFile(file)).split(u'\n');
        // Four parts: the earlier line, the two new lines, and the empty text after the final
        // newline, which shows that lines are appended and each ends with a newline.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("frühere Zeile"));
        QCOMPARE(lines[3], QString());
        // Each new line is a timestamp to the minute, a space and the text.
        const QRegularExpression form(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d) (.*)$"));
        const QStringList texts{QStringLiteral("Lade https://server/gvq/update/gvq_update_2.inf"),
                                QStringLiteral("Keine neuere Version: 1.0")};
        for (int i = 0; i < 2; ++i) {
            const QRegularExpressionMatch m = form.match(lines[i + 1]);
            QVERIFY2(m.hasMatch(), qPrintable(lines[i + 1]));
            QCOMPARE(m.captured(2), texts[i]);
            const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy hh:mm"));
            QVERIFY(at.isValid());
            // The stamp is cut to minutes, so it may lie up to 59 seconds before the time taken
            // before logging, but never after now.
            QVERIFY(at.secsTo(before) < 60 && at.secsTo(QDateTime::currentDateTime()) >= 0);
        }

    }

    // What becomes of a downloaded file, on real files with a real encrypted package: the version
    // file is left for the update to go on; a package is decrypted, put in place of the program
    // file and its start queued behind the close path; a package that does not decrypt and any
    // other file are deleted; a program file that cannot be replaced stays as it was. Each outcome
    // is told and logged, and nothing is left beside the downloaded file.
    void fileDownloaded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message"); // the last message shown; "%1" the file's path
        QTest::addColumn<QString>("logLine"); // likewise, "%2" the program file

        // Outcomes are stored as ints so the rows can hold them.
        const int goOn = int(TDownloadedFile::GoOn);
        const int stop = int(TDownloadedFile::Stop);
        const int installed = int(TDownloadedFile::Installed);
        const QString done =
            QStringLiteral("Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ...");
        const QString replaced = QStringLiteral("Programm ersetzt: %2");
        // Version files are recognised regardless of case, and are left in place without a message
        // or log line.
        QTest::newRow("version file") << "gvq_update_2.inf"
                                      << "plain" << goOn << QString() << QString();
        QTest::newRow("version file, other case") << "GVQ_Update_2.INF"
                                                  << "plain" << goOn << QString() << QString();
        // Packages are recognised by name regardless of case, with either the GVQ or the JQV
        // prefix.
        QTest::newRow("GVQ-Setup.UPD") << "GVQ-Setup.UPD"
                                       << "package" << installed << done << replaced;
        QTest::newRow("lower case") << "gvq-setup.upd"
                                    << "package" << installed << done << replaced;
        QTest::newRow("JQV-Setup.UPD") << "JQV-Setup.UPD"
                                       << "package" << installed << done << replaced;
        // The stale row adds an older GVQ-Setup.exe to the download folder, which must also be
        // gone afterwards.
        QTest::newRow("an older setup file beside it") << "GVQ-Setup.UPD"
                                                       << "stale" << installed << done << replaced;
        // garbage is the plain program with five bytes added and never encrypted, so it must not
        // decrypt and the package must be deleted.
        QTest::newRow("undecryptable")
            << "GVQ-Setup.UPD"
            << "garbage" << stop
            << QStringLiteral("Update-Fehler!\r\rUpdate-Paket konnte nicht entschlüsselt werden.\r\r"
                              "Update-Paket wurde gelöscht.")
            << QStringLiteral("Update-Paket konnte nicht entschlüsselt werden");
        QTest::newRow("unexpected name")
            << "Setup.exe"
            << "package" << stop
            << QStringLiteral("Unerwarteter Dateiname:\r%1\r\rDatei wird gelöscht - Update wird nicht "
                              "durchgeführt!")
            << QStringLiteral("Unerwarteter Dateiname: %1");
        // Here the program file does not exist; the message and log line only have to begin with
        // these texts, since a reason follows them.
        QTest::newRow("no program file") << "GVQ-Setup.UPD"
                                         << "noprogram" << stop
                                         << QStringLiteral("Das Programm konnte nicht ersetzt werden: ")
                                         << QStringLiteral("Programm nicht ersetzt: ");
    }

    void fileDownloaded()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString download = dir.filePath(QStringLiteral("download"));
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(download) && QDir().mkpath(bin));
        const QString program = bin + QStringLiteral("/gvq-tabrix");
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup;
        QFileDevice::Permissions before;
        if (kind != QLatin1String("noprogram")) {
            testsupport::writeFile(program, kOldProgram);
            QVERIFY(QFile::setPermissions(program, mode));
            before = QFile::permissions(program);
        }
        const QString file = download + u'/' + name;
        // plain is a version text, garbage is unencrypted bytes, and every other kind is the
        // encrypted new program.
        const QByteArray content = kind == QLatin1String("plain")     ? QByteArray("version=99.0\n")
                                   : kind == QLatin1String("garbage") ? kNewProgram + QByteArray(5, 'z')
                                                                      : encryptPackage(kNewProgram);
        // Output beginning with "<openssl" is refused before it is written as the download.
        QVERIFY(!content.startsWith("<openssl"));
        testsupport::writeFile(file, content);
        if (kind == QLatin1String("stale"))
            testsupport::writeFile(download + QStringLiteral("/GVQ-Setup.exe"), "an older setup");

        QList<QPair<QString, QStringList>> launched;
        // The launcher handler only records path and arguments and reports success, so no program
        // starts; the previous handlers are kept so they can be restored after the call.
        const UpdateLauncherHandler prevLauncher =
            SetUpdateLauncherHandler([&launched](const QString &P, const QStringList &A) {
                launched.append({P, A});
                return true;
            });
        // Points the update at the temporary program file instead of the running program's own.
        const ProgramFileHandler prevProgram = SetProgramFileHandler([program] { return program; });
        QStringList logged;
        TDownloadedFile taken;
        QList<ui::StandardMessage> shown;
        {
            // Scoped so the standard message handler is restored right after the call.
            ShownDialogs msgs;
            taken = JQVWebUpdateFileDownloaded(file, [&logged](const QString &Line) { logged << Line; });
            shown = msgs.shown;
        }
        // The new program starts only once the event loop runs again, after the caller's close.
        const qsizetype launchedAtOnce = launched.size();
        // Running queued events here lets a launch queued behind the close path happen, so
        // launched can be checked afterwards.
        QCoreApplication::processEvents();
        SetUpdateLauncherHandler(prevLauncher);
        SetProgramFileHandler(prevProgram);

        QCOMPARE(int(taken), outcome);
        QCOMPARE(launchedAtOnce, 0);
        if (outcome == int(TDownloadedFile::Installed)) {
            QCOMPARE(testsupport::readFile(program), kNewProgram);
            QCOMPARE(QFile::permissions(program), before);
            QCOMPARE(launched.size(), 1);
            QCOMPARE(launched[0].first, program);
            // The new program gets the test's own arguments without the program name.
            QCOMPARE(launched[0].second, QCoreApplication::arguments().mid(1));
        } else {
            QCOMPARE(launched.size(), 0);
            if (kind != QLatin1String("noprogram"))
                QCOMPARE(testsupport::readFile(program), kOldProgram);
            else
                QVERIFY(!QFile::exists(program));
        }
        const QStringList programOnly{QStringLiteral("gvq-tabrix")};
        // bin must hold only the program file, or nothing when there was none.
        QCOMPARE(QDir(bin).entryList(QDir::Files | QDir::Hidden),
                 kind == QLatin1String("noprogram") ? QStringList() : programOnly);
        // Only the version file stays; neither the package nor its setup file is left behind.
        QCOMPARE(QDir(download).entryList(QDir::Files | QDir::Hidden),
                 outcome == int(TDownloadedFile::GoOn) ? QStringList{name} : QStringList());
        if (outcome == int(TDownloadedFile::GoOn))
            QCOMPARE(testsupport::readFile(file), content);

        if (message.isEmpty()) {
            QCOMPARE(shown.size(), 0);
            QCOMPARE(logged, QStringList());
            return;
        }
        QVERIFY(!shown.isEmpty());
        // Only rows whose message holds %1 get the downloaded file's path filled in.
        const QString expected = message.contains(QStringLiteral("%1")) ? message.arg(file) : message;
        // The no-program text goes on with a reason after the expected start, so only its start is
        // compared, and it must be longer.
        if (kind == QLatin1String("noprogram"))
            QVERIFY2(shown.last().text.startsWith(expected) && shown.last().text.size() > expected.size(),
                     qPrintable(shown.last().text));
        else
            QCOMPARE(shown.last().text, expected);
        // Only an installed package is reported as information; every failure is an error, and
        // each message has just OK.
        QCOMPARE(shown.last().type, outcome == int(TDownloadedFile::Installed)
                                        ? ui::StandardMessageType::Information
                                        : ui::StandardMessageType::Error);
        QCOMPARE(shown.last().buttons, unsigned(ui::StandardButton::OK));
        // Each outcome that shows a message writes exactly one log line.
        QCOMPARE(logged.size(), 1);
        QString line = logLine;
        if (line.contains(QStringLiteral("%1")))
            line = line.arg(file);
        // %2 is filled with replace, not arg: arg fills the lowest-numbered marker present, so on
        // a text holding only %2 it would put the file's path there.
        if (line.contains(QStringLiteral("%2")))
            line.replace(QStringLiteral("%2"), program);
        if (kind == QLatin1String("noprogram"))
            QVERIFY2(logged[0].startsWith(line) && logged[0].size() > line.size(), qPrintable(logged[0]));
        else
            QCOMPARE(logged[0], line);
    }
};

QTEST_GUILESS_MAIN(TestWebUpdate)
#include "tst_webupdate.moc"
