#pragma once

// Shared value records of the program, the list separator and the few globals that every
// part of the program reads. Records only: this header includes nothing of the program's
// other folders, so the shared helpers may use it.

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>

// Days since 1899-12-30, the time of day as the fraction; 0 means no date.
using TDateTime = double;
using TDate = double;

// A fixed-size array whose indexes run from Lo to Hi, as the records count them (for example
// the splitter sizes 1..5 or the year groups 5..10). Every access is checked: an index outside
// Lo..Hi throws std::out_of_range instead of touching a neighbour's memory.
template <typename T, int Lo, int Hi> class BoundedArray {
    static_assert(Lo <= Hi, "empty index range");

public:
    static constexpr int Low = Lo;
    static constexpr int High = Hi;
    static constexpr int Count = Hi - Lo + 1;

    static constexpr bool contains(int i) { return i >= Lo && i <= Hi; }

    T &operator[](int i) { return items_.at(slot(i)); }
    const T &operator[](int i) const { return items_.at(slot(i)); }

    void fill(const T &value) { items_.fill(value); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const BoundedArray &other) const = default;

private:
    static std::size_t slot(int i)
    {
        if (!contains(i))
            throw std::out_of_range("index " + std::to_string(i) + " outside " + std::to_string(Lo) + ".." +
                                    std::to_string(Hi));
        return static_cast<std::size_t>(i - Lo);
    }

    std::array<T, Count> items_{};
};

// Joins the fields of every entry of the lookup and selection lists; the first field is the key.
inline const QString ListSep = QStringLiteral(" \u2014 ");

// The program pass phrase: key of the settings file and of downloaded update packages. It is a
// build setting and never appears in a message or a log.
QString ProgramPassphrase();

// The stored state of one window.
struct tFormular {
    int L = 0;
    int T = 0;
    int W = 0;
    int H = 0;
    bool MenueAnzeige = false;
    int MenueSeite = 0;
    int ZoomFaktor = 0;
    BoundedArray<int, 1, 5> Aufteilung;
    int SB1 = 0;
    BoundedArray<QString, 1, 3> asgSettings;
    BoundedArray<QString, 1, 3> asgSortSettings;

    bool operator==(const tFormular &) const = default;
};

struct tExportFormat {
    QChar Format;
    QString FileName;

    bool operator==(const tExportFormat &) const = default;
};

// One partial grade, a row of table Teilleistungen.
struct tTeilLeistung {
    int ID = 0;
    TDateTime Datum = 0;
    int Lehrer_ID = 0;
    int Art_ID = 0;
    QString Bemerkung;
    int Leistung_ID = 0;
    QString NotenKrz;
    bool Modifiziert = false;

    bool operator==(const tTeilLeistung &) const = default;
};

struct tKlasse {
    int ID = 0;
    QString Kuerzel;
    QString ASDKuerzel;
    QString Bezeichnung;
    QString FKlasse;
    QString VKlasse;
    QString KlassenlehrerKrz;
    QString StvKlassenlehrerKrz;
    int Jahrgang_ID = 0;
    QString ASDJahrgang;
    bool Sichtbar = false;

    bool operator==(const tKlasse &) const = default;
};

// One pupil as the remark phrases and the dialogs see him or her.
struct tVestraSchueler {
    int ID = 0;
    QString sID;
    QString GU_ID;
    QString NachName;
    QString Vorname;
    QString VorNachName;
    int Geschlecht = 0;
    QString Geburtsdatum;
    QString Klasse;
    int Status = 0;
    bool Geloescht = false;
    bool Gesperrt = false;
    bool FotoVorhanden = false;
    QString GSEmpfehlung;
    int Jahrgang = 0;
    QString ASDJahrgang;

    bool operator==(const tVestraSchueler &) const = default;
};

struct tLehrer {
    int ID = 0;
    QString Kuerzel;
    QString LIDKrz;
    QString Nachname;
    QString Vorname;
    QString Name;
    QString Anrede;
    QString Titel;
    int Sortierung = 0;
    QString Geburtsdatum;
    QString Geschlecht;
    QString Rechtsverhaeltnis;
    QString Beschaeftigungsart;
    QString Einsatzstatus;
    double PflichtstdSoll = 0;
    double UnterrichtsStd = 0;
    QString Strasse;
    QString PLZ;
    QString Ort;
    QString Tel;
    QString Handy;
    QString Email;
    QString Statistik;
    QString SchulFunktion;
    double MehrleistungStd = 0;
    double EntlastungStd = 0;
    double AnrechnungStd = 0;
    double RestStd = 0;
    QString Amtsbezeichnung;
    QString GU_ID;
    QString Faecher;
    QString PersonTyp;
    QString JQVPassword;
    QString ALTPassword;
    QString LKPassword;
    QString PGPPassphrase;
    QString SYMPassphrase;
    QString EMailDienstlich;
    QString LBVNummer;
    QString VSchluessel;
    QString PANr;
    bool Sichtbar = false;

