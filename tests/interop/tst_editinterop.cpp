// Grade entry end to end: a teacher types into the real main window (every editable column, a
// partial grade and its remark, quick entry, Delete, Insert) and closes it; then mdb-export and
// mdb-reader read the file. Each changed field, Modifiziert on exactly the changed rows, the
// stamp of the partial grades, and the protocol file must be what the entries asked for.

#include "BuildSecrets.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "platform/os/DateTime.h"
#include "support/AuswahlScript.h"
#include "support/EntryGradeFile.h"
#include "support/ScriptedMessages.h"
#include "support/Waits.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

using Table = QHash<int, QHash<QString, QString>>; // key -> column -> value as text

// Waits up to two minutes for the tool and only warns on a crash or a non-zero exit, still
// returning whatever stdout held; a failed reader then yields an empty or short table and the
// comparisons below fail with the field that differs.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// mdb-export's CSV: a header line, fields separated by commas, texts in double quotes with
// doubled quotes inside.
Table fromMdbExport(const QString &file, const QString &table, const QString &key)
{
    // The -T format prints dates as "2026-05-04 08:15:00", the form the expected "Datum" values
    // use.
    const QString csv =
        runTool(QStringLiteral(GVQ_MDB_EXPORT), {"-T", "%Y-%m-%d %H:%M:%S", "-b", "strip", file, table});
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    // A character-by-character state machine in which commas and line breaks inside quotes stay
    // part of the field and a '\r' outside quotes is dropped, so CRLF lines end at the '\n'; a
    // record is only completed at a '\n'.
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            // A doubled quote inside quotes gives one quote: "a""b" reads as a"b.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else if (c == '\n') {
            fields << field;
            field.clear();
            records << fields;
            fields.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    Table out;
    if (records.isEmpty())
        return out;
    // The header names the columns; a record with more or fewer fields than the header fills only
    // as many columns as both have.
    const QStringList header = records.takeFirst();
    for (const QStringList &r : records) {
        QHash<QString, QString> row;
        for (int i = 0; i < header.size() && i < r.size(); ++i)
            row[header[i]] = r[i];
        // mdb-export writes Booleans as 1 and 0.
        if (row.contains("Modifiziert"))
            row["Modifiziert"] = row["Modifiziert"] == "1" ? "true" : "false";
        // Rows are keyed by the key column read as an integer; a non-numeric key gives 0, and a
        // later row with the same key replaces the earlier one.
        out[row[key].toInt()] = row;
    }
    return out;
}

Table fromMdbReader(const QString &file, const QString &table, const QString &key)
{
    // The script prints the table as a JSON array of objects, one per row.
    const QString json =
        runTool(QStringLiteral(GVQ_NODE), {QStringLiteral(GVQ_READ_TABLE_SCRIPT), "--file", file, "--table",
                                           table, "--password", buildsecrets::DbPassword});
    Table out;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QHash<QString, QString> row;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QJsonValue x = it.value();
            // Values are turned into the same text form the export gives, so both readers compare
            // against one expectation: Booleans as "true"/"false", numbers through
            // QString::number, NULL as an empty string.
            row[it.key()] = x.isBool()     ? (x.toBool() ? "true" : "false")
                            : x.isDouble() ? QString::number(x.toDouble())
                            : x.isNull()   ? QString()
                                           : x.toString();
        }
        out[row[key].toInt()] = row;
    }
    return out;
}

} // namespace

class TestEditInterop : public QObject {
    Q_OBJECT

private slots:
    void typedEntriesReadBackByIndependentReaders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fn = entryfile::write(dir.filePath("noten.gvq"));
        // Late in the second: the partial grades' "Datum" is stored to the whole second, which
        // every reader then shows alike.
        const QDateTime now(QDate(2026, 5, 4), QTime(8, 15, 0, 700));
        // A fixed clock makes the partial grades' stamp and the protocol's date lines predictable.
        os::Clock::setSource([now] { return now; });
        TdmJQV dm;
        // The window works through this global; it is set back to nullptr once the window is gone,
        // before dm leaves scope.
        dmJQV = &dm;
        // A box or list the typing opens unasked fails the test instead of blocking it.
        testsupport::ModalWatch watch;

