#pragma once

// Grade rows, the user row of the open file, the class teacher's pupils, the column indexes of
// the grade grid, and the one program state record JQVDat.

#include "records/ctvbase2.h"
#include "core/xa_jqv_ctv.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <string>

// Which column of the grade grid holds which value; -1 when the grid has no such column.
struct tSpalten {
    int Klasse = 0;
    int VNName = 0;
    int Fach = 0;
    int Kurs = 0;
    int Art = 0;
    int Noten = 0;
    int Punkte = 0;
    int FS = 0;
    int uFS = 0;
    int M = 0;
    int Zuw = 0;
    int FB = 0;
    int Fix = 0;
    int KF = 0;
    int Komp = 0;
    int ID = 0;
    int JG = 0;
    int AOSF = 0;
    int ZdL = 0;
    // Partial-grade and partial-grade remark columns. A grid may have any number of them, so
    // the sets take every column index.
    QSet<int> TLNs;
    QSet<int> TLBs;

    bool operator==(const tSpalten &) const = default;
};

// One grade row of table SchuelerLeistungsDaten.
struct tLeistung {
    QString Klasse;
    QString VorNachName;
    QString FachBez;
    int Fach_ID = 0;
    QString KurzBez;
    QString Kursartkrz;
    QString NotenKrz;
    QString Punkte;
    QString FehlStd;
    QString uFehlStd;
    QString Warnung;
    QString Zuweisung;
    QString S_GUID;
    int Leistung_ID = 0;
    QString ASDJahrgang;
    QString Lernentw;
    int Geschlecht = 0;
    bool AOSF = false;
    bool ZDL = false;
    bool Modifiziert = false;

    bool operator==(const tLeistung &) const = default;
};

struct tNotenverteilung {
    int GAnzahl = 0;
    double Schnitt = 0;
    int NAnzahl = 0;
    QString JG;
    QString FA;
    QString KU;
    BoundedArray<int, 1, 6> Verteilung;

    bool operator==(const tNotenverteilung &) const = default;
};

// One distribution per learning group; at most 100 groups are counted.
using tLGVerteilung = BoundedArray<tNotenverteilung, 1, 100>;

struct tGVQFileModus {
    QString FN;
    bool Crypted = false;
    tZipWriterPara ZWPara;
    // The database was found unpacked beside its missing archive (a program that ended without
    // packing it): it is packed when closed, under an archive password asked then.
    bool PWUnbekannt = false;

    bool operator==(const tGVQFileModus &) const = default;
};

struct TLDImportPara {
    int Art = 0;
    QString FN;

    bool operator==(const TLDImportPara &) const = default;
};

// The first row of table Users of the open grade file.
struct TGVQUserDat {
    QString LoginName;
    QString Password;
    QString PasswordHash;
    QString Schulform;
    int VonJG = 0;
    int BisJG = 0;
    bool ZuweisungErlaubt = false;
    bool ZeigeFachBem = false;
    bool ZeigeFehlStd = false;
    bool ZeigeErwNotenSI = false;
    bool ZeigeKopfnoten = false;
    bool MahnungenSperren = false;
    QString ZipPW;
    int MaxASV = 0;
    int MaxLELS_AUE = 0;
    int MaxZB = 0;
    int MaxESF = 0;
    int Lehrer_ID = 0;

    bool operator==(const TGVQUserDat &) const = default;
};

// One pupil of the class teacher's class, a row of table Kopfnoten with its remarks.
struct TKSchueler {
    QString Abschnitt_ID;
    QString S_GUID;
    QString VorNachName;
    QString Vorname;
    QString Nachname;
    QString Klasse;
    QString ASDJahrgang;
    bool Modifiziert = false;
    bool IstKlassenlehrer = false;
    int Gesamtnote_GS = 0;
    int Gesamtnote_NW = 0;
    int SumFehlstd = 0;
    int SumFehlstdU = 0;
    int Jahrgang_ID = 0;
    int Geschlecht = 0;
    QString ASV;
    QString AuE;
    QString ZB;

    bool operator==(const TKSchueler &) const = default;
};

// Orders grade rows by class and name run together (no separator), ordinally by UTF-16 code
// unit, case-sensitively.
class TLeistungComparer {
public:
    int Compare(const tLeistung &Left, const tLeistung &Right) const;
    bool operator()(const tLeistung &Left, const tLeistung &Right) const { return Compare(Left, Right) < 0; }
    // Appends the row's key in Compare's order as bytes: two keys compared byte by byte (the
    // shorter first when one begins the other) order their rows as Compare does. A sort of
    // many rows makes each row's key once instead of walking both texts at every comparison.
    static void AppendSortKey(const tLeistung &Row, std::string &Key);
};

