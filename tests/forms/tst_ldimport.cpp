// The grade import: reading CSV bytes into rows, the real dialog offscreen (reading, checking,
// colours, paste and Del), the take-over into real grade files read back by mdb-export and
// mdb-reader, a commit refused under a file-size limit, and the main window's import action.

#include "BuildSecrets.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "forms/dialogs/mLDImport.h"
#include "forms/dialogs/mLDImportRead.h"
#include "forms/main/mJQVMain.h"
#include "jet/Journal.h"
#include "platform/grid/Grid.h"
#include "platform/os/Codec.h"
#include "platform/os/DateTime.h"
#include "platform/ui/OpenFileDialog.h"
#include "platform/ui/StandardMessage.h"
#include "shared/BaseUtils2Text.h"
#include "support/ExportScript.h"
#include "support/IndependentReaders.h"
#include "support/OpenFileScript.h"
#include "support/PasswortEingabeScript.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

const QString kNoNote = QStringLiteral("(unverändert)");

// The values of one grade row as a reader sees them.
struct Stored {
    // Each field holds the column's value as text. Modifiziert is text too, so readOwn turns its
    // boolean into "1" or "0" and all three readers yield one comparable value.
    QString NotenKrz, Punkte, FehlStd, uFehlStd, Modifiziert;
    // The defaulted equality compares all five strings. QCOMPARE on StoredRows (a QMap of Stored)
    // needs it.
    bool operator==(const Stored &) const = default;
};
using StoredRows = QMap<int, Stored>;

// QCOMPARE finds this overload through argument-dependent lookup, because it shares the anonymous
// namespace with Stored, and uses it to print both sides on a mismatch. QTest::toString hands back
// a new[] buffer that QTest frees itself.
char *toString(const Stored &s)
{
    return QTest::toString(QStringLiteral("Note '%1' Punkte '%2' FS '%3' uFS '%4' Mod '%5'")
                               .arg(s.NotenKrz, s.Punkte, s.FehlStd, s.uFehlStd, s.Modifiziert));
}

// The same build-time password serves our own connection in readOwn and the mdb-reader call in
// readBack, so both open the file alike.
QString dbPassword()
{
    return QString::fromLatin1(buildsecrets::DbPassword);
}

// SchuelerLeistungsDaten as an independent reader gives it (a NULL and an empty text alike).
StoredRows storedOf(const independentreaders::Rows &rows)
{
    // Rows are keyed by Leistung_ID, and QMap::insert replaces an earlier entry with the same key.
    // A NULL column gives an invalid QVariant whose toString() is empty, which is why NULL and ""
    // compare equal here.
    StoredRows out;
    auto text = [](const QVariantMap &r, const char *column) {
        return r.value(QLatin1String(column)).toString();
    };
    for (const QVariantMap &r : rows)
        out.insert(text(r, "Leistung_ID").toInt(),
                   {text(r, "NotenKrz"), text(r, "Punkte"), text(r, "FehlStd"), text(r, "uFehlStd"),
                    text(r, "Modifiziert")});
    return out;
}

// One import line for a CSV with the header "Klasse;Name;Fach;Kurs;Art;Note;Pkte.;FS;uFS".
struct ImportLine {
    // Every argument defaults to empty, so a brace list may stop early. {"5a", "Zett, Anna", "M"}
    // leaves Kurs through uFS empty, and {"5a", "Zett, Anna", "M", "", "", "3"} sets only Note.
    ImportLine(const QString &k = {}, const QString &n = {}, const QString &f = {}, const QString &ku = {},
               const QString &a = {}, const QString &no = {}, const QString &p = {}, const QString &fs = {},
               const QString &ufs = {})
        : Klasse(k), Name(n), Fach(f), Kurs(ku), Art(a), Note(no), Punkte(p), FS(fs), uFS(ufs)
    {
    }
    QString Klasse, Name, Fach, Kurs, Art, Note, Punkte, FS, uFS;
};

QByteArray csvOf(const QList<ImportLine> &lines)
{
    // The header always has all nine columns and every line ends in CR LF. Fields are joined as
    // they are, without quotes, so the values the cases use contain no ';', quote or line break.
    QString s = QStringLiteral("Klasse;Name;Fach;Kurs;Art;Note;Pkte.;FS;uFS\r\n");
    for (const ImportLine &l : lines)
        s += QStringList{l.Klasse, l.Name, l.Fach, l.Kurs, l.Art, l.Note, l.Punkte, l.FS, l.uFS}.join(u';') +
             QStringLiteral("\r\n");
    // The text goes out through os::Codec::toAnsi, so umlauts in names arrive as single bytes, the
    // way the dialog's reader takes a plain CSV file.
    return os::Codec::toAnsi(s);
}