    bool operator==(const tLehrer &) const = default;
};

struct tFloskelEinstellung {
    QString FGFilter;
    bool FloskelAnzeige = false;
    bool SuchenAnzeige = false;
    bool VornameMehrfachVermeiden = false;
    QString SortierEinstellung;

    bool operator==(const tFloskelEinstellung &) const = default;
};

// The context in which the support-measure dialog edits the measures of one pupil.
struct tFMMeta {
    int SchulnrEigner = 0;
    int Schueler_ID = 0;
    QString S_GUID;
    QString SName;
    QString Klasse;
    int Jahr = 0;
    int Abschnitt = 0;
    QString Fach;
    QString Kurs;
    QString LName;
    QString KLName;
    int Fach_ID = 0;
    int Kurs_ID = 0;
    int Lehrer_ID = 0;
    int KLehrer_ID = 0;
    bool CanEdit = false;

    bool operator==(const tFMMeta &) const = default;
};

// One support measure, a row of table Foerdermassnahmen. Lehrer has no column.
struct tFoerderMassnahme {
    QString GU_ID;
    QString S_GUID;
    int Schueler_ID = 0;
    int SchulnrEigner = 0;
    QString Klasse;
    int Jahr = 0;
    int Abschnitt = 0;
    QString Fach;
    int Fach_ID = 0;
    QString Kurs;
    int Kurs_ID = 0;
    QString Lehrer;
    int Lehrer_ID = 0;
    TDate DatumAngelegt = 0;
    TDate DatumAenderungVestra = 0;
    QString Inhaltl_Prozessbez_Komp;
    QString Methodische_Komp;
    QString Lern_Arbeitsverhalten;
    QString Massn_Inhaltl_Prozessbez_Komp;
    QString Massn_Methodische_Komp;
    QString Massn_Lern_Arbeitsverhalten;
    QString Verantwortlichkeit_Eltern;
    QString Verantwortlichkeit_Schueler;
    TDate Zeitrahmen_von_Datum = 0;
    TDate Zeitrahmen_bis_Datum = 0;
    TDate Ueberpruefung_Datum = 0;
    TDate Naechstes_Beratungsgespraech = 0;
    int Leistung_ID = 0;
    QString EingabeFertig;
    QString Faecher;
    QString Abgeschlossen;

    bool operator==(const tFoerderMassnahme &) const = default;
};

// How a packed grade file is packed again: password, compression algorithm and level, strong
// encryption.
struct tZipWriterPara {
    QString PW;
    int CA = 0;
    int CL = 0;
    bool SE = false;

    bool operator==(const tZipWriterPara &) const = default;
};

struct tFTPCertSubject {
    QString CommonName;
    QString Organization;
    QString OrganizationUnit;
    QString EMailAddress;

    bool operator==(const tFTPCertSubject &) const = default;
};

struct tFTPCert {
    QString ValidFrom;
    QString ValidTo;
    QString FingerPrint;
    QString SHA1FingerPrint;
    tFTPCertSubject SubjectName;

    bool operator==(const tFTPCert &) const = default;
};

// Transfer settings of the administration mode; kept for the record layout only.
struct tFTPVD {
    bool UseFTP = false;
    QString Host;
    int Port = 0;
    int Prot = 0;
    int FTPVSArt = 0;
    int SFTPVbArt = 0;
    QString UserID;
    QString UserPW;
    QString UserInfo;
    bool Passive = false;
    QString HomeDir;
    bool DCCrypt = false;
    QString SFTPSDatei;
    bool UseProxy = false;
    QString ProxyHost;
    int ProxyPort = 0;
    QString ProxyUserID;
    QString ProxyUserPW;
    int ProxyType = 0;
    bool FTPProxy2VD = false;
    tFTPCert Cert;

    bool operator==(const tFTPVD &) const = default;
};

// Set while the program itself rebuilds the grade grid or applies stored column states.
extern bool UpdatingGrid;
// The pupil of the row being worked on.
extern tVestraSchueler AktSchueler;
// The last export choice, kept until the program ends.
extern tExportFormat ExportFormat;
// Set when the program ends itself.
extern bool Terminating;
// Table names of the connected grade database, owned by the data module.
extern QStringList slTabellenNamen;
