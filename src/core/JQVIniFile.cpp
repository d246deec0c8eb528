/*
 * Reads the program's settings from the encrypted settings file into TJQVDat and writes them back.
 * Tables pair each key with its TJQVDat member and its default, and the read and write loops walk
 * the same tables. ReadIniFile always fills every field it handles: when the file is missing or
 * unreadable it reads from an empty ini and takes the defaults. WriteIniFile starts from the
 * file's current contents, so stored user values it could not decrypt stay in place, and saves
 * with the key derived from SYMPassphrase. A crypto::Error while opening or writing is reported
 * with one error message.
 */
#include "core/JQVIniFile.h"

#include "core/JQVStart.h"
#include "platform/crypto/Aes.h"
#include "platform/crypto/EncryptedIniFile.h"
#include "platform/os/Codec.h"
#include "shared/BaseUtils2Crypt.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/MsgBox.h"

#include <QFileInfo>

#include <algorithm>

using crypto::EncryptedIniFile;

namespace {

const QString SBenutzer = QStringLiteral("Benutzer");
const QString SDarstellung = QStringLiteral("Darstellung");
const QString SAllgemein = QStringLiteral("Allgemein");
const QString SImport = QStringLiteral("Import");
const QString SLernabschnitt = QStringLiteral("Lernabschnitt");
const QString SGVQ = QStringLiteral("GVQ");
const QString SFloskeln = QStringLiteral("Floskeln");

const QString KZeilenwechselFarbe = QStringLiteral("ZeilenwechselFarbe");
const QString KMarkierungsbalkenFarbe = QStringLiteral("MarkierungsbalkenFarbe");
const QString KDesign = QStringLiteral("Design");
const QString KBildschirmFont = QStringLiteral("BildschirmFont");
const QString KKUeNP = QStringLiteral("Klassen\u00fcbersicht N/P");
const QString KKUe12 = QStringLiteral("Klassen\u00fcbersicht 1/2");

// Also used when the stored value is 0.
constexpr int DefZeilenwechselFarbe = 16448250;     // $FAFAFA
constexpr int DefMarkierungsbalkenFarbe = 11271930; // $ABFEFA

// The four encrypted values of "Benutzer", keys and fields in the order they are read.
struct BenutzerKey {
    const char *key;
    QString TJQVDat::*field;
};
// Each value is encrypted on its own, apart from the file's encryption, so one unreadable value
// leaves the others readable.
const BenutzerKey BenutzerKeys[] = {
    {"XLKKuerzel", &TJQVDat::XLKKuerzel},
    {"XLKPasswort", &TJQVDat::XLKPassword},
    {"ALTPasswort", &TJQVDat::ALTPassword},
    {"PGPPassphrase", &TJQVDat::PGPPassphrase},
};

// The Boolean keys of "Allgemein" in the order they are read and written. "EmpSpalteAnzeigen"
// is the assignment column; its key keeps the name it has always had.
struct BoolKey {
    const char *key;
    bool TJQVDat::*field;
    bool def;
};
// def is the value when the key is missing; the writer stores whatever Dat holds.
const BoolKey AllgemeinBools1[] = {
    {"PunktSpalteAnzeigen", &TJQVDat::PunktSpalteAnzeigen, false},
    {"FSSpaltenAnzeigen", &TJQVDat::FSSpaltenAnzeigen, true},
    {"KursSpalteAnzeigen", &TJQVDat::KursSpalteAnzeigen, true},
    {"KursArtSpalteAnzeigen", &TJQVDat::KursArtSpalteAnzeigen, true},
    {"MSpalteAnzeigen", &TJQVDat::MSpalteAnzeigen, true},
    {"EmpSpalteAnzeigen", &TJQVDat::ZuwSpalteAnzeigen, true},
    {"FixSpalteAnzeigen", &TJQVDat::FixSpalteAnzeigen, true},
    {"KompSpalteAnzeigen", &TJQVDat::KompSpalteAnzeigen, false},
    {"FachBemSpalteAnzeigen", &TJQVDat::FachBemSpalteAnzeigen, false},
    {"FixierteNichtAnzeigen", &TJQVDat::FixierteNichtAnzeigen, false},
    {"AOSFZdLAnzeigen", &TJQVDat::AOSFZdLAnzeigen, false},
};
// Then NotenFontSize and NotenHGFarbe, then:
const BoolKey AllgemeinBools2[] = {
    {"TLSpaltenAnzeigen", &TJQVDat::TLSpaltenAnzeigen, false},
    {"TLBemSpaltenAnzeigen", &TJQVDat::TLBemSpaltenAnzeigen, false},
};
// Then TLSperrFarbe, then:
const BoolKey AllgemeinBools3[] = {
    {"DoppelKlickFilter", &TJQVDat::DoppelKlickFilter, false},
    {"LoeschenBestaetigen", &TJQVDat::LoeschenBestaetigen, true},
    {"NotenSchnellEingeben", &TJQVDat::NotenSchnellEingeben, true},
    {"NotenEingabeHilfe", &TJQVDat::NotenEingabeHilfe, false},
};
// Then "JQVPath" (written only), then:
const BoolKey AllgemeinBools4[] = {
    {"FTPCanAppend", &TJQVDat::FTPCanAppend, true},
};

// The window sections in the order they are read and written, with the default bounds.
struct WindowSection {
    const char *section;
    tFormular TJQVDat::*field;
    int links, oben, breite, hoehe;
};
// Each row gives the section name, the member, and the default left, top, width and height handed
// to ReadFormular.
const WindowSection WindowSections[] = {
    {"Formularfenster", &TJQVDat::Formularfenster, 0, 0, 800, 600},
    {"KompetenzFenster", &TJQVDat::KompetenzFenster, 100, 100, 800, 579},
    {"ASVBemFenster", &TJQVDat::ASVBemFenster, 100, 100, 579, 800},
    {"KlaASVBemFenster", &TJQVDat::KlaASVBemFenster, 100, 100, 800, 579},
    {"AuswahlFenster", &TJQVDat::AuswahlFenster, 100, 100, 400, 300},
    {"Vorschaufenster", &TJQVDat::VorschauFenster, 100, 100, 400, 300},
    {"VestraMemoFenster", &TJQVDat::VestraMemoFenster, 100, 100, 500, 589},
    {"LogFenster", &TJQVDat::LogFenster, 100, 100, 400, 300},
    {"LAParaFenster", &TJQVDat::LAParaFenster, 100, 100, 650, 586},
    {"KlassenArbeitenFenster", &TJQVDat::KlassenArbeitenFenster, 100, 100, 732, 620},
    {"KlassenUebersichtFenster", &TJQVDat::KlassenUebersichtFenster, 100, 100, 800, 579},
    {"FoerderMassnahmenFenster", &TJQVDat::FoerderMassnahmenFenster, 100, 100, 800, 600},
    {"TeilleistungsFenster", &TJQVDat::TeilleistungsFenster, 100, 100, 800, 600},
    {"NotenEingabeHilfeFenster", &TJQVDat::NotenEingabeHilfeFenster, 100, 100, 200, 200},
    {"LDImportFenster", &TJQVDat::LDImportFenster, 100, 100, 800, 600},
};

void ShowSettingsError()
{
    ShowMsg(QStringLiteral("Fehler beim Zugriff auf die Verbindungsdatei!"), MsgKind::Error, MsgButton::OK);
}

// Loading and saving both use this key, so a file can only be opened with the SYMPassphrase it was
// saved with.
QByteArray FileKey(const TJQVDat &Dat)
{
    return os::Codec::toAnsi(Dat.SYMPassphrase);
}

// Opens the settings: true with ini filled, or with ini empty for a missing file; false when
// the file exists but cannot be read as settings.
bool OpenSettings(const TJQVDat &Dat, EncryptedIniFile &ini)
{
    // The file is read only through load; a crypto::Error resets ini, so nothing half loaded is
    // read from or written back.
    try {
        EncryptedIniFile::load(IniFileName(Dat), FileKey(Dat), ini);
        return true;
    } catch (const crypto::Error &) {
        ini = EncryptedIniFile();
        return false;
    }
}

// Tells whether a stored value can be decrypted, so WriteIniFile can leave an undecryptable one
// untouched.
bool Decrypts(const QString &stored)
{
    try {
        DecryptIniValue(stored);
        return true;
    } catch (const crypto::Error &) {
        return false;
    }
}

void ReadBools(const EncryptedIniFile &ini, TJQVDat &Dat, const BoolKey *begin, const BoolKey *end)
{
    // k->field is a pointer to the TJQVDat member this key fills.
    for (const BoolKey *k = begin; k != end; ++k)
        Dat.*(k->field) = ini.readBool(SAllgemein, QLatin1String(k->key), k->def);
}

void WriteBools(EncryptedIniFile &ini, const TJQVDat &Dat, const BoolKey *begin, const BoolKey *end)
{
    for (const BoolKey *k = begin; k != end; ++k)
        ini.writeBool(SAllgemein, QLatin1String(k->key), Dat.*(k->field));
}

} // namespace

