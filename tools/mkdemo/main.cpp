// mkdemo FOLDER: writes a demo data folder for the program: the grade file of one teacher with
// three classes, the settings file "Ini/GVQ.ini" naming it, and sample catalogues. The login
// password of the demo file is in README.md.

#include "core/JQVIniFile.h"
#include "core/JQVStart.h"
#include "core/ctv.h"
#include "gradefile/GradeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

using gradefile::GradeFile;
using gradefile::Row;

// main checks for this name directly in the given folder before it writes anything.
const QString DemoFileName = QStringLiteral("Notendatei_Demo.gvq");
// bcrypt hash of the demo login password "Notenbuch2026".
const QString DemoHash = QStringLiteral("$2a$10$CljSjAwx5T4y1rHOldGtCedlZ.X9rBKgewzXttACUJkblVazz/F2u");

// Forty first names and forty surnames; pupils pick from them by index modulo the list size.
const QStringList Vornamen{"Anna",   "Ben",   "Clara",  "David",  "Emma",  "Felix",     "Greta",  "Hannes",
                           "Ida",    "Jonas", "Klara",  "Leon",   "Mia",   "Noah",      "Olivia", "Paul",
                           "Quirin", "Rosa",  "Samuel", "Tilda",  "Ugur",  "Valentina", "Wanda",  "Xaver",
                           "Yara",   "Zoe",   "Emil",   "Frieda", "Jakob", "Lina",      "Moritz", "Nele",
                           "Oskar",  "Pia",   "Theo",   "Lea",    "Finn",  "Mara",      "Luis",   "Sophie"};
const QStringList Nachnamen{"Müller", "Schmidt", "Schneider", "Fischer", "Weber",   "Meyer",      "Wagner",
                            "Becker", "Schulz",  "Hoffmann",  "Schäfer", "Koch",    "Bauer",      "Richter",
                            "Klein",  "Wolf",    "Schröder",  "Neumann", "Schwarz", "Zimmermann", "Braun",
                            "Krüger", "Hofmann", "Hartmann",  "Lange",   "Schmitt", "Werner",     "Krause",
                            "Meier",  "Lehmann", "Schmid",    "Schulze", "Maier",   "Köhler",     "Herrmann",
                            "König",  "Walter",  "Mayer",     "Huber",   "Kaiser"};

// Fourteen lower-school grades and fourteen upper-school points values, kept as text such as "09"
// and picked by pupil number plus an offset; points are turned into grades with toInt and
// noteOfPunkte.
const QStringList SINoten{"1", "2", "2", "3", "3", "3", "4", "4", "5", "2", "1", "3", "4", "2"};
const QStringList SIIPunkte{"15", "13", "11", "10", "09", "08", "07",
                            "12", "05", "14", "06", "11", "08", "10"};

