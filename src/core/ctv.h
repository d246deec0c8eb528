#pragma once

// Grade rows, the user row of the open file, the class teacher's pupils, the column indexes of
// the grade grid, and the one program state record JQVDat.

#include "records/ctvbase2.h"
#include "core/xa_jqv_ctv.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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
    QString SYMPassphrase;
    QString PGPPassphrase;
    QString XLKPassword;
    QString ALTPassword;
    QString XLKKuerzel;

    tLehrer Lehrer;

    QString NotenDateiFN;
    QString LADatenFN;

    tLAPara LAPara;

    QString PubKeySchuleFN;
    QString ASVBemFN;
    BoundedArray<QString, 5, 10> KompFN;

    QString LProtFN;
    QString JQVPath;
    QString SVPath;
    QString TempPath;
    QString NotenPath;
    QString IniPath;
    QString ProtPath;
    QString KeyPath;
    QString HelpPath;
    QString ArchivPath;

    bool GVQ_LD = false;
    QString StartBN;
    QString StartPW;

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

    int Design = 0;
    QString BildschirmFont;
    int ZeilenwechselFarbe = 0;
    int MarkierungsbalkenFarbe = 0;

    tFloskelEinstellung FloskelEinstellung;
    QStringList slFloskeln;
    QStringList slFloskelgruppen;

    tSpalten Spalten;

    BoundedArray<QStringList, 5, 10> slKompetenzen;
    QStringList slASVBem;
    QStringList slNoten;
    QStringList slNoten2;
    QStringList slPunkte;
    QStringList slTLArten;
    QStringList slZuw;
    QStringList slLeistungsGruppen;

    tNotenverteilung NotenVerteilung;
    tLGVerteilung LGVerteilung;

    QChar KDel;
    QChar ADel;

    TLeistungComparer cmpLeistung;
    QList<tLeistung> lstLeistungen;
    TTeilLeistungComparer cmpTeilLeistung;
    QList<tTeilLeistung> lstTeilLeistungen;

    tFTPVD FTPVD;

    QHash<QString, TKSchueler> dicKSchueler;

    TKlassenUebersichtsdaten KUeD;

    TGVQUserDat GVQUserDat;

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

    int NotenFontSize = 0;
    int NotenHGFarbe = 0;

    bool TLSpaltenAnzeigen = false;
    bool TLBemSpaltenAnzeigen = false;
    int TLSperrFarbe = 0;

    bool AOSFZdLAnzeigen = false;
    bool FixierteNichtAnzeigen = false;
    bool DoppelKlickFilter = false;
    bool LoeschenBestaetigen = false;
    bool NotenSchnellEingeben = false;
    bool NotenEingabeHilfe = false;
    bool FTPCanAppend = false;

    bool OnlineModus = false;
    bool JQVModus = false;
    bool GVQModus = false;

    tGVQFileModus GVQFileModus;

    bool IsOpenDBGVQ = false;
    // The grade file, under the name it is connected with, whose teacher's login passed in this
    // run; empty while none has. A connection alone lets no action read or write a grade file.
    QString LoginDateiFN;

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
// with the next day's time. A protocol file that cannot be opened gets no line, silently.
void WriteLProt(const QString &Msg);
// Appends Line as it stands to the protocol file.
void AppendLProt(const QString &Line);