void ReadIniFile(TJQVDat &Dat, bool &NeuInst)
{
    // NeuInst is set only for a missing file; an existing but unreadable file gives false, an
    // error message and the defaults.
    NeuInst = !QFileInfo::exists(IniFileName(Dat));
    EncryptedIniFile ini;
    // Reading goes on after the message, from the empty ini, so every field still gets its
    // default.
    if (!OpenSettings(Dat, ini))
        ShowSettingsError();

    for (const BenutzerKey &k : BenutzerKeys) {
        const QString stored = ini.readString(SBenutzer, QLatin1String(k.key), QString());
        try {
            Dat.*(k.field) = DecryptIniValue(stored);
        } catch (const crypto::Error &) {
            // Not ours to read (another key, or damaged): the field stays empty and the stored
            // value is kept in the file by WriteIniFile.
            (Dat.*(k.field)).clear();
        }
    }

    Dat.ZeilenwechselFarbe = ini.readInteger(SDarstellung, KZeilenwechselFarbe, DefZeilenwechselFarbe);
    Dat.MarkierungsbalkenFarbe =
        ini.readInteger(SDarstellung, KMarkierungsbalkenFarbe, DefMarkierungsbalkenFarbe);
    // A design number outside the list would leave the settings dialog with no design chosen.
    Dat.Design = ini.readInteger(SDarstellung, KDesign, DefDesign);
    // A negative number, or DesignCount and above, falls back to DefDesign.
    if (Dat.Design < 0 || Dat.Design >= DesignCount)
        Dat.Design = DefDesign;
    Dat.BildschirmFont = ini.readString(SDarstellung, KBildschirmFont, QStringLiteral("Segoe UI"));
    Dat.KUeD.NotenPunkte = ini.readInteger(SDarstellung, KKUeNP, 1);
    Dat.KUeD.AnzahlSpalten = ini.readInteger(SDarstellung, KKUe12, 2);

    Dat.LDImportPara.FN = ini.readString(SImport, QStringLiteral("FN"), QString());
    Dat.LDImportPara.Art = ini.readInteger(SImport, QStringLiteral("Art"), 0);

    // Both take -1 when their key is missing.
    Dat.LAPara.SchulJahr = ini.readInteger(SLernabschnitt, QStringLiteral("Schuljahr"), -1);
    Dat.LAPara.Abschnitt = ini.readInteger(SLernabschnitt, QStringLiteral("Abschnitt"), -1);

    ReadBools(ini, Dat, std::begin(AllgemeinBools1), std::end(AllgemeinBools1));
    // Clamped into range: a missing key gives MinNotenFontSize, a value above the range gives
    // MaxNotenFontSize.
    Dat.NotenFontSize = std::clamp(ini.readInteger(SAllgemein, QStringLiteral("NotenFontSize"), MinNotenFontSize),
                                   MinNotenFontSize, MaxNotenFontSize);
    Dat.NotenHGFarbe = ini.readInteger(SAllgemein, QStringLiteral("NotenHGFarbe"), 16777215);
    ReadBools(ini, Dat, std::begin(AllgemeinBools2), std::end(AllgemeinBools2));
    Dat.TLSperrFarbe = ini.readInteger(SAllgemein, QStringLiteral("TLSperrFarbe"), 15133439);
    ReadBools(ini, Dat, std::begin(AllgemeinBools3), std::end(AllgemeinBools3));
    // "JQVPath" sits between these two tables in the file but is never read back here.
    ReadBools(ini, Dat, std::begin(AllgemeinBools4), std::end(AllgemeinBools4));

    // A stored 0 counts as unset and gives the default, as a missing key does.
    if (Dat.ZeilenwechselFarbe == 0)
        Dat.ZeilenwechselFarbe = DefZeilenwechselFarbe;
    if (Dat.MarkierungsbalkenFarbe == 0)
        Dat.MarkierungsbalkenFarbe = DefMarkierungsbalkenFarbe;

    Dat.GVQFileModus.FN = ini.readString(SGVQ, QStringLiteral("Dateiname"), QString());

    tFloskelEinstellung &fl = Dat.FloskelEinstellung;
    fl.FGFilter = ini.readString(SFloskeln, QStringLiteral("FGFilter"), QString());
    fl.FloskelAnzeige = ini.readBool(SFloskeln, QStringLiteral("Floskelanzeige"), true);
    fl.VornameMehrfachVermeiden = ini.readBool(SFloskeln, QStringLiteral("VornameMehrfachVermeiden"), true);
    fl.SuchenAnzeige = ini.readBool(SFloskeln, QStringLiteral("SuchenAnzeige"), false);
    fl.SortierEinstellung = ini.readString(SFloskeln, QStringLiteral("SortierEinstellung"), QString());

    // Every window section is read with the default bounds from its table row.
    const TIniAccessOf<EncryptedIniFile> access(ini);
    for (const WindowSection &w : WindowSections)
        ReadFormular(Dat.*(w.field), access, QLatin1String(w.section), w.links, w.oben, w.breite, w.hoehe);
}