// A read row with the columns the cases look at.
TLDImportRow readRow(const QString &Klasse, const QString &Name, const QString &Fach,
                     const QString &Note = {}, const QString &Punkte = {}, const QString &FS = {})
{
    // Only these six members are set; the rest keep TLDImportRow's defaults. readCsv compares
    // exactly these six, so the other members never matter to the expectations.
    TLDImportRow r;
    r.Klasse = Klasse;
    r.Name = Name;
    r.Fach = Fach;
    r.Note = Note;
    r.Punkte = Punkte;
    r.FS = FS;
    return r;
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the test's own types through
// data-driven rows.
Q_DECLARE_METATYPE(QList<TLDImportRow>)
Q_DECLARE_METATYPE(TLDImportReadResult)
Q_DECLARE_METATYPE(QList<ImportLine>)
Q_DECLARE_METATYPE(StoredRows)

class TestLDImport : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and reset in cleanupTestCase. Its dir holds every grade file, CSV,
    // protocol and export file the cases write.
    std::unique_ptr<TestProgram> m_p;
    // The grade file of the current case. cleanup closes it through closeFile after every case, so
    // a failing case still leaves no connection open.
    QString m_fn;

    // The grade file of most tests. Grades 1 to 6 (Art N), "1+" only in the full list, "AT"
    // without points; points 00 to 15 as the Noten rows give them. Extras add rows: Namesakes
    // two pupils of one name in one class and one pupil with two courses of a subject;
    // WholeGroupGrade a whole-group course holding a plain grade, as files bring them;
    // Remarks subject remarks over several lines, with quotes, separators and an empty line.
    enum Extra { Namesakes = 1, WholeGroupGrade = 2, Remarks = 4 };
    // Builds the file through fixtures::GradeFile: one user, eight Noten rows, six grade rows and
    // the extras chosen by the bit mask, then writes it into the temporary directory and returns
    // its path. withLogin adds a PasswordHash to the user, so opening the file asks for a
    // password, as reloadWithoutLoginLeavesBothGridsEmpty needs.
    QString gradeFile(const QString &name, const gradefile::GradeSchema &schema = {}, bool withLogin = false,
                      int extras = 0)
    {
        fixtures::GradeFile f(schema);
        gradefile::Row user{{"LoginName", "lehrer"}, {"Password", ""}, {"Schulform", "GY"}};
        if (withLogin)
            user.append({"PasswordHash", fixtures::kLoginHash});
        f.add("Users", user);
        struct N {
            const char *krz, *punkte, *art;
        };
        // Sortierung counts up in list order, so "1+" gets 1 and "AT" gets 8.
        int sort = 1;
        // Each Noten row has the same text as key, name and certificate name. "--" stands in the
        // Punkte of "AT", which has no points.
        for (const N &n : {N{"1+", "15", "T"}, N{"1", "14", "N"}, N{"2", "11", "N"}, N{"3", "08", "N"},
                           N{"4", "05", "N"}, N{"5", "02", "N"}, N{"6", "00", "N"}, N{"AT", "--", "N"}})
            f.add("Noten", {{"Krz", n.krz},
                            {"Bezeichnung", n.krz},
                            {"Zeugnisnotenbez", n.krz},
                            {"Punkte", n.punkte},
                            {"Sichtbar", "+"},
                            {"Art", n.art},
                            {"Sortierung", sort++}});
        // Only ids 10 and 12 get text, and only with Remarks set. The text for 12 holds quotes, a
        // separator, an empty line and a trailing line end, which ownCsvExportReadsBackUnchanged
        // expects to see doubled and quoted in the export.
        auto remark = [&](int id) {
            if (!(extras & Remarks))
                return QString();
            if (id == 10)
                return QStringLiteral("Erste Zeile\r\nZweite Zeile");
            if (id == 12)
                return QStringLiteral("Sie sagte \"ja\";\r\n\r\nund \"ging\"\r\n");
            return QString();
        };
        // Every row starts with FehlStd "2" and uFehlStd "0", and S_GUID is "G" plus the id unless
        // one is given. Rows 12 and 13 share "G12", so they are one pupil with two mathematics
        // courses. Only id 14 starts as Modifiziert.
        auto row = [&](int id, const char *zeigen, const char *klasse, const char *pupil, const char *fach,
                       const char *kurs, const char *art, const char *note, const char *punkte,
                       const char *jg, const char *guid = nullptr) {
            gradefile::Row r{
                {"Zeigen", zeigen},       {"Klasse", klasse},
                {"Name", pupil},          {"FachBez", fach},
                {"KurzBez", kurs},        {"Kursartkrz", art},
                {"NotenKrz", note},       {"Punkte", punkte},
                {"FehlStd", "2"},         {"uFehlStd", "0"},
                {"Warnung", "-"},         {"S_GUID", guid ? QString(guid) : QString("G%1").arg(id)},
                {"Leistung_ID", id},      {"ASDJahrgang", jg},
                {"Lernentw", remark(id)}, {"Modifiziert", id == 14}};
            // A schema without SchuelerLeistungsDaten.Punkte must not get that pair, or the row
            // would not fit the table. readOwn then reports Punkte as empty through hasField.
            if (schema.leaveOutColumns.contains(QStringLiteral("SchuelerLeistungsDaten.Punkte")))
                r.removeIf([](const auto &p) { return p.first == QLatin1String("Punkte"); });
            f.add("SchuelerLeistungsDaten", r);
        };
        // The base rows: 10 is Zett M with grade 2 and points 11; 11 is Abel D in an AGGT course
        // with E2; 12 and 13 are Meier's LK and GK in M; 14 is Abel M without a grade, already
        // Modifiziert; 15 is Abel E with Zeigen "-", which checkingMatchesRows does not find.
        row(10, "+", "5a", "Zett, Anna", "M", "", "PUK", "2", "11", "05");
        row(11, "+", "5a", "Abel, Bert", "D", "", "AGGT", "E2", "", "05");
        row(12, "+", "Q1", "Meier, Carla", "M", "M-LK1", "LK", "2", "11", "Q1", "G12");
        row(13, "+", "Q1", "Meier, Carla", "M", "M-GK2", "GK", "3", "08", "Q1", "G12");
        row(14, "+", "5a", "Abel, Bert", "M", "", "PUK", "", "", "05");
        row(15, "-", "5a", "Abel, Bert", "E", "", "PUK", "4", "05", "05");
        // Row 20 is a whole-group AGGT course holding the plain grade 3, one that takeOver shows
        // the AGGT list refusing as an input.
        if (extras & WholeGroupGrade)
            row(20, "+", "5a", "Zett, Anna", "D", "", "AGGT", "3", "", "05");
        // Rows 16 and 17 are two pupils of one name in 7a with different GUIDs. Rows 18 and 19 are
        // one pupil, GUID "GK1", with a GK and an LK course in PH.
        if (extras & Namesakes) {
            row(16, "+", "7a", "Becker, Emma", "D", "", "PUK", "3", "08", "07", "GB1");
            row(17, "+", "7a", "Becker, Emma", "D", "", "PUK", "4", "05", "07", "GB2");
            row(18, "+", "Q1", "Kunz, Lea", "PH", "PH-GK1", "GK", "2", "11", "Q1", "GK1");
            row(19, "+", "Q1", "Kunz, Lea", "PH", "PH-LK1", "LK", "3", "08", "Q1", "GK1");
        }
        return f.write(m_p->dir.filePath(name));
    }

    // Opens a grade file as the main window leaves it before the import: lists and grade rows
    // read, the file connected.
    void openFile(const QString &fn)
    {
        // OpenDBGVQ takes its name by non-const reference, hence the copy. The steps follow the
        // main window: open, set the open flag, user data, the full and the short grade list, the
        // points list, and last the grade rows in JQVDat.lstLeistungen. The check matches against
        // those rows, as refusedRatingIsNotSavedWithTheAbsences shows by filling them by hand.
        QString name = fn;
        QVERIFY(dmJQV->OpenDBGVQ(name));
        JQVDat.IsOpenDBGVQ = true;
        QVERIFY(dmJQV->GetGVQUserDat(JQVDat.GVQUserDat));
        GetNotenList(dmJQV->conGVQ, true, JQVDat.slNoten);
        GetNotenList(dmJQV->conGVQ, false, JQVDat.slNoten2);
        GetPunkteList(dmJQV->conGVQ, JQVDat.slPunkte);
        dmJQV->GetlstLeistungsdaten(JQVDat.lstLeistungen);
    }

    void closeFile()
    {
        // dmJQV is checked for null before use. The open flag is reset in any case, so init's
        // fresh JQVDat and this flag stay in step.
        if (dmJQV)
            dmJQV->CloseDBGVQ(m_fn);
        JQVDat.IsOpenDBGVQ = false;
    }

    // Runs the dialog through ExecuteLDImport with Body driving it; the dialog ends with
    // "Schließen".
    bool runDialog(const QStringList &slLD, TLDImportPara &para,
                   const std::function<void(TfLDImport &)> &body, tFormular *fenster = nullptr)
    {
        // Without a caller's tFormular, the dialog saves its window state into a local one that is
        // then thrown away. windowStateAndMovedColumnsKept passes its own so it can read the saved
        // state.
        tFormular local;
        tFormular &f = fenster ? *fenster : local;
        // The handler replaces how ExecuteLDImport runs the form: show it, let the body drive it,
        // then press "Schließen" and hand back the form's result. A failed QCOMPARE inside the
        // body only returns from the body, so the dialog is still closed and the earlier handler
        // is restored.
        LDImportHandler previous = SetLDImportHandler([&](TfLDImport &form) {
            form.show();
            body(form);
            form.Action_Schliessen->trigger();
            return form.result();
        });
        // ExecuteLDImport sets this flag when the file was written. takeOver expects it exactly
        // when its case lists changes.
        bool written = false;
        ExecuteLDImport(slLD, para, f, &written);
        SetLDImportHandler(previous);
        return written;
    }

    QString csvFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_p->dir.filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    // Reads a CSV file into the dialog.
    static void readCsv(TfLDImport &form, const QString &path)
    {
        // Index 0 is the file source and shows the file-name field; index 1 hides that field, as
        // formatBoxKeepsItsPlace shows. The path must be set before Einlesen, which reads from the
        // field.
        form.acbImportFormat->setCurrentIndex(0);
        form.aeImportDatei->setText(path);
        form.Action_Einlesen->trigger();
    }

    static QString cell(TfLDImport &form, const char *code, int row)
    {
        // ColByCode turns a column code such as "K", "No" or "H" into the grid column. Grid cells
        // take (column, row), and row 0 is the header.
        return form.asgLD->cell(form.ColByCode(QLatin1String(code)), row);
    }

    // The data rows as "Klasse|Name|Fach" in real row order.
    static QStringList rowKeys(TfLDImport &form)
    {
        // Rows are walked by real index from 1, past the header, so a filter or the shown order
        // plays no part in the result.
        QStringList out;
        for (int r = 1; r < form.asgLD->rowCount(); ++r)
            out << cell(form, "K", r) + u'|' + cell(form, "N", r) + u'|' + cell(form, "F", r);
        return out;
    }

    static int rowOf(TfLDImport &form, const QString &klasse, const QString &name, const QString &fach)
    {
        // Returns the first row where class, name and subject all match exactly, or -1 if none
        // does. Callers check for a positive result before use.
        for (int r = 1; r < form.asgLD->rowCount(); ++r)
            if (cell(form, "K", r) == klasse && cell(form, "N", r) == name && cell(form, "F", r) == fach)
                return r;
        return -1;
    }

    // The messages of the protocol file, in the order written.
    static QStringList protocol()
    {
        // Reads the protocol file named by JQVDat.LProtFN, decodes it from ANSI and keeps, for
        // each non-empty CR LF line, the text between the first "<m>" and "</m>". For
        // "<d>x</d><m>abc</m>", a is 8 and b is 14, so mid(11, 3) gives "abc".
        QStringList out;
        const QString text = os::Codec::fromAnsi(testsupport::readFile(JQVDat.LProtFN));
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype a = line.indexOf(QStringLiteral("<m>")), b = line.indexOf(QStringLiteral("</m>"));
            out << line.mid(a + 3, b - a - 3);
        }
        return out;
    }

    static QStringList changeLines()
    {
        // Only change entries are kept; the cases expect one of these per value that changed.
        QStringList out;
        for (const QString &l : protocol())
            if (l.contains(QStringLiteral("Leistungsdaten ändern:")))
                out << l;
        return out;
    }

    // What our own layer reads, as the other readers give it.
    static StoredRows readOwn(const QString &fn)
    {
        // Opens the file through the program's own db layer with the build password and walks
        // SchuelerLeistungsDaten from first to eof. Punkte comes back empty when the column is
        // missing, and the boolean Modifiziert becomes "1" or "0" to match the other readers.
        StoredRows rows;
        db::Connection c;
        c.open(fn, dbPassword());
        db::Table t(c, QStringLiteral("SchuelerLeistungsDaten"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            rows.insert(
                t.asInteger(QStringLiteral("Leistung_ID")),
                {t.asString(QStringLiteral("NotenKrz")),
                 t.hasField(QStringLiteral("Punkte")) ? t.asString(QStringLiteral("Punkte")) : QString(),
                 t.asString(QStringLiteral("FehlStd")), t.asString(QStringLiteral("uFehlStd")),
                 t.asBoolean(QStringLiteral("Modifiziert")) ? QStringLiteral("1") : QStringLiteral("0")});
        return rows;
    }

    // The grade rows as our layer, mdb-export and mdb-reader read them must all be Expected.
    static void readBack(const QString &fn, const StoredRows &expected)
    {
        // All three readings must equal the expectation. A write that only our own layer could
        // read back would pass readOwn and fail at mdb-export or mdb-reader.
        const QString table = QStringLiteral("SchuelerLeistungsDaten");
        QCOMPARE(readOwn(fn), expected);
        QCOMPARE(storedOf(independentreaders::mdbExport(fn, table)), expected);
        QCOMPARE(storedOf(independentreaders::mdbReader(fn, table, dbPassword())), expected);
    }

private slots:
    void initTestCase()
    {
        m_p = std::make_unique<TestProgram>();
        // SIGXFSZ is ignored so that a write beyond the RLIMIT_FSIZE set in
        // failedCommitLeavesTheFile fails with an error instead of ending the test process.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    void init()
    {
        // Each case starts from the program's initial settings, so a protocol path, list or flag
        // set by one case cannot reach the next. UpdatingGrid is reset to false for the same
        // reason.
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
    }

    void cleanup() { closeFile(); }

    void cleanupTestCase() { m_p.reset(); }

    // ---- reading bytes, no widgets ----------------------------------------------------------

    void readCsv_data()
    {
        // Each row is raw input bytes, the result ReadLDImportCsv must return, and the rows it
        // must produce, compared field by field in readCsv.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TLDImportReadResult>("result");
        QTest::addColumn<QList<TLDImportRow>>("rows");
        using R = TLDImportRow;
        const auto read = TLDImportReadResult::Read;

        // Header names match in any case and in short forms: "kL." is Klasse and "pKTE." is
        // Punkte. There is no Note column, so Note stays empty.
        QTest::newRow("short names, any case, points")
            << QByteArray("kL.;NAME;fach;pKTE.\r\n5a;Zett, Anna;M;11\r\n") << read
            << QList<R>{readRow("5a", "Zett, Anna", "M", "", "11")};
        // Nachname and Vorname together form the name as "Nachname, Vorname".
        QTest::newRow("surname and first name")
            << QByteArray("Klasse;Nachname;Vorname;Fach\n5a;Zett;Anna;M\n") << read
            << QList<R>{readRow("5a", "Zett, Anna", "M")};
        // A Name column wins even when it comes after Nachname and Vorname, so the parts are
        // ignored.
        QTest::newRow("Name wins over its parts")
            << QByteArray("Klasse;Nachname;Vorname;Name;Fach\n5a;Zett;Anna;Zett, A.;M\n") << read
            << QList<R>{readRow("5a", "Zett, A.", "M")};
        // Header names are not trimmed: " Klasse" is no Klasse, so the header is refused.
        QTest::newRow("blank before Klasse refused") << QByteArray(" Klasse;Name;Fach\n5a;Zett, Anna;M\n")
                                                     << TLDImportReadResult::HeaderRefused << QList<R>{};
        // Klasse, Name and Fach are all required; here Fach is missing.
        QTest::newRow("no subject refused") << QByteArray("Klasse;Name;Note\n5a;Zett, Anna;2\n")
                                            << TLDImportReadResult::HeaderRefused << QList<R>{};
        // A surname alone does not make up a name.
        QTest::newRow("only a surname refused") << QByteArray("Klasse;Nachname;Fach\n5a;Zett;M\n")
                                                << TLDImportReadResult::HeaderRefused << QList<R>{};
        // A repeated column takes its last occurrence: Klasse is read from the third field, "7b".
        QTest::newRow("last occurrence wins") << QByteArray("Klasse;Fach;Klasse;Name\n5a;M;7b;Zett, Anna\n")
                                              << read << QList<R>{readRow("7b", "Zett, Anna", "M")};
        // Missing trailing fields read as empty: the short line gives "Zett, " with no first name
        // and no subject. The empty line still makes a row, whose name is just ", ".
        QTest::newRow("short and empty lines")
            << QByteArray("Klasse;Nachname;Vorname;Fach;Note\n5a;Zett\n\n") << read
            << QList<R>{readRow("5a", "Zett, ", ""), readRow("", ", ", "")};
        // A comma separator is recognised as well, and quotes keep the comma inside "Müller,
        // Anna".
        QTest::newRow("quoted separator") << QByteArray("Klasse,Name,Fach\n5a,\"Müller, Anna\",M\n") << read
                                          << QList<R>{readRow("5a", "Müller, Anna", "M")};
        // With tabs as the separator, a ';' is plain text, so Fach is "M;x".
        QTest::newRow("tab separated") << QByteArray("Klasse\tName\tFach\tFS\n5a\tZett, Anna\tM;x\t3\n")
                                       << read << QList<R>{readRow("5a", "Zett, Anna", "M;x", "", "", "3")};
        // Fields are kept with their blanks. The take-over cases show that a note of blanks later
        // counts as empty.
        QTest::newRow("fields untrimmed") << QByteArray("Klasse;Name;Fach;Note\n 5a ;Zett, Anna ;M; 2\n")
                                          << read << QList<R>{readRow(" 5a ", "Zett, Anna ", "M", " 2")};
        // A header without data is still Read, with no rows. Only zero bytes give Empty.
        QTest::newRow("only the header") << QByteArray("Klasse;Name;Fach\r\n") << read << QList<R>{};
        QTest::newRow("empty file") << QByteArray() << TLDImportReadResult::Empty << QList<R>{};
        // Each line is decoded on its own: the first as Windows-1252 and the second as UTF-8, and
        // both yield the umlauts.
        QTest::newRow("Windows-1252 with one UTF-8 line")
            << QByteArray("Klasse;Name;Fach\n5a;M\xfcller, J\xf6rg;M\n5a;M\xc3\xbcller, Anna;M\n") << read
            << QList<R>{readRow("5a", QStringLiteral("Müller, Jörg"), "M"),
                        readRow("5a", QStringLiteral("Müller, Anna"), "M")};
        // Builds UTF-16LE by hand: the byte-order mark, then each character low byte first. This
        // works because every character here fits in one 16-bit unit.
        QByteArray utf16("\xff\xfe", 2);
        for (QChar c : QStringLiteral("Klasse;Name;Fach\r\n5a;Öz, Ülkü;M\r\n"))
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        QTest::newRow("UTF-16LE with mark")
            << utf16 << read << QList<R>{readRow("5a", QStringLiteral("Öz, Ülkü"), "M")};
        // A quote that never closes empties its field and the rest of that line: Name and Fach
        // come back empty.
        QTest::newRow("unbalanced quote")
            << QByteArray("Klasse;Name;Fach\n5a;\"Zett;M\n") << read << QList<R>{readRow("5a", "", "")};
        // A field in quotes runs on over line ends: one file row is one row.
        const QByteArray remarkHeader("Klasse;Name;Fach;Bemerkung;Note\n");
        // Quoted line breaks stay inside the Bemerkung field, so each record is one row and Note
        // still comes from the fifth field.
        QTest::newRow("quoted line break")
            << remarkHeader + "7a;Braun, Anna;M;\"Erste Zeile\nZweite Zeile\";4\n7a;Zett, Bo;M;;3\n"
            << read << QList<R>{readRow("7a", "Braun, Anna", "M", "4"), readRow("7a", "Zett, Bo", "M", "3")};
        // CR LF and an empty line inside quotes belong to the field, not to the record structure.
        QTest::newRow("quoted CR LF and an empty line")
            << remarkHeader + "7a;Braun, Anna;M;\"Eins\r\n\r\nDrei\r\n\";4\r\n7a;Zett, Bo;M;;3\r\n"
            << read << QList<R>{readRow("7a", "Braun, Anna", "M", "4"), readRow("7a", "Zett, Bo", "M", "3")};
        // A line break kept inside a field is read as CR LF, even though the file had a bare LF
        // there.
        QTest::newRow("line break in a field read") << QByteArray("Klasse;Name;Fach\n7a;\"Braun,\nAnna\";M\n")
                                                    << read << QList<R>{readRow("7a", "Braun,\r\nAnna", "M")};
        // Doubled quotes just before a line break are an escaped quote, not the field's end, so
        // the break stays inside the remark.
        QTest::newRow("doubled quotes at a line end")
            << remarkHeader + "7a;Braun, Anna;M;\"Sie sagte \"\"ja\"\"\n\"\"nein\"\" dann\";4\n"
            << read << QList<R>{readRow("7a", "Braun, Anna", "M", "4")};
        // A quoted header name over two lines counts as one column, so Fach is still found as the
        // fourth field.
        QTest::newRow("quoted header name over two lines")
            << QByteArray("Klasse;Name;\"Bemer\nkung\";Fach\n7a;Braun, Anna;x;M\n") << read
            << QList<R>{readRow("7a", "Braun, Anna", "M")};
        // With the quote in Braun's remark never closed, that row keeps its earlier fields and an
        // empty Note. The following lines are read again as their own rows: Zett, an empty row,
        // and Ulm without a final line end.
        QTest::newRow("quote open at the end keeps the rows after it")
            << remarkHeader + "7a;Braun, Anna;M;\"offen;4\n7a;Zett, Bo;M;;3\n\n7a;Ulm, Cem;M;;2" << read
            << QList<R>{readRow("7a", "Braun, Anna", "M", ""), readRow("7a", "Zett, Bo", "M", "3"),
                        readRow("", "", ""), readRow("7a", "Ulm, Cem", "M", "2")};
        // The length is given because the literal contains a NUL: 17 bytes of header plus 8 of
        // data make 25. The NUL byte stays inside the class field.
        QTest::newRow("NUL bytes") << QByteArray("Klasse;Name;Fach\n5\0a;Z;M\n", 25) << read
                                   << QList<R>{readRow(QStringLiteral("5") + QChar(0) + QStringLiteral("a"),
                                                       "Z", "M")};
    }

    void readCsv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TLDImportReadResult, result);
        QFETCH(QList<TLDImportRow>, rows);
        // The ids are filled by the reader but not looked at here. largeInputsGiveRows checks
        // them.
        QList<TLDImportRow> got;
        tFeldIds ids;
        QCOMPARE(ReadLDImportCsv(bytes, got, ids), result);
        QCOMPARE(got.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(got[i].Klasse, rows[i].Klasse);
            QCOMPARE(got[i].Name, rows[i].Name);
            QCOMPARE(got[i].Fach, rows[i].Fach);
            QCOMPARE(got[i].Note, rows[i].Note);
            QCOMPARE(got[i].Punkte, rows[i].Punkte);
            QCOMPARE(got[i].FS, rows[i].FS);
        }
    }

    // A line of megabytes, a header of half a million fields and 200,000 lines all give rows.
    void largeInputsGiveRows()
    {
        // The same rows and ids are reused over three calls. That rows holds 1 and then 200000
        // shows each call replaces the list rather than appending to it.
        QList<TLDImportRow> rows;
        tFeldIds ids;
        const QByteArray longName(4 * 1024 * 1024, 'x');
        QCOMPARE(ReadLDImportCsv("Klasse;Name;Fach\n5a;" + longName + ";M\n", rows, ids),
                 TLDImportReadResult::Read);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Name.size(), longName.size());
        QCOMPARE(rows[0].Fach, QStringLiteral("M"));

        // "Klasse;Name" is fields 1 and 2, and each of the 500000 semicolons starts a new field,
        // so Fach is field 500002. The ids are 1-based field numbers.
        const QByteArray wideHeader = "Klasse;Name" + QByteArray(500000, ';') + "Fach\n5a;Z\n";
        QCOMPARE(ReadLDImportCsv(wideHeader, rows, ids), TLDImportReadResult::Read);
        QCOMPARE(ids[fidFach], 500002);
        QCOMPARE(rows.size(), 1);

        QByteArray many("Klasse;Name;Fach\r\n");
        for (int i = 0; i < 200000; ++i)
            many += "5a;N" + QByteArray::number(i) + ";M\r\n";
        QCOMPARE(ReadLDImportCsv(many, rows, ids), TLDImportReadResult::Read);
        QCOMPARE(rows.size(), 200000);
        QCOMPARE(rows.last().Name, QStringLiteral("N199999"));
    }

    // The one-pass split gives exactly the fields the field-by-field reading gives.
    void splitMatchesFieldByField_data()
    {
        // The lines cover empty fields, a trailing separator, doubled quotes, a quote left open,
        // quotes inside unquoted text and a lone blank line.
        QTest::addColumn<QString>("line");
        for (const char *l : {"a;b;c", "a;;c;", "\"x;y\";z", "\"x;y", "a;\"b", "a;\"b;", "\"\";\"q\"\"r\";s",
                              "  ", "", ";", "\"a\"b;c", "a;b\"c;d\"e;f", "x;\"y;z;\"", "\"\"\""})
            QTest::newRow(l) << QString::fromLatin1(l);
    }

    void splitMatchesFieldByField()
    {
        QFETCH(QString, line);
        // For every index, GetFeld must agree with the one-pass split. Indexes past the last
        // field, and -1, must give an empty string.
        const QStringList fields = SplitQuotedFields(line, u';');
        for (int n = 1; n <= fields.size() + 2; ++n)
            QCOMPARE(n <= fields.size() ? fields[n - 1] : QString(), GetFeld(n, line, u';'));
        QCOMPARE(GetFeld(-1, line, u';'), QString());
    }

    // ---- the dialog: reading ------------------------------------------------------------------

    void readingMessages_data()
    {
        // The grid always keeps one data row, so even a failed read shows 1 row with an empty
        // name.
        QTest::addColumn<QString>("file"); // "" none, "missing", else a file written with bytes
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("standardMessage");
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<QStringList>("names"); // the Name column, in shown order
        QTest::newRow("no file name") << "" << QByteArray() << "Importdatei nicht festgelegt"
                                      << "" << 1 << QStringList{""};
        QTest::newRow("missing file") << "missing" << QByteArray() << "Importdatei nicht gefunden"
                                      << "" << 1 << QStringList{""};
        QTest::newRow("header refused")
            << "refused.csv" << QByteArray("Klasse;Vorname;Fach\n5a;Anna;M\n") << ""
            << "Die notwendigen Felder \"Klasse\", \"Name\" und \"Fach\" konnten nicht ermittelt werden!" << 1
            << QStringList{""};
        QTest::newRow("empty file") << "empty.csv" << QByteArray() << ""
                                    << "" << 1 << QStringList{""};
        // Sorting is by class, subject and name: C with D comes before A and B with M, which gives
        // C, A, B.
        QTest::newRow("three rows") << "three.csv" << QByteArray("Klasse;Name;Fach\n5a;B;M\n5a;A;M\n5a;C;D\n")
                                    << ""
                                    << "" << 3 << QStringList{"C", "A", "B"};
        QTest::newRow("Windows-1252 with one UTF-8 line")
            << "mixed.csv" << QByteArray("Klasse;Name;Fach\r\n5a;J\xf6rg;M\r\n5a;\xc3\x9cmit;M\r\n") << ""
            << "" << 2 << QStringList{QStringLiteral("Jörg"), QStringLiteral("Ümit")};
        QByteArray utf16("\xff\xfe", 2);
        for (QChar c : QStringLiteral("Kl.\tName\tFach\r\n5a\tÖz\tM\r\n"))
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        QTest::newRow("UTF-16LE with mark") << "utf16.csv" << utf16 << ""
                                            << "" << 1 << QStringList{QStringLiteral("Öz")};
    }

    void readingMessages()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, standardMessage);
        QFETCH(int, dataRows);
        QFETCH(QStringList, names);
        // The path stays empty for the "no file name" row, so Einlesen finds no file set.
        QString path;
        if (file == QLatin1String("missing"))
            path = m_p->dir.filePath(QStringLiteral("nowhere.csv"));
        else if (!file.isEmpty())
            path = csvFile(file, bytes);
        ScriptedMessages msgs;
        QStringList standard;
        // Only error boxes with an OK button are recorded, separately from the dialog's own
        // messages. Returning 1 stands for the pressed button.
        auto previous = ui::setStandardMessageHandler([&](const ui::StandardMessage &m) {
            if (m.type == ui::StandardMessageType::Error && m.buttons == ui::StandardButton::OK)
                standard << m.text;
            return 1;
        });
        TLDImportPara para;
        // A preset file name shows whether a reading went through: after a failure it must still
        // be "before.csv".
        para.FN = QStringLiteral("before.csv");
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, path);
            QCOMPARE(form.asgLD->rowCount() - 1, dataRows);
            QStringList shownNames;
            for (int r = 1; r < form.asgLD->rowCount(); ++r)
                shownNames << cell(form, "N", r);
            QCOMPARE(shownNames, names);
            // After a successful read every data row has a check box and none is checked; only the
            // check marks rows.
            if (message.isEmpty())
                for (int r = 1; r < form.asgLD->rowCount(); ++r)
                    QVERIFY(form.asgLD->hasCheckBox(0, r) && !form.asgLD->isChecked(0, r));
        });
        ui::setStandardMessageHandler(previous);
        QCOMPARE(msgs.shown().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(msgs.last().Instruction, message);
            QCOMPARE(msgs.last().Kind, MsgKind::Error);
            QCOMPARE(para.FN, QStringLiteral("before.csv")); // nothing was read
        } else {
            // A successful read hands its file name back, and Art 0 records the file source.
            QCOMPARE(para.FN, path);
            QCOMPARE(para.Art, 0);
        }
        QCOMPARE(standard, standardMessage.isEmpty() ? QStringList() : QStringList{standardMessage});
    }

    // Rows come sorted by class, subject and name; reading again over more than one row asks
    // first, and Cancel keeps the grid.
    void readingSortsAndAsksBeforeReplacing()
    {
        // The file is sorted on reading into D-Mu, then Alpha, Zeta and Beta for M, with 5a before
        // 6b.
        const QString three =
            csvFile(QStringLiteral("s3.csv"), "Klasse;Name;Fach\n6b;Beta;M\n5a;Zeta;M\n5a;Alpha;M\n"
                                              "5a;Mu;D\n");
        const QString one = csvFile(QStringLiteral("s1.csv"), "Klasse;Name;Fach\n7c;Solo;E\n");
        ScriptedMessages msgs;
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, three);
            QCOMPARE(rowKeys(form), (QStringList{"5a|Mu|D", "5a|Alpha|M", "5a|Zeta|M", "6b|Beta|M"}));
            // Reading over more than one row asks first. Cancel keeps all four rows, and OK
            // replaces them with the single row.
            msgs.answer(MsgResult::Cancel);
            readCsv(form, one);
            QCOMPARE(msgs.shown().size(), 1);
            QCOMPARE(msgs.last().Instruction, QStringLiteral("Angezeigte Daten werden gelöscht!"));
            QCOMPARE(rowKeys(form).size(), 4);
            msgs.answer(MsgResult::OK);
            readCsv(form, one);
            QCOMPARE(rowKeys(form), QStringList{"7c|Solo|E"});
            // Over a single data row nothing is asked, so the message count stays at 2.
            readCsv(form, three); // one data row: nothing to ask
            QCOMPARE(msgs.shown().size(), 2);
            QCOMPARE(rowKeys(form).size(), 4);
        });
    }

    // The clipboard source lays out the main grid's rows; the file button goes through the
    // open-file seam; the source and file name of the last reading go back to the caller.
    void clipboardSourceAndFileChoice()
    {
        const QString csv = csvFile(QStringLiteral("chosen.csv"), "Klasse;Name;Fach\n5a;A;M\n");
        OpenFileScript files;
        // The scripted file dialog answers the file button with this path and records the filter
        // it was asked with.
        files.answers << csv;
        TLDImportPara para;
        para.Art = 1;
        // Clipboard rows are ListSep-joined Klasse, Name, Fach, Kurs and Kursart, the form the
        // main window hands over.
        const QStringList slLD = {QStringList{"6b", "Zett, Anna", "M", "", "PUK"}.join(ListSep),
                                  QStringList{"5a", "Abel, Bert", "M", "M1", "GK"}.join(ListSep)};
        runDialog(slLD, para, [&](TfLDImport &form) {
            QVERIFY(form.aeImportDatei->isHidden());
            form.Action_Einlesen->trigger();
            // Sorted by class, Abel in 5a comes first, so row 1 carries the course "M1" and the
            // course type "GK".
            QCOMPARE(rowKeys(form), (QStringList{"5a|Abel, Bert|M", "6b|Zett, Anna|M"}));
            QCOMPARE(cell(form, "Ku", 1), QStringLiteral("M1"));
            QCOMPARE(cell(form, "KA", 1), QStringLiteral("GK"));
            QVERIFY(form.asgLD->hasCheckBox(0, 2) && !form.asgLD->isChecked(0, 2));
            form.acbImportFormat->setCurrentIndex(0);
            QVERIFY(!form.aeImportDatei->isHidden());
            QCOMPARE(rowKeys(form).size(), 2); // changing the source reads nothing
            form.abImportDatei->click();
            QCOMPARE(form.aeImportDatei->text(), csv);
        });
        QCOMPARE(files.requests.size(), 1);
        QVERIFY(files.requests[0].filter.contains(QLatin1String("*.csv")));
        // Switching to the file source and choosing a file reads nothing, so the last reading, and
        // with it Art 1, is still the clipboard's.
        QCOMPARE(para.Art, 1); // the reading was from the clipboard source
    }

    // ---- the dialog: checking, look, paste and Del --------------------------------------------

    void checkingMatchesRows()
    {
        // Matching is exact: "5A" and a trailing blank in the name find nothing. Abel's E is the
        // row with Zeigen "-" and is not found either.
        m_fn = gradeFile(QStringLiteral("check.gvq"));
        openFile(m_fn);
        const QString csv = csvFile(QStringLiteral("check.csv"), csvOf({
                                                                     {"5a", "Zett, Anna", "M"},
                                                                     {"5A", "Zett, Anna", "M"},
                                                                     {"5a", "Zett, Anna ", "M"},
                                                                     {"Q1", "Meier, Carla", "M"},
                                                                     {"Q1", "Meier, Carla", "M", "M-GK2"},
                                                                     {"5a", "Abel, Bert", "E"},
                                                                 }));
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            struct Want {
                const char *klasse, *name, *fach, *kurs, *hinweis;
                bool checked;
            };
            for (const Want &w : {Want{"5a", "Zett, Anna", "M", "", "Gefunden (Note:2)", true},
                                  Want{"5A", "Zett, Anna", "M", "", "Nicht gefunden", false},
                                  Want{"5a", "Zett, Anna ", "M", "", "Nicht gefunden", false},
                                  Want{"5a", "Abel, Bert", "E", "", "Nicht gefunden", false}}) {
                const int r = rowOf(form, w.klasse, w.name, w.fach);
                QVERIFY2(r > 0, w.name);
                QCOMPARE(cell(form, "H", r), QString::fromUtf8(w.hinweis));
                QCOMPARE(form.asgLD->isChecked(0, r), w.checked);
                // A found row gets its grade row's id in the ID cell and is checked; a row not
                // found has neither.
                QCOMPARE(cell(form, "ID", r).isEmpty(), !w.checked);
                // Column 0 is lime exactly for matched rows; the Hinweis colours follow the text.
                const grid::CellLook box = form.asgLD->look(0, r, grid::Purpose::Screen);
                // Lime is QColor(0, 255, 0). "Nicht gefunden" leaves the Hinweis white.
                QCOMPARE(box.style.background == QColor(0, 255, 0), w.checked);
                const grid::CellLook h =
                    form.asgLD->look(form.ColByCode(QStringLiteral("H")), r, grid::Purpose::Screen);
                QCOMPARE(h.style.background, w.checked ? QColor(0, 255, 0) : QColor(Qt::white));
            }
            // Without a course, a pupil with two courses of the subject is matched to neither (its
            // Hinweis yellow, the Kurs cell as it was); with a course, to that course's row, whose
            // course type fills the Art cell.
            QList<int> meier;
            for (int i = 1; i < form.asgLD->rowCount(); ++i)
                if (cell(form, "N", i) == QLatin1String("Meier, Carla"))
                    meier << i;
            QCOMPARE(meier.size(), 2);
            // The test does not fix the order of the two Meier rows, so the one with an empty Kurs
            // cell is taken as the row without a course.
            const int none = cell(form, "Ku", meier[0]).isEmpty() ? meier[0] : meier[1];
            const int gk = none == meier[0] ? meier[1] : meier[0];
            const int h = form.ColByCode(QStringLiteral("H"));
            QCOMPARE(cell(form, "H", none), QStringLiteral("Mehrdeutig: 2 Kurse in diesem Fach"));
            QCOMPARE(cell(form, "ID", none), QString());
            QCOMPARE(cell(form, "Ku", none), QString());
            QVERIFY(!form.asgLD->isChecked(0, none));
            // An ambiguous row is marked yellow, QColor(255, 255, 0), and keeps its course cell
            // empty.
            QCOMPARE(form.asgLD->look(h, none, grid::Purpose::Screen).style.background, QColor(255, 255, 0));
            QCOMPARE(cell(form, "Ku", gk), QStringLiteral("M-GK2"));
            QCOMPARE(cell(form, "KA", gk), QStringLiteral("GK"));
            QCOMPARE(cell(form, "H", gk), QStringLiteral("Gefunden (Note:3)"));
            const int r = gk;
            // Hinweis texts of the take-over: yellow, lime once something was saved.
            form.asgLD->setCell(h, r, QStringLiteral("Bewertung falsch"));
            QCOMPARE(form.asgLD->look(h, r, grid::Purpose::Screen).style.background, QColor(255, 255, 0));
            form.asgLD->setCell(h, r, QStringLiteral("Bewertung falsch, Fehlzeiten gespeichert"));
            QCOMPARE(form.asgLD->look(h, r, grid::Purpose::Print).style.background, QColor(0, 255, 0));
        });
    }

    void gradeCellLook_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("font");
        QTest::addColumn<bool>("bold");
        // Grades of 1 and 2, with or without a sign, are green, 3 and 4 black, 5 and 6 red, all
        // bold. Text that is no grade stays black and plain. For points, 10 is green, 5 black, and
        // 4 or text that is no number red.
        QTest::newRow("grade 2") << "No"
                                 << "2-" << QColor(0, 128, 0) << true;
        QTest::newRow("grade 3") << "No"
                                 << "3" << QColor(Qt::black) << true;
        QTest::newRow("grade 5") << "No"
                                 << "5" << QColor(255, 0, 0) << true;
        QTest::newRow("grade x") << "No"
                                 << "x" << QColor(Qt::black) << false;
        QTest::newRow("points 10") << "P"
                                   << "10" << QColor(0, 128, 0) << true;
        QTest::newRow("points 5") << "P"
                                  << "5" << QColor(Qt::black) << true;
        QTest::newRow("points 4") << "P"
                                  << "4" << QColor(255, 0, 0) << true;
        QTest::newRow("points no number") << "P"
                                          << "abc" << QColor(255, 0, 0) << true;
    }

    void gradeCellLook()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QColor, font);
        QFETCH(bool, bold);
        // The colour value is stored as $00BBGGRR, so 0xCCEEFF is red FF, green EE, blue CC, which
        // is the QColor(0xFF, 0xEE, 0xCC) expected below.
        JQVDat.NotenHGFarbe = 0xCCEEFF; // $00BBGGRR
        JQVDat.NotenFontSize = 13;
        TLDImportPara para;
        para.Art = 1;
        // One clipboard row gives data row 1, whose grade or points cell is then set directly.
        runDialog({QStringList{"5a", "A", "M", "", ""}.join(ListSep)}, para, [&](TfLDImport &form) {
            form.Action_Einlesen->trigger();
            const int c = form.ColByCode(code);
            form.asgLD->setCell(c, 1, text);
            const grid::CellLook l = form.asgLD->look(c, 1, grid::Purpose::Export);
            QCOMPARE(l.style.foreground, font);
            QCOMPARE(l.style.font.bold(), bold);
            // Only the bold grade cells get the grade background and the grade font size; a plain
            // cell keeps the grid's normal look.
            if (bold) {
                QCOMPARE(l.style.background, QColor(0xFF, 0xEE, 0xCC));
                QCOMPARE(l.style.font.pointSize(), 13);
            }
        });
    }

    // Zooming enlarges grades and points as much as every other cell on screen; exports keep
    // the grade size itself.
    void gradeCellsZoomWithTheGrid()
    {
        JQVDat.NotenFontSize = 13;
        TLDImportPara para;
        para.Art = 1;
        runDialog({QStringList{"Q1", "A", "M", "", ""}.join(ListSep)}, para, [&](TfLDImport &form) {
            form.Action_Einlesen->trigger();
            grid::Grid &g = *form.asgLD;
            // K is a plain text column and serves as the measure of how much the zoom enlarges the
            // font.
            const int no = form.ColByCode(QStringLiteral("No")), p = form.ColByCode(QStringLiteral("P")),
                      k = form.ColByCode(QStringLiteral("K"));
            g.setCell(no, 1, QStringLiteral("2"));
            g.setCell(p, 1, QStringLiteral("11"));
            auto size = [&](int column) {
                return g.look(column, 1, grid::Purpose::Screen).style.font.pointSizeF();
            };
            // At zoom 0 the grade has exactly its configured size of 13 points. After zoom 6,
            // grades and points must have grown by the same amount as the class column.
            form.atb_Zoom->setValue(0);
            const qreal k0 = size(k), no0 = size(no), p0 = size(p);
            QCOMPARE(no0, 13.0);
            form.atb_Zoom->setValue(6);
            const qreal grown = size(k) - k0;
            QVERIFY(grown > 0);
            QCOMPARE(size(no) - no0, grown);
            QCOMPARE(size(p) - p0, grown);
            QCOMPARE(g.look(no, 1, grid::Purpose::Export).style.font.pointSize(), 13);
        });
    }

    // At the largest grade size, a row of the import grid is as high as its grade or points are
    // drawn, however they came into it (read, typed, pasted) and whatever the grid did with its
    // rows since (checked, sorted, filtered); a row without either keeps the height of its texts.
    void gradeSizeGrowsRows_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("read") << "read";
        QTest::newRow("checked") << "checked";
        QTest::newRow("sorted") << "sorted";
        QTest::newRow("filtered") << "filtered";
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("deleted with Del") << "deleted";
    }
    void gradeSizeGrowsRows()
    {
        QFETCH(QString, way);
        // A grade size of 36 points makes graded rows clearly taller than rows of plain text.
        JQVDat.NotenFontSize = 36;
        // Zett has E1, Abel has nothing, Meier has points 11 and Bach has 2-. That is four data
        // rows, or five with the header.
        const QString csv =
            csvFile(QStringLiteral("size.csv"), csvOf({{"5a", "Zett, Anna", "M", "", "", "E1"},
                                                       {"5a", "Abel, Bert", "D"},
                                                       {"Q1", "Meier, Carla", "M", "M-LK1", "LK", "", "11"},
                                                       {"5a", "Bach, Carl", "M", "", "", "2-"}}));
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            grid::Grid &g = *form.asgLD;
            QCOMPARE(g.rowCount(), 5);
            const int no = form.ColByCode(QStringLiteral("No")), p = form.ColByCode(QStringLiteral("P"));
            const int abel = rowOf(form, "5a", "Abel, Bert", "D");
            const int zett = rowOf(form, "5a", "Zett, Anna", "M");
            // Each way changes the grid in one manner before the heights are measured. The filter
            // keeps the three 5a rows, so 4 rows are shown with the header.
            if (way == QLatin1String("checked")) {
                form.Action_Pruefen->trigger();
            } else if (way == QLatin1String("sorted")) {
                g.sortByColumn(no, false);
            } else if (way == QLatin1String("filtered")) {
                grid::FilterCondition klasse;
                klasse.column = form.ColByCode(QStringLiteral("K"));
                klasse.condition = QStringLiteral("5a");
                g.addFilter(klasse);
                g.setFilterActive(true);
                QCOMPARE(g.shownRowCount(), 4);
            } else if (way == QLatin1String("typed")) {
                g.setCurrentCell(no, abel);
                QVERIFY(g.editCell(no, abel));
                auto *editor = qobject_cast<QLineEdit *>(g.editor());
                QVERIFY(editor);
                QTest::keyClicks(editor, QStringLiteral("E3"));
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_COMPARE(cell(form, "No", abel), QStringLiteral("E3"));
            } else if (way == QLatin1String("pasted")) {
                g.setCurrentCell(p, abel);
                g.pasteText(QStringLiteral("08"));
                QCOMPARE(cell(form, "P", abel), QStringLiteral("08"));
            } else if (way == QLatin1String("deleted")) {
                g.setCurrentCell(no, zett);
                QTest::keyClick(g.view(), Qt::Key_Delete);
                QCOMPARE(cell(form, "No", zett), QString());
            }
            // Pending events are handled first, so that row heights set in reply to the change are
            // in place before they are measured.
            QCoreApplication::processEvents();
            QFont grade = g.view()->font();
            grade.setPointSize(36);
            grade.setBold(true);
            // The height a row must reach is that of the view's font made bold at 36 points.
            const int needed = QFontMetrics(grade).height();
            int graded = 0;
            // Shown rows are walked and turned into real rows, so sorting and filtering are taken
            // into account.
            for (int d = 1; d < g.shownRowCount(); ++d) {
                const int r = g.realRow(d);
                const QString who = cell(form, "N", r);
                const grid::CellLook n = g.look(no, r, grid::Purpose::Screen);
                const grid::CellLook pk = g.look(p, r, grid::Purpose::Screen);
                if (n.text.isEmpty() && pk.text.isEmpty()) {
                    // A row without a grade or points must stay under half the grade height, which
                    // shows it did not grow.
                    QVERIFY2(g.rowHeight(r) < needed / 2, qPrintable(who));
                    continue;
                }
                ++graded;
                QCOMPARE((n.text.isEmpty() ? pk : n).style.font.pointSize(), 36);
                QVERIFY2(g.rowHeight(r) >= needed,
                         qPrintable(QStringLiteral("%1: %2 < %3").arg(who).arg(g.rowHeight(r)).arg(needed)));
            }
            // Bach and Meier have values that no way removes, and Bach passes the filter, so at
            // least two graded rows are always measured.
            QVERIFY(graded >= 2);
        });
    }

    // Hiding the file-name field for the clipboard source leaves the format box where it is.
    void formatBoxKeepsItsPlace()
    {
        TLDImportPara para;
        tFormular f;
        // The form is given enough room that the format row is laid out at its real place.
        f.W = 1000;
        f.H = 400;
        runDialog(
            {}, para,
            [&](TfLDImport &form) {
                // Geometry is only real once the window is shown on screen, so the test waits for
                // that before taking the box's position.
                QVERIFY(QTest::qWaitForWindowExposed(&form));
                const QRect csv = form.acbImportFormat->geometry();
                QVERIFY(form.aeImportDatei->isVisible());
                form.acbImportFormat->setCurrentIndex(1);
                QCoreApplication::processEvents();
                // The layout is activated by hand so that hiding the field takes effect before the
                // geometry is compared again.
                form.apImport->layout()->activate();
                QVERIFY(!form.aeImportDatei->isVisible());
                QCOMPARE(form.acbImportFormat->geometry(), csv);
                QCOMPARE(form.lbImportFormat->geometry().right() < csv.left(), true);
            },
            &f);
    }

    // Ending an edit checks the row again; a paste or Del is no edit and checks nothing.
    void editChecksPasteAndDelDoNot()
    {
        // No file is opened by the dialog; the check uses the grade rows loaded by openFile.
        m_fn = gradeFile(QStringLiteral("edit.gvq"));
        openFile(m_fn);
        const QString csv =
            csvFile(QStringLiteral("edit.csv"),
                    csvOf({{"5a", "Zett, Anna", "X"}, {"5a", "Abel, Bert", "D", "", "", "3"}}));
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            grid::Grid &g = *form.asgLD;
            const int zett = rowOf(form, "5a", "Zett, Anna", "X");
            const int abel = rowOf(form, "5a", "Abel, Bert", "D");
            QCOMPARE(cell(form, "H", zett), QStringLiteral("Nicht gefunden"));
            // Hinweis is written only by the program, so it cannot be edited.
            QVERIFY(!g.canEdit(form.ColByCode(QStringLiteral("H")), zett));

            g.setCurrentCell(form.ColByCode(QStringLiteral("F")), zett);
            QVERIFY(g.editCell(form.ColByCode(QStringLiteral("F")), zett));
            auto *editor = qobject_cast<QLineEdit *>(g.editor());
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("M"));
            QTest::keyClick(editor, Qt::Key_Return); // the view commits from its event loop
            // The edited subject finds row 10, so the Hinweis and the check box change only after
            // the edit ends.
            QTRY_COMPARE(cell(form, "H", zett), QStringLiteral("Gefunden (Note:2)"));
            QVERIFY(g.isChecked(0, zett));

            // A pasted subject leaves the row's match and check box as they were.
            g.setCurrentCell(form.ColByCode(QStringLiteral("F")), abel);
            g.pasteText(QStringLiteral("M"));
            QCOMPARE(cell(form, "F", abel), QStringLiteral("M"));
            // The Hinweis still names the match from the subject D, even though the cell now says
            // M.
            QCOMPARE(cell(form, "H", abel), QStringLiteral("Gefunden (Note:E2)"));
            QVERIFY(g.isChecked(0, abel));

            // Del empties the selected cells and checks nothing either.
            g.setCurrentCell(form.ColByCode(QStringLiteral("No")), abel);
            QTest::keyClick(g.view(), Qt::Key_Delete);
            QCOMPARE(cell(form, "No", abel), QString());
            QCOMPARE(cell(form, "H", abel), QStringLiteral("Gefunden (Note:E2)"));
        });
    }

    // Marking acts on the rows the filter shows; "Filter aus" ends and clears the filter.
    void markingFollowsTheFilter()
    {
        TLDImportPara para;
        para.Art = 1;
        // There are two rows of 5a and one of 6b, so the filter below shows two of the three.
        const QStringList slLD = {QStringList{"5a", "A", "M", "", ""}.join(ListSep),
                                  QStringList{"5a", "B", "M", "", ""}.join(ListSep),
                                  QStringList{"6b", "C", "M", "", ""}.join(ListSep)};
        runDialog(slLD, para, [&](TfLDImport &form) {
            form.Action_Einlesen->trigger();
            grid::Grid &g = *form.asgLD;
            QVERIFY(g.filterDropDowns());
            grid::FilterCondition c;
            c.column = form.ColByCode(QStringLiteral("K"));
            c.condition = QStringLiteral("5a");
            g.addFilter(c);
            g.setFilterActive(true);
            auto checks = [&] {
                QString s;
                for (int r = 1; r < g.rowCount(); ++r)
                    s += g.isChecked(0, r) ? u'x' : u'-';
                return s;
            };
            form.Action_AlleMarkieren->trigger();
            // Marking acts only on the rows the filter shows, so the 6b row stays unchecked.
            QCOMPARE(checks(), QStringLiteral("xx-"));
            g.setChecked(0, 1, false);
            form.Action_MarkierungenUmkehren->trigger();
            // Inverting flips only the shown rows: row 1 (just unchecked) turns on, row 2 turns
            // off, and row 3 stays off.
            QCOMPARE(checks(), QStringLiteral("x--"));
            form.Action_FilterAus->trigger();
            QVERIFY(!g.filterDropDowns());
            QVERIFY(g.filters().isEmpty());
            // Without the filter all three data rows are shown again, plus the header.
            QCOMPARE(g.shownRowCount(), 4);
            form.Action_AlleMarkieren->trigger();
            QCOMPARE(checks(), QStringLiteral("xxx"));
            form.Action_KeinenMarkieren->trigger();
            QCOMPARE(checks(), QStringLiteral("---"));
            form.Action_FilterAn->trigger();
            QVERIFY(g.filterDropDowns());

            // Export writes what the grid shows, through the format dialog.
            ScriptedMessages quiet;
            ExportFormatScript formats;
            const QString out = m_p->dir.filePath(QStringLiteral("export.csv"));
            // The export dialog is answered with format 'C' and this path. The filter was cleared
            // above, so the 6b row is in the file.
            formats.answers.append({QLatin1Char('C'), out});
            form.Action_Export->trigger();
            QCOMPARE(formats.presets.size(), 1);
            const QString written = QString::fromUtf8(testsupport::readFile(out));
            QVERIFY2(written.contains(QLatin1String("6b;C;M")), qPrintable(written));
        });
    }

    // "Schließen" and Esc end the dialog with Close, the close box with Cancel; neither is OK.
    // While it is open, the caption shows the current hint.
    void closingAndCaption_data()
    {
        // how picks the way of closing; result is the modal result that must come out.
        QTest::addColumn<int>("how"); // 0 Schließen, 1 Esc, 2 close box
        QTest::addColumn<int>("result");
        QTest::newRow("Schließen") << 0 << int(TfLDImport::mrClose);
        QTest::newRow("Esc") << 1 << int(TfLDImport::mrClose);
        QTest::newRow("close box") << 2 << int(TfLDImport::mrCancel);
    }

    void closingAndCaption()
    {
        QFETCH(int, how);
        QFETCH(int, result);
        int ended = -1;
        QString caption;
        LDImportHandler previous = SetLDImportHandler([&](TfLDImport &form) -> int {
            form.show();
            // The status tip has the form "short|long". The caption shows only the part after '|',
            // after the dialog's title.
            QStatusTipEvent tip(QStringLiteral("kurz|Angezeigte Importdaten prüfen"));
            QCoreApplication::sendEvent(&form, &tip);
            caption = form.windowTitle();
            if (how == 0)
                form.agbSchliessen->click();
            else if (how == 1)
                QTest::keyClick(form.asgLD->view(), Qt::Key_Escape);
            else
                form.close();
            ended = form.result();
            return ended;
        });
        TLDImportPara para;
        tFormular f;
        // No written flag is passed here. The return value must be false whether the dialog ends
        // with Close or with Cancel.
        const bool ok = ExecuteLDImport({}, para, f);
        SetLDImportHandler(previous);
        QCOMPARE(caption, QStringLiteral("Leistungsdatenimport: Angezeigte Importdaten prüfen"));
        QCOMPARE(ended, result);
        QVERIFY(!ok);
    }

    // ---- taking over ----------------------------------------------------------------------

    void takeOver_data()
    {
        // Each row is the import lines, the Hinweis each line must show after the take-over, and
        // the stored rows the file must then hold.
        QTest::addColumn<QList<ImportLine>>("lines");
        QTest::addColumn<QStringList>("hinweise");
        QTest::addColumn<StoredRows>("changes"); // Leistung_ID: the row as written

        // A changed row is marked as an entry in the grid marks it.
        auto st = [](const char *n, const char *p, const char *fs, const char *ufs) {
            return Stored{n, p, fs, ufs, "1"};
        };
        // The grade wins over the points cell: grade 3 is stored with its own points 08, not 11,
        // and the absences stay 2 and 0.
        QTest::newRow("grade with points cell: the grade and its points")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", "3", "11"}}
            << QStringList{"Bewertung gespeichert"} << QMap<int, Stored>{{10, st("3", "08", "2", "0")}};
        // Points alone bring their grade: 14 is the points of grade "1", so row 12 gets "1" and
        // "14".
        QTest::newRow("points only: the points and their grade")
            << QList<ImportLine>{{"Q1", "Meier, Carla", "M", "M-LK1", "", "", "14"}}
            << QStringList{"Bewertung gespeichert"} << QMap<int, Stored>{{12, st("1", "14", "2", "0")}};
        // The grade equals the stored 2, but FS 5 and uFS 1 differ and are written.
        QTest::newRow("equal grade, absences still written")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", "2", "", "5", "1"}}
            << QStringList{"Bewertungen gleich, Fehlzeiten gespeichert"}
            << QMap<int, Stored>{{10, st("2", "11", "5", "1")}};
        // FS 5 below uFS 7 is refused, and so is FS 0. Both rows save only their grade and keep
        // the absences 2 and 0.
        QTest::newRow("FS below uFS, FS 0: absences as they are")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", "3", "", "5", "7"},
                                 {"Q1", "Meier, Carla", "M", "M-LK1", "", "3", "", "0", ""}}
            << QStringList{"Bewertung gespeichert", "Bewertung gespeichert"}
            << QMap<int, Stored>{{10, st("3", "08", "2", "0")}, {12, st("3", "08", "2", "0")}};
        // A written FS with an empty uFS stores uFS as empty, replacing the "0".
        QTest::newRow("empty uFS stays empty")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", "", "", "5", ""}}
            << QStringList{"Bewertung fehlt, Fehlzeiten gespeichert"}
            << QMap<int, Stored>{{10, st("2", "11", "5", "")}};
        QTest::newRow("AGGT takes E1")
            << QList<ImportLine>{{"5a", "Abel, Bert", "D", "", "", "E1"}}
            << QStringList{"Bewertung gespeichert"} << QMap<int, Stored>{{11, st("E1", "", "2", "0")}};
        QTest::newRow("AGGT refuses 2") << QList<ImportLine>{{"5a", "Abel, Bert", "D", "", "", "2"}}
                                        << QStringList{"Bewertung falsch"} << QMap<int, Stored>{};
        // The 5a row may only take a grade from the short list, so "1+" is refused there. The Q1
        // row takes it, with the points 15.
        QTest::newRow("lower secondary: only the short list")
            << QList<ImportLine>{{"5a", "Abel, Bert", "M", "", "", "1+"},
                                 {"Q1", "Meier, Carla", "M", "M-GK2", "", "1+"}}
            << QStringList{"Bewertung falsch", "Bewertung gespeichert"}
            << QMap<int, Stored>{{13, st("1+", "15", "2", "0")}};
        // A note of blanks counts as empty. Meier's points 05 then bring grade 4; Zett has nothing
        // at all, which gives "Bewertung fehlt"; Abel's M row is also empty in the file, which
        // gives "Bewertungen gleich".
        QTest::newRow("a note of blanks counts as empty")
            << QList<ImportLine>{{"Q1", "Meier, Carla", "M", "M-LK1", "", "  ", "05"},
                                 {"5a", "Zett, Anna", "M", "", "", " ", ""},
                                 {"5a", "Abel, Bert", "M", "", "", " ", ""}}
            << QStringList{"Bewertung gespeichert", "Bewertung fehlt", "Bewertungen gleich"}
            << QMap<int, Stored>{{12, st("4", "05", "2", "0")}};
        // " at " is trimmed and matched in any case, and the list's own key "AT" is stored with
        // its "--". The points "1" match no key, even though "14" and "15" begin with it.
        QTest::newRow("the list key is written; a key's beginning is no key")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", " at "},
                                 {"Q1", "Meier, Carla", "M", "M-LK1", "", "", "1"}}
            << QStringList{"Bewertung gespeichert", "Bewertung falsch"}
            << QMap<int, Stored>{{10, st("AT", "--", "2", "0")}};
        // Spreadsheets save points as numbers, without the leading zero of the key.
        QTest::newRow("points without their leading zero are their key")
            << QList<ImportLine>{{"Q1", "Meier, Carla", "M", "M-LK1", "", "", "5"},
                                 {"Q1", "Meier, Carla", "M", "M-GK2", "", "", "8"},
                                 {"5a", "Zett, Anna", "M", "", "", "", "0"}}
            << QStringList{"Bewertung gespeichert", "Bewertungen gleich", "Bewertung gespeichert"}
            << QMap<int, Stored>{{12, st("4", "05", "2", "0")}, {10, st("6", "00", "2", "0")}};
        // There is no key "07", "5.0" is no whole number, and "-5" is no key, so all three are
        // refused.
        QTest::newRow("points that are no key's number stay refused")
            << QList<ImportLine>{{"Q1", "Meier, Carla", "M", "M-LK1", "", "", "7"},
                                 {"Q1", "Meier, Carla", "M", "M-GK2", "", "", "5.0"},
                                 {"5a", "Zett, Anna", "M", "", "", "", "-5"}}
            << QStringList{"Bewertung falsch", "Bewertung falsch", "Bewertung falsch"} << QMap<int, Stored>{};
        // Points store their grade too: a grade the pupil's list refuses is not stored that way.
        QTest::newRow("points whose grade the pupil may not get")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", "", "15"},
                                 {"Q1", "Meier, Carla", "M", "M-GK2", "", "", "15"}}
            << QStringList{"Bewertung falsch", "Bewertung gespeichert"}
            << QMap<int, Stored>{{13, st("1+", "15", "2", "0")}};
        // With uFS "abc" or "-2", or FS "abc", no absences are written. Only the grade decides the
        // Hinweis, so nothing changes.
        QTest::newRow("uFS or FS that is no whole number: absences as they are")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", "", "", "5", "abc"},
                                 {"5a", "Abel, Bert", "M", "", "", "", "", "6", "-2"},
                                 {"Q1", "Meier, Carla", "M", "M-LK1", "", "", "", "abc", ""}}
            << QStringList{"Bewertung fehlt", "Bewertungen gleich", "Bewertung fehlt"} << QMap<int, Stored>{};
        QTest::newRow("two equal lines for one grade row: the first is taken")
            << QList<ImportLine>{{"5a", "Zett, Anna", "M", "", "", "4", "", "3", ""},
                                 {"5a", "Zett, Anna", "M", "", "", "4", "", "3", ""}}
            << QStringList{"Bewertung gespeichert, Fehlzeiten gespeichert",
                           "Doppelt: gleiche Werte wie Zeile 1"}
            << QMap<int, Stored>{{10, st("4", "05", "3", "")}};
    }

    void takeOver()
    {
        QFETCH(QList<ImportLine>, lines);
        QFETCH(QStringList, hinweise);
        QFETCH(StoredRows, changes);
        // Data rows run one after another in one directory, so the counter gives each its own
        // grade file.
        static int run = 0;
        m_fn = gradeFile(QStringLiteral("take%1.gvq").arg(++run));
        // Read before the file is opened, so this is the state before any take-over.
        const StoredRows before = readOwn(m_fn);
        openFile(m_fn);
        const QString csv = csvFile(QStringLiteral("take.csv"), csvOf(lines));
        ScriptedMessages msgs;
        TLDImportPara para;
        const QList<tLeistung> listBefore = JQVDat.lstLeistungen;
        const bool written = runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            // The rows in file order, as sorting left them in the grid.
            QList<int> rows;
            // The grid is sorted, so each import line is looked up by all of its fields. Skipping
            // rows already taken lets two equal lines find two different grid rows.
            for (const ImportLine &l : lines)
                for (int r = 1; r < form.asgLD->rowCount(); ++r)
                    if (!rows.contains(r) && cell(form, "N", r) == l.Name && cell(form, "F", r) == l.Fach &&
                        cell(form, "No", r) == l.Note && cell(form, "P", r) == l.Punkte &&
                        cell(form, "FS", r) == l.FS && cell(form, "uF", r) == l.uFS) {
                        rows << r;
                        break;
                    }
            QCOMPARE(rows.size(), lines.size());
            // The take-over asks for confirmation and goes on only with Yes.
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            QStringList got;
            for (int r : rows)
                got << cell(form, "H", r);
            QCOMPARE(got, hinweise);
            // Checking again shows the grades as loaded when the dialog opened.
            form.Action_Pruefen->trigger();
            // A check after the take-over still reports "Gefunden " from the grade rows loaded at
            // the start. The list itself must be unchanged afterwards, as checked below.
            QCOMPARE(cell(form, "H", rows[0]).left(9), QStringLiteral("Gefunden "));
        });
        QCOMPARE(JQVDat.lstLeistungen, listBefore);
        closeFile();

        // The expected file is the earlier one with the changed rows laid over it by Leistung_ID.
        StoredRows expected = before;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            expected[it.key()] = it.value();
        readBack(m_fn, expected);
        QCOMPARE(written, !changes.isEmpty());
    }

    // A row changed after its match is written nowhere, and a row checked by hand without a
    // match is reported; unchecked rows keep their Hinweis.
    void takeOverWritesOnlyTheRowShown()
    {
        // Zett's row is found with its id, then renamed by a paste. Nobody, with no id, is checked
        // by hand. Meier is unchecked.
        m_fn = gradeFile(QStringLiteral("shown.gvq"));
        const StoredRows before = readOwn(m_fn);
        openFile(m_fn);
        const QString csv =
            csvFile(QStringLiteral("shown.csv"), csvOf({{"5a", "Zett, Anna", "M", "", "", "5"},
                                                        {"5a", "Nobody", "M", "", "", "5"},
                                                        {"Q1", "Meier, Carla", "M", "M-LK1", "", "5"}}));
        ScriptedMessages msgs;
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            grid::Grid &g = *form.asgLD;
            const int zett = rowOf(form, "5a", "Zett, Anna", "M");
            const int nobody = rowOf(form, "5a", "Nobody", "M");
            const int meier = rowOf(form, "Q1", "Meier, Carla", "M");
            g.setCurrentCell(form.ColByCode(QStringLiteral("N")), zett);
            g.pasteText(QStringLiteral("Abel, Bert"));
            g.setChecked(0, nobody, true);
            g.setChecked(0, meier, false);
            // Answering No leaves everything as it was, including Zett's Hinweis.
            msgs.answer(MsgResult::No);
            form.Action_Uebernehmen->trigger(); // only Yes goes on
            QCOMPARE(cell(form, "H", zett), QStringLiteral("Gefunden (Note:2)"));
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            // The row no longer fits the grade row its id names, so it is refused, and the id-less
            // row is refused too. Meier, unchecked, keeps its Hinweis.
            QCOMPARE(cell(form, "H", zett), QStringLiteral("Fehler: Datensatz (ID) nicht gefunden"));
            QCOMPARE(cell(form, "H", nobody), QStringLiteral("Fehler: Datensatz (ID) nicht gefunden"));
            QCOMPARE(cell(form, "H", meier), QStringLiteral("Gefunden (Note:2)"));
        });
        closeFile();
        // Nothing was written, so all three readers must still see the file as it was.
        readBack(m_fn, before);
    }

    // A row that fits several grade rows names none of them for sure: namesakes of one class
    // (a file holding both of them) and one pupil's two courses of a subject without a course
    // named. Such rows stay unchecked, and checked by hand they are still written nowhere.
    void rowsFittingSeveralGradeRowsAreNotWritten()
    {
        // With Namesakes, the file has the two Becker pupils in 7a and Kunz's two PH courses.
        m_fn = gradeFile(QStringLiteral("namesakes.gvq"), {}, false, Namesakes);
        const StoredRows before = readOwn(m_fn);
        openFile(m_fn);
        const QString csv = csvFile(QStringLiteral("namesakes.csv"),
                                    csvOf({{"7a", "Becker, Emma", "D", "", "", "1"},
                                           {"7a", "Becker, Emma", "D", "", "", "5"},
                                           {"Q1", "Kunz, Lea", "PH", "", "", "", "14"},
                                           {"Q1", "Kunz, Lea", "PH", "", "GK", "", "11"},
                                           {"Q1", "Kunz, Lea", "PH", "PH-LK1", "", "", "14"}}));
        ScriptedMessages msgs;
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            grid::Grid &g = *form.asgLD;
            struct Want {
                const char *name, *kurs, *art, *checked, *taken;
            };
            // The course type "GK" alone picks row 18, whose 11 is stored already. "PH-LK1" names
            // row 19, so its points 14 are written as grade "1".
            const QList<Want> wants{
                {"Becker, Emma", "", "", "Mehrdeutig: 2 Schüler mit diesem Namen",
                 "Fehler: Datensatz (ID) nicht gefunden"},
                {"Becker, Emma", "", "", "Mehrdeutig: 2 Schüler mit diesem Namen",
                 "Fehler: Datensatz (ID) nicht gefunden"},
                {"Kunz, Lea", "", "", "Mehrdeutig: 2 Kurse in diesem Fach",
                 "Fehler: Datensatz (ID) nicht gefunden"},
                {"Kunz, Lea", "PH-GK1", "GK", "Gefunden (Note:2)", "Bewertungen gleich"},
                {"Kunz, Lea", "PH-LK1", "LK", "Gefunden (Note:3)", "Bewertung gespeichert"}};
            QCOMPARE(g.rowCount(), int(wants.size()) + 1);
            for (int r = 1; r < g.rowCount(); ++r) {
                const Want &w = wants[r - 1];
                QCOMPARE(cell(form, "N", r), QString::fromUtf8(w.name));
                QCOMPARE(cell(form, "H", r), QString::fromUtf8(w.checked));
                const bool found = QString::fromUtf8(w.checked).startsWith(QLatin1String("Gefunden"));
                QCOMPARE(g.isChecked(0, r), found);
                QCOMPARE(cell(form, "ID", r).isEmpty(), !found);
                QCOMPARE(cell(form, "Ku", r), QString::fromUtf8(w.kurs));
                QCOMPARE(cell(form, "KA", r), QString::fromUtf8(w.art));
            }
            // Marking every row by hand does not make the ambiguous rows writable; they report
            // that no record was found.
            form.Action_AlleMarkieren->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            for (int r = 1; r < g.rowCount(); ++r)
                QCOMPARE(cell(form, "H", r), QString::fromUtf8(wants[r - 1].taken));
        });
        closeFile();
        StoredRows expected = before;
        // Only row 19 changes: points 14 with their grade "1", and Modifiziert set.
        expected[19] = {"1", "14", "2", "0", "1"};
        readBack(m_fn, expected);
    }

    // Rows of one import naming the same grade row: with equal values the first is taken, with
    // different values none. Checking, ending an edit and checking by hand before the take-over
    // all come to that.
    void rowsNamingOneGradeRowTwice()
    {
        m_fn = gradeFile(QStringLiteral("twice.gvq"));
        const StoredRows before = readOwn(m_fn);
        openFile(m_fn);
        // Zett has two lines that differ. Meier's LK has two equal lines, and Meier's GK has
        // three, where FS 6 differs from the two fives.
        const QString csv = csvFile(QStringLiteral("twice.csv"),
                                    csvOf({{"5a", "Zett, Anna", "M", "", "", "4"},
                                           {"5a", "Zett, Anna", "M", "", "", "5"},
                                           {"Q1", "Meier, Carla", "M", "M-LK1", "", "3", "", "4"},
                                           {"Q1", "Meier, Carla", "M", "M-LK1", "", "3", "", "4"},
                                           {"Q1", "Meier, Carla", "M", "M-GK2", "", "3", "", "5"},
                                           {"Q1", "Meier, Carla", "M", "M-GK2", "", "3", "", "6"},
                                           {"Q1", "Meier, Carla", "M", "M-GK2", "", "3", "", "5"}}));
        ScriptedMessages msgs;
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            grid::Grid &g = *form.asgLD;
            auto state = [&] {
                QStringList out;
                for (int r = 1; r < g.rowCount(); ++r)
                    out << (g.isChecked(0, r) ? QStringLiteral("x ") : QStringLiteral("- ")) +
                               cell(form, "H", r);
                return out;
            };
            form.Action_Pruefen->trigger();
            QCOMPARE(state(), (QStringList{"- Doppelt mit Zeile 2 (verschiedene Werte)",
                                           "- Doppelt mit Zeile 1 (verschiedene Werte)",
                                           "x Gefunden (Note:2)", "- Doppelt: gleiche Werte wie Zeile 3",
                                           "- Doppelt mit Zeilen 6, 7 (verschiedene Werte)",
                                           "- Doppelt mit Zeilen 5, 7 (verschiedene Werte)",
                                           "- Doppelt mit Zeilen 5, 6 (verschiedene Werte)"}));

            // Ending an edit matches again the rows that share the edited row's grade row.
            auto edit = [&](int row, const QString &text) {
                const int no = form.ColByCode(QStringLiteral("No"));
                g.setCurrentCell(no, row);
                QVERIFY(g.editCell(no, row));
                auto *editor = qobject_cast<QLineEdit *>(g.editor());
                QVERIFY(editor);
                editor->selectAll();
                QTest::keyClicks(editor, text);
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_VERIFY(!g.isEditing());
            };
            // After row 2 is changed to 4 it equals row 1, so row 1 is taken and row 2 becomes its
            // double. Changing it back to 5 brings both "verschiedene Werte" back.
            edit(2, QStringLiteral("4"));
            QCOMPARE(state().mid(0, 2),
                     (QStringList{"x Gefunden (Note:2)", "- Doppelt: gleiche Werte wie Zeile 1"}));
            edit(2, QStringLiteral("5"));
            QCOMPARE(state().mid(0, 2), (QStringList{"- Doppelt mit Zeile 2 (verschiedene Werte)",
                                                     "- Doppelt mit Zeile 1 (verschiedene Werte)"}));

            // Checked by hand, no grade row gets two values.
            form.Action_AlleMarkieren->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            QStringList hinweise;
            for (int r = 1; r < g.rowCount(); ++r)
                hinweise << cell(form, "H", r);
            QCOMPARE(hinweise, (QStringList{"Doppelt mit Zeile 2 (verschiedene Werte)",
                                            "Doppelt mit Zeile 1 (verschiedene Werte)",
                                            "Bewertung gespeichert, Fehlzeiten gespeichert",
                                            "Doppelt: gleiche Werte wie Zeile 3",
                                            "Doppelt mit Zeilen 6, 7 (verschiedene Werte)",
                                            "Doppelt mit Zeilen 5, 7 (verschiedene Werte)",
                                            "Doppelt mit Zeilen 5, 6 (verschiedene Werte)"}));
        });
        closeFile();
        StoredRows expected = before;
        // Only row 12 is written: grade 3 with points 08, FS 4, and uFS left empty because the
        // line had none.
        expected[12] = {"3", "08", "4", "", "1"};
        readBack(m_fn, expected);
    }

    // A rating the file refuses is dropped before the absences are written, so it is not
    // saved behind the row's error text.
    void refusedRatingIsNotSavedWithTheAbsences()
    {
        gradefile::GradeSchema schema;
        // Without the Punkte column, writing grade 4 fails while the absences can still be
        // written.
        schema.leaveOutColumns << QStringLiteral("SchuelerLeistungsDaten.Punkte");
        m_fn = gradeFile(QStringLiteral("nopoints.gvq"), schema);
        const StoredRows before = readOwn(m_fn);
        QString name = m_fn;
        // Opened by hand without the points list and without reading the grade rows. The single
        // tLeistung below is what the check matches against.
        QVERIFY(dmJQV->OpenDBGVQ(name));
        JQVDat.IsOpenDBGVQ = true;
        GetNotenList(dmJQV->conGVQ, true, JQVDat.slNoten);
        GetNotenList(dmJQV->conGVQ, false, JQVDat.slNoten2);
        tLeistung l;
        l.Klasse = QStringLiteral("5a");
        l.VorNachName = QStringLiteral("Zett, Anna");
        l.FachBez = QStringLiteral("M");
        l.Kursartkrz = QStringLiteral("PUK");
        l.NotenKrz = QStringLiteral("2");
        l.Leistung_ID = 10;
        l.ASDJahrgang = QStringLiteral("05");
        JQVDat.lstLeistungen = {l};
        const QString csv = csvFile(QStringLiteral("nopoints.csv"),
                                    csvOf({{"5a", "Zett, Anna", "M", "", "", "4", "", "6", "1"}}));
        ScriptedMessages msgs;
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            // The grade's failure is shown next to the saved absences, and the file keeps grade 2
            // in the row.
            QCOMPARE(cell(form, "H", 1),
                     QStringLiteral("Fehler beim Speichern der Bewertung, Fehlzeiten gespeichert"));
        });
        closeFile();
        StoredRows expected = before;
        expected[10].FehlStd = QStringLiteral("6");
        expected[10].uFehlStd = QStringLiteral("1");
        expected[10].Modifiziert = QStringLiteral("1");
        readBack(m_fn, expected);
    }

    // A take-over writes as an entry in the grid does: each changed row marked, one protocol
    // line per changed value with the row text of the grid; equal values leave the row as it is.
    void takeOverMarksAndLogsLikeTheGrid()
    {
        m_fn = gradeFile(QStringLiteral("log.gvq"));
        const StoredRows before = readOwn(m_fn);
        openFile(m_fn);
        // A protocol path is set so that changeLines can read what the take-over logged.
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("log.prot"));
        const QString csv = csvFile(QStringLiteral("log.csv"),
                                    csvOf({{"5a", "Zett, Anna", "M", "", "", "3", "", "2", "0"},
                                           {"5a", "Abel, Bert", "D", "", "", "E1"},
                                           {"Q1", "Meier, Carla", "M", "M-LK1", "", "", "5", "4", "1"},
                                           {"Q1", "Meier, Carla", "M", "M-GK2", "", "3", "", "2", "0"}}));
        ScriptedMessages msgs;
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            // Zett's absences 2 and 0 equal the stored ones, so only the grade is written.
            QCOMPARE(cell(form, "H", rowOf(form, "5a", "Zett, Anna", "M")),
                     QStringLiteral("Bewertung gespeichert, Fehlzeiten gleich"));
        });
        closeFile();

        // The order of the lines is not fixed, so they are sorted. The grid logs only the value
        // that was entered: Zett's new grade logs NotenKrz, not the Punkte 08 that came with it,
        // and Meier's points 05 log Punkte, not the grade 4 that came with them. Meier's GK line
        // equals the file and logs nothing. A whole-group course shows its Kurs as "_D".
        QStringList lines = changeLines();
        lines.sort();
        QCOMPARE(
            lines,
            (QStringList{
                "Schüler: 5a Abel, Bert, Fach: D, Kurs: _D: Leistungsdaten ändern: NotenKrz: E2 -> E1",
                "Schüler: 5a Zett, Anna, Fach: M: Leistungsdaten ändern: NotenKrz: 2 -> 3",
                "Schüler: Q1 Meier, Carla, Fach: M, Kurs: M-LK1: Leistungsdaten ändern: Fehlstd: 2 -> 4",
                "Schüler: Q1 Meier, Carla, Fach: M, Kurs: M-LK1: Leistungsdaten ändern: Punkte: 11 -> 05",
                "Schüler: Q1 Meier, Carla, Fach: M, Kurs: M-LK1: Leistungsdaten ändern: uFehlstd: 0 -> 1",
            }));
        StoredRows expected = before;
        expected[10] = {"3", "08", "2", "0", "1"};
        expected[11] = {"E1", "", "2", "0", "1"};
        expected[12] = {"4", "05", "4", "1", "1"};
        readBack(m_fn, expected);
    }

    // The lines of a take-over reach the protocol in one append right after its commit: a
    // program ended a moment later leaves all of them or none, never a part. The file's opens
    // and completed writes are watched through inotify.
    void takeOverLogsInOneAppend()
    {
        m_fn = gradeFile(QStringLiteral("eins.gvq"));
        openFile(m_fn);
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("LProt.Dat"));
        // The file is created empty first, because an inotify watch needs an existing path.
        testsupport::writeFile(JQVDat.LProtFN, QByteArray());
        const QString csv = csvFile(QStringLiteral("eins.csv"),
                                    csvOf({{"5a", "Zett, Anna", "M", "", "", "3", "", "2", "0"},
                                           {"5a", "Abel, Bert", "D", "", "", "E1"},
                                           {"Q1", "Meier, Carla", "M", "M-LK1", "", "", "5", "4", "1"}}));
        // Non-blocking, so reading stops once the queued events are used up.
        const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watcher >= 0);
        QVERIFY(::inotify_add_watch(watcher, QFile::encodeName(JQVDat.LProtFN).constData(),
                                    IN_OPEN | IN_CLOSE_WRITE) >= 0);
        ScriptedMessages msgs;
        TLDImportPara para;
        QStringList events;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            // The buffer is aligned for inotify_event. Each event is followed by e->len name
            // bytes, so the walk steps over both.
            alignas(struct inotify_event) char buf[4096];
            for (ssize_t n; (n = ::read(watcher, buf, sizeof buf)) > 0;)
                for (char *p = buf; p < buf + n;) {
                    const auto *e = reinterpret_cast<const struct inotify_event *>(p);
                    events << ((e->mask & IN_OPEN) ? QStringLiteral("open") : QStringLiteral("written"));
                    p += sizeof(struct inotify_event) + e->len;
                }
        });
        ::close(watcher);
        closeFile();
        QCOMPARE(changeLines().size(), 5);
        // Exactly one open and one completed write show that all five lines reached the file in a
        // single append.
        QCOMPARE(events, (QStringList{"open", "written"}));
    }

    // The lines of a take-over are made and encoded before its commit, so that once the run is
    // in the file only their one write is left to do: a clock that moves on as soon as the
    // commit begins shows in none of them.
    void takeOverLinesAreMadeBeforeTheCommit()
    {
        m_fn = gradeFile(QStringLiteral("vorher.gvq"));
        openFile(m_fn);
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("vorher.prot"));
        const QString csv = csvFile(QStringLiteral("vorher.csv"),
                                    csvOf({{"5a", "Zett, Anna", "M", "", "", "3", "", "2", "0"},
                                           {"5a", "Abel, Bert", "D", "", "", "E1"},
                                           {"Q1", "Meier, Carla", "M", "M-LK1", "", "", "5", "4", "1"}}));
        bool committing = false;
        // The clock reports one time until the first commit step and a time seven seconds later
        // from then on.
        os::Clock::setSource(
            [&committing] { return QDateTime(QDate(2026, 5, 4), committing ? QTime(10, 0, 7) : QTime(10, 0, 0)); });
        const jet::CommitFaultHandler previous =
            jet::setCommitFaultHandler([&committing](jet::CommitStep) { committing = true; });
        ScriptedMessages msgs;
        TLDImportPara para;
        runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
        });
        jet::setCommitFaultHandler(previous);
        os::Clock::setSource({});
        closeFile();
        QVERIFY(committing);
        QCOMPARE(changeLines().size(), 5);
        const QByteArray log = testsupport::readFile(JQVDat.LProtFN);
        QCOMPARE(log.count("<d>"), 5);
        // All five time stamps show the time before the commit, so every line was made before it.
        QCOMPARE(log.count(" / 10:00:00</d>"), 5);
    }

    // A commit the file refuses (here: the journal cannot be written under a file-size limit)
    // leaves the file byte for byte, and no row claims a value it does not hold.
    void failedCommitLeavesTheFile()
    {
        m_fn = gradeFile(QStringLiteral("limit.gvq"));
        openFile(m_fn);
        // The bytes before the take-over, to check that a failed commit leaves them unchanged.
        const QByteArray bytes = testsupport::readFile(m_fn);
        // Zett changes grade and FS, and Abel's D line changes only absences. Abel's M line has
        // the refused grade "x".
        const QString csv =
            csvFile(QStringLiteral("limit.csv"), csvOf({{"5a", "Zett, Anna", "M", "", "", "4", "", "9", ""},
                                                        {"5a", "Abel, Bert", "D", "", "", "E2", "", "7", "1"},
                                                        {"5a", "Abel, Bert", "M", "", "", "x"}}));
        ScriptedMessages msgs;
        TLDImportPara para;
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("limit.prot"));
        bool written = runDialog({}, para, [&](TfLDImport &form) {
            readCsv(form, csv);
            form.Action_Pruefen->trigger();
            msgs.answer(MsgResult::Yes);
            struct rlimit old {};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            struct rlimit small = old;
            // This process may write files no larger than 1024 bytes, so writing the journal
            // fails. The old limit is restored right after the trigger, before any comparison
            // could leave the case early with the limit still set.
            small.rlim_cur = 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            form.Action_Uebernehmen->trigger();
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
            QCOMPARE(testsupport::readFile(m_fn), bytes);
            // No journal file is left behind beside the grade file.
            QVERIFY(!QFile::exists(m_fn + QStringLiteral("-journal")));
            QCOMPARE(
                cell(form, "H", rowOf(form, "5a", "Zett, Anna", "M")),
                QStringLiteral("Fehler beim Speichern der Bewertung, Fehler beim Speichern der Fehlzeiten"));
            QCOMPARE(cell(form, "H", rowOf(form, "5a", "Abel, Bert", "D")),
                     QStringLiteral("Bewertungen gleich, Fehler beim Speichern der Fehlzeiten"));
            QCOMPARE(cell(form, "H", rowOf(form, "5a", "Abel, Bert", "M")),
                     QStringLiteral("Bewertung falsch"));
            // Two messages: the confirmation question and the error that ends the commit.
            QCOMPARE(msgs.shown().size(), 2);
            QCOMPARE(msgs.last().Kind, MsgKind::Error);
            QVERIFY(msgs.last().Content.startsWith(QLatin1String("Fehlermeldung:")));
            // No change is logged that the file does not hold.
            QCOMPARE(changeLines(), QStringList{});

            // The file is still usable: the same take-over goes through without the limit.
            msgs.answer(MsgResult::Yes);
            // The row states are checked again, then the take-over is repeated. It logs five
            // lines: Zett's NotenKrz, FehlStd and uFehlStd, and Abel's FehlStd and uFehlStd.
            form.Action_Pruefen->trigger();
            form.Action_Uebernehmen->trigger();
            QCOMPARE(cell(form, "H", rowOf(form, "5a", "Zett, Anna", "M")),
                     QStringLiteral("Bewertung gespeichert, Fehlzeiten gespeichert"));
            QCOMPARE(changeLines().size(), 5);
        });
        QVERIFY(written);
        closeFile();
        // The second take-over's result comes from our own layer, its row 10 is checked by value,
        // and the other readers must agree with it.
        StoredRows expected = readOwn(m_fn);
        QCOMPARE(expected.value(10), (Stored{"4", "05", "9", "", "1"}));
        readBack(m_fn, expected);
    }

    // ---- the main window's action ---------------------------------------------------------

    // The import gets the rows the grade grid shows, in shown order, with their stored values,
    // so every one of them finds its grade row (also a whole-group course, whose course cell
    // shows "_" + subject); after a take-over the grid shows the values written, under the
    // filter it had.
    void actionHandsOverShownRowsAndReloads()
    {
        m_fn = gradeFile(QStringLiteral("main.gvq"));
        JQVDat = InitialJQVDat();
        // The main window is given the temporary directory through its "SV=" argument.
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        QCoreApplication::processEvents();
        JQVDat.KursSpalteAnzeigen = JQVDat.KursArtSpalteAnzeigen = true;
        JQVDat.NotenDateiFN = m_fn;
        {
            // Opened as the teacher opens it; a reload needs a file whose login passed.
            ScriptedMessages quiet;
            OpenFileScript files;
            files.answers << m_fn;
            w->Action_GVQDateiOpen->trigger();
        }
        grid::Grid &G = *w->asgLeistungsdaten;
        QVERIFY(G.rowCount() > 3);
        // GetSpalte looks the class column up by its code.
        const int klasse = w->GetSpalte(QStringLiteral("K"));
        // "Filter +" on a cell of class 5a.
        int row5a = -1;
        for (int r = 1; r < G.rowCount() && row5a < 0; ++r)
            if (G.cell(klasse, r) == QLatin1String("5a"))
                row5a = r;
        G.setCurrentCell(klasse, row5a);
        // "Filter +" on a 5a cell filters the grid to class 5a, and the grid is then sorted by
        // subject.
        w->Action_LDFilterAdd->trigger();
        G.sortByColumn(w->GetSpalte(QStringLiteral("F")), false);
        const QString filterText = w->alLDFilter->toPlainText();
        QVERIFY2(filterText.startsWith(QLatin1String("Filter: Klasse = ")), qPrintable(filterText));
        QStringList shown;
        // Rows 10, 11 and 14 are the shown 5a rows. Row 15 has Zeigen "-", so three rows appear.
        for (int d = 1; d < G.shownRowCount(); ++d) {
            tLeistung L;
            QVERIFY(w->GetLeistung(G.realRow(d), L));
            shown << QStringList{L.Klasse, L.VorNachName, L.FachBez, L.KurzBez, L.Kursartkrz}.join(ListSep);
        }
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.contains(QStringList{"5a", "Abel, Bert", "D", "", "AGGT"}.join(ListSep)));

        // Art 1 makes the dialog read the rows handed over by the window.
        JQVDat.LDImportPara.Art = 1;
        QStringList handed;
        QStringList hinweise;
        ScriptedMessages msgs;
        LDImportHandler previous = SetLDImportHandler([&](TfLDImport &form) {
            handed = *form.slLD;
            form.Action_Einlesen->trigger();
            form.Action_Pruefen->trigger();
            for (int r = 1; r < form.asgLD->rowCount(); ++r)
                hinweise << cell(form, "H", r);
            const int r = rowOf(form, "5a", "Zett, Anna", "M");
            // Zett's grade becomes 5 in the dialog and is checked again before the take-over.
            form.asgLD->setCell(form.ColByCode(QStringLiteral("No")), r, QStringLiteral("5"));
            form.Action_Pruefen->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            return int(TfLDImport::mrClose);
        });
        w->Action_LDImport->trigger();
        SetLDImportHandler(previous);
        QCOMPARE(handed, shown);
        hinweise.sort();
        // Abel's M has no grade, shown as "-". Zett has 2 and Abel's AGGT has E2.
        QCOMPARE(hinweise, (QStringList{"Gefunden (Note:-)", "Gefunden (Note:2)", "Gefunden (Note:E2)"}));

        // The grid was read again from the file, and shows the rows of the filter.
        int zett = -1;
        for (int r = 1; r < G.rowCount(); ++r)
            if (w->GetLeistungID(r) == 10)
                zett = r;
        QVERIFY(zett > 0);
        QCOMPARE(G.cell(w->GetSpalte(QStringLiteral("No")), zett), QStringLiteral("5"));
        // The grid was read again from the file, so the filter still shows three 5a rows plus the
        // header.
        QCOMPARE(G.shownRowCount(), 4);
        for (int d = 1; d < G.shownRowCount(); ++d)
            QCOMPARE(G.cell(klasse, G.realRow(d)), QStringLiteral("5a"));
        QCOMPARE(G.filters().size(), 1);
        QCOMPARE(w->alLDFilter->toPlainText(), filterText);
        UpdatingGrid = false;
        w->close();
        w.reset();
    }

    // The office's round trip: the grade grid exported as CSV and read back in finds every
    // row (whole-group courses too, exported as "_" + subject) and changes nothing; every row
    // says its values are the ones stored, an open grade and a grade the rules would refuse too.
    // Remarks over several lines go out quoted and come back inside their own rows.
    void ownCsvExportReadsBackUnchanged_data()
    {
        QTest::addColumn<bool>("remarks");
        QTest::newRow("grades only") << false;
        QTest::newRow("remarks over several lines") << true;
    }

    void ownCsvExportReadsBackUnchanged()
    {
        QFETCH(bool, remarks);
        const QString base = remarks ? QStringLiteral("roundtrip-remarks") : QStringLiteral("roundtrip");
        // WholeGroupGrade adds row 20 so that a whole-group course goes through the export, and
        // Remarks adds the multi-line texts.
        m_fn = gradeFile(base + QStringLiteral(".gvq"), {}, false, WholeGroupGrade | (remarks ? Remarks : 0));
        const QByteArray bytesBefore = testsupport::readFile(m_fn);
        JQVDat = InitialJQVDat();
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        QCoreApplication::processEvents();
        JQVDat.KursSpalteAnzeigen = JQVDat.KursArtSpalteAnzeigen = JQVDat.PunktSpalteAnzeigen =
            JQVDat.FSSpaltenAnzeigen = true;
        JQVDat.FachBemSpalteAnzeigen = remarks;
        JQVDat.NotenDateiFN = m_fn;
        {
            ScriptedMessages quiet;
            OpenFileScript files;
            files.answers << m_fn;
            w->Action_GVQDateiOpen->trigger();
        }
        const QString csv = m_p->dir.filePath(base + QStringLiteral(".csv"));
        {
            ScriptedMessages quiet;
            ExportFormatScript format;
            format.answers.append({QLatin1Char('C'), csv});
            w->Action_LDExport->trigger();
        }
        // The whole-group course is exported as "_" plus subject, "_D". The remarks are quoted,
        // with inner quotes doubled.
        QVERIFY(testsupport::readFile(csv).contains("_D"));
        if (remarks) {
            QVERIFY(testsupport::readFile(csv).contains("\"Erste Zeile\r\nZweite Zeile\""));
            QVERIFY(
                testsupport::readFile(csv).contains("\"Sie sagte \"\"ja\"\";\r\n\r\nund \"\"ging\"\"\r\n\""));
        }

        // Art 0 with FN set reads the exported file through the file source.
        JQVDat.LDImportPara.Art = 0;
        JQVDat.LDImportPara.FN = csv;
        QStringList checked, taken;
        ScriptedMessages msgs;
        LDImportHandler previous = SetLDImportHandler([&](TfLDImport &form) {
            form.Action_Einlesen->trigger();
            form.Action_Pruefen->trigger();
            for (int r = 1; r < form.asgLD->rowCount(); ++r)
                checked << cell(form, "N", r) + u' ' + cell(form, "F", r) + u' ' + cell(form, "H", r);
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            for (int r = 1; r < form.asgLD->rowCount(); ++r)
                taken << cell(form, "N", r) + u' ' + cell(form, "F", r) + u' ' + cell(form, "H", r);
            return int(TfLDImport::mrClose);
        });
        w->Action_LDImport->trigger();
        SetLDImportHandler(previous);
        // Sorted by class, subject and name: D before M, Abel before Zett, Q1 last. Row 14 shows
        // an open grade as "-", and row 20's grade 3 is found though the AGGT list would refuse it
        // as an input.
        QCOMPARE(checked,
                 (QStringList{"Abel, Bert D Gefunden (Note:E2)", "Zett, Anna D Gefunden (Note:3)",
                              "Abel, Bert M Gefunden (Note:-)", "Zett, Anna M Gefunden (Note:2)",
                              "Meier, Carla M Gefunden (Note:2)", "Meier, Carla M Gefunden (Note:3)"}));
        QCOMPARE(taken, (QStringList{"Abel, Bert D Bewertungen gleich, Fehlzeiten gleich",
                                     "Zett, Anna D Bewertungen gleich, Fehlzeiten gleich",
                                     "Abel, Bert M Bewertungen gleich, Fehlzeiten gleich",
                                     "Zett, Anna M Bewertungen gleich, Fehlzeiten gleich",
                                     "Meier, Carla M Bewertungen gleich, Fehlzeiten gleich",
                                     "Meier, Carla M Bewertungen gleich, Fehlzeiten gleich"}));
        UpdatingGrid = false;
        w->close();
        w.reset();
        // Values equal to the stored ones leave the file unchanged byte for byte.
        QCOMPARE(testsupport::readFile(m_fn), bytesBefore);
    }

    // When the login of the reload after a take-over is cancelled, no rows stay on screen: not
    // in the grade grid, not in the learning groups.
    void reloadWithoutLoginLeavesBothGridsEmpty()
    {
        // withLogin makes the file ask for a password, first answered with the right one.
        m_fn = gradeFile(QStringLiteral("login.gvq"), {}, true);
        JQVDat = InitialJQVDat();
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        QCoreApplication::processEvents();
        JQVDat.NotenDateiFN = m_fn;
        {
            ScriptedMessages quiet;
            PasswortEingabeScript login({{fixtures::kLoginPassword, true}});
            OpenFileScript files;
            files.answers << m_fn;
            w->Action_GVQDateiOpen->trigger();
        }
        grid::Grid &G = *w->asgLeistungsdaten;
        grid::Grid &LG = *w->asgLeistungsgruppen;
        QVERIFY(G.rowCount() > 3);
        QVERIFY(LG.rowCount() > 2);

        JQVDat.LDImportPara.Art = 1;
        ScriptedMessages msgs;
        // The reload after the take-over asks once, and this answer cancels.
        PasswortEingabeScript cancelled({{QString(), false}});
        LDImportHandler previous = SetLDImportHandler([&](TfLDImport &form) {
            form.Action_Einlesen->trigger();
            form.asgLD->setCell(form.ColByCode(QStringLiteral("No")), rowOf(form, "5a", "Zett, Anna", "M"),
                                QStringLiteral("5"));
            form.Action_Pruefen->trigger();
            msgs.answer(MsgResult::Yes);
            form.Action_Uebernehmen->trigger();
            return int(TfLDImport::mrClose);
        });
        w->Action_LDImport->trigger();
        SetLDImportHandler(previous);
        QCOMPARE(cancelled.Asked.size(), 1);

        // Checks that every data row from row 1 has empty cells from the given column on.
        auto emptyRows = [](const grid::Grid &g, int from) {
            for (int r = 1; r < g.rowCount(); ++r)
                for (int c = from; c < g.columnCount(); ++c)
                    if (!g.cell(c, r).isEmpty())
                        return false;
            return true;
        };
        // Both grids are left with the header and one empty row.
        QCOMPARE(G.rowCount(), 2);
        QVERIFY(emptyRows(G, 0));
        QCOMPARE(LG.rowCount(), 2);
        QVERIFY(emptyRows(LG, 0));
        UpdatingGrid = false;
        w->close();
        w.reset();
    }

    // The window state and the column order come back at the next opening.
    void windowStateAndMovedColumnsKept()
    {
        TLDImportPara para;
        para.Art = 1;
        tFormular f;
        // The saved position, size and zoom 3 must be taken over when the dialog opens.
        f.L = 40, f.T = 50, f.W = 700, f.H = 400, f.ZoomFaktor = 3;
        runDialog(
            {QStringList{"5a", "A", "M", "", ""}.join(ListSep)}, para,
            [&](TfLDImport &form) {
                QCOMPARE(form.atb_Zoom->value(), 3);
                QCOMPARE(form.asgLD->zoom(), 3);
                form.asgLD->moveColumn(form.ColByCode(QStringLiteral("No")), 1);
                // Neither emptying the grid nor reading again moves the column back.
                form.Action_Loeschen->trigger();
                QCOMPARE(form.asgLD->visualColumn(form.ColByCode(QStringLiteral("No"))), 1);
                form.Action_Einlesen->trigger();
                QCOMPARE(form.asgLD->visualColumn(form.ColByCode(QStringLiteral("No"))), 1);
                form.atb_Zoom->setValue(5);
            },
            &f);
        // The zoom and the grid settings are saved back into the tFormular when the dialog ends.
        QCOMPARE(f.ZoomFaktor, 5);
        QVERIFY(!f.asgSettings[1].isEmpty());
        runDialog(
            {}, para,
            [&](TfLDImport &form) {
                // In the second opening the column order comes back, ID is hidden, and the caption
                // has no hint.
                QCOMPARE(form.asgLD->visualColumn(form.ColByCode(QStringLiteral("No"))), 1);
                QVERIFY(form.asgLD->isColumnHidden(form.ColByCode(QStringLiteral("ID"))));
                QCOMPARE(form.windowTitle(), QStringLiteral("Leistungsdatenimport"));
            },
            &f);
    }
};

// QTEST_MAIN provides a main function with an application, which the widgets need. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLDImport)
#include "tst_ldimport.moc"
