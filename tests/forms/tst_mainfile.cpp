// The main window's file actions on the real window, offscreen, with scripted dialogs and a fixed
// clock: open, close, back up and restore, with plain and packed grade files and armoured files.

#include "BuildSecrets.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "forms/dialogs/mAboutScreen.h"
#include "forms/dialogs/mFoerderMassnahmen.h"
#include "forms/dialogs/mJQVPara.h"
#include "forms/dialogs/mJQVWebUpdateWizard.h"
#include "forms/dialogs/mKlassenarbeiten.h"
#include "forms/dialogs/mLDImport.h"
#include "forms/main/mJQVMain.h"
#include "jet/Journal.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/grid/Grid.h"
#include "platform/os/DateTime.h"
#include "platform/zip/Archive.h"
#include "protection/mPasswortEingabe.h"
#include "support/AuswahlScript.h"
#include "support/ExportScript.h"
#include "support/OpenFileScript.h"
#include "support/PasswortEingabeScript.h"
#include "support/QuietConsole.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"
#include "support/ZipTool.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include <sys/file.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The archive password for every packed file the tests build; the scripted password dialogs answer
// with it whenever an archive must be unpacked or packed again.
const QString kZipPw = QStringLiteral("grün");
// The caption of the archive password dialog, compared with what PasswortEingabeScript records in
// Asked to tell which password was asked for.
const QString kArchivePrompt = QStringLiteral("ZIP-Archiv Passwort");
// The caption of the login password dialog, asked after the database itself is opened; compared
// against Asked like kArchivePrompt.
const QString kLoginPrompt = QStringLiteral("Vestra-Passwort eingeben");
// The exact text, with its carriage-return line break, that an action needing a logged-in file
// shows when there is none; tests compare it whole.
const QString kNoFile = QStringLiteral("Es ist keine Notendatei geöffnet.\rBitte öffnen Sie die Notendatei (F5) und "
                                       "melden Sie sich mit Ihrem Passwort an.");

// Every action of the main window, and whether it needs a grade file the teacher logged in to
// (and so says, without one, that none is open).
const QList<QPair<QString, bool>> kActions{
    {"Action_GVQDateiOpen", false},      {"Action_GVQDateiClose", false},
    {"Action_NotendateiStore", true},    {"Action_NotendateiRestore", true},
    {"Action_LDPrint", true},            {"Action_LDExport", true},
    {"Action_Close", false},             {"Action_LDImport", true},
    {"Action_LDFilterAdd", false},       {"Action_LDFilterDo", false},
    {"Action_LDFilterDel", false},       {"Action_LDFilterSub", false},
    {"Action_KlassenArbeitenEdit", true}, {"Action_NoteCopy", true},
    {"Action_LDEdit", true},             {"Action_FoerdermassnahmenEdit", true},
    {"Action_JQVParaEdit", false},       {"Action_EingabeHilfe", true},
    {"Action_AboutShow", false},         {"Action_ManualShow", false},
    {"Action_ModulUpdateCheck", false}};

} // namespace

// Each test slot runs against a fresh TestProgram built in init() and destroyed in cleanup(). The
// window reads and writes the globals JQVDat and UpdatingGrid, so each start() resets them before
// a window is made. Helpers build grade files in the program's folder, open them through the
// scripted file dialog and read back what the grid shows.
class TestMainFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> m_p;

    // Resolves a name inside the program folder of the current test. Every fixture, backup and
    // archive the tests check lives there.
    QString path(const QString &name) const { return m_p->dir.filePath(name); }

    // Builds a fresh main window on that folder and lets it run its start-up work. The test can
    // then act on a window that has already loaded whatever the settings name.
    std::unique_ptr<TFJQV> start()
    {
        // JQVDat and UpdatingGrid are globals that outlive a window. Without this reset, a file
        // name, open flag or grid state left by the last window or test would carry into this one.
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
        // The "SV=" argument points the window at the test folder. The first open dialog starts
        // there: openDialogStartsAtTheFileInUse checks the folder against JQVDat.SVPath.
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        // Runs queued events so anything the window schedules while it is shown has finished
        // before the caller triggers actions or reads the grid.
        QCoreApplication::processEvents();
        return w;
    }

    // Closes and destroys the window with every message box answered silently, so closing, and any
    // repacking it does, cannot block or fail a test on a box. The pointer is null afterwards, and
    // tests may assign a new start() to it.
    static void closeQuietly(std::unique_ptr<TFJQV> &w)
    {
        UpdatingGrid = false;
        ScriptedMessages quiet;
        w->close();
        w.reset();
    }

    // A grade file whose two pupils carry the marker in their names, so the rows on screen tell
    // which file (or backup) was loaded.
    QString gradeFile(const QString &fn, const QString &marker, const QString &hash = {})
    {
        // Returns the path the fixture was written to, so a call can both create the file and name
        // it for the dialog.
        return fixtures::twoPupils(marker, hash).write(fn);
    }

    // A packed grade file: the archive name as given, its one entry the database of the same
    // base name.
    QString packedFile(const QString &zipName, const QString &marker, const QString &hash = {})
    {
        // The entry takes the archive's base name with a lower-case ".gvq": "NOTEN.GVZ" holds
        // "NOTEN.gvq", and "x.gvz" holds "x.gvq". packedFileOpensAndClosesUnderItsName relies on
        // this when it expects the unpacked name.
        const QString entry = QFileInfo(zipName).completeBaseName() + ".gvq";
        // The database is built in a scratch subfolder, so it never lies beside the archive under
        // the name the program will unpack to.
        QDir().mkpath(path("src"));
        gradeFile(path("src/" + entry), marker, hash);
        archive::writeOneEntry(path(zipName), entry, path("src/" + entry), kZipPw, 8, 6);
        // Removing the scratch folder leaves the archive as the only trace, which the
        // gradeFilesOnDisk comparisons of later tests depend on.
        QDir(path("src")).removeRecursively();
        return path(zipName);
    }

    // Collects the non-empty name cells of the performance grid, skipping row 0. After a close the
    // grid keeps empty rows, so the list is empty rather than stale.
    static QStringList pupils(TFJQV &w)
    {
        QStringList l;
        // Row 0 is never read; pupils start at row 1.
        for (int r = 1; r < w.asgLeistungsdaten->rowCount(); ++r)
            if (!w.asgLeistungsdaten->cell(JQVDat.Spalten.VNName, r).isEmpty())
                l << w.asgLeistungsdaten->cell(JQVDat.Spalten.VNName, r);
        return l;
    }

    // Takes the part after the first ", " in the first pupil's name. A row named "Abel, NEU" gives
    // "NEU", which tells which file or backup is on screen. Returns an empty string when no pupil
    // is shown.
    static QString marker(TFJQV &w)
    {
        const QStringList l = pupils(w);
        return l.isEmpty() ? QString() : l.first().section(QStringLiteral(", "), 1);
    }

    // Lists databases and archives in both letter cases, journals and hidden files, so any
    // leftover of an unpack, repack or restore shows up. QDir::Name without IgnoreCase sorts upper
    // case first, which is why "NOTEN.gvq" comes before "a.gvq".
    QStringList gradeFilesOnDisk() const
    {
        return QDir(m_p->dir.path())
            .entryList({"*.gvq", "*.GVQ", "*.gvz", "*.GVZ", "*-journal", ".*"}, QDir::Files | QDir::Hidden,
                       QDir::Name);
    }

    // The message texts of the protocol file's lines.
    QStringList protocol() const
    {
        // The protocol file is read as Latin-1 and split on CRLF. Only the text between <m> and
        // </m> of each line is kept, so tests compare messages without their surrounding fields.
        QStringList texts;
        for (const QString &line :
             QString::fromLatin1(readFile(JQVDat.LProtFN)).split("\r\n", Qt::SkipEmptyParts))
            texts << line.section("<m>", 1).section("</m>", 0, 0);
        return texts;
    }

    // Opens FN through the open action, answering the archive password when there is one.
    static void openByDialog(TFJQV &w, const QString &fn, QList<PasswortEingabeScript::Answer> passwords = {})
    {
        // The file dialog answers with fn. The password script answers each prompt in turn from
        // passwords. Both scripts stay active only for this call.
        OpenFileScript files;
        files.answers << fn;
        PasswortEingabeScript pw(passwords);
        w.Action_GVQDateiOpen->trigger();
        // Every scripted password must have been used. Too few prompts, such as an archive never
        // asked for, fails here instead of leaving answers for a later step.
        QCOMPARE(pw.Remaining(), 0);
    }

    // Runs the mdb-export tool on the database and returns the table as CSV text. The result is
    // empty when the tool is missing or the table cannot be read. Tests use it to read what really
    // lies in a file, independent of the program's own connection.
    static QByteArray mdbExport(const QString &fn,
                                const QString &table = QStringLiteral("SchuelerLeistungsDaten"))
    {
        QProcess p;
        p.start(QStringLiteral("mdb-export"), {fn, table});
        // Waits at most 60000 ms for the tool to finish.
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }

