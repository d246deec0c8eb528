// The main window's file actions: open, close, back up and restore the grade file.

#include "forms/main/mJQVMain.h"

#include "BuildSecrets.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mAuswahl.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/os/DateTime.h"
#include "platform/os/Files.h"
#include "platform/ui/OpenFileDialog.h"
#include "protection/mPasswortEingabe.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Text.h"
#include "shared/MsgBox.h"

#include <QAction>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

// S in single quotes, a quote inside doubled.
QString SingleQuoted(const QString &S)
{
    QString q = S;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Date and time of a backup, cut from the characters after the first "_S_" of its name:
// "yyyy_mm_dd-hh_mm_ss" gives "dd.mm.yyyy" and "hh:mm:ss".
struct BackupStamp {
    QString Datei;
    QString Datum;
    QString Uhrzeit;
};

BackupStamp StampOf(const QString &Name)
{
    const qsizetype at = Name.indexOf(QStringLiteral("_S_"));
    const QString t = Name.mid(at + 3);
    return {Name.left(at), t.mid(8, 2) + u'.' + t.mid(5, 2) + u'.' + t.mid(0, 4),
            t.mid(11, 2) + u':' + t.mid(14, 2) + u':' + t.mid(17, 2)};
}

// Whether the backup can stand in for the grade file: a Jet database that the database password
// opens and whose every table reads.
bool IsReadableBackup(const QString &FN)
{
    try {
        db::checkDatabaseFile(FN, QString::fromUtf8(buildsecrets::DbPassword));
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

} // namespace

bool TFJQV::HasLoggedInFile() const
{
    return JQVDat.IsOpenDBGVQ && dmJQV && dmJQV->conGVQ.isOpen() && !JQVDat.LoginDateiFN.isEmpty() &&
           dmJQV->conGVQ.fileName() == JQVDat.LoginDateiFN;
}

bool TFJQV::RequireLoggedInFile(bool FileAction)
{
    if (HasLoggedInFile() && (!FileAction || JQVDat.NotenDateiFN == JQVDat.LoginDateiFN))
        return true;
    ShowMsg(QStringLiteral("Es ist keine Notendatei geöffnet.\rBitte öffnen Sie die Notendatei (F5) und melden Sie "
                           "sich mit Ihrem Passwort an."),
            MsgKind::Information, MsgButton::OK);
    return false;
}

void TFJQV::ConnectFileActions()
{
    connect(Action_GVQDateiOpen, &QAction::triggered, this, &TFJQV::Action_GVQDateiOpenExecute);
    connect(Action_GVQDateiClose, &QAction::triggered, this, &TFJQV::Action_GVQDateiCloseExecute);
    connect(Action_NotendateiStore, &QAction::triggered, this, &TFJQV::Action_NotendateiStoreExecute);
    connect(Action_NotendateiRestore, &QAction::triggered, this, &TFJQV::Action_NotendateiRestoreExecute);
}

void TFJQV::Action_GVQDateiOpenExecute()
{
    if (!EndOpenEdit())
        return;
    ui::OpenFileRequest Request;
    Request.title = QStringLiteral("Notendatei öffnen");
    Request.folder = JQVDat.SVPath;
    if (os::fileExists(JQVDat.NotenDateiFN)) {
        Request.folder = QFileInfo(JQVDat.NotenDateiFN).absolutePath();
        Request.fileName = JQVDat.NotenDateiFN;
    }
    // File names are case-sensitive here: each pattern is given in both cases.
    Request.filter = QStringLiteral("Notenmodul-Dateien (*.gvq *.GVQ *.gvz *.GVZ);;"
                                    "unkomprimierte Notenmodul-Dateien (*.gvq *.GVQ);;"
                                    "komprimierte Notenmodul-Dateien (*.gvz *.GVZ)");
    QString FN = ui::getOpenFileName(this, Request);
    if (FN.isEmpty() || !os::fileExists(FN))
        return;
    if (IsPGPFile(FN)) {
        ShowMsg(QStringLiteral("Keine GVQ-Notenmodul-Datei!"), MsgKind::Error, MsgButton::OK);
        return;
    }

    // The open packed file's unpacked database (the dialog offers it) is gone once closing has
    // packed it again: its archive is what the teacher means.
    const bool UnpackedOfOpen = JQVDat.GVQFileModus.Crypted && os::isSameFile(FN, JQVDat.NotenDateiFN);
    Action_GVQDateiCloseExecute();
    if (UnpackedOfOpen && !os::fileExists(FN) && os::fileExists(JQVDat.GVQFileModus.FN))
        FN = JQVDat.GVQFileModus.FN;

    JQVDat.NotenDateiFN = FN;
    LoadNotendatei();
}

void TFJQV::Action_GVQDateiCloseExecute()
{
    if (!EndOpenEdit())
        return;
    CloseNotenEingabeHilfe(); // it shows and enters grades of this file's rows
    if (dmJQV)
        dmJQV->CloseDBGVQ(JQVDat.NotenDateiFN);
    JQVDat.IsOpenDBGVQ = false;
    JQVDat.LoginDateiFN.clear();
    LD_Gelesen = false;
    ClearGradeLists();
    ClearLeistungsdaten();
    InitLeistungsgruppenGrid();
    UpdateStatusBar();
}

void TFJQV::Action_NotendateiStoreExecute()
{
    // Only the file the teacher logged in to is copied, and only it is connected again: its
    // login stands for the reconnection.
    if (!RequireLoggedInFile(true))
        return;
    if (!EndOpenEdit())
        return;
    // The file stays connected, and so held, through the backup and its message: another copy
    // of the program never gets it in between. Every change is in the file once it is posted,
    // so the connected file is what the backup copies (for a packed file, its database).
    StoreNotendatei(JQVDat.NotenDateiFN, true);
}

bool TFJQV::StoreNotendatei(const QString &FN, bool ShowMessages)
{
    const QString Name = QFileInfo(FN).fileName();
    const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
    const QString Sicherung =
        JQVDat.ArchivPath + (Dot >= 0 ? Name.left(Dot) : QString()) + QStringLiteral("_S_") +
        os::Clock::now().toString(QStringLiteral("yyyy_MM_dd-hh_mm_ss")) + QStringLiteral(".jqvs");
    // The connected file is held by this program, which the copy's in-use test would refuse;
    // it is copied as it stands, since nothing is written to it while the copy runs.
    const bool Connected = dmJQV && dmJQV->conGVQ.isOpen() && os::isSameFile(dmJQV->conGVQ.fileName(), FN);
    if (Connected ? os::copyFileReplacing(FN, Sicherung) : CopyFileChecked(FN, Sicherung, false)) {
        if (ShowMessages)
            ShowMsg(QStringLiteral("Die Notendatei wurde gesichert!"), MsgKind::Information, MsgButton::OK);
        WriteLProt(QStringLiteral("Sicherung erstellen: Die Notendatei ") + SingleQuoted(FN) +
                   QStringLiteral(" wurde gesichert nach: ") + Sicherung);
        return true;
    }
    const QString Fehler = QStringLiteral("Fehler: Die Notendatei konnte NICHT gesichert werden!");
    if (ShowMessages)
        ShowMsg(Fehler, MsgKind::Error, MsgButton::OK);
    WriteLProt(Fehler);
    return false;
}

void TFJQV::Action_NotendateiRestoreExecute()
{
    // A backup replaces only the file the teacher logged in to.
    if (!RequireLoggedInFile(true))
        return;
    if (!EndOpenEdit())
        return;
    QStringList Names;
    FindFiles(JQVDat.ArchivPath, QStringLiteral("*_S_*.jqvs"), Names, false, true, false, true);
    if (Names.isEmpty()) {
        ShowMsg(QStringLiteral("Keine Sicherungsdateien gefunden!"), MsgKind::Information, MsgButton::OK);
        return;
    }
    // Folder order is arbitrary here; the list shows the backups in name order.
    std::sort(Names.begin(), Names.end(), [](const QString &A, const QString &B) {
        const int c = UpperStr(A).compare(UpperStr(B));
        return c != 0 ? c < 0 : A < B;
    });
    QStringList Entries;
    for (const QString &N : std::as_const(Names)) {
        const BackupStamp S = StampOf(N);
        Entries << S.Datei + ListSep + S.Datum + ListSep + S.Uhrzeit;
    }

    bool IsIndex = false;
    const int Index =
        SelectFromList(Entries, QStringLiteral("Sicherungsdatei wählen"), QString(),
                       QStringLiteral("Datei;Datum;Uhrzeit"), false, -2, {}, {}, {}, {1}, 0, 0, false)
            .toInt(&IsIndex);
    if (!IsIndex || Index < 0 || Index >= Names.size())
        return;
    const BackupStamp S = StampOf(Names[Index]);
    if (ShowMsg(QStringLiteral("Soll die Notendatei\rdurch die Sicherungsdatei\rvom ") + S.Datum +
                    QStringLiteral("\rum  ") + S.Uhrzeit + QStringLiteral("\rersetzt werden?"),
                MsgKind::Question, MsgButton::YesNoCancel) != MsgResult::Yes)
        return;

    // The file is loaded again below, so a packed one stays unpacked: the restored database goes
    // back into its archive when the file is closed.
    dmJQV->CloseDBGVQ(JQVDat.NotenDateiFN, true);
    JQVDat.IsOpenDBGVQ = false;

    // Only a backup that opens as a grade database may replace the file. A journal beside the
    // file belongs to its old bytes and must not be rolled into the restored ones.
    // The file is held from the moment its connection lets go until the connection has it
    // again, through the replacing, the box that tells of it and the loading: another copy of
    // the program that connected it in between would take the file the teacher has just
    // restored. The restored file is written under its own lock, which it keeps when it takes
    // the file's name; the old file is held until then, and on until the loading when it stays.
    const QString Sicherung = JQVDat.ArchivPath + Names[Index];
    const QString Ziel = JQVDat.NotenDateiFN;
    os::FileHold Alt(Ziel);
    std::unique_ptr<os::LockedTemporary> Neu;
    bool Ok = (Alt.held() || Alt.state() == os::FileHold::State::Missing) && IsReadableBackup(Sicherung);
    if (Ok) {
        Neu = std::make_unique<os::LockedTemporary>(Ziel);
        try {
            Ok = os::copyFileInto(Sicherung, *Neu);
            if (Ok)
                db::replaceDatabaseFile(*Neu, Ziel);
        } catch (const db::Error &) {
            Ok = false;
        }
    }
    if (Ok)
        Alt.release();
    dmJQV->HandOverHeldFile(Ok ? Neu->handle() : Alt.handle());
    if (Ok) {
        ShowMsg(QStringLiteral("Die Notendatei\rwurde durch die Sicherungsdatei\rvom ") + S.Datum +
                    QStringLiteral("\rum  ") + S.Uhrzeit + QStringLiteral("\rersetzt."),
                MsgKind::Information, MsgButton::OK);
        WriteLProt(QStringLiteral("Sicherung einlesen: Die Notendatei: ") + JQVDat.NotenDateiFN +
                   QStringLiteral(" wurde ersetzt durch: ") + Sicherung);
    } else {
        ShowMsg(QStringLiteral("Sicherungsdatei konnte nicht eingelesen werden."), MsgKind::Error,
                MsgButton::OK);
    }
    LoadNotendatei();
    // A load that ended before it connected leaves the hand-over unused.
    dmJQV->HandOverHeldFile(-1);
}