// Orders partial grades by Leistung_ID, then by Art_ID.
class TTeilLeistungComparer {
public:
    int Compare(const tTeilLeistung &Left, const tTeilLeistung &Right) const;
    bool operator()(const tTeilLeistung &Left, const tTeilLeistung &Right) const
    {
        return Compare(Left, Right) < 0;
    }
};

// The whole program state.
struct TJQVDat {
    // The program pass phrase (the key of the settings file and of update packages), set before
    // anything runs; then the four values of the settings file's "Benutzer" section, which are
    // read and written back but used for nothing else.
    QString SYMPassphrase;
    QString PGPPassphrase;
    QString XLKPassword;
    QString ALTPassword;
    QString XLKKuerzel;

    // The teacher record: nothing fills it, so its abbreviation in protocol lines stays empty and
    // its id is 0.
    tLehrer Lehrer;

    // The grade file in use (the open action sets it, the data module turns a packed name into
    // the unpacked one); the school-term data file name, which nothing reads.
    QString NotenDateiFN;
    QString LADatenFN;

    // School year and section, from the settings file. Nothing sets the edit locks, filters and
    // time window: they keep their defaults.
    tLAPara LAPara;

    // The school key file in the data folder (never read), and the catalogues in "Ini/": behaviour
    // remarks and the competences of the year groups 5 to 10.
    QString PubKeySchuleFN;
    QString ASVBemFN;
    BoundedArray<QString, 5, 10> KompFN;

    // The protocol file and the folders, each ending with '/': the program folder JQVPath ("JQV=",
    // by default the working directory) and the data folder SVPath ("SV=", by default the program
    // folder). Every other folder is the data folder itself, where backups (ArchivPath) and the
    // protocol file go, except IniPath with the settings file, the catalogues and the help file.
    QString LProtFN;
    // Whether the teacher has been told in this run that the protocol file cannot be opened;
    // told once, since every later change would repeat it.
    bool LProtGesperrtGemeldet = false;
    QString JQVPath;
    QString SVPath;
    QString TempPath;
    QString NotenPath;
    QString IniPath;
    QString ProtPath;
    QString KeyPath;
    QString HelpPath;
    QString ArchivPath;

    // What the command line said: open the last grade file (always), and the values of "BN="
    // and "PW=", which nothing reads.
    bool GVQ_LD = false;
    QString StartBN;
    QString StartPW;

    // The stored state of each window, one settings-file section each. Some windows do not
    // exist in this program; their sections are still read and written back.
    tFormular Formularfenster;
    tFormular VorschauFenster;
    tFormular VestraMemoFenster;
    tFormular ASVBemFenster;
    tFormular KlaASVBemFenster;
    tFormular KompetenzFenster;
    tFormular AuswahlFenster;
    tFormular LogFenster;
    tFormular LAParaFenster;
    tFormular KlassenArbeitenFenster;
    tFormular KlassenUebersichtFenster;
    tFormular FoerderMassnahmenFenster;
    tFormular TeilleistungsFenster;
    tFormular NotenEingabeHilfeFenster;
    tFormular LDImportFenster;

    // Visual design, screen font, and the colours of odd grid rows and of the active-row bar as
    // $00BBGGRR values.
    int Design = 0;
    QString BildschirmFont;
    int ZeilenwechselFarbe = 0;
    int MarkierungsbalkenFarbe = 0;

    // Text modules: the remark editor's phrase settings, and the phrases and phrase groups of
    // the open file, kept sorted without regard to case.
    tFloskelEinstellung FloskelEinstellung;
    QStringList slFloskeln;
    QStringList slFloskelgruppen;

    // Which column of the grade grid holds which value, found again whenever columns move.
    tSpalten Spalten;

    // Lookup lists whose entries are fields joined by ListSep, key first: competence and
    // behaviour-remark catalogue lines, the file's grade, reduced grade, point and partial-grade
    // lists, the six fixed assignments and the keys of the learning groups.
    BoundedArray<QStringList, 5, 10> slKompetenzen;
    QStringList slASVBem;
    QStringList slNoten;
    QStringList slNoten2;
    QStringList slPunkte;
    QStringList slTLArten;
    QStringList slZuw;
    QStringList slLeistungsGruppen;

    // Grade distribution of the rows the grade grid shows. LGVerteilung stays empty: the main
    // window counts the learning groups in a list of its own with one entry for every group.
    tNotenverteilung NotenVerteilung;
    tLGVerteilung LGVerteilung;

    // Field delimiter of competence and behaviour-remark lines, '|' after start-up.
    QChar KDel;
    QChar ADel;