        JQVDat = InitialJQVDat();
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + dir.path()});
        w->show();
        QCoreApplication::processEvents();
        // Every optional column and quick entry are switched on before the file is loaded, so the
        // grid has a cell for each column the typing uses.
        JQVDat.PunktSpalteAnzeigen = JQVDat.FSSpaltenAnzeigen = JQVDat.MSpalteAnzeigen = true;
        JQVDat.ZuwSpalteAnzeigen = JQVDat.TLSpaltenAnzeigen = JQVDat.TLBemSpaltenAnzeigen = true;
        JQVDat.NotenSchnellEingeben = true;
        // Delete must act without a question, since any message shown while typing fails the check
        // after the entries.
        JQVDat.LoeschenBestaetigen = false;
        QString file = fn;
        {
            // Messages shown during loading are answered by this local script, so they do not
            // count in msgs below.
            ScriptedMessages quiet;
            w->LoadLeistungsdaten(file);
        }
        QVERIFY(w->LD_Gelesen);
        // The protocol is emptied so that only lines written by the entries below are compared at
        // the end.
        QFile::remove(JQVDat.LProtFN);
        w->activateWindow();
        // Key clicks reach the grid only while the window is active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        grid::Grid *g = w->asgLeistungsdaten;
        const tSpalten &S = JQVDat.Spalten;
        // Row 0 is the header, so the search starts at 1; an unknown id gives -1, and editCell
        // then fails the QVERIFY in type.
        auto rowOf = [&](int id) {
            for (int r = 1; r < g->rowCount(); ++r)
                if (w->GetLeistungID(r) == id)
                    return r;
            return -1;
        };
        // Selecting all makes the typed text replace the cell's value; the editor is checked again
        // because typing can close or move it, and with confirm false the entry is left open.
        auto type = [&](int column, int id, const QString &text, bool confirm = true) {
            QVERIFY(g->editCell(column, rowOf(id)));
            qobject_cast<QLineEdit *>(g->editor())->selectAll();
            QTest::keyClicks(g->editor(), text);
            if (confirm && g->editor())
                QTest::keyClick(g->editor(), Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        // The view needs focus and a current cell before the key is sent, or the key reaches
        // nothing.
        auto key = [&](int column, int id, Qt::Key k) {
            g->view()->setFocus();
            g->setCurrentCell(column, rowOf(id));
            QTest::keyClick(g->view(), k);
            QCoreApplication::processEvents();
        };
        // Kind "Test", sorted first: its columns come first among the partial-grade columns.
        QVERIFY(!S.TLNs.isEmpty() && !S.TLBs.isEmpty());
        // The smallest column numbers among the partial-grade columns belong to the kind sorted
        // first.
        const int tln = *std::min_element(S.TLNs.cbegin(), S.TLNs.cend());
        const int tlb = *std::min_element(S.TLBs.cbegin(), S.TLBs.cend());

        ScriptedMessages msgs;
        // The entries' order is the order the protocol lines are compared in at the end.
        type(S.Noten, 10, "3");
        type(S.FS, 10, "4");
        type(S.uFS, 10, "1");
        type(S.M, 10, "+");
        // The typed "fa" must be stored as "FFU", as the expectation for row 10 says.
        type(S.Zuw, 10, "fa");
        type(tln, 10, "2");
        type(tlb, 13, "Referat vorbereitet");
        type(S.Punkte, 13, "05");
        // Quick entry: "2+" for row 13, "4" into row 16's editor, confirmed there.
        type(S.Noten, 13, "2+4", false);
        // Without the Return the editor must still be open, now on row 16.
        QVERIFY(g->isEditing());
        QTest::keyClick(g->editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // Delete on the missed-hours column clears both FehlStd and uFehlStd of row 14, giving two
        // protocol lines.
        key(S.FS, 14, Qt::Key_Delete);
        {
            // Insert opens one selection, scripted to take "5"; exactly one question must be
            // asked.
            AuswahlScript pick({AuswahlScript::Answer{AuswahlScript::Uebernehmen, {"5"}}});
            key(S.Noten, 12, Qt::Key_Insert);
            QCOMPARE(pick.Asked.size(), 1);
        }
        // No message may have been shown by any entry.
        QCOMPARE(msgs.shown().size(), 0);
        // Closing saves the file; only after that do the readers look at it.
        QVERIFY(w->close());
        w.reset();
        dmJQV = nullptr;
        os::Clock::setSource({});

        // What each reader must find, as text; rows and fields not named are as written.
        const QHash<int, QHash<QString, QString>> ld{
            {10,
             {{"NotenKrz", "3"},
              {"Punkte", "08"},
              {"FehlStd", "4"},
              {"uFehlStd", "1"},
              {"Warnung", "+"},
              {"Zuweisung", "FFU"},
              {"Modifiziert", "true"}}},
            {11, {{"NotenKrz", "E2"}, {"Modifiziert", "false"}}},
            {12, {{"NotenKrz", "5"}, {"Punkte", "02"}, {"Warnung", "+"}, {"Modifiziert", "true"}}},
            {13, {{"NotenKrz", "2+"}, {"Punkte", "12"}, {"Modifiziert", "true"}}},
            {14, {{"NotenKrz", "1"}, {"FehlStd", "0"}, {"uFehlStd", "0"}, {"Modifiziert", "true"}}},
            {16, {{"NotenKrz", "4"}, {"Punkte", "05"}, {"Modifiziert", "true"}}}};
        // Row 2 was not touched and keeps its old stamp and teacher; rows 1 and 3 get the fixed
        // clock's time and teacher 42.
        const QHash<int, QHash<QString, QString>> tl{{1,
                                                      {{"NotenKrz", "2"},
                                                       {"Bemerkung", "sauber gelöst"},
                                                       {"Datum", "2026-05-04 08:15:00"},
                                                       {"Lehrer_ID", "42"},
                                                       {"Modifiziert", "true"}}},
                                                     {2,
                                                      {{"NotenKrz", "3"},
                                                       {"Datum", "2026-03-14 10:30:00"},
                                                       {"Lehrer_ID", "7"},
                                                       {"Modifiziert", "false"}}},
                                                     {3,
                                                      {{"NotenKrz", "2"},
                                                       {"Bemerkung", "Referat vorbereitet"},
                                                       {"Datum", "2026-05-04 08:15:00"},
                                                       {"Lehrer_ID", "42"},
                                                       {"Modifiziert", "true"}}}};
        // Each table is read by both readers; the row count must match exactly, and only the
        // listed fields are compared, a missing row or field reading as an empty string.
        for (const bool viaExport : {true, false}) {
            const QString reader = viaExport ? "mdb-export" : "mdb-reader";
            for (const auto &[table, key, want] :
                 {std::tuple{QString("SchuelerLeistungsDaten"), QString("Leistung_ID"), &ld},
                  std::tuple{QString("Teilleistungen"), QString("ID"), &tl}}) {
                const Table got = viaExport ? fromMdbExport(fn, table, key) : fromMdbReader(fn, table, key);
                QCOMPARE(got.size(), want->size());
                for (auto it = want->begin(); it != want->end(); ++it)
                    for (auto f = it->begin(); f != it->end(); ++f)
                        QVERIFY2(got[it.key()][f.key()] == f.value(),
                                 qPrintable(QString("%1: %2 %3, %4 = '%5', expected '%6'")
                                                .arg(reader, table)
                                                .arg(it.key())
                                                .arg(f.key(), got[it.key()][f.key()], f.value())));
            }
        }

        // The protocol: one line per changed value, in the order of the entries.
        QFile prot(dir.filePath("LProt.Dat"));
        QVERIFY(prot.open(QIODevice::ReadOnly));
        // The protocol is read as Latin-1 and split on CRLF, empty pieces dropped.
        const QStringList lines = QString::fromLatin1(prot.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QStringList messages;
        for (const QString &l : lines) {
            // Each line must carry the fixed clock's date; its message is the text between <m> and
            // </m>.
            QVERIFY2(l.startsWith("<d>04.05.2026 / 08:15:00</d>"), qPrintable(l));
            messages << l.section("<m>", 1).section("</m>", 0, 0);
        }
        const QString zett = "Schüler: 5a Zett, Anna, Fach: M: Leistungsdaten ändern: ";
        const QString meier = "Schüler: Q1 Meier, Carla, Fach: M, Kurs: M-LK1: ";
        QCOMPARE(messages,
                 (QStringList{zett + "NotenKrz: 2 -> 3", zett + "Fehlstd: 2 -> 4", zett + "uFehlstd: 0 -> 1",
                              zett + "Warnung: - -> +", zett + "Zuweisung: x -> FFU",
                              "Schüler: 5a Zett, Anna, Fach: M: Teilleistungsdaten ändern: NotenKrz: 1 -> 2",
                              meier + "Teilleistungsdaten ändern: Bemerkung: x -> Referat vorbereitet",
                              meier + "Leistungsdaten ändern: Punkte: 11 -> 05",
                              meier + "Leistungsdaten ändern: NotenKrz: 4 -> 2+",
                              "Schüler: Q1 Meier, Carla, Fach: PH, Kurs: PH-GK1: Leistungsdaten ändern: "
                              "NotenKrz: 3 -> 4",
                              "Schüler: 4b Klein, Dora, Fach: SU: Leistungsdaten ändern: Fehlstd: 6 -> 0",
                              "Schüler: 4b Klein, Dora, Fach: SU: Leistungsdaten ändern: uFehlstd: 5 -> 0",
                              "Schüler: 5a Abel, Bert, Fach: M: Leistungsdaten ändern: NotenKrz: x -> 5"}));
    }
};

QTEST_MAIN(TestEditInterop)
#include "tst_editinterop.moc"