// Builds distinct braced GUIDs where only the last group varies, holding n in decimal padded to 12
// digits: guid(7) ends in -000000000007}.
QString guid(int n)
{
    return QStringLiteral("{3F2504E0-4F89-11D3-9A0C-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

// The grade of a points value on the upper-school scale.
QString noteOfPunkte(int p)
{
    // Each grade covers three points values: 15, 14 and 13 give 1+, 1 and 1-, and 3, 2 and 1 give
    // 5+, 5 and 5-. 0 is the only value for 6, which has no suffix.
    if (p == 0)
        return QStringLiteral("6");
    const int grade = 5 - (p - 1) / 3;
    const int within = (p - 1) % 3;
    return QString::number(grade) + (within == 2 ? "+" : within == 0 ? "-" : "");
}

// nr is the running number over all classes and drives every value derived for the pupil; sex is
// stored unchanged in Geschlecht.
struct Pupil {
    QString name;
    QString klasse;
    QString jg;
    int sex;
    int nr;
};

void addNoten(GradeFile &f)
{
    // Grades with points: 1+ (15) down to 6 (0); the plain grades 1 to 6 are the reduced list.
    int sort = 1;
    // Runs from 15 down to 0, so Sortierung goes from 1 for 1+ to 16 for 6, and NB comes last at
    // 17.
    for (int p = 15; p >= 0; --p) {
        const QString krz = noteOfPunkte(p);
        static const QStringList words{"sehr gut",    "gut",        "befriedigend",
                                       "ausreichend", "mangelhaft", "ungenügend"};
        // The first character of the short form picks the word: "2-" uses index 1, and its suffix
        // follows after a space, as in "gut -".
        const QString word = words[krz.left(1).toInt() - 1];
        // Only the six grades without a suffix get Art "N".
        f.add("Noten", {{"Krz", krz},
                        {"Bezeichnung", word + (krz.size() > 1 ? QString(" ") + krz.mid(1) : QString())},
                        {"Zeugnisnotenbez", word},
                        {"Punkte", QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'))},
                        {"Sichtbar", "+"},
                        {"Art", krz.size() == 1 ? "N" : ""},
                        {"Sortierung", sort++}});
    }
    f.add("Noten", {{"Krz", "NB"},
                    {"Bezeichnung", "nicht beurteilt"},
                    {"Zeugnisnotenbez", "nicht beurteilt"},
                    {"Punkte", "--"},
                    {"Sichtbar", "+"},
                    {"Art", "N"},
                    {"Sortierung", sort++}});
}

void addPhrases(GradeFile &f)
{
    f.add("Floskelgruppen",
          {{"Kuerzel", "ALLG"}, {"Bezeichnung", "Allgemein"}, {"Hauptgruppe", "ALLG"}, {"Farbe", ""}});
    f.add("Floskelgruppen",
          {{"Kuerzel", "LERN"}, {"Bezeichnung", "Lernverhalten"}, {"Hauptgruppe", "ALLG"}, {"Farbe", ""}});
    f.add("Floskelgruppen",
          {{"Kuerzel", "SOZ"}, {"Bezeichnung", "Sozialverhalten"}, {"Hauptgruppe", "ALLG"}, {"Farbe", ""}});
    // Each entry holds the group short name, the phrase short name and the phrase text, in that
    // order.
    const QList<QStringList> phrases{
        {"ALLG", "#A1", "$Vorname$ hat sich im Fach stetig verbessert."},
        {"ALLG", "#A2", "$Vorname$ arbeitet im Unterricht aufmerksam mit."},
        {"LERN", "#L1", "$Vorname$ erledigt die Hausaufgaben zuverlässig und sorgfältig."},
        {"LERN", "#L2", "$Vorname$ sollte sich häufiger mündlich beteiligen, $ersie$ kann mehr."},
        {"SOZ", "#S1", "$Vorname$ ist hilfsbereit und arbeitet gern im Team."},
        {"SOZ", "#S2", "$Vorname$ hält die vereinbarten Regeln ein."}};
    for (const QStringList &p : phrases)
        f.add("Floskeln", {{"Floskelgruppe", p[0]},
                           {"Kuerzel", p[1]},
                           {"Floskeltext", p[2]},
                           {"Floskelfach", ""},
                           {"Floskelniveau", ""},
                           {"Floskeljahrgang", ""}});
}

// Replaces any existing file. If the file cannot be opened, a std::runtime_error reaches main; the
// file is closed when f goes out of scope.
void writeText(const QString &fn, const QStringList &lines)
{
    QFile f(fn);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("cannot write " + fn).toStdString());
    // UTF-8 with a byte-order mark, lines ending in CR LF, as the catalogues come.
    f.write("\xEF\xBB\xBF");
    for (const QString &l : lines)
        f.write(l.toUtf8() + "\r\n");
}

void writeCatalogues(const QString &ini)
{
    const QList<QPair<QString, QStringList>> subjects{
        {"M",
         {"Zahlen und Operationen sicher anwenden", "Geometrische Figuren beschreiben und konstruieren",
          "Funktionale Zusammenhänge darstellen", "Daten erheben und auswerten"}},
        {"D",
         {"Texte flüssig und sinnerfassend lesen", "Eigene Texte planen, schreiben und überarbeiten",
          "Rechtschreibung sicher beherrschen", "Sachlich und verständlich vortragen"}},
        {"PH",
         {"Versuche planen und durchführen", "Messwerte erfassen und darstellen",
          "Physikalische Fachbegriffe sachgerecht verwenden"}},
        {"E",
         {"Hörverstehen", "Sprechen: an Gesprächen teilnehmen", "Schreiben", "Wortschatz und Grammatik"}}};
    // One competence catalogue per year group from 5 to 10. Each file starts with a ";" line and
    // then lists the same fifteen entries as "n;subject;text", numbered 1 to 15 across the
    // subjects.
    for (int jg = 5; jg <= 10; ++jg) {
        QStringList lines{
            QStringLiteral("; Kompetenzen für die Jahrgangsstufe %1 (Beispielkatalog)").arg(jg)};
        int n = 1;
        for (const auto &[fach, texts] : subjects)
            for (const QString &t : texts)
                lines << QStringLiteral("%1;%2;%3").arg(n++).arg(fach, t);
        // The name from KompetenzFileName is appended directly to the ini path.
        writeText(ini + KompetenzFileName(jg), lines);
    }
    writeText(ini + ASVBemFileName,
              {"; Bemerkungen zum Arbeits- und Sozialverhalten (Beispielkatalog)",
               "AV1;$Vorname$ arbeitet konzentriert und ausdauernd.",
               "AV2;$Vorname$ arbeitet selbstständig und zügig.",
               "AV3;$Vorname$ braucht häufig Hilfe, um mit der Arbeit zu beginnen.",
               "SV1;$Vorname$ verhält sich gegenüber Mitschülerinnen und Mitschülern rücksichtsvoll.",
               "SV2;$Vorname$ übernimmt gern Aufgaben für die Klassengemeinschaft."});
}

QString makeGradeFile(const QString &fn)
{
    GradeFile f;
    addNoten(f);
    addPhrases(f);

    // A single user row whose two hash columns both carry DemoHash and whose plain password is
    // empty.
    f.add("Users", {{"LoginName", "berger"},
                    {"Password", ""},
                    {"US_PasswordHash", DemoHash},
                    {"PasswordHash", DemoHash},
                    {"Schulform", "GY"},
                    {"VonJG", 5},
                    {"BisJG", 13},
                    {"ZuweisungErlaubt", "+"},
                    {"ZeigeFachBem", "+"},
                    {"ZeigeFehlStd", "+"},
                    {"ZeigeErwNotenSI", "-"},
                    {"ZeigeKopfnoten", "+"},
                    {"MahnungenSperren", "-"},
                    {"ZipPW", ""},
                    {"MaxZB", 1000},
                    {"MaxLELS_AUE", 500},
                    {"MaxASV", 500},
                    {"MaxESF", 500},
                    {"Lehrer_ID", 17}});

    // Partial grade kinds. The ID becomes the Art_ID of each Teilleistungen row and also shifts
    // which grades those rows get.
    const QList<QPair<int, QString>> kinds{{1, "Klassenarbeit 1"}, {2, "Klassenarbeit 2"}, {3, "Mündlich"}};
    for (int i = 0; i < kinds.size(); ++i)
        f.add("Teilleistungsarten",
              {{"ID", kinds[i].first}, {"Bezeichnung", kinds[i].second}, {"Sortierung", i + 1}});

    // Three classes: 7a (the teacher's own class), 9b and the upper-school year Q1.
    QList<Pupil> pupils;
    int nr = 0;
    // nr continues across the classes, so 7a holds 0 to 25, 9b holds 26 to 50 and Q1 holds 51 to
    // 74. i restarts for each class and only shifts the first-name choice. Even nr gives sex 4,
    // odd nr gives 3.
    auto addClass = [&](const QString &klasse, const QString &jg, int count) {
        for (int i = 0; i < count; ++i, ++nr)
            pupils.append(
                {Nachnamen[(nr * 7) % Nachnamen.size()] + ", " + Vornamen[(nr * 3 + i) % Vornamen.size()],
                 klasse, jg, nr % 2 == 0 ? 4 : 3, nr});
    };
    addClass("7a", "07", 26);
    addClass("9b", "09", 25);
    addClass("Q1", "Q1", 24);

    // Leistung_ID starts at 1000 and rises by one per addRow call; partial grade IDs count
    // separately from 1.
    int id = 1000;
    int tlId = 1;
    // k is an offset per subject that shifts every choice, so one pupil gets different grades in
    // different subjects.
    auto addRow = [&](const Pupil &p, const QString &fach, int fachId, const QString &kurs,
                      const QString &art, int k, bool withTL) {
        const bool upper = p.jg == "Q1";
        // Upper-school pupils get points and the grade derived from them; other pupils get a grade
        // and empty points.
        const QString punkte = upper ? SIIPunkte[(p.nr + k) % SIIPunkte.size()] : QString();
        const QString note = upper ? noteOfPunkte(punkte.toInt()) : SINoten[(p.nr + k) % SINoten.size()];
        // Some grades are still open, as in the middle of a term.
        const bool open = (p.nr + k) % 11 == 5;
        // Absence hours run from 0 to 8; uFehlStd is 2 when they exceed 6 and 0 otherwise.
        const int fs = (p.nr * 3 + k) % 9;
        QString remark;
        // Every sixth pupil-and-offset combination gets a remark using the first name, which is
        // the part after ", ".
        if ((p.nr + k) % 6 == 0)
            remark = p.name.section(", ", 1) + " arbeitet im Unterricht aufmerksam mit.";
        // Warnung is "+" for any grade starting with 5, such as 5-, unless the grade is still
        // open.
        f.add("SchuelerLeistungsDaten", {{"Zeigen", "+"},
                                         {"Klasse", p.klasse},
                                         {"Name", p.name},
                                         {"FachBez", fach},
                                         {"Fach_ID", fachId},
                                         {"KurzBez", kurs},
                                         {"Kursartkrz", art},
                                         {"NotenKrz", open ? QString() : note},
                                         {"Punkte", open ? QString() : punkte},
                                         {"FehlStd", QString::number(fs)},
                                         {"uFehlStd", QString::number(fs > 6 ? 2 : 0)},
                                         {"Warnung", !open && note.startsWith('5') ? "+" : "-"},
                                         {"Zuweisung", ""},
                                         {"S_GUID", guid(p.nr)},
                                         {"Leistung_ID", id},
                                         {"ASDJahrgang", p.jg},
                                         {"Lernentw", remark},
                                         {"Geschlecht", p.sex},
                                         {"AOSF", p.nr == 12 ? "+" : "-"},
                                         {"ZieldifferentesLernen", "-"},
                                         {"Modifiziert", false}});
        // Only calls with withTL add partial grades. A pupil's partial grade of one kind is
        // skipped when nr plus the kind ID is a multiple of 7.
        if (withTL)
            for (const auto &kind : kinds) {
                // Not every pupil has every partial grade yet.
                if ((p.nr + kind.first) % 7 == 0)
                    continue;
                const QString tl =
                    upper ? noteOfPunkte(SIIPunkte[(p.nr + kind.first) % SIIPunkte.size()].toInt())
                          : SINoten[(p.nr * 2 + kind.first) % SINoten.size()];
                // The Datum values of the three kinds lie 21 apart.
                f.add("Teilleistungen",
                      {{"ID", tlId++},
                       {"Datum", 46000.0 + kind.first * 21},
                       {"Lehrer_ID", 17},
                       {"Art_ID", kind.first},
                       {"Bemerkung", kind.first == 3 && p.nr % 4 == 0 ? "rege Beteiligung" : ""},
                       {"Leistung_ID", id},
                       {"NotenKrz", tl},
                       {"Modifiziert", false}});
            }
        // Incremented only after the partial grades, so they share the Leistung_ID of their row.
        ++id;
    };

    // 7a gets M and D, and 9b gets M and PH. Q1 takes one of two math courses by even or odd nr,
    // and takes PH unless nr is a multiple of 3. Each call uses its own offset k from 0 to 6.
    for (const Pupil &p : pupils) {
        if (p.klasse == "7a") {
            addRow(p, "M", 11, "", "PUK", 0, true);
            addRow(p, "D", 12, "", "PUK", 1, true);
        } else if (p.klasse == "9b") {
            addRow(p, "M", 11, "", "PUK", 2, true);
            // Physics is taught to the whole year group in one course without a name.
            addRow(p, "PH", 14, "", "AGGT", 3, false);
        } else {
            if (p.nr % 2 == 0)
                addRow(p, "M", 11, "M-LK1", "LK", 4, true);
            else
                addRow(p, "M", 11, "M-GK2", "GK", 5, true);
            if (p.nr % 3 != 0)
                addRow(p, "PH", 14, "PH-GK1", "GK", 6, false);
        }
    }

    // Class-teacher data of the teacher's own class.
    for (const Pupil &p : pupils) {
        if (p.klasse != "7a")
            continue;
        // The section ID is built from 9000 + nr, so it never equals a pupil GUID, since those use
        // numbers below 75.
        const QString abschnitt = guid(9000 + p.nr);
        // The Kopfnoten row and the SchuelerLD_PSFachBem row of a pupil are linked through
        // abschnitt.
        f.add("Kopfnoten", {{"Abschnitt_ID", abschnitt},
                            {"S_GUID", guid(p.nr)},
                            {"Name", p.name},
                            {"Klasse", p.klasse},
                            {"ASDJahrgang", p.jg},
                            {"Modifiziert", false},
                            {"IstKlassenlehrer", true},
                            {"Gesamtnote_GS", 0},
                            {"Gesamtnote_NW", 0},
                            {"SumFehlstd", (p.nr * 5) % 17},
                            {"SumFehlstdU", p.nr % 5 == 0 ? 2 : 0},
                            {"Jahrgang_ID", 7},
                            {"Geschlecht", p.sex}});
        const QString first = p.name.section(", ", 1);
        // Each remark is filled only for some pupils (nr a multiple of 3, 5 or 4, respectively)
        // and is empty otherwise.
        f.add("SchuelerLD_PSFachBem",
              {{"Abschnitt_ID", abschnitt},
               {"ASV", p.nr % 3 == 0 ? first + " arbeitet konzentriert und ausdauernd." : QString()},
               {"LELS", p.nr % 5 == 0 ? first + " hat an der Mathematik-Olympiade teilgenommen." : QString()},
               {"ZeugnisBem", p.nr % 4 == 0 ? first + " ist Klassensprecher/in." : QString()}});
    }
    // main stores the name returned by write as the last opened file and prints it.
    return f.write(fn);
}

} // namespace

int main(int argc, char **argv)
{
    // The settings file is written by the program's own code, which may want to show a
    // message; nothing needs a screen here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mkdemo FOLDER\n");
        return 2;
    }
    // The argument is made absolute before it is checked and passed on as SV=.
    const QString dir = QFileInfo(args[0]).absoluteFilePath();
    // Refuses to overwrite an existing demo file; nothing has been written at this point.
    if (QFileInfo::exists(dir + "/" + DemoFileName)) {
        std::fprintf(stderr, "mkdemo: %s already holds a demo grade file\n", qPrintable(dir));
        return 1;
    }
    try {
        // The global settings are reset, given the folder as an SV= parameter, and InitPaths runs
        // before IniPath and SVPath are read below.
        JQVDat = InitialJQVDat();
        ReadParams(JQVDat, {QStringLiteral("SV=") + dir});
        InitPaths(JQVDat);
        // The settings folder must exist before the catalogues are written into it.
        if (!QDir(JQVDat.IniPath).exists())
            throw std::runtime_error(("cannot create " + JQVDat.IniPath).toStdString());

        const QString fn = makeGradeFile(JQVDat.SVPath + DemoFileName);
        writeCatalogues(JQVDat.IniPath);

        // The settings of a new installation, with the demo file as the last one opened, the
        // current school term and the columns a teacher usually wants.
        bool neuInst = false;
        // The settings file is read before any fields change, so values not set below keep what
        // ReadIniFile produced, and WriteIniFile saves everything together.
        ReadIniFile(JQVDat, neuInst);
        JQVDat.GVQFileModus.FN = fn;
        JQVDat.LAPara.SchulJahr = 2025;
        JQVDat.LAPara.Abschnitt = 1;
        JQVDat.PunktSpalteAnzeigen = true;
        JQVDat.FSSpaltenAnzeigen = true;
        JQVDat.KursSpalteAnzeigen = true;
        JQVDat.KursArtSpalteAnzeigen = true;
        JQVDat.MSpalteAnzeigen = true;
        JQVDat.FachBemSpalteAnzeigen = true;
        JQVDat.TLSpaltenAnzeigen = true;
        JQVDat.TLBemSpaltenAnzeigen = false;
        JQVDat.Formularfenster.L = 20;
        JQVDat.Formularfenster.T = 20;
        JQVDat.Formularfenster.W = 1200;
        JQVDat.Formularfenster.H = 800;
        WriteIniFile(JQVDat);
        // On success, the grade file name is the only output on stdout.
        std::printf("%s\n", qPrintable(fn));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mkdemo: %s\n", e.what());
        return 1;
    }
    return 0;
}
