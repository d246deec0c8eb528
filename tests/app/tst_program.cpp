// The program as its main() puts it together, ended from outside: a child process of this test
// runs the real main window on a packed grade file, the test sends it SIGTERM or SIGHUP, and the
// settings file and the grade file afterwards show that the program's end ran as on closing
// the window: the session's change is in the settings, the file is packed again with its
// archive password, an open entry is saved (or given up when refused).

#include "app/Program.h"
#include "core/JQVIniFile.h"
#include "core/JQVStart.h"
#include "core/ctv.h"
#include "platform/db/Table.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Application.h"
#include "platform/zip/Archive.h"
#include "support/OpenFileScript.h"
#include "support/PasswortEingabeScript.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"
#include "fixtures/GradeFile.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

namespace {

const QString kZipPw = QStringLiteral("grün");
constexpr int kZoom = 7;

// --- the child: the real program on dir/x.gvz -----------------------------------------------

// What the child has open when it reports that it is ready for the signal.
enum class Situation {
    Idle,
    ModalBox,
    ValidEntry,
    RefusedEntry,
    // The teacher has entered a grade and closed the window; the close shows a box: the archive
    // password for a file that was found unpacked, or whether to overwrite an archive that
    // another program put beside the file meanwhile.
    ClosingArchivePassword,
    ClosingOverwrite,
    // The start-up shows a box (a settings file it refuses), or ended in an exception.
    StartUpBox,
    StartUpThrows,
};

int runChild(char **argv)
{
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const auto situation = Situation(QByteArray(argv[3]).toInt());
    // The program reads its command line from the application: the data folder only.
    int appArgc = 2;
    QByteArray sv = "SV=" + dir.toLocal8Bit();
    char *appArgv[] = {argv[0], sv.data(), nullptr};
    ui::Application application(appArgc, appArgv);
    app::prepareApplication(application);

    // A file found unpacked is announced at start-up; the teacher reads the note and goes on.
    std::unique_ptr<ScriptedMessages> startUpNotes;
    if (situation == Situation::ClosingArchivePassword)
        startUpNotes = std::make_unique<ScriptedMessages>();
    // The first box of the start-up throws, as a failed allocation would have: the start-up
    // ends in an exception, which the event boundary shows.
    MessageHandler previousMessages;
    if (situation == Situation::StartUpThrows)
        previousMessages = SetMessageHandler([thrown = false](const ShownMessage &) mutable -> int {
            if (!std::exchange(thrown, true))
                throw std::runtime_error("Abbruch beim Start");
            return MsgResult::OK;
        });

    app::Program program;
    TFJQV &w = program.window();
    w.show();

    OpenFileScript files;
    files.answers << QDir(dir).filePath(QStringLiteral("x.gvz"));
    auto archivePassword = std::make_unique<PasswortEingabeScript>(QList<PasswortEingabeScript::Answer>{{kZipPw, true}});

    const auto ready = [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    };
    // Ready once a modal window is up (the box of the start-up or of the close).
    auto *boxShown = new QTimer(&w);
    QObject::connect(boxShown, &QTimer::timeout, &w, [&, boxShown] {
        if (!QApplication::activeModalWidget())
            return;
        boxShown->stop();
        ready();
    });
    if (situation == Situation::StartUpBox || situation == Situation::StartUpThrows) {
        boxShown->start(10);
        application.exec();
        if (previousMessages)
            SetMessageHandler(previousMessages);
        return 0;
    }

    // Once the start-up has run, the teacher opens the file (a file found unpacked is open
    // already).
    auto *poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, &w, [&, poll] {
        if (!w.StartedUp() || !w.Action_GVQDateiOpen->isEnabled() || QApplication::activeModalWidget())
            return;
        poll->stop();
        startUpNotes.reset();
        if (situation != Situation::ClosingArchivePassword)
            w.Action_GVQDateiOpen->trigger();
        archivePassword.reset();
        if (!JQVDat.IsOpenDBGVQ) {
            std::fputs("not opened\n", stdout);
            std::fflush(stdout);
            return;
        }
        w.atb_Zoom->setValue(kZoom);
        grid::Grid &g = *w.asgLeistungsdaten;
        switch (situation) {
        case Situation::Idle:
            ready();
            break;
        case Situation::ModalBox: {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Wirklich?"),
                            QMessageBox::Yes | QMessageBox::No, &w);
            QTimer::singleShot(0, &box, ready);
            box.exec();
            break;
        }
        case Situation::ValidEntry:
        case Situation::RefusedEntry: {
            g.setCurrentCell(JQVDat.Spalten.Noten, 1);
            auto *edit = g.editCell(JQVDat.Spalten.Noten, 1) ? qobject_cast<QLineEdit *>(g.editor()) : nullptr;
            if (!edit) {
                // Said at once: the test would otherwise wait for "ready" in vain.
                std::fputs("no editor on the grade cell\n", stdout);
                std::fflush(stdout);
                return;
            }
            edit->setText(situation == Situation::ValidEntry ? QStringLiteral("1") : QStringLiteral("9"));
            ready();
            break;
        }
        case Situation::ClosingArchivePassword:
        case Situation::ClosingOverwrite:
            g.setCurrentCell(JQVDat.Spalten.Noten, 1);
            if (!g.editCell(JQVDat.Spalten.Noten, 1))
                return;
            if (auto *edit = qobject_cast<QLineEdit *>(g.editor()))
                edit->setText(QStringLiteral("1"));
            if (!g.commitEdit())
                return;
            if (situation == Situation::ClosingOverwrite) {
                QFile other(QDir(dir).filePath(QStringLiteral("x.gvz")));
                if (!other.open(QIODevice::WriteOnly) || other.write("anderes Archiv") < 0)
                    return;
            }
            boxShown->start(10);
            QTimer::singleShot(0, &w, [&w] { w.close(); });
            break;
        case Situation::StartUpBox:
        case Situation::StartUpThrows:
            break;
        }
    });
    poll->start(10);
    application.exec();
    if (previousMessages)
        SetMessageHandler(previousMessages);
    return 0;
}

} // namespace

