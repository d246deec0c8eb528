/*
 * Tests reading and writing of the encrypted settings file through ReadIniFile and WriteIniFile.
 * The stored file is one line of base64 text, AES-256-ECB under the build's pass phrase, and the
 * openssl command line tool serves as an outside check in both directions. Each test starts from
 * init, which empties the temporary folder, resets m_dat to its initial values, derives the paths
 * from it and clears the recorded messages, so a test sees only what its own calls show. The cases
 * cover defaults for a new installation, value conversion and ranges, files that must be refused
 * and left untouched, file permissions and links, the inner encryption of user values, and a round
 * trip of every field.
 */
#include "core/JQVIniFile.h"
#include "core/JQVStart.h"
#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/EncryptedIniFile.h"
#include "shared/BaseUtils2Crypt.h"

#include "BuildSecrets.h"
#include "support/OpensslTool.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The one message that every refused read or write must show, in the form shown() builds: the
// instruction followed by its kind.
const QString SettingsError = QStringLiteral("Fehler beim Zugriff auf die Verbindungsdatei! / kind 1");

// openssl's -K option takes the key as hex digits, so the raw pass phrase bytes are hex-encoded
// here.
QString passphraseHex()
{
    return QString::fromLatin1(QByteArray(buildsecrets::SymPassphrase).toHex());
}

// The settings file's own tool chain: the openssl command line under the program pass phrase.
QByteArray openssl(bool decrypt, const QByteArray &input)
{
    // -base64 with -A puts the whole ciphertext on one line with no line breaks, the form the
    // settings file holds; callers hand decryption that line without its line end.
    return testsupport::openssl(
        {"enc", decrypt ? "-d" : "-e", "-aes-256-ecb", "-K", passphraseHex(), "-base64", "-A"}, input);
}

// The window sections in their order with their default bounds.
struct Window {
    const char *name;
    int l, t, w, h;
};
// The order here is the order in which the default file lists the window sections, so
// defaultIniText only matches the written text byte for byte while this list keeps WriteIniFile's
// order.
const Window Windows[] = {
    {"Formularfenster", 0, 0, 800, 600},
    {"KompetenzFenster", 100, 100, 800, 579},
    {"ASVBemFenster", 100, 100, 579, 800},
    {"KlaASVBemFenster", 100, 100, 800, 579},
    {"AuswahlFenster", 100, 100, 400, 300},
    {"Vorschaufenster", 100, 100, 400, 300},
    {"VestraMemoFenster", 100, 100, 500, 589},
    {"LogFenster", 100, 100, 400, 300},
    {"LAParaFenster", 100, 100, 650, 586},
    {"KlassenArbeitenFenster", 100, 100, 732, 620},
    {"KlassenUebersichtFenster", 100, 100, 800, 579},
    {"FoerderMassnahmenFenster", 100, 100, 800, 600},
    {"TeilleistungsFenster", 100, 100, 800, 600},
    {"NotenEingabeHilfeFenster", 100, 100, 200, 200},
    {"LDImportFenster", 100, 100, 800, 600},
};

// Member pointers to every window's settings, used to fill and compare each window in the round
// trip; their order only decides which number each window gets.
tFormular TJQVDat::*const Fenster[] = {
    &TJQVDat::Formularfenster,
    &TJQVDat::VorschauFenster,
    &TJQVDat::VestraMemoFenster,
    &TJQVDat::ASVBemFenster,
    &TJQVDat::KlaASVBemFenster,
    &TJQVDat::KompetenzFenster,
    &TJQVDat::AuswahlFenster,
    &TJQVDat::LogFenster,
    &TJQVDat::LAParaFenster,
    &TJQVDat::KlassenArbeitenFenster,
    &TJQVDat::KlassenUebersichtFenster,
    &TJQVDat::FoerderMassnahmenFenster,
    &TJQVDat::TeilleistungsFenster,
    &TJQVDat::NotenEingabeHilfeFenster,
    &TJQVDat::LDImportFenster,
};

// Builds one window section with CR LF line ends and a blank line after it. The height key carries
// its ö as a single Latin-1 byte. SB1 and the one-based Aufteilung_1 to _5 keys start at -1, and
// Spalten_1 to _3 and Sortierung_1 to _3 start empty.
QByteArray windowSection(const Window &w)
{
    QByteArray s = QByteArray("[") + w.name + "]\r\n";
    s += "links=" + QByteArray::number(w.l) + "\r\noben=" + QByteArray::number(w.t) +
         "\r\nBreite=" + QByteArray::number(w.w) + "\r\nH\xf6he=" + QByteArray::number(w.h) + "\r\n";
    s += "Zoomfaktor=0\r\nMenueAnzeige=1\r\nMenueSeite=0\r\nSB1=-1\r\n";
    for (int i = 1; i <= 5; ++i)
        s += "Aufteilung_" + QByteArray::number(i) + "=-1\r\n";
    for (int i = 1; i <= 3; ++i)
        s += "Spalten_" + QByteArray::number(i) + "=\r\n";
    for (int i = 1; i <= 3; ++i)
        s += "Sortierung_" + QByteArray::number(i) + "=\r\n";
    return s + "\r\n";
}