    // The grade rows and partial grades as read from the open file (the import reads the rows
    // again before it starts), each list with the order its sort and binary search use. A cell
    // edit changes the grid and the file, not these lists.
    TLeistungComparer cmpLeistung;
    QList<tLeistung> lstLeistungen;
    TTeilLeistungComparer cmpTeilLeistung;
    QList<tTeilLeistung> lstTeilLeistungen;

    // Transfer settings of the administration side: not used.
    tFTPVD FTPVD;

    // The class teacher's pupils, keyed by S_GUID.
    QHash<QString, TKSchueler> dicKSchueler;

    // Class overview: only its two display settings travel through the settings file.
    TKlassenUebersichtsdaten KUeD;

    // The first row of table Users of the open file: login, permissions, text lengths.
    TGVQUserDat GVQUserDat;

    // Which optional columns the grade grid shows (settings dialog); ASVBemSpalteAnZeigen is
    // only kept.
    bool PunktSpalteAnzeigen = false;
    bool FSSpaltenAnzeigen = false;
    bool ZuwSpalteAnzeigen = false;
    bool FixSpalteAnzeigen = false;
    bool MSpalteAnzeigen = false;
    bool KompSpalteAnzeigen = false;
    bool ASVBemSpalteAnZeigen = false;
    bool FachBemSpalteAnzeigen = false;
    bool KursArtSpalteAnzeigen = false;
    bool KursSpalteAnzeigen = false;

    // Font size and background colour of the grade cells.
    int NotenFontSize = 0;
    int NotenHGFarbe = 0;

    // Partial-grade columns and their remark columns shown, and the colour of locked ones.
    bool TLSpaltenAnzeigen = false;
    bool TLBemSpaltenAnzeigen = false;
    int TLSperrFarbe = 0;

    // Behaviour switches of the settings dialog; FTPCanAppend only travels through the
    // settings file.
    bool AOSFZdLAnzeigen = false;
    bool FixierteNichtAnzeigen = false;
    bool DoppelKlickFilter = false;
    bool LoeschenBestaetigen = false;
    bool NotenSchnellEingeben = false;
    bool NotenEingabeHilfe = false;
    bool FTPCanAppend = false;

    // Modes: the start-up switches this program to grade entry (GVQModus) and leaves the
    // online and administration modes off for the whole run.
    bool OnlineModus = false;
    bool JQVModus = false;
    bool GVQModus = false;

    // How the open file was opened: its name as chosen (stored as the last file in the settings
    // file), whether it came from a packed archive, and the archive password and method for
    // packing it again.
    tGVQFileModus GVQFileModus;

    // The grade database is connected, whether or not the login then passed.
    bool IsOpenDBGVQ = false;
    // The grade file, under the name it is connected with, whose teacher's login passed in this
    // run; empty while none has. A connection alone lets no action read or write a grade file.
    QString LoginDateiFN;

    // The import's last kind and file.
    TLDImportPara LDImportPara;
};

// The state record as it stands before the program's start-up runs: the pass phrase in place,
// the modes of the record's own defaults, the archive defaults for repacking, no edit locks;
// everything else zero or empty. JQVDat starts as this.
TJQVDat InitialJQVDat();

extern TJQVDat JQVDat;

// Appends one tagged line to the protocol file JQVDat.LProtFN: the date and time, the school
// year and section, the message as given and the teacher abbreviation. The date and the time
// come from one reading of the clock, so a line written at midnight never pairs one day's date
// with the next day's time. Nothing is raised: a protocol file that cannot be opened gets no
// line, and the teacher is told so once per run (the work goes on unlogged); a write that fails
// (a full disk) leaves no part of the line and is told with the system's reason. Neither
// message claims that anything was saved.
void WriteLProt(const QString &Msg);
// The line of a failure the teacher has just been shown in its own box (a refused save, a
// database error). Written as by WriteLProt; when it cannot be written nothing more is shown:
// the box has told what went wrong, and nothing was saved that the protocol now lacks.
void WriteLProtFehler(const QString &Msg);
// Tagged lines as WriteLProt makes them, made and encoded before the change they record is
// committed: once it is, their one write is all that is left to do, so that a program ended
// a moment later loses as little as can be.
struct tLProtZeilen {
    QByteArray Bytes;
    int Anzahl = 0;
};
tLProtZeilen LProtZeilen(const QStringList &Msgs);
// The lines of changes already stored in the grade file, appended in one write right after
// their commit: made here, or made ahead by LProtZeilen. A failure is handled as by
// WriteLProt, its message saying that the changes are saved but not logged.
void WriteLProtAenderungen(const QStringList &Msgs);
void WriteLProtZeilen(const tLProtZeilen &Zeilen);
// Appends Line as it stands to the protocol file.
void AppendLProt(const QString &Line);