private slots:
    // Any Qt warning fails the run, both in the case-wide setup and again per test below.
    void initTestCase() { FailOnQtWarnings(); }
    void init()
    {
        FailOnQtWarnings();
        // The fixed clock makes backup names predictable: each backup carries the stamp
        // "_S_2018_11_09-07_05_03", as the backup rows expect.
        m_p = std::make_unique<TestProgram>(QDateTime(QDate(2018, 11, 9), QTime(7, 5, 3)));
        // Opening and closing a packed file go through these two handlers. Without them the tests
        // could not unpack or repack archives.
        m_p->dm.SetOpenPackedFileHandler(OpenGVZFile);
        m_p->dm.SetClosePackedFileHandler(CloseGVZFile);
    }

    // Destroying the program after each test keeps one test's folder and data module from reaching
    // the next.
    void cleanup() { m_p.reset(); }

    void openDialogStartsAtTheFileInUse()
    {
        // Checks where the open dialog starts. With nothing opened it starts in the program folder
        // with no file selected. After a file is opened it starts in that file's folder with the
        // file preselected. A cancel or a missing file changes nothing.
        ScriptedMessages msgs;
        auto w = start();
        OpenFileScript files;
        w->Action_GVQDateiOpen->trigger();
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests[0].folder, JQVDat.SVPath);
        QVERIFY(files.requests[0].fileName.isEmpty());
        QCOMPARE(files.requests[0].filter, QStringLiteral("Notenmodul-Dateien (*.gvq *.GVQ *.gvz *.GVZ);;"
                                                          "unkomprimierte Notenmodul-Dateien (*.gvq *.GVQ);;"
                                                          "komprimierte Notenmodul-Dateien (*.gvz *.GVZ)"));

        QDir().mkpath(path("sub"));
        const QString fn = gradeFile(path("sub/a.gvq"), "A");
        openByDialog(*w, fn);
        QCOMPARE(marker(*w), QStringLiteral("A"));
        // Two answers are queued for the next two dialogs: an empty string stands for Cancel, and
        // the second is a name with no file behind it.
        files.answers << QString() << path("fehlt.gvq");
        w->Action_GVQDateiOpen->trigger(); // cancelled
        w->Action_GVQDateiOpen->trigger(); // a name that is no file
        QCOMPARE(files.requests.size(), 3);
        QCOMPARE(files.requests[1].folder, path("sub"));
        QCOMPARE(files.requests[1].fileName, fn);
        // Neither did anything: the file is open and shown as before.
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), QStringLiteral("A"));
        QVERIFY(msgs.shown().isEmpty());
        closeQuietly(w);
    }

    void packedFileOpensAndClosesUnderItsName()
    {
        // While a packed file is open, only its unpacked database lies beside the other files,
        // under the archive's base name with ".gvq". Closing packs it back under the original
        // "NOTEN.GVZ", clears both grids and forgets the archive password.
        ScriptedMessages msgs;
        auto w = start();
        const QString plain = gradeFile(path("a.gvq"), "A");
        const QString zip = packedFile("NOTEN.GVZ", "P");
        openByDialog(*w, plain);
        openByDialog(*w, zip, {{kZipPw, true}});
        QCOMPARE(marker(*w), QStringLiteral("P"));
        QCOMPARE(JQVDat.NotenDateiFN, path("NOTEN.gvq"));
        QCOMPARE(JQVDat.GVQFileModus.FN, zip);
        QCOMPARE(gradeFilesOnDisk(), (QStringList{"NOTEN.gvq", "a.gvq"}));
        // Joins every cell of row 1 of the learning-group grid. It is non-empty while a file is
        // loaded and must be empty once the file is closed.
        const auto groupRowText = [&] {
            QString text;
            for (int c = 0; c < w->asgLeistungsgruppen->columnCount(); ++c)
                text += w->asgLeistungsgruppen->cell(c, 1);
            return text;
        };
        QVERIFY(!groupRowText().isEmpty());

        w->Action_GVQDateiClose->trigger();
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QVERIFY(pupils(*w).isEmpty());
        QCOMPARE(w->asgLeistungsdaten->rowCount(), 2);
        // The learning groups of the closed file go with it.
        QCOMPARE(w->asgLeistungsgruppen->rowCount(), 2);
        QVERIFY(groupRowText().isEmpty());
        // The database name stays recorded after the close even though that file no longer exists;
        // only the archive remains.
        QCOMPARE(JQVDat.NotenDateiFN, path("NOTEN.gvq"));
        QCOMPARE(gradeFilesOnDisk(), (QStringList{"NOTEN.GVZ", "a.gvq"}));
        QVERIFY(JQVDat.GVQFileModus.ZWPara.PW.isEmpty());
        QVERIFY(msgs.shown().isEmpty());
        closeQuietly(w);
    }

    // A file whose opening is refused never becomes the file the settings name: the next start
    // opens the last file that opened, not the refused one.
    void refusedFileIsNotTheSettingsName_data()
    {
        // Four ways an open can be refused. A non-database file, packed or not, a file another
        // connection holds, and an archive opened with the wrong password.
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged database") << "damaged";
        QTest::newRow("packed damaged database") << "packed damaged";
        QTest::newRow("in use by another program") << "in use";
        QTest::newRow("wrong archive password") << "wrong password";
    }
    void refusedFileIsNotTheSettingsName()
    {
        // First a good file is opened so the settings name it. Then the bad file is offered, and
        // afterwards the settings must still name the good one, with no encrypted mode left set.
        QFETCH(QString, kind);
        ScriptedMessages msgs;
        auto w = start();
        const QString good = gradeFile(path("a.gvq"), "A");
        openByDialog(*w, good);
        QCOMPARE(JQVDat.GVQFileModus.FN, good);

        QString bad;
        // other holds the "in use" file open for the whole open attempt, and is closed only at the
        // end of the test.
        db::Connection other;
        QList<PasswortEingabeScript::Answer> passwords;
        if (kind == "damaged") {
            bad = path("b.gvq");
            // 8192 bytes of 'x' are not a database, so the connection must fail on them.
            writeFile(bad, QByteArray(8192, 'x'));
        } else if (kind == "packed damaged") {
            QDir().mkpath(path("src"));
            writeFile(path("src/b.gvq"), QByteArray(8192, 'x'));
            archive::writeOneEntry(path("b.gvz"), "b.gvq", path("src/b.gvq"), kZipPw, 8, 6);
            bad = path("b.gvz");
            passwords = {{kZipPw, true}};
        } else if (kind == "in use") {
            bad = gradeFile(path("b.gvq"), "B");
            // Opens the file with the program's own database password, so the program's own open
            // meets a file already taken.
            other.open(bad, QString::fromUtf8(buildsecrets::DbPassword));
        } else {
            bad = packedFile("b.gvz", "B");
            passwords = {{"falsch", true}};
        }
        openByDialog(*w, bad, passwords);
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QVERIFY(!msgs.shown().isEmpty());
        QCOMPARE(JQVDat.GVQFileModus.FN, good);
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        // A packed file that was refused lies packed again as it came.
        if (kind.startsWith("packed") || kind == "wrong password") {
            QVERIFY(QFile::exists(path("b.gvz")));
            QVERIFY(!QFile::exists(path("b.gvq")));
        }
        other.close();
        closeQuietly(w);
    }

    // The program ended without packing its packed file (killed): the settings still name the
    // archive, which is missing, and the database lies beside it. The next start opens that
    // database, says so, and packs it when it is closed.
    void packedFileLeftUnpackedIsOpenedAndPacked()
    {
        // Simulates a killed run. The settings and the file name point at x.gvz, which does not
        // exist, while x.gvq lies beside it. The load must fall back to the database, switch
        // NotenDateiFN to it and show exactly one message about it.
        ScriptedMessages msgs;
        auto w = start();
        const QString gvq = gradeFile(path("x.gvq"), "K");
        QString fn = path("x.gvz");
        JQVDat.GVQFileModus.FN = fn;
        JQVDat.NotenDateiFN = fn;
        w->LoadLeistungsdaten(JQVDat.NotenDateiFN);
        QCOMPARE(marker(*w), QStringLiteral("K"));
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(JQVDat.NotenDateiFN, gvq);
        QCOMPARE(msgs.shown().size(), 1);
        QVERIFY2(msgs.last().Instruction.startsWith("Die Notendatei wurde ungepackt vorgefunden:"),
                 qPrintable(msgs.last().Instruction));

        // Two archive-password answers are scripted for the close that packs the file again, and
        // both must be consumed. Afterwards only x.gvz is left, and the settings still name it.
        PasswortEingabeScript pw({{kZipPw, true}, {kZipPw, true}});
        w->Action_GVQDateiClose->trigger();
        QCOMPARE(pw.Remaining(), 0);
        QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvz"});
        QCOMPARE(JQVDat.GVQFileModus.FN, fn);

        // Opened again, it is an ordinary packed file under the password given.
        msgs.clear();
        // The repacked archive now opens like any other, asking the archive password once and
        // showing no message.
        openByDialog(*w, fn, {{kZipPw, true}});
        QCOMPARE(marker(*w), QStringLiteral("K"));
        QVERIFY(msgs.shown().isEmpty());
        closeQuietly(w);
    }

    // The status bar names the file in use with that file's own time: a packed file's time is
    // the one its archive entry carries, not the moment it was unpacked; after "Schließen" no
    // file is named.
    void statusBarNamesTheOpenFile_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::newRow("plain") << false;
        QTest::newRow("packed") << true;
    }
    void statusBarNamesTheOpenFile()
    {
        // The source's modification time is set before it is zipped, so the archive entry carries
        // that time. The tooltip must show it, not the time of unpacking. In both rows the tooltip
        // names x.gvq, the database actually connected.
        QFETCH(bool, packed);
        ScriptedMessages msgs;
        auto w = start();
        const QDateTime changed(QDate(2025, 3, 4), QTime(10, 20, 30));
        QDir().mkpath(path("src"));
        const QString src = gradeFile(packed ? path("src/x.gvq") : path("x.gvq"), "X");
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        QString fn = src;
        if (packed) {
            fn = path("x.gvz");
            archive::writeOneEntry(fn, "x.gvq", src, kZipPw, 8, 6);
            QDir(path("src")).removeRecursively();
        }
        openByDialog(*w, fn, packed ? QList<PasswortEingabeScript::Answer>{{kZipPw, true}}
                                    : QList<PasswortEingabeScript::Answer>{});
        QCOMPARE(marker(*w), QStringLiteral("X"));
        QCOMPARE(w->StatusPanel1->toolTip(),
                 "Notendatei: " + path("x.gvq") + " vom " + os::Regional::formatDateTime(changed));

        w->Action_GVQDateiClose->trigger();
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QCOMPARE(w->StatusPanel1->toolTip(), QStringLiteral("Notendatei nicht festgelegt"));
        QVERIFY(msgs.shown().isEmpty());
        closeQuietly(w);
    }

    void armouredFileIsRefused()
    {
        // A file starting with a PGP armour header is refused as "Keine GVQ-Notenmodul-Datei!".
        // The packed file already open stays connected and unpacked, so x.gvq lies on disk instead
        // of x.gvz.
        ScriptedMessages msgs;
        auto w = start();
        openByDialog(*w, packedFile("x.gvz", "P"), {{kZipPw, true}});
        writeFile(path("admin.gvq"), "-----BEGIN PGP MESSAGE-----\r\nVersion: JQV-Admin\r\n\r\nhQEMA\r\n");
        openByDialog(*w, path("admin.gvq"));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Keine GVQ-Notenmodul-Datei!"));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        // The open file stays open and unpacked.
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), QStringLiteral("P"));
        QCOMPARE(gradeFilesOnDisk(), (QStringList{"admin.gvq", "x.gvq"}));
        closeQuietly(w);
    }

    void secondFileRepacksTheFirst_data()
    {
        QTest::addColumn<bool>("secondPasswordGiven");
        QTest::newRow("second opens") << true;
        QTest::newRow("second's password cancelled") << false;
    }
    void secondFileRepacksTheFirst()
    {
        // Opening a second packed file first packs the first one again. Whether or not the second
        // file's password is given, x ends up packed. If the password is cancelled, y stays packed
        // and nothing is open. Closing the window packs y too.
        QFETCH(bool, secondPasswordGiven);
        ScriptedMessages msgs;
        auto w = start();
        openByDialog(*w, packedFile("x.gvz", "X"), {{kZipPw, true}});
        const QString y = packedFile("y.gvz", "Y");
        openByDialog(*w, y, {{kZipPw, secondPasswordGiven}});
        QCOMPARE(marker(*w), secondPasswordGiven ? QStringLiteral("Y") : QString());
        QCOMPARE(JQVDat.IsOpenDBGVQ, secondPasswordGiven);
        const QStringList expected{"x.gvz", secondPasswordGiven ? "y.gvq" : "y.gvz"};
        QCOMPARE(gradeFilesOnDisk(), expected);
        QVERIFY(msgs.shown().isEmpty());
        closeQuietly(w);
        QCOMPARE(gradeFilesOnDisk(), (QStringList{"x.gvz", "y.gvz"}));
    }

    void choosingTheUnpackedFileReopensItsArchive()
    {
        // Choosing the unpacked x.gvq of the open archive is treated as choosing the archive: the
        // archive password is asked once, and the settings name x.gvz in encrypted mode.
        ScriptedMessages msgs;
        auto w = start();
        openByDialog(*w, packedFile("x.gvz", "X"), {{kZipPw, true}});
        OpenFileScript files;
        files.answers << path("x.gvq");
        PasswortEingabeScript pw({{kZipPw, true}});
        w->Action_GVQDateiOpen->trigger();
        QCOMPARE(files.requests[0].fileName, path("x.gvq"));
        QCOMPARE(pw.Asked, QStringList{kArchivePrompt});
        QVERIFY(msgs.shown().isEmpty());
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), QStringLiteral("X"));
        QCOMPARE(JQVDat.GVQFileModus.FN, path("x.gvz"));
        QVERIFY(JQVDat.GVQFileModus.Crypted);
        closeQuietly(w);
    }

    void reloadKeepsThePackedFileUnpacked()
    {
        // The file is built with the login hash, so opening it asks the archive password and then
        // the login. LDEdit then reloads it, asking only the login again. The archive is neither
        // rewritten nor unpacked, and the archive password is kept.
        ScriptedMessages msgs;
        auto w = start();
        openByDialog(*w, packedFile("x.gvz", "X", fixtures::kLoginHash),
                     {{kZipPw, true}, {fixtures::kLoginPassword, true}});
        PasswortEingabeScript pw({{fixtures::kLoginPassword, true}});
        w->Action_LDEdit->trigger();
        // Only the login is asked again; the archive is neither written nor unpacked.
        QCOMPARE(pw.Asked, QStringList{kLoginPrompt});
        QVERIFY(msgs.shown().isEmpty());
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), QStringLiteral("X"));
        QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvq"});
        QCOMPARE(JQVDat.GVQFileModus.ZWPara.PW, kZipPw);

        // A failed login of the reload ends the work with the file: it goes back into its archive.
        PasswortEingabeScript wrong({{"falsch", true}});
        w->Action_LDEdit->trigger();
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvz"});
        closeQuietly(w);
    }

    void backup_data()
    {
        // name is the file to open. backup is the expected backup name: everything before the
        // first full stop, then "_S_", the clock stamp and ".jqvs". So "Noten.2019.gvq" becomes
        // "Noten" plus the stamp, and "x.gvz" becomes "x" plus the stamp.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("packed");
        QTest::addColumn<QString>("backup");
        QTest::newRow("plain") << "Klasse7a.gvq" << false << "Klasse7a_S_2018_11_09-07_05_03.jqvs";
        QTest::newRow("cut at the first full stop")
            << "Noten.2019.gvq" << false << "Noten_S_2018_11_09-07_05_03.jqvs";
        QTest::newRow("packed") << "x.gvz" << true << "x_S_2018_11_09-07_05_03.jqvs";
    }
    void backup()
    {
        // The backup must be a byte copy of the connected database, even when the file came from
        // an archive. The backup asks no password, shows one information box and writes a protocol
        // line. Afterwards the same database is connected again and still shown.
        QFETCH(QString, name);
        QFETCH(bool, packed);
        QFETCH(QString, backup);
        ScriptedMessages msgs;
        auto w = start();
        const QString fn = packed ? packedFile(name, "B") : gradeFile(path(name), "B");
        openByDialog(*w, fn,
                     packed ? QList<PasswortEingabeScript::Answer>{{kZipPw, true}}
                            : QList<PasswortEingabeScript::Answer>{});
        const QString db = JQVDat.NotenDateiFN;
        const QByteArray bytes = readFile(db);

        // An empty script: any password dialog would be recorded in Asked, and the test requires
        // none.
        PasswortEingabeScript none({});
        w->Action_NotendateiStore->trigger();
        QCOMPARE(none.Asked.size(), 0);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Die Notendatei wurde gesichert!"));
        QCOMPARE(msgs.last().Kind, MsgKind::Information);
        // The database itself was copied, also of a packed file, and it is connected again.
        QCOMPARE(readFile(path(backup)), bytes);
        QCOMPARE(protocol().last(),
                 "Sicherung erstellen: Die Notendatei '" + db + "' wurde gesichert nach: " + path(backup));
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), QStringLiteral("B"));
        QVERIFY(m_p->dm.conGVQ.isOpen());
        QCOMPARE(m_p->dm.conGVQ.fileName(), db);
        // While a packed file is open its archive does not exist; closing the window recreates it.
        if (packed)
            QVERIFY(!QFile::exists(path(name)));
        closeQuietly(w);
        if (packed)
            QVERIFY(QFile::exists(path(name)));
    }

    void backupWithoutAFile()
    {
        // With nothing open, the backup action only shows the no-file text and writes no failure
        // line to the protocol.
        ScriptedMessages msgs;
        auto w = start();
        w->Action_NotendateiStore->trigger();
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, kNoFile);
        QCOMPARE(msgs.last().Kind, MsgKind::Information);
        QVERIFY(!protocol().contains("Fehler: Die Notendatei konnte NICHT gesichert werden!"));
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        closeQuietly(w);
    }

    // Ties kActions to the window's action list, so each action the window offers is covered by
    // actionsWithoutALoggedInFile, and the table names no action the window lacks.
    void everyActionIsInTheGateTable()
    {
        auto w = start();
        QStringList inTable;
        for (const auto &a : kActions)
            inTable << a.first;
        QStringList all;
        for (const QAction *a : std::as_const(w->alJQV))
            all << a->objectName();
        inTable.sort();
        all.sort();
        QCOMPARE(all, inTable);
        closeQuietly(w);
    }

    // Without a grade file whose login passed, no action connects a file, asks for a password or
    // changes a byte on disk, whatever the teacher answers; the actions that need a file say
    // that none is open.
    void actionsWithoutALoggedInFile_data()
    {
        // Five states times the 21 rows of kActions give 105 rows. tells is the row's flag from
        // kActions: whether that action must show the no-file text.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("tells");
        for (const char *state : {"no file", "closed", "login failed", "archive password cancelled",
                                  "packed file closed"})
            for (const auto &a : kActions)
                QTest::addRow("%s: %s", state, qPrintable(a.first)) << QString(state) << a.first << a.second;
    }
    // Brings the window into a state without a logged-in file, then triggers one action with every
    // dialog answered affirmatively. Nothing may connect, ask for a password, open a dialog or
    // change a file. The settings name must stay the same, and only the no-file text may appear,
    // exactly when tells is set.
    void actionsWithoutALoggedInFile()
    {
        QFETCH(QString, state);
        QFETCH(QString, action);
        QFETCH(bool, tells);
        // The two states that name an archive or a packed file work on x.gvz; the others work on a
        // plain x.gvq.
        const bool packed = state.contains("archive") || state.contains("packed");
        const QString fn = packed ? packedFile("x.gvz", "X", fixtures::kLoginHash)
                                  : gradeFile(path("x.gvq"), "X", fixtures::kLoginHash);
        // A readable backup with the login hash lies ready, so a restore that wrongly went ahead
        // would find something to restore.
        gradeFile(path("x_S_2024_03_05-06_07_08.jqvs"), "NEU", fixtures::kLoginHash);
        auto w = start();
        {
            ScriptedMessages quiet;
            if (state == "login failed")
                openByDialog(*w, fn, {{"falsch", true}});
            else if (state == "archive password cancelled")
                openByDialog(*w, fn, {{kZipPw, false}});
            else if (state != "no file") {
                openByDialog(*w, fn,
                             packed ? QList<PasswortEingabeScript::Answer>{{kZipPw, true},
                                                                           {fixtures::kLoginPassword, true}}
                                    : QList<PasswortEingabeScript::Answer>{{fixtures::kLoginPassword, true}});
                QVERIFY(JQVDat.IsOpenDBGVQ);
                w->Action_GVQDateiClose->trigger();
            }
        }
        QVERIFY(!m_p->dm.conGVQ.isOpen());
        const QString settingsFN = JQVDat.GVQFileModus.FN;
        // Maps every file in the folder, hidden ones included, to its bytes. The protocol file
        // LProt.Dat is left out, since a refused action may still add a line to it.
        auto snapshot = [this] {
            QMap<QString, QByteArray> files;
            for (const QString &n : QDir(m_p->dir.path()).entryList(QDir::Files | QDir::Hidden))
                if (n != QLatin1String("LProt.Dat"))
                    files.insert(n, readFile(path(n)));
            return files;
        };
        const QMap<QString, QByteArray> before = snapshot();
        QVERIFY(before.contains(packed ? "x.gvz" : "x.gvq"));

        // Whatever is asked is answered as a teacher who wants it done would: Yes, OK, the
        // backup, both passwords right.
        ScriptedMessages msgs;
        PasswortEingabeScript pw({{kZipPw, true}, {fixtures::kLoginPassword, true}});
        OpenFileScript files;
        // Each script and handler below answers or records a dialog. Any entry in opened or in
        // pw.Asked means the action got through its gate.
        AuswahlScript choice({{AuswahlScript::Uebernehmen, {"x"}}});
        ExportFormatScript exportFormat;
        exportFormat.answers.append({'C', path("export.csv")});
        QStringList opened;
        const KlassenArbeitenHandler ka = SetKlassenArbeitenHandler([&](TFKA &) { opened << "KA"; });
        const FoerderMassnahmenHandler fm = SetFoerderMassnahmenHandler([&](TfFM &) { opened << "FM"; });
        const LDImportHandler im = SetLDImportHandler([&](TfLDImport &) {
            opened << "Import";
            return int(TfLDImport::mrClose);
        });
        const LDPrintPreviewHandler pp = SetLDPrintPreviewHandler([&](grid::PrintPreview &) {
            opened << "Print";
            return 0;
        });
        // The parameter dialog is shown and saved. Its settings are not part of the file gate, but
        // the snapshot check requires that saving them changes no file in the folder.
        const JQVParaHandler para = SetJQVParaHandler([](TFJQVPara &F) {
            F.show();
            F.Action_Save->trigger();
            return F.result();
        });
        const AboutHandler about = SetAboutHandler([](TAbout &) { return 0; });
        const UpdateWizardHandler wizard = SetUpdateWizardHandler([](TJQVWebUpdateWizard &) { return 0; });

        QAction *a = w->findChild<QAction *>(action);
        QVERIFY(a);
        a->trigger();
        // Runs queued events so work an action schedules is done before the checks.
        QCoreApplication::processEvents();

        // Each previous handler is restored so the stubs do not reach later tests.
        SetKlassenArbeitenHandler(ka);
        SetFoerderMassnahmenHandler(fm);
        SetLDImportHandler(im);
        SetLDPrintPreviewHandler(pp);
        SetJQVParaHandler(para);
        SetAboutHandler(about);
        SetUpdateWizardHandler(wizard);

        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QVERIFY(!m_p->dm.conGVQ.isOpen());
        QCOMPARE(pw.Asked, QStringList());
        QCOMPARE(opened, QStringList());
        QCOMPARE(JQVDat.GVQFileModus.FN, settingsFN);
        QCOMPARE(snapshot(), before);
        QStringList shown;
        for (const ShownMessage &m : msgs.shown())
            shown << m.Instruction;
        QCOMPARE(shown.contains(kNoFile), tells);
        // An action that tells must show the no-file text and nothing else.
        if (tells)
            QCOMPARE(shown, QStringList{kNoFile});
        closeQuietly(w);
        // The end of the program leaves the files as they were, too.
        QCOMPARE(snapshot(), before);
    }

    // The teacher typed a wrong password: neither a backup nor the class-teacher dialog opens the
    // file behind the login's back.
    void wrongLoginKeepsTheFileShut()
    {
        // Uses the fuller fixture variant and keeps its bytes and its Kopfnoten table. After a
        // failed login, neither the backup nor the class-work dialog may connect or write. Both
        // show only the no-file text, and no .jqvs appears.
        const QString fn = fixtures::writeVariant(QStringLiteral("full"), m_p->dir.path());
        const QByteArray bytes = readFile(fn);
        // A non-empty export proves the table is readable, so the comparison at the end means
        // something.
        const QByteArray kopfnoten = mdbExport(fn, "Kopfnoten");
        QVERIFY(!kopfnoten.isEmpty());
        auto w = start();
        ScriptedMessages msgs;
        openByDialog(*w, fn, {{"falsch", true}});
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        int runs = 0;
        const KlassenArbeitenHandler previous = SetKlassenArbeitenHandler([&](TFKA &) { ++runs; });
        w->Action_NotendateiStore->trigger();
        w->Action_KlassenArbeitenEdit->trigger();
        SetKlassenArbeitenHandler(previous);
        QCOMPARE(runs, 0);
        QVERIFY(!m_p->dm.conGVQ.isOpen());
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(msgs.shown()[0].Instruction, kNoFile);
        QCOMPARE(msgs.shown()[1].Instruction, kNoFile);
        QVERIFY(QDir(m_p->dir.path()).entryList({"*.jqvs"}, QDir::Files).isEmpty());
        closeQuietly(w);
        QCOMPARE(readFile(fn), bytes);
        QCOMPARE(mdbExport(fn, "Kopfnoten"), kopfnoten);
    }

    // After a packed file was closed, backup and restore have no file to work on: the archive
    // stays the one grade file on disk, and the next start opens it.
    void fileActionsAfterAPackedFileWasClosed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("backup") << "Action_NotendateiStore";
        QTest::newRow("restore") << "Action_NotendateiRestore";
    }
    void fileActionsAfterAPackedFileWasClosed()
    {
        QFETCH(QString, action);
        // After the packed file is closed, backup and restore both show only the no-file text. The
        // selection dialog is not asked, the archive stays byte-identical, and the one prepared
        // backup stays the only .jqvs.
        const QString zip = packedFile("x.gvz", "X", fixtures::kLoginHash);
        gradeFile(path("x_S_2024_03_05-06_07_08.jqvs"), "ALT", fixtures::kLoginHash);
        auto w = start();
        ScriptedMessages msgs;
        openByDialog(*w, zip, {{kZipPw, true}, {fixtures::kLoginPassword, true}});
        w->Action_GVQDateiClose->trigger();
        const QByteArray archive = readFile(zip);
        QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvz"});
        msgs.clear();

        AuswahlScript choice({{AuswahlScript::Uebernehmen, {"x"}}});
        w->findChild<QAction *>(action)->trigger();
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, kNoFile);
        QCOMPARE(choice.Asked.size(), 0);
        QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvz"});
        QCOMPARE(readFile(zip), archive);
        QCOMPARE(JQVDat.GVQFileModus.FN, zip);
        QCOMPARE(QDir(m_p->dir.path()).entryList({"*.jqvs"}, QDir::Files).size(), 1);
        closeQuietly(w);

        // The settings name the archive: the next start unpacks it and logs in.
        msgs.clear();
        // The next window starts on the archive the settings name, asking the archive password and
        // then the login, in that order.
        PasswortEingabeScript pw({{kZipPw, true}, {fixtures::kLoginPassword, true}});
        w = start();
        QCOMPARE(pw.Asked, (QStringList{kArchivePrompt, kLoginPrompt}));
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(marker(*w), QStringLiteral("X"));
        closeQuietly(w);
        QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvz"});
    }

    // Backup, restore and reload of a packed file the teacher logged in to keep the archive's
    // name in the settings and leave the file packed once it is closed.
    void fileActionsKeepThePackedFilesName()
    {
        // With the file open and logged in, a backup, a reload and a restore with Yes each keep
        // the archive name in the settings. The restore replaces the data with the "NEU" backup,
        // and closing leaves only x.gvz.
        const QString zip = packedFile("x.gvz", "X", fixtures::kLoginHash);
        gradeFile(path("x_S_2024_03_05-06_07_08.jqvs"), "NEU", fixtures::kLoginHash);
        auto w = start();
        ScriptedMessages msgs;
        openByDialog(*w, zip, {{kZipPw, true}, {fixtures::kLoginPassword, true}});
        w->Action_NotendateiStore->trigger();
        QCOMPARE(JQVDat.GVQFileModus.FN, zip);
        {
            PasswortEingabeScript pw({{fixtures::kLoginPassword, true}});
            w->Action_LDEdit->trigger();
            QCOMPARE(pw.Asked, QStringList{kLoginPrompt});
        }
        QCOMPARE(JQVDat.GVQFileModus.FN, zip);
        {
            PasswortEingabeScript pw({{fixtures::kLoginPassword, true}});
            AuswahlScript choice({{AuswahlScript::Uebernehmen, {"x"}}});
            // Yes confirms the replacing question the restore asks.
            msgs.answer(MsgResult::Yes);
            w->Action_NotendateiRestore->trigger();
            QCOMPARE(pw.Asked, QStringList{kLoginPrompt});
        }
        QCOMPARE(marker(*w), QStringLiteral("NEU"));
        QCOMPARE(JQVDat.GVQFileModus.FN, zip);
        QVERIFY(JQVDat.IsOpenDBGVQ);
        closeQuietly(w);
        QStringList left = gradeFilesOnDisk();
        QCOMPARE(left, QStringList{"x.gvz"});
    }

    // The file stays held through the backup and its message: another program that tries to
    // take it while the box is up is refused, and the file stays connected and on screen.
    void backupKeepsTheFileHeld()
    {
        // A message handler installed in place of the box checks, while the backup's success
        // message is up, whether another party can take the database. It tries an exclusive
        // non-blocking flock and then a second connection. Both must fail, and the file must still
        // be connected and shown afterwards.
        auto w = start();
        const QString fn = gradeFile(path("a.gvq"), "A");
        {
            ScriptedMessages quiet;
            openByDialog(*w, fn);
        }
        QCOMPARE(pupils(*w).size(), 2);
        db::Connection other;
        QStringList shown;
        QString refused;
        bool lockTaken = false;
        const MessageHandler previous = SetMessageHandler([&](const ShownMessage &m) {
            shown << m.Instruction;
            // f closes when the handler returns, so a lock taken here would not outlast the check.
            QFile f(fn);
            if (f.open(QIODevice::ReadOnly))
                lockTaken = ::flock(f.handle(), LOCK_EX | LOCK_NB) == 0;
            try {
                other.open(fn, QString::fromUtf8(buildsecrets::DbPassword));
            } catch (const db::Error &e) {
                refused = e.text();
            }
            // OK is the only answer an information box needs.
            return MsgResult::OK;
        });
        w->Action_NotendateiStore->trigger();
        SetMessageHandler(previous);
        QCOMPARE(shown, QStringList{QStringLiteral("Die Notendatei wurde gesichert!")});
        QVERIFY(!lockTaken);
        QVERIFY(!other.isOpen());
        QVERIFY2(!refused.isEmpty(), "another program connected the file during the backup");
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QVERIFY(m_p->dm.conGVQ.isOpen());
        QCOMPARE(pupils(*w).size(), 2);
        closeQuietly(w);
    }

    // Whether another program could take fn now: lock it as `flock -n` does, or connect it. What
    // it got, if anything; empty when the file is held.
    static QString takenByAnother(const QString &fn)
    {
        // The result can be "lock connection", "lock ", "connection" or empty. Empty means the
        // file is held against both ways of taking it.
        QString taken;
        {
            QFile f(fn);
            if (f.open(QIODevice::ReadOnly) && ::flock(f.handle(), LOCK_EX | LOCK_NB) == 0)
                taken += QStringLiteral("lock ");
        }
        db::Connection other;
        try {
            other.open(fn, QString::fromUtf8(buildsecrets::DbPassword));
            taken += QStringLiteral("connection");
        } catch (const db::Error &) {
        }
        return taken;
    }

    // The file stays held from the restore's replacing until it is connected again: while the
    // box that tells of the restore (or of its failure) is up and while the login is asked,
    // another program can neither lock nor connect it, and afterwards this program has it on
    // screen.
    void restoreKeepsTheFileHeld_data()
    {
        // packed selects an archive as the open file. readable selects whether the backup is a
        // real database or plain text. box is the text of the second message. shown is the marker
        // expected afterwards: "NEU" after a restore, "X" when the old file is kept.
        QTest::addColumn<bool>("packed");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shown");
        const QString replaced =
            QStringLiteral("Die Notendatei\rwurde durch die Sicherungsdatei\rvom 05.03.2024\rum  06:07:08\rersetzt.");
        QTest::newRow("restored") << false << true << replaced << "NEU";
        QTest::newRow("packed, restored") << true << true << replaced << "NEU";
        QTest::newRow("backup refused") << false << false
                                        << QStringLiteral("Sicherungsdatei konnte nicht eingelesen werden.") << "X";
    }
    // Probes the file from inside the final message box and from inside the login prompt. Both
    // probes must run, because the map must hold both keys, and both must find the file held.
    // After the restore, or its refusal, the file is connected again, and closing leaves only the
    // archive or the plain file.
    void restoreKeepsTheFileHeld()
    {
        QFETCH(bool, packed);
        QFETCH(bool, readable);
        QFETCH(QString, box);
        QFETCH(QString, shown);
        auto w = start();
        const QString backup = path("neu_S_2024_03_05-06_07_08.jqvs");
        if (readable)
            gradeFile(backup, "NEU", fixtures::kLoginHash);
        else
            writeFile(backup, "keine Datenbank");
        const QString fn = packed ? packedFile("x.gvz", "X", fixtures::kLoginHash)
                                  : gradeFile(path("x.gvq"), "X", fixtures::kLoginHash);
        {
            ScriptedMessages quiet;
            openByDialog(
                *w, fn,
                packed ? QList<PasswortEingabeScript::Answer>{{kZipPw, true}, {fixtures::kLoginPassword, true}}
                       : QList<PasswortEingabeScript::Answer>{{fixtures::kLoginPassword, true}});
        }
        // The probes target the unpacked database, which is what is connected even for a packed
        // file.
        const QString gvq = path("x.gvq");

        QMap<QString, QString> takenDuring;
        ScriptedMessages msgs;
        msgs.answer(MsgResult::Yes);
        msgs.whileShown([&](const ShownMessage &m) {
            if (m.Instruction == box)
                takenDuring[QStringLiteral("box")] = takenByAnother(gvq);
        });
        AuswahlScript choice({{AuswahlScript::Uebernehmen, {"neu"}}});
        PasswortEingabeScript login({{fixtures::kLoginPassword, true}});
        login.WhileAsked = [&](const QString &) { takenDuring[QStringLiteral("login")] = takenByAnother(gvq); };
        w->Action_NotendateiRestore->trigger();

        // Two messages: the replacing question and then the box being probed.
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(msgs.last().Instruction, box);
        QCOMPARE(takenDuring, (QMap<QString, QString>{{"box", ""}, {"login", ""}}));
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), shown);
        QCOMPARE(takenByAnother(gvq), QString());
        closeQuietly(w);
        QCOMPARE(gradeFilesOnDisk(), QStringList{packed ? "x.gvz" : "x.gvq"});
    }

    void restoreWithoutBackups()
    {
        // A file with "_S_" in its name but not the backup extension is not listed, so the restore
        // finds no backups.
        ScriptedMessages msgs;
        auto w = start();
        openByDialog(*w, gradeFile(path("x.gvq"), "X"));
        writeFile(path("a_S_.txt"), "keine Sicherung");
        w->Action_NotendateiRestore->trigger();
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Keine Sicherungsdateien gefunden!"));
        QCOMPARE(msgs.last().Kind, MsgKind::Information);
        closeQuietly(w);
    }

    void restoreReplacesTheFile_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::addColumn<int>("answer");
        // No must leave the file untouched. Yes must replace it, for a plain and for a packed
        // file.
        QTest::newRow("plain, Yes") << false << MsgResult::Yes;
        QTest::newRow("plain, No") << false << MsgResult::No;
        QTest::newRow("packed, Yes") << true << MsgResult::Yes;
    }
    // Checks the selection list, the question, the protocol line, the login after replacing and
    // the data in the file once it is closed.
    void restoreReplacesTheFile()
    {
        QFETCH(bool, packed);
        QFETCH(int, answer);
        ScriptedMessages msgs;
        auto w = start();
        // Backups in a folder order that is not their name order, and one whose stamp is short.
        gradeFile(path("neu_S_2024_03_05-06_07_08.jqvs"), "NEU", fixtures::kLoginHash);
        gradeFile(path("alt_S_2020_01_02-03_04_05.jqvs"), "ALT", fixtures::kLoginHash);
        // A stamp too short for its fields still gets a row. Its date and time are built from
        // whatever characters fall at those positions: "s.jq.2021" and "::".
        writeFile(path("kurz_S_2021.jqvs"), "kurz");
        const QString fn = packed ? packedFile("x.gvz", "X", fixtures::kLoginHash)
                                  : gradeFile(path("x.gvq"), "X", fixtures::kLoginHash);
        openByDialog(
            *w, fn,
            packed ? QList<PasswortEingabeScript::Answer>{{kZipPw, true}, {fixtures::kLoginPassword, true}}
                   : QList<PasswortEingabeScript::Answer>{{fixtures::kLoginPassword, true}});
        const QByteArray before = readFile(path("x.gvq"));

        AuswahlScript choice({{AuswahlScript::Uebernehmen, {"neu"}}});
        PasswortEingabeScript login({{fixtures::kLoginPassword, true}});
        msgs.answer(answer);
        w->Action_NotendateiRestore->trigger();

        QCOMPARE(choice.Asked.size(), 1);
        QCOMPARE(choice.Asked[0].Caption, QStringLiteral("Sicherungsdatei wählen"));
        QCOMPARE(choice.Asked[0].Titles, (QStringList{"Datei", "Datum", "Uhrzeit"}));
        // Rows are sorted by name, not by creation order (neu, alt, kurz). Each row joins name,
        // date and time with ListSep.
        QCOMPARE(choice.Asked[0].Entries,
                 (QStringList{"alt" + ListSep + "02.01.2020" + ListSep + "03:04:05",
                              "kurz" + ListSep + "s.jq.2021" + ListSep + "::",
                              "neu" + ListSep + "05.03.2024" + ListSep + "06:07:08"}));
        QCOMPARE(
            msgs.shown()[0].Instruction,
            QStringLiteral("Soll die Notendatei\rdurch die Sicherungsdatei\rvom 05.03.2024\rum  06:07:08\r"
                           "ersetzt werden?"));
        // With No, nothing after the question happens: the bytes are unchanged, no login is asked
        // and the old file stays open.
        if (answer != MsgResult::Yes) {
            QCOMPARE(msgs.shown().size(), 1);
            QCOMPARE(readFile(path("x.gvq")), before);
            QVERIFY(JQVDat.IsOpenDBGVQ);
            QCOMPARE(login.Asked.size(), 0);
            closeQuietly(w);
            return;
        }
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(
            msgs.last().Instruction,
            QStringLiteral(
                "Die Notendatei\rwurde durch die Sicherungsdatei\rvom 05.03.2024\rum  06:07:08\rersetzt."));
        QCOMPARE(protocol().last(), "Sicherung einlesen: Die Notendatei: " + path("x.gvq") +
                                        " wurde ersetzt durch: " + path("neu_S_2024_03_05-06_07_08.jqvs"));
        // Loaded again, login included, from the backup's data.
        QCOMPARE(login.Asked, QStringList{kLoginPrompt});
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), QStringLiteral("NEU"));
        // While the restored file is open, even a packed one lies unpacked as x.gvq.
        QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvq"});

        w->Action_GVQDateiClose->trigger();
        if (packed) {
            // The archive now holds the restored data: unzip and mdb-export see it.
            QCOMPARE(gradeFilesOnDisk(), QStringList{"x.gvz"});
            // The archive is opened with an external tool, passed the hex form of the archive
            // password's bytes, and extracted into "out". The export must show the backup's marker
            // on both pupils and no trace of the old ", X" rows.
            const testsupport::ZipToolRun u = testsupport::zipTool(
                {"unzip", path("x.gvz"), QString::fromLatin1(archive::passwordBytes(kZipPw).toHex()),
                 path("out")});
            QVERIFY2(u.exitCode == 0, u.output.constData());
            const QByteArray csv = mdbExport(path("out/x.gvq"));
            QVERIFY2(csv.contains("Abel, NEU") && csv.contains("Zett, NEU") && !csv.contains(", X"),
                     csv.constData());
        } else {
            QVERIFY(mdbExport(path("x.gvq")).contains("Zett, NEU"));
        }
        closeQuietly(w);
    }

    void restoreRefusesUnreadableBackups_data()
    {
        // Four backups the restore must refuse: empty, shortened by 4096 bytes, plain CSV text,
        // and a fixture written with "anderes" as its extra argument, the case the row calls
        // another database password.
        QTest::addColumn<QString>("kind");
        QTest::newRow("zero bytes") << "zero";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("not a database") << "text";
        QTest::newRow("other database password") << "password";
    }
    // Each refusal shows the question and then the error box. The open file keeps its bytes, stays
    // connected and still shows "X".
    void restoreRefusesUnreadableBackups()
    {
        QFETCH(QString, kind);
        ScriptedMessages msgs;
        auto w = start();
        const QString backup = path("b_S_2024_03_05-06_07_08.jqvs");
        gradeFile(backup, "NEU");
        const QByteArray good = readFile(backup);
        if (kind == "zero")
            writeFile(backup, QByteArray());
        else if (kind == "truncated")
            writeFile(backup, good.left(good.size() - 4096));
        else if (kind == "text")
            writeFile(backup, "Klasse;Name;Fach;Note\r\n5a;Abel;M;2\r\n");
        else {
            QFile::remove(backup);
            fixtures::GradeFile f;
            f.write(backup, QStringLiteral("anderes"));
        }
        const QString fn = gradeFile(path("x.gvq"), "X");
        openByDialog(*w, fn);
        const QByteArray before = readFile(fn);

        AuswahlScript choice({{AuswahlScript::Uebernehmen, {"b"}}});
        msgs.answer(MsgResult::Yes);
        w->Action_NotendateiRestore->trigger();
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Sicherungsdatei konnte nicht eingelesen werden."));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        QCOMPARE(readFile(fn), before);
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QCOMPARE(marker(*w), QStringLiteral("X"));
        closeQuietly(w);
    }

    void restoreDropsTheOldFilesJournal()
    {
        // Checks that a journal found beside the file during the restore is removed, not rolled
        // back into the restored file.
        ScriptedMessages msgs;
        auto w = start();
        const QString backup = path("b_S_2024_03_05-06_07_08.jqvs");
        gradeFile(backup, "NEU");
        const QString fn = gradeFile(path("x.gvq"), "X");
        openByDialog(*w, fn);

        // While the file is closed for the copy, a complete journal of its old pages appears
        // beside it: rolled back, it would turn the restored file into the old one again.
        const MessageHandler previous = SetMessageHandler([&](const ShownMessage &m) {
            // The journal is written inside the replacing question, while the file is closed for
            // the copy. It holds each full 4096-byte page of the old file: a file of 12288 bytes
            // gives pages 0, 1 and 2, taken from byte offsets 0, 4096 and 8192. A trailing partial
            // page is left out.
            if (m.Instruction.startsWith("Soll die Notendatei")) {
                const QByteArray old = readFile(fn);
                std::vector<jet::Journal::SavedPage> pages;
                for (qsizetype at = 0; at + 4096 <= old.size(); at += 4096)
                    pages.push_back({std::uint32_t(at / 4096),
                                     reinterpret_cast<const std::uint8_t *>(old.constData() + at)});
                jet::Journal::write(QFile::encodeName(fn).toStdString(), std::uint64_t(old.size()), pages);
                // Yes lets the restore go ahead; all other boxes get OK.
                return MsgResult::Yes;
            }
            return MsgResult::OK;
        });
        AuswahlScript choice({{AuswahlScript::Uebernehmen, {"b"}}});
        w->Action_NotendateiRestore->trigger();
        SetMessageHandler(previous);
        // The journal is gone, the backup's data is on screen, and after the close the file's
        // bytes equal the backup's bytes.
        QVERIFY(!QFile::exists(db::journalFileName(fn)));
        QCOMPARE(marker(*w), QStringLiteral("NEU"));
        closeQuietly(w);
        QCOMPARE(readFile(fn), readFile(backup));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each.
QTEST_MAIN(TestMainFile)
#include "tst_mainfile.moc"