// The whole ini text that a new installation writes at its end.
QByteArray defaultIniText(const QByteArray &jqvPath)
{
    // Colours are stored as decimal numbers: ZeilenwechselFarbe=16448250 is 0xFAFAFA,
    // MarkierungsbalkenFarbe=11271930 is 0xABFEFA and TLSperrFarbe=15133439 is 0xE6EAFF, the
    // values verifyDefaults expects. JQVPath is the only part that depends on the installation.
    QByteArray s =
        "[Benutzer]\r\nXLKKuerzel=\r\nXLKPasswort=\r\nALTPasswort=\r\nPGPPassphrase=\r\n\r\n"
        "[Lernabschnitt]\r\nSchuljahr=-1\r\nAbschnitt=-1\r\n\r\n"
        "[Allgemein]\r\nPunktSpalteAnzeigen=0\r\nFSSpaltenAnzeigen=1\r\nKursSpalteAnzeigen=1\r\n"
        "KursArtSpalteAnzeigen=1\r\nMSpalteAnzeigen=1\r\nEmpSpalteAnzeigen=1\r\nFixSpalteAnzeigen=1\r\n"
        "KompSpalteAnzeigen=0\r\nFachBemSpalteAnzeigen=0\r\nFixierteNichtAnzeigen=0\r\n"
        "AOSFZdLAnzeigen=0\r\nNotenFontSize=9\r\nNotenHGFarbe=16777215\r\nTLSpaltenAnzeigen=0\r\n"
        "TLBemSpaltenAnzeigen=0\r\nTLSperrFarbe=15133439\r\nDoppelKlickFilter=0\r\n"
        "LoeschenBestaetigen=1\r\nNotenSchnellEingeben=1\r\nNotenEingabeHilfe=0\r\nJQVPath=" +
        jqvPath +
        "\r\nFTPCanAppend=1\r\n\r\n"
        "[Darstellung]\r\nZeilenwechselFarbe=16448250\r\nMarkierungsbalkenFarbe=11271930\r\nDesign=6\r\n"
        "BildschirmFont=Segoe UI\r\nKlassen\xfc"
        "bersicht N/P=1\r\nKlassen\xfc"
        "bersicht 1/2=2\r\n\r\n"
        "[Import]\r\nFN=\r\nArt=0\r\n\r\n"
        "[GVQ]\r\nDateiname=\r\n\r\n"
        "[Floskeln]\r\nFGFilter=\r\nFloskelanzeige=1\r\nVornameMehrfachVermeiden=1\r\nSuchenAnzeige=0\r\n"
        "SortierEinstellung=\r\n\r\n";
    // The window sections follow all the others, in the order of Windows.
    for (const Window &w : Windows)
        s += windowSection(w);
    return s;
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The settings under test; init resets them before every test.
    TJQVDat m_dat;
    // Collects the messages the code under test shows; each test compares them through shown().
    ScriptedMessages m_msgs;

    // Turns each recorded message into its instruction plus " / kind " and the kind number, the
    // same form as SettingsError.
    QStringList shown() const
    {
        QStringList list;
        for (const ShownMessage &m : m_msgs.shown())
            list << m.Instruction + QStringLiteral(" / kind ") + QString::number(m.Kind);
        return list;
    }

    // The settings file's full name, derived from m_dat's paths as they stand after init.
    QString iniName() const { return IniFileName(m_dat); }

    // Writes an ini text the way the program stores it, made with the openssl tool.
    void storeIniText(const QByteArray &text) { writeFile(iniName(), openssl(false, text) + "\r\n"); }

    // Checks that every field of the settings holds its default.
    void verifyDefaults(const TJQVDat &d)
    {
        QCOMPARE(d.XLKKuerzel, QString());
        QCOMPARE(d.ZeilenwechselFarbe, 0xFAFAFA);
        QCOMPARE(d.MarkierungsbalkenFarbe, 0xABFEFA);
        QCOMPARE(d.Design, 6);
        QCOMPARE(d.BildschirmFont, QString("Segoe UI"));
        // NotenPunkte and AnzahlSpalten come from the two Klassenübersicht keys, which hold 1 and
        // 2 in the default file.
        QCOMPARE(d.KUeD.NotenPunkte, 1);
        QCOMPARE(d.KUeD.AnzahlSpalten, 2);
        QCOMPARE(d.LDImportPara.FN, QString());
        QCOMPARE(d.LDImportPara.Art, 0);
        QCOMPARE(d.LAPara.SchulJahr, -1);
        QCOMPARE(d.LAPara.Abschnitt, -1);
        QCOMPARE(d.PunktSpalteAnzeigen, false);
        QCOMPARE(d.FSSpaltenAnzeigen, true);
        QCOMPARE(d.ZuwSpalteAnzeigen, true);
        QCOMPARE(d.KompSpalteAnzeigen, false);
        QCOMPARE(d.NotenFontSize, 9);
        QCOMPARE(d.NotenHGFarbe, 0xFFFFFF);
        QCOMPARE(d.TLSperrFarbe, 0xE6EAFF);
        QCOMPARE(d.LoeschenBestaetigen, true);
        QCOMPARE(d.NotenSchnellEingeben, true);
        QCOMPARE(d.NotenEingabeHilfe, false);
        QCOMPARE(d.FTPCanAppend, true);
        QCOMPARE(d.GVQFileModus.FN, QString());
        QCOMPARE(d.FloskelEinstellung.FloskelAnzeige, true);
        QCOMPARE(d.FloskelEinstellung.VornameMehrfachVermeiden, true);
        QCOMPARE(d.FloskelEinstellung.SuchenAnzeige, false);
        QCOMPARE(d.Formularfenster.L, 0);
        QCOMPARE(d.Formularfenster.T, 0);
        QCOMPARE(d.Formularfenster.W, 800);
        QCOMPARE(d.Formularfenster.H, 600);
        QCOMPARE(d.Formularfenster.MenueAnzeige, true);
        QCOMPARE(d.Formularfenster.SB1, -1);
        QCOMPARE(d.ASVBemFenster.W, 579);
        QCOMPARE(d.ASVBemFenster.H, 800);
        QCOMPARE(d.KlassenArbeitenFenster.W, 732);
        QCOMPARE(d.NotenEingabeHilfeFenster.H, 200);
    }

private slots:
    // Removing and recreating the temporary folder gives every test an empty folder. ReadParams
    // receives that folder as its SV= parameter before InitPaths derives the paths.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        m_dat = InitialJQVDat();
        ReadParams(m_dat, {"SV=" + m_dir.path()});
        InitPaths(m_dat);
        m_msgs.clear();
    }

    // With no file present, reading reports a new installation without any message and leaves
    // every default in place; writing must then produce exactly the default text.
    void newInstallation()
    {
        bool neu = false;
        ReadIniFile(m_dat, neu);
        QVERIFY(neu);
        QCOMPARE(shown(), QStringList());
        verifyDefaults(m_dat);

        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList());
        const QByteArray onDisk = readFile(iniName());
        // The stored file is one ciphertext line ended by CR LF, with no other line.
        QVERIFY(onDisk.endsWith("\r\n"));
        QCOMPARE(onDisk.count('\n'), 1);
        QCOMPARE(openssl(true, onDisk.trimmed()), defaultIniText(m_dat.JQVPath.toUtf8()));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(iniName()).constData(), &st), 0);
        // A newly made file may be read and written by its owner only.
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // Read back into a fresh copy that shares only the path, the file now exists, so neu stays
        // false, and the values equal the defaults.
        TJQVDat again = InitialJQVDat();
        again.IniPath = m_dat.IniPath;
        ReadIniFile(again, neu);
        QVERIFY(!neu);
        verifyDefaults(again);
    }

    // A settings file that is there keeps the permissions its owner gave it, be it shared with
    // other users or private; only a new one is made private.
    void replacedFileKeepsItsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("readable by all") << 0644;
        QTest::newRow("shared with the group") << 0660;
        QTest::newRow("owner only") << 0600;
        QTest::newRow("read-only for others, group writes") << 0664;
    }

    // The first write makes the file and chmod gives it the row's mode; the second write must keep
    // that mode while storing the changed Design.
    void replacedFileKeepsItsPermissions()
    {
        QFETCH(int, mode);
        WriteIniFile(m_dat);
        QCOMPARE(::chmod(QFile::encodeName(iniName()).constData(), mode_t(mode)), 0);
        m_dat.Design = 12;
        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(iniName()).constData(), &st), 0);
        // 07777 also takes in the setuid, setgid and sticky bits, so any special bit the write
        // adds or drops would fail here.
        QCOMPARE(int(st.st_mode & 07777), mode);
        TJQVDat back = InitialJQVDat();
        back.IniPath = m_dat.IniPath;
        bool neu = true;
        ReadIniFile(back, neu);
        QCOMPARE(back.Design, 12);
    }

    // The file is made outside the program with mixed-case section and key names, a comment, an
    // unknown section and key, and Latin-1 umlauts, to check that reading matches names without
    // regard to case.
    void readsFileMadeByOpenSsl()
    {
        storeIniText(
            "; written by hand\r\n"
            "[Fremd]\r\nA=1\r\n\r\n"
            "[darstellung]\r\nzeilenwechselfarbe=255\r\nBildschirmFont=DejaVu Sans\r\n"
            "KLASSEN\xdc"
            "BERSICHT 1/2=1\r\nEigenerSchluessel=bleibt\r\n"
            "[Allgemein]\r\nNotenFontSize=12\r\nLoeschenBestaetigen=0\r\nEmpSpalteAnzeigen=0\r\n"
            "[Formularfenster]\r\nlinks=10\r\noben=20\r\nBreite=700\r\nH\xf6he=500\r\nSpalten_2=a;b\r\n"
            "[GVQ]\r\nDateiname=/daten/M\xfcller.gvz\r\n");
        bool neu = true;
        ReadIniFile(m_dat, neu);
        QVERIFY(!neu);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(m_dat.ZeilenwechselFarbe, 255);
        QCOMPARE(m_dat.BildschirmFont, QString("DejaVu Sans"));
        // KLASSENÜBERSICHT 1/2 matches the key Klassenübersicht 1/2 in spite of its case, umlaut
        // included, and sets AnzahlSpalten.
        QCOMPARE(m_dat.KUeD.AnzahlSpalten, 1);
        QCOMPARE(m_dat.NotenFontSize, 12);
        QCOMPARE(m_dat.LoeschenBestaetigen, false);
        // The key EmpSpalteAnzeigen fills the field ZuwSpalteAnzeigen.
        QCOMPARE(m_dat.ZuwSpalteAnzeigen, false);
        QCOMPARE(m_dat.Formularfenster.L, 10);
        QCOMPARE(m_dat.Formularfenster.T, 20);
        QCOMPARE(m_dat.Formularfenster.W, 700);
        QCOMPARE(m_dat.Formularfenster.H, 500);
        QCOMPARE(m_dat.Formularfenster.asgSettings[2], QString("a;b"));
        // The stored bytes are Latin-1, so the single byte \xfc comes back as ü in the file name.
        QCOMPARE(m_dat.GVQFileModus.FN, QString::fromUtf8("/daten/Müller.gvz"));

        // Written back: unknown sections and keys where they stood, known keys replaced in place
        // under their stored spelling, new keys at the end of their sections.
        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList());
        const QByteArray text = openssl(true, readFile(iniName()).trimmed());
        QVERIFY2(text.startsWith("[Fremd]\r\nA=1\r\n\r\n[darstellung]\r\nzeilenwechselfarbe=255\r\n"
                                 "BildschirmFont=DejaVu Sans\r\nKLASSEN\xdc"
                                 "BERSICHT 1/2=1\r\n"
                                 "EigenerSchluessel=bleibt\r\nMarkierungsbalkenFarbe=11271930\r\n"),
                 text.constData());
        QVERIFY(text.contains("[GVQ]\r\nDateiname=/daten/M\xfcller.gvz\r\n\r\n"));
        // Comment lines are not kept on writing.
        QVERIFY(!text.contains("written by hand"));
        const QStringList sections =
            crypto::EncryptedIniFile::parse(QString::fromLatin1(text)).sectionNames();
        // The sections found in the file keep their order, and the missing ones follow in the
        // default order.
        QCOMPARE(sections.mid(0, 10),
                 QStringList({"Fremd", "darstellung", "Allgemein", "Formularfenster", "GVQ", "Benutzer",
                              "Lernabschnitt", "Import", "Floskeln", "KompetenzFenster"}));
        // 5 sections came from the file. Of the default non-window sections, Benutzer,
        // Lernabschnitt, Import and Floskeln were missing, which adds 4. Then 14 of the 15 window
        // sections were added, since Formularfenster was present already.
        QCOMPARE(sections.size(), 5 + 4 + 14);
    }

    // Values that fail to convert, or that are zero where zero is refused, leave the defaults in
    // place without any message.
    void valuesThatDoNotConvert()
    {
        storeIniText("[Darstellung]\r\nZeilenwechselFarbe=0\r\nMarkierungsbalkenFarbe=0\r\nDesign=sechs\r\n"
                     "[Allgemein]\r\nNotenFontSize=9.5\r\nPunktSpalteAnzeigen=2\r\nLoeschenBestaetigen=ja\r\n"
                     "FSSpaltenAnzeigen=\r\n"
                     "[Formularfenster]\r\nBreite=0\r\nH\xf6he=x\r\n");
        bool neu = true;
        ReadIniFile(m_dat, neu);
        QCOMPARE(shown(), QStringList());
        // ZeilenwechselFarbe=0 keeps 0xFAFAFA, unlike Design=0, which valuesOutOfRange accepts.
        QCOMPARE(m_dat.ZeilenwechselFarbe, 0xFAFAFA);
        QCOMPARE(m_dat.MarkierungsbalkenFarbe, 0xABFEFA);
        QCOMPARE(m_dat.Design, 6);
        QCOMPARE(m_dat.NotenFontSize, 9);
        // PunktSpalteAnzeigen=2 is a whole number other than zero and so reads as true. ja and an
        // empty value are not numbers and leave the defaults, which are true.
        QCOMPARE(m_dat.PunktSpalteAnzeigen, true);
        QCOMPARE(m_dat.LoeschenBestaetigen, true);
        QCOMPARE(m_dat.FSSpaltenAnzeigen, true);
        // Breite=0 and a non-numeric Höhe both fall back to the default 800 by 600.
        QCOMPARE(m_dat.Formularfenster.W, 800);
        QCOMPARE(m_dat.Formularfenster.H, 600);
    }

    // Whole numbers the settings dialog cannot show: a design it does not list and grade sizes
    // outside the ones it offers.
    void valuesOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("design");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<int>("wantDesign");
        QTest::addColumn<int>("wantSize");
        // The design falls back to its default 6 when it lies outside 0 to 20, while the grade
        // font size is clamped into 9 to 36: 500 and 37 become 36, and 8 and 0 become 9.
        QTest::newRow("far above") << QByteArray("99") << QByteArray("500") << 6 << 36;
        QTest::newRow("just above") << QByteArray("21") << QByteArray("37") << 6 << 36;
        QTest::newRow("below") << QByteArray("-1") << QByteArray("8") << 6 << 9;
        QTest::newRow("zero") << QByteArray("0") << QByteArray("0") << 0 << 9;
        QTest::newRow("the ends") << QByteArray("20") << QByteArray("36") << 20 << 36;
    }

    void valuesOutOfRange()
    {
        QFETCH(QByteArray, design);
        QFETCH(QByteArray, size);
        QFETCH(int, wantDesign);
        QFETCH(int, wantSize);
        storeIniText("[Darstellung]\r\nDesign=" + design + "\r\n[Allgemein]\r\nNotenFontSize=" + size +
                     "\r\n");
        bool neu = true;
        ReadIniFile(m_dat, neu);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(m_dat.Design, wantDesign);
        QCOMPARE(m_dat.NotenFontSize, wantSize);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A good file's content, from which the damaged rows are derived.
        const QByteArray good =
            openssl(false, "[Allgemein]\r\nNotenFontSize=14\r\nLoeschenBestaetigen=0\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("line end only") << QByteArray("\r\n");
        QTest::newRow("truncated") << good.left(good.size() - 8) + "\r\n";
        // Decoded, cut to its first 16 bytes (one AES block) and encoded again, so the base64 is
        // well formed but the ciphertext is short.
        QTest::newRow("cut after one block") << crypto::toBase64(crypto::fromBase64(good)->left(16)) + "\r\n";
        QTest::newRow("damaged") << QByteArray(good).replace(0, 4, "!!!!") + "\r\n";
        QTest::newRow("plain ini text") << QByteArray("[Allgemein]\r\nNotenFontSize=14\r\n");
        // Well-formed base64 and AES, but under a key of 32 'k' bytes.
        QTest::newRow("other key") << crypto::toBase64(
            crypto::aesEcbEncrypt(QByteArray(32, 'k'), "[Allgemein]\r\nNotenFontSize=14\r\n"));
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
    }
    // Every row must be refused the same way: the file is present, so there is no new
    // installation, one SettingsError message is shown, and all defaults are kept.
    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        writeFile(iniName(), content);
        bool neu = true;
        ReadIniFile(m_dat, neu);
        QVERIFY(!neu);
        QCOMPARE(shown(), QStringList{SettingsError});
        // Every field keeps its default: no window of no size, the deletion question stays on.
        verifyDefaults(m_dat);

        m_msgs.clear();
        m_dat.NotenFontSize = 20;
        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList{SettingsError});
        // Writing after a refused read shows the message again and leaves the file byte for byte
        // as it was.
        QCOMPARE(readFile(iniName()), content);
        // The folder holds only GVQ.ini, the settings file itself, so the refused write left no
        // other file behind.
        QCOMPARE(QDir(m_dat.IniPath).entryList(QDir::Files | QDir::Hidden), QStringList{"GVQ.ini"});
    }

    // What stands in the settings file's place may be no file at all, or far larger than any
    // settings file: it is refused, unread, as a damaged file is (the start-up neither blocks
    // on a pipe nor reads a device without end), and never replaced.
    void settingsThatAreNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("larger than 1 MB behind a good first line") << "large";
    }
    // Each kind is made where the settings file would be. lstat before and after records the inode
    // and mode of the entry itself, not of what a link points to.
    void settingsThatAreNoFile()
    {
        QFETCH(QString, kind);
        const QByteArray name = QFile::encodeName(iniName());
        QByteArray large;
        if (kind == "pipe") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), iniName()));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(iniName()));
        } else {
            large = openssl(false, "[Allgemein]\r\nNotenFontSize=14\r\n") + "\r\n";
            // 1 << 20 bytes of semicolons, 1048576, push the file past that size even though its
            // first line decrypts.
            large += QByteArray(1 << 20, ';');
            writeFile(iniName(), large);
        }
        struct stat before {};
        QCOMPARE(::lstat(name.constData(), &before), 0);

        // Read where a read that never ends cannot hold up the test: it fails instead, once a
        // writer that opens and closes the pipe has let the read go.
        bool neu = true;
        // ReadIniFile runs on its own thread so that a read that blocks can be timed out after 10
        // seconds.
        auto reading = std::async(std::launch::async, [&] { ReadIniFile(m_dat, neu); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Opening the pipe for writing without blocking and closing it again ends a read that
            // waits for a writer.
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            QFAIL("the settings file is still being read");
        }
        reading.get();
        QVERIFY(!neu);
        QCOMPARE(shown(), QStringList{SettingsError});
        verifyDefaults(m_dat);

        m_msgs.clear();
        m_dat.NotenFontSize = 20;
        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList{SettingsError});
        struct stat after {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        // The same inode and mode show that the entry was neither replaced nor changed; for the
        // large file, its content is also still the same.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        if (kind == "large")
            QCOMPARE(readFile(iniName()), large);
    }

    // A settings file that is a link is read through it; written, it becomes a file of its own
    // that only its owner may read, whatever the link pointed to, and that stays as it was.
    void linkIsReplacedByAPrivateFile()
    {
        // A 0644 file elsewhere in the folder, which the settings file name will link to.
        const QString shared = m_dir.filePath(QStringLiteral("shared.ini"));
        writeFile(shared, openssl(false, "[Allgemein]\r\nNotenFontSize=14\r\n") + "\r\n");
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
        const QByteArray sharedBefore = readFile(shared);
        QVERIFY(QFile::link(shared, iniName()));

        bool neu = true;
        ReadIniFile(m_dat, neu);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(m_dat.NotenFontSize, 14);
        m_dat.NotenFontSize = 20;
        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList());

        struct stat st {};
        // lstat looks at the entry itself: it must now be a regular 0600 file rather than a link,
        // while the file linked to keeps its content and its 0644 mode.
        QCOMPARE(::lstat(QFile::encodeName(iniName()).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(readFile(shared), sharedBefore);
        QCOMPARE(::stat(QFile::encodeName(shared).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0644);
        TJQVDat back = InitialJQVDat();
        back.IniPath = m_dat.IniPath;
        // Read again, the value comes from the newly written file.
        ReadIniFile(back, neu);
        QCOMPARE(back.NotenFontSize, 20);
    }

    void furtherLinesAreIgnoredAndDropped()
    {
        // A further line follows the ciphertext line and its line end.
        writeFile(iniName(),
                  openssl(false, "[Allgemein]\r\nNotenFontSize=14\r\n") + "\r\nnoch eine Zeile\r\n");
        bool neu = true;
        ReadIniFile(m_dat, neu);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(m_dat.NotenFontSize, 14);
        WriteIniFile(m_dat);
        // Only the one ciphertext line is written back.
        QCOMPARE(readFile(iniName()).count('\n'), 1);
    }

    // The Benutzer values carry a second encryption of their own, through EncryptIniValue, inside
    // the encrypted file.
    void benutzerValues()
    {
        const QByteArray kuerzel = EncryptIniValue("MUE").toLatin1();
        const QByteArray passwort = EncryptIniValue(QString::fromUtf8("Gehéim 1")).toLatin1();
        storeIniText("[Benutzer]\r\nXLKKuerzel=" + kuerzel + "\r\nXLKPasswort=" + passwort +
                     "\r\nALTPasswort=\r\nPGPPassphrase=\r\n");
        bool neu = true;
        ReadIniFile(m_dat, neu);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(m_dat.XLKKuerzel, QString("MUE"));
        QCOMPARE(m_dat.XLKPassword, QString::fromUtf8("Gehéim 1"));
        // An empty stored value reads back as an empty string.
        QCOMPARE(m_dat.ALTPassword, QString());

        m_dat.PGPPassphrase = "neu";
        WriteIniFile(m_dat);
        TJQVDat back = InitialJQVDat();
        back.IniPath = m_dat.IniPath;
        ReadIniFile(back, neu);
        QCOMPARE(back.XLKKuerzel, QString("MUE"));
        QCOMPARE(back.XLKPassword, QString::fromUtf8("Gehéim 1"));
        QCOMPARE(back.PGPPassphrase, QString("neu"));
        // Stored encrypted, never in clear.
        const QByteArray text = openssl(true, readFile(iniName()).trimmed());
        // Decrypting the file's line shows the values only in their encrypted form. The line end
        // after neu rules out a match of those three letters inside other text.
        QVERIFY(!text.contains("MUE") && !text.contains("neu\r\n"));
    }

    // A value written under another settings-value key cannot be read; it must neither end
    // the reading of the rest nor be lost on the next write.
    void benutzerValueThatDoesNotDecrypt()
    {
        const QByteArray foreign =
            crypto::toBase64(crypto::aesEcbEncrypt("ABCDEFGHIJKLMNOP", "abcdefghijklmnop")); // two blocks
        const QByteArray kuerzel = EncryptIniValue("MUE").toLatin1();
        storeIniText("[Benutzer]\r\nXLKKuerzel=" + kuerzel +
                     "\r\nXLKPasswort=kein Base64!\r\nALTPasswort=" + foreign +
                     "\r\n[Allgemein]\r\nNotenFontSize=14\r\n"
                     "[Formularfenster]\r\nBreite=700\r\n");
        bool neu = true;
        ReadIniFile(m_dat, neu);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(m_dat.XLKKuerzel, QString("MUE"));
        // Both values that fail to decrypt read as empty, and the keys after them in the file are
        // still read.
        QCOMPARE(m_dat.XLKPassword, QString());
        QCOMPARE(m_dat.ALTPassword, QString());
        QCOMPARE(m_dat.NotenFontSize, 14);
        QCOMPARE(m_dat.Formularfenster.W, 700);
        // LoeschenBestaetigen is not in the file and keeps its default.
        QCOMPARE(m_dat.LoeschenBestaetigen, true);

        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList());
        const QByteArray text = openssl(true, readFile(iniName()).trimmed());
        // On writing, the two values that could not be read are written back exactly as stored,
        // not as empty values, and the missing PGPPassphrase is added empty.
        QVERIFY2(text.startsWith("[Benutzer]\r\nXLKKuerzel=" + kuerzel +
                                 "\r\nXLKPasswort=kein Base64!\r\n"
                                 "ALTPasswort=" +
                                 foreign + "\r\nPGPPassphrase=\r\n"),
                 text.constData());
    }

    // Sets every field to a value other than its default, writes, reads into a fresh copy and
    // compares.
    void everyFieldRoundTrips()
    {
        TJQVDat &d = m_dat;
        d.XLKKuerzel = "A";
        d.XLKPassword = "B";
        d.ALTPassword = "C";
        d.PGPPassphrase = "D";
        d.ZeilenwechselFarbe = 1;
        d.MarkierungsbalkenFarbe = 2;
        d.Design = 13;
        d.BildschirmFont = "Liberation Sans";
        d.KUeD.NotenPunkte = 2;
        d.KUeD.AnzahlSpalten = 1;
        d.LDImportPara.FN = "/tmp/import.csv";
        d.LDImportPara.Art = 3;
        d.LAPara.SchulJahr = 2018;
        d.LAPara.Abschnitt = 2;
        d.PunktSpalteAnzeigen = true;
        d.FSSpaltenAnzeigen = false;
        d.KursSpalteAnzeigen = false;
        d.KursArtSpalteAnzeigen = false;
        d.MSpalteAnzeigen = false;
        d.ZuwSpalteAnzeigen = false;
        d.FixSpalteAnzeigen = false;
        d.KompSpalteAnzeigen = true;
        d.FachBemSpalteAnzeigen = true;
        d.FixierteNichtAnzeigen = true;
        d.AOSFZdLAnzeigen = true;
        d.NotenFontSize = 11;
        d.NotenHGFarbe = 3;
        d.TLSpaltenAnzeigen = true;
        d.TLBemSpaltenAnzeigen = true;
        d.TLSperrFarbe = 4;
        d.DoppelKlickFilter = true;
        d.LoeschenBestaetigen = false;
        d.NotenSchnellEingeben = false;
        d.NotenEingabeHilfe = true;
        d.FTPCanAppend = false;
        d.GVQFileModus.FN = QString::fromUtf8("/home/lehrer/Noten Ä.gvz");
        d.FloskelEinstellung.FGFilter = "ASV;AUE";
        d.FloskelEinstellung.FloskelAnzeige = false;
        d.FloskelEinstellung.VornameMehrfachVermeiden = false;
        d.FloskelEinstellung.SuchenAnzeige = true;
        d.FloskelEinstellung.SortierEinstellung = "1:A";
        // Each window gets its own number n, from 1 for Formularfenster to 15 for LDImportFenster,
        // so no two windows hold the same values. The third, VestraMemoFenster, gets L 3, T 4, W
        // 303, H 203, SB1 53 and Aufteilung 31 to 35.
        int n = 0;
        for (auto window : Fenster) {
            tFormular *f = &(d.*window);
            ++n;
            f->L = n;
            f->T = n + 1;
            f->W = 300 + n;
            f->H = 200 + n;
            f->ZoomFaktor = n % 10;
            f->MenueAnzeige = n % 2;
            f->MenueSeite = n;
            f->SB1 = 50 + n;
            // Aufteilung runs from 1 to 5 and the two string arrays from 1 to 3, matching the
            // one-based keys Aufteilung_1 to _5, Spalten_1 to _3 and Sortierung_1 to _3.
            for (int i = 1; i <= 5; ++i)
                f->Aufteilung[i] = n * 10 + i;
            for (int i = 1; i <= 3; ++i) {
                f->asgSettings[i] = QStringLiteral("cols %1/%2").arg(n).arg(i);
                f->asgSortSettings[i] = QStringLiteral("sort %1/%2").arg(n).arg(i);
            }
        }
        WriteIniFile(d);
        QCOMPARE(shown(), QStringList());

        TJQVDat back = InitialJQVDat();
        back.IniPath = d.IniPath;
        bool neu = true;
        ReadIniFile(back, neu);
        QCOMPARE(shown(), QStringList());
        // Everything the settings file holds comes back.
        for (auto window : Fenster)
            QCOMPARE(back.*window, d.*window);
        QCOMPARE(back.FloskelEinstellung, d.FloskelEinstellung);
        QCOMPARE(back.LAPara, d.LAPara);
        QCOMPARE(back.KUeD.NotenPunkte, d.KUeD.NotenPunkte);
        QCOMPARE(back.KUeD.AnzahlSpalten, d.KUeD.AnzahlSpalten);
        QCOMPARE(back.LDImportPara, d.LDImportPara);
        QCOMPARE(back.GVQFileModus, d.GVQFileModus);
        const auto same = [](const TJQVDat &a, const TJQVDat &b) {
            return a.XLKKuerzel == b.XLKKuerzel && a.XLKPassword == b.XLKPassword &&
                   a.ALTPassword == b.ALTPassword && a.PGPPassphrase == b.PGPPassphrase &&
                   a.ZeilenwechselFarbe == b.ZeilenwechselFarbe &&
                   a.MarkierungsbalkenFarbe == b.MarkierungsbalkenFarbe && a.Design == b.Design &&
                   a.BildschirmFont == b.BildschirmFont && a.PunktSpalteAnzeigen == b.PunktSpalteAnzeigen &&
                   a.FSSpaltenAnzeigen == b.FSSpaltenAnzeigen &&
                   a.KursSpalteAnzeigen == b.KursSpalteAnzeigen &&
                   a.KursArtSpalteAnzeigen == b.KursArtSpalteAnzeigen &&
                   a.MSpalteAnzeigen == b.MSpalteAnzeigen && a.ZuwSpalteAnzeigen == b.ZuwSpalteAnzeigen &&
                   a.FixSpalteAnzeigen == b.FixSpalteAnzeigen &&
                   a.KompSpalteAnzeigen == b.KompSpalteAnzeigen &&
                   a.FachBemSpalteAnzeigen == b.FachBemSpalteAnzeigen &&
                   a.FixierteNichtAnzeigen == b.FixierteNichtAnzeigen &&
                   a.AOSFZdLAnzeigen == b.AOSFZdLAnzeigen && a.NotenFontSize == b.NotenFontSize &&
                   a.NotenHGFarbe == b.NotenHGFarbe && a.TLSpaltenAnzeigen == b.TLSpaltenAnzeigen &&
                   a.TLBemSpaltenAnzeigen == b.TLBemSpaltenAnzeigen && a.TLSperrFarbe == b.TLSperrFarbe &&
                   a.DoppelKlickFilter == b.DoppelKlickFilter &&
                   a.LoeschenBestaetigen == b.LoeschenBestaetigen &&
                   a.NotenSchnellEingeben == b.NotenSchnellEingeben &&
                   a.NotenEingabeHilfe == b.NotenEingabeHilfe && a.FTPCanAppend == b.FTPCanAppend;
        };
        QVERIFY(same(back, d));
    }

    // With IniPath removed, writing fails with SettingsError and does not recreate the folder.
    void folderMissingOnWrite()
    {
        QVERIFY(QDir(m_dat.IniPath).removeRecursively());
        WriteIniFile(m_dat);
        QCOMPARE(shown(), QStringList{SettingsError});
        QVERIFY(!QFileInfo::exists(m_dat.IniPath));
    }
};

QTEST_MAIN(TestIniFile)
#include "tst_jqvinifile.moc"
