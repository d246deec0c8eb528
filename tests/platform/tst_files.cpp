#include "platform/os/Files.h"

#include "support/QuietConsole.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// The system's own words for an errno value, as the boxes showed them before.
QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The causes a teacher meets at the grade file, its folder, the protocol and the settings file.
const QList<int> kTeacherErrors = {ENOENT, EACCES,  EPERM, EROFS,  EISDIR, ENOTDIR, ELOOP, ENAMETOOLONG,
                                   EBUSY,  ETXTBSY, EIO,   EMFILE, ENOSPC, EDQUOT,  EFBIG};

} // namespace

class TestOsFiles : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnQtWarnings(); }

    // Each cause a teacher can meet is named in German, without the system's English words and
    // without falling back to a bare number.
    void teacherErrorsAreNamed_data()
    {
        QTest::addColumn<int>("error");
        for (const int e : kTeacherErrors)
            QTest::newRow(::strerrorname_np(e)) << e;
    }

    void teacherErrorsAreNamed()
    {
        QFETCH(int, error);
        const QString text = os::systemErrorText(error);
        QVERIFY2(!text.contains(systemWords(error), Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Fehler Nr.")), qPrintable(text));
        QVERIFY2(text.endsWith(QLatin1Char('.')), qPrintable(text));
    }

    // Different causes are told apart; only the ones that leave the teacher the same remedy (no
    // room for the file) share their text.
    void causesAreToldApart()
    {
        QSet<QString> texts;
        for (const int e : kTeacherErrors)
            texts.insert(os::systemErrorText(e));
        QCOMPARE(os::systemErrorText(EDQUOT), os::systemErrorText(ENOSPC));
        QCOMPARE(os::systemErrorText(EFBIG), os::systemErrorText(ENOSPC));
        QCOMPARE(texts.size(), kTeacherErrors.size() - 2);
    }

    // Any other cause is a German sentence with its number; the system's English stays out.
    void otherErrorsGiveTheirNumber_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("protocol error")
            << int(EPROTO)
            << QStringLiteral("Das Betriebssystem meldet den Fehler Nr. %1 (EPROTO).").arg(EPROTO);
        QTest::newRow("connection reset")
            << int(ECONNRESET)
            << QStringLiteral("Das Betriebssystem meldet den Fehler Nr. %1 (ECONNRESET).").arg(ECONNRESET);
        QTest::newRow("no such number")
            << 4242 << QStringLiteral("Das Betriebssystem meldet den Fehler Nr. 4242.");
    }

    void otherErrorsGiveTheirNumber()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(os::systemErrorText(error), text);
    }

    // Real failures of the file routines reach the caller in German.
    void realFailuresReadGerman_data()
    {
        QTest::addColumn<QString>("source"); // relative to a fresh folder
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << "fehlt.gvq"
                                 << "Die Datei oder der Ordner ist nicht vorhanden.";
        QTest::newRow("a folder") << "ordner"
                                  << "Der Name bezeichnet einen Ordner, keine Datei.";
        QTest::newRow("a file as folder") << "datei/x.gvq"
                                          << "Ein Teil des Pfades ist kein Ordner.";
        QTest::newRow("link loop") << "schleife/x.gvq"
                                   << "Der Pfad enthält zu viele oder im Kreis verweisende Verknüpfungen.";
        QTest::newRow("name too long") << QString(300, QLatin1Char('n')) + ".gvq"
                                       << "Der Dateiname oder der Pfad ist zu lang.";
    }

    void realFailuresReadGerman()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
        QFile file(dir.filePath(QStringLiteral("datei")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(
            QFile::link(dir.filePath(QStringLiteral("schleife")), dir.filePath(QStringLiteral("schleife"))));
        QString error;
        QVERIFY(
            !os::copyFileReplacing(dir.filePath(source), dir.filePath(QStringLiteral("ziel.gvq")), &error));
        QCOMPARE(error, text);
    }
};

QTEST_GUILESS_MAIN(TestOsFiles)
#include "tst_files.moc"