void WriteIniFile(const TJQVDat &Dat)
{
    EncryptedIniFile ini;
    // An existing file that cannot be read is left alone: nothing is written, so the settings it
    // holds are not replaced by these alone.
    if (!OpenSettings(Dat, ini)) {
        ShowSettingsError();
        return;
    }

    try {
        for (const BenutzerKey &k : BenutzerKeys) {
            const QString key = QLatin1String(k.key);
            const QString &value = Dat.*(k.field);
            // A stored value this program could not read stays as it is, unless the field
            // has been given a value since.
            if (value.isEmpty() && !Decrypts(ini.readString(SBenutzer, key, QString())))
                continue;
            ini.writeString(SBenutzer, key, EncryptIniValue(value));
        }

        ini.writeInteger(SLernabschnitt, QStringLiteral("Schuljahr"), Dat.LAPara.SchulJahr);
        ini.writeInteger(SLernabschnitt, QStringLiteral("Abschnitt"), Dat.LAPara.Abschnitt);

        WriteBools(ini, Dat, std::begin(AllgemeinBools1), std::end(AllgemeinBools1));
        ini.writeInteger(SAllgemein, QStringLiteral("NotenFontSize"), Dat.NotenFontSize);
        ini.writeInteger(SAllgemein, QStringLiteral("NotenHGFarbe"), Dat.NotenHGFarbe);
        WriteBools(ini, Dat, std::begin(AllgemeinBools2), std::end(AllgemeinBools2));
        ini.writeInteger(SAllgemein, QStringLiteral("TLSperrFarbe"), Dat.TLSperrFarbe);
        WriteBools(ini, Dat, std::begin(AllgemeinBools3), std::end(AllgemeinBools3));
        // Written only; ReadIniFile does not read it back.
        ini.writeString(SAllgemein, QStringLiteral("JQVPath"), Dat.JQVPath);
        WriteBools(ini, Dat, std::begin(AllgemeinBools4), std::end(AllgemeinBools4));

        ini.writeInteger(SDarstellung, KZeilenwechselFarbe, Dat.ZeilenwechselFarbe);
        ini.writeInteger(SDarstellung, KMarkierungsbalkenFarbe, Dat.MarkierungsbalkenFarbe);
        ini.writeInteger(SDarstellung, KDesign, Dat.Design);
        ini.writeString(SDarstellung, KBildschirmFont, Dat.BildschirmFont);
        ini.writeInteger(SDarstellung, KKUeNP, Dat.KUeD.NotenPunkte);
        ini.writeInteger(SDarstellung, KKUe12, Dat.KUeD.AnzahlSpalten);

        ini.writeString(SImport, QStringLiteral("FN"), Dat.LDImportPara.FN);
        ini.writeInteger(SImport, QStringLiteral("Art"), Dat.LDImportPara.Art);

        ini.writeString(SGVQ, QStringLiteral("Dateiname"), Dat.GVQFileModus.FN);

        const tFloskelEinstellung &fl = Dat.FloskelEinstellung;
        ini.writeString(SFloskeln, QStringLiteral("FGFilter"), fl.FGFilter);
        ini.writeBool(SFloskeln, QStringLiteral("Floskelanzeige"), fl.FloskelAnzeige);
        ini.writeBool(SFloskeln, QStringLiteral("VornameMehrfachVermeiden"), fl.VornameMehrfachVermeiden);
        ini.writeBool(SFloskeln, QStringLiteral("SuchenAnzeige"), fl.SuchenAnzeige);
        ini.writeString(SFloskeln, QStringLiteral("SortierEinstellung"), fl.SortierEinstellung);

        // Not const here, as WriteFormular writes the window bounds through it.
        TIniAccessOf<EncryptedIniFile> access(ini);
        for (const WindowSection &w : WindowSections)
            WriteFormular(Dat.*(w.field), access, QLatin1String(w.section));

        // Reached only after every write and encryption succeeded; a crypto::Error before it skips
        // the save, and the file on disk stays as it was.
        ini.save(IniFileName(Dat), FileKey(Dat));
    } catch (const crypto::Error &) {
        // Also reached when the save itself fails.
        ShowSettingsError();
    }
}