// --- the test -----------------------------------------------------------------------------------

class TestProgramEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> m_p;

    QString path(const QString &name) const { return m_p->dir.filePath(name); }

    // dir/x.gvz: one entry x.gvq, two pupils of class 5a with grade "2" (Leistung_ID 10 and 11).
    void writePackedFile()
    {
        QDir().mkpath(path("src"));
        fixtures::twoPupils().write(path("src/x.gvq"));
        archive::writeOneEntry(path("x.gvz"), "x.gvq", path("src/x.gvq"), kZipPw, 8, 6);
        QDir(path("src")).removeRecursively();
    }

    QStringList gradeFilesOnDisk() const
    {
        return QDir(m_p->dir.path())
            .entryList({"*.gvq", "*.gvz", "*-journal", ".*"}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The grade of the first row (Abel) in the database fn.
    QString gradeIn(QString fn)
    {
        if (!m_p->dm.OpenDBGVQ(fn))
            return QStringLiteral("<not opened>");
        db::Table t(m_p->dm.conGVQ, QStringLiteral("SchuelerLeistungsDaten"));
        t.open();
        const QString grade = t.locate(QStringLiteral("Leistung_ID"), 10) ? t.asString(QStringLiteral("NotenKrz"))
                                                                         : QStringLiteral("<no row>");
        t.close();
        m_p->dm.CloseDBGVQ(fn);
        return grade;
    }

    // The grade of the first row (Abel) in the archive, read with its password.
    QString packedGrade()
    {
        archive::Reader reader(path("x.gvz"));
        QFile out(path("check.gvq"));
        if (!out.open(QIODevice::WriteOnly))
            return QStringLiteral("<not written>");
        reader.extract(0, kZipPw, out);
        out.close();
        return gradeIn(out.fileName());
    }

    TJQVDat settingsOfDir() const
    {
        TJQVDat dat = InitialJQVDat();
        ReadParams(dat, {QStringLiteral("SV=") + m_p->dir.path()});
        InitPaths(dat);
        return dat;
    }

    // Starts the child in situation and waits until it says it is ready for the signal: what it
    // said ("ready"), or what it had said when it stopped talking.
    QByteArray startChild(QProcess &child, Situation situation)
    {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), m_p->dir.path(), QString::number(int(situation))});
        if (!child.waitForStarted())
            return "<not started>";
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        return said.trimmed();
    }

    // Sends the signals; the child must end as a program ends normally.
    static void endChild(QProcess &child, const QList<int> &sent)
    {
        for (int s : sent)
            QCOMPARE(::kill(pid_t(child.processId()), s), 0);
        QVERIFY2(child.waitForFinished(60000), "the program did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

private slots:
    void init() { m_p = std::make_unique<TestProgram>(); }
    void cleanup() { m_p.reset(); }

    void endsAsOnClosing_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QString>("grade");
        QTest::newRow("SIGTERM") << int(Situation::Idle) << QList<int>{SIGTERM} << "2";
        QTest::newRow("SIGHUP") << int(Situation::Idle) << QList<int>{SIGHUP} << "2";
        QTest::newRow("SIGTERM twice") << int(Situation::Idle) << QList<int>{SIGTERM, SIGTERM} << "2";
        QTest::newRow("SIGTERM over a modal box") << int(Situation::ModalBox) << QList<int>{SIGTERM} << "2";
        QTest::newRow("SIGTERM, then SIGHUP, over a modal box")
            << int(Situation::ModalBox) << QList<int>{SIGTERM, SIGHUP} << "2";
        QTest::newRow("SIGTERM with a valid entry open") << int(Situation::ValidEntry) << QList<int>{SIGTERM} << "1";
        QTest::newRow("SIGTERM with a refused entry open")
            << int(Situation::RefusedEntry) << QList<int>{SIGTERM} << "2";
    }

    void endsAsOnClosing()
    {
        QFETCH(int, situation);
        QFETCH(QList<int>, sent);
        QFETCH(QString, grade);
        writePackedFile();

        QProcess child;
        QCOMPARE(startChild(child, Situation(situation)), QByteArray("ready"));
        // The file is open, so unpacked.
        QCOMPARE(gradeFilesOnDisk().filter(QStringLiteral("x.gvq")).size(), 1);
        endChild(child, sent);
        if (QTest::currentTestFailed())
            return;

        // Packed again with its password; nothing unpacked left beside it.
        QCOMPARE(gradeFilesOnDisk(), QStringList{QStringLiteral("x.gvz")});
        QCOMPARE(packedGrade(), grade);

        // The settings hold the session's change and the file in use.
        TJQVDat dat = settingsOfDir();
        bool neu = true;
        ReadIniFile(dat, neu);
        QVERIFY(!neu);
        QCOMPARE(dat.Formularfenster.ZoomFaktor, kZoom);
        QCOMPARE(dat.GVQFileModus.FN, path("x.gvz"));
    }

    // A request to end that comes while the close shows a box answers the box as Escape does
    // and lets the close run to its end: the settings are written and the grade entered is in
    // the database, which stays unpacked since packing was not agreed to.
    void endsWhileTheCloseAsks_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("archive password, SIGTERM")
            << int(Situation::ClosingArchivePassword) << QList<int>{SIGTERM} << QStringList{"x.gvq"};
        QTest::newRow("archive password, SIGHUP")
            << int(Situation::ClosingArchivePassword) << QList<int>{SIGHUP} << QStringList{"x.gvq"};
        QTest::newRow("overwrite the archive, SIGTERM")
            << int(Situation::ClosingOverwrite) << QList<int>{SIGTERM} << QStringList{"x.gvq", "x.gvz"};
        QTest::newRow("overwrite the archive, SIGTERM twice and SIGHUP")
            << int(Situation::ClosingOverwrite) << QList<int>{SIGTERM, SIGTERM, SIGHUP}
            << QStringList{"x.gvq", "x.gvz"};
    }
    void endsWhileTheCloseAsks()
    {
        QFETCH(int, situation);
        QFETCH(QList<int>, sent);
        QFETCH(QStringList, files);
        if (Situation(situation) == Situation::ClosingArchivePassword) {
            // Left unpacked by an earlier session, whose settings still name the archive.
            fixtures::twoPupils().write(path("x.gvq"));
            TJQVDat dat = settingsOfDir();
            dat.GVQFileModus.FN = path("x.gvz");
            WriteIniFile(dat);
        } else {
            writePackedFile();
        }

        QProcess child;
        QCOMPARE(startChild(child, Situation(situation)), QByteArray("ready"));
        endChild(child, sent);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(gradeFilesOnDisk(), files);
        QCOMPARE(gradeIn(path("x.gvq")), QStringLiteral("1"));
        TJQVDat dat = settingsOfDir();
        bool neu = true;
        ReadIniFile(dat, neu);
        QCOMPARE(dat.Formularfenster.ZoomFaktor, kZoom);
        QCOMPARE(dat.GVQFileModus.FN, path("x.gvq"));
    }

    // A settings file that is no file (a named pipe, a link to a device) is refused with the
    // message of a damaged one, without blocking or reading without end; a start-up that ended
    // in an exception does not count as running. A request to end ends the program either way,
    // and the settings entry stays as it was.
    void endsAfterAStartUpThatFailed_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("settings");
        QTest::newRow("settings file a named pipe") << int(Situation::StartUpBox) << "pipe";
        QTest::newRow("settings file a link to /dev/zero") << int(Situation::StartUpBox) << "zero";
        QTest::newRow("start-up ended in an exception") << int(Situation::StartUpThrows) << "damaged";
    }
    void endsAfterAStartUpThatFailed()
    {
        QFETCH(int, situation);
        QFETCH(QString, settings);
        const QString ini = path("Ini/GVQ.ini");
        QVERIFY(QDir().mkpath(path("Ini")));
        if (settings == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        else if (settings == "zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        else
            testsupport::writeFile(ini, "kaputt\r\n");

        QProcess child;
        QCOMPARE(startChild(child, Situation(situation)), QByteArray("ready"));
        endChild(child, {SIGTERM});
        if (QTest::currentTestFailed())
            return;

        struct stat after {};
        QCOMPARE(::lstat(QFile::encodeName(ini).constData(), &after), 0);
        if (settings == "pipe")
            QVERIFY(S_ISFIFO(after.st_mode));
        else if (settings == "zero")
            QCOMPARE(QFileInfo(ini).symLinkTarget(), QStringLiteral("/dev/zero"));
        else
            QCOMPARE(testsupport::readFile(ini), QByteArray("kaputt\r\n"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv);
    QApplication application(argc, argv);
    TestProgramEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
