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

namespace {

const QString kZipPw = QStringLiteral("grün");
constexpr int kZoom = 7;

// --- the child: the real program on dir/x.gvz -----------------------------------------------

// What the child has open when it reports that it is ready for the signal.
enum class Situation { Idle, ModalBox, ValidEntry, RefusedEntry };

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
    // Once the start-up has run, the teacher opens the file.
    auto *poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, &w, [&, poll] {
        if (!w.StartedUp() || !w.Action_GVQDateiOpen->isEnabled() || QApplication::activeModalWidget())
            return;
        poll->stop();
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
        case Situation::RefusedEntry:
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
    });
    poll->start(10);
    application.exec();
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

    // The grade of the first row (Abel) in the archive, read with its password.
    QString packedGrade()
    {
        archive::Reader reader(path("x.gvz"));
        QFile out(path("check.gvq"));
        if (!out.open(QIODevice::WriteOnly))
            return QStringLiteral("<not written>");
        reader.extract(0, kZipPw, out);
        out.close();
        QString fn = out.fileName();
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
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), m_p->dir.path(), QString::number(situation)});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        QCOMPARE(said.trimmed(), QByteArray("ready"));
        // The file is open, so unpacked.
        QCOMPARE(gradeFilesOnDisk().filter(QStringLiteral("x.gvq")).size(), 1);

        for (int s : sent)
            QCOMPARE(::kill(pid_t(child.processId()), s), 0);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        // Packed again with its password; nothing unpacked left beside it.
        QCOMPARE(gradeFilesOnDisk(), QStringList{QStringLiteral("x.gvz")});
        QCOMPARE(packedGrade(), grade);

        // The settings hold the session's change and the file in use.
        TJQVDat dat = InitialJQVDat();
        ReadParams(dat, {QStringLiteral("SV=") + m_p->dir.path()});
        InitPaths(dat);
        bool neu = true;
        ReadIniFile(dat, neu);
        QVERIFY(!neu);
        QCOMPARE(dat.Formularfenster.ZoomFaktor, kZoom);
        QCOMPARE(dat.GVQFileModus.FN, path("x.gvz"));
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
