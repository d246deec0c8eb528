// Filters of the real main window's grade grid: the cell filter by double click and "Filter +"
// with its comma rule and literal characters, "Filter -" and its deleting branch, "Filter
// Gruppe" from the selection list and from the group grid, "Filter löschen" and the right
// clicks, the filter text and both delete buttons, and column moves.

#include "core/ctv.h"
#include "forms/dialogs/mKompetenzen.h"
#include "forms/dialogs/mVestraMemoEdit.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "support/AuswahlScript.h"
#include "support/MainWindowFile.h"
#include "support/QuietConsole.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Checks the grade grid filters of the main window. Every test builds a MainWindowFile from the
// same pupil list and opens it. It then sets the JQVDat settings it needs and triggers double
// clicks, actions, keys or real mouse events. Finally it checks the filter text, the shown rows
// and their "#" numbering, both delete buttons and the distribution count, and closes the window.
// Data-driven tests pair each slot with a _data slot whose columns are read back by QFETCH. Grid
// row 0 is the header, so the helpers start counting shown and real rows at 1.
class TestMainFilter : public QObject {
    Q_OBJECT

private:
    // Each value is picked to hit one rule: "5a", "5A" and "5ab" test case and length, "a?c" next
    // to "abc" tests a literal "?", a name holds quotes, "Özdemir" and "özdemir" differ only in
    // case, "Strauß" tests ß, the Q courses carry years 11 and 12, and "_KU" is a working-group
    // course.
    static QList<GradeRowSpec> pupils()
    {
        return {{"5a", "Muster, Anna", "D", "", "2"},
                {"5a", "Mustermann, Paul", "M", "", "3"},
                {"5A", "Meier, Bob", "D", "", "4"},
                {"5ab", "Kurz, Eva", "D", "", "1"},
                {"6b", "a?c", "E", "", "5"},
                {"6b", "abc", "E", "", "2"},
                {"6b", "Zitat \"x\"", "E", "", "3"},
                {"6b", "Özdemir, Jörg", "SP", "", "1"},
                {"6b", "özdemir, Ali", "SP", "", "2"},
                {"6b", "Strauß, Eva", "SP", "", "2"},
                {"Q1a", "Lang, Otto", "M", "GK1", "2", "11"},
                {"Q1b", "Roth, Uta", "M", "GK1", "3", "11"},
                {"Q2a", "Sand, Ida", "M", "GK1", "4", "12"},
                {"6b", "Weiß, Tom", "KU", "_KU", "3"}};
    }

    // Scans every real row up to rowCount, not only the shown ones, and returns the first row
    // whose name cell matches, or -1 when no row matches; this is a real row index, not a display
    // position.
    static int rowOfName(TFJQV &w, const QString &name)
    {
        grid::Grid *g = w.asgLeistungsdaten;
        for (int r = 1; r < g->rowCount(); ++r)
            if (g->cell(JQVDat.Spalten.VNName, r) == name)
                return r;
        return -1;
    }

    // Names of the rows shown, in shown order, and whether "#" counts them 1, 2, ...
    static QStringList shownNames(TFJQV &w, bool *numbered = nullptr)
    {
        grid::Grid *g = w.asgLeistungsdaten;
        QStringList names;
        bool ok = true;
        // The loop variable is a display position, which realRow turns into a real row; "#" in
        // column 0 must equal that position. With no rows shown the list is empty and numbered
        // stays true.
        for (int d = 1; d < g->shownRowCount(); ++d) {
            names << g->cell(JQVDat.Spalten.VNName, g->realRow(d));
            ok = ok && g->cell(0, g->realRow(d)) == QString::number(d);
        }
        if (numbered)
            *numbered = ok;
        return names;
    }

    // Whether the ribbon's and the memo's delete button are shown, in this order.
    static QPair<bool, bool> deleteButtons(TFJQV &w)
    {
        // isHidden reads each button's own hidden flag, so the result does not depend on whether
        // the window is on screen.
        return {!w.RibbonButton(w.Action_LDFilterDel)->isHidden(), !w.btnLDFilterDel->isHidden()};
    }

    static void doubleClick(TFJQV &w, int row, int column)
    {
        // Passes the grid as sender, as a real double click on it would; the tests pass nullptr
        // instead to get the "Filter +" behaviour, which ignores DoppelKlickFilter.
        w.asgLeistungsdatenDblClickCell(w.asgLeistungsdaten, row, column);
    }

private slots:
    // Run before the whole class and again before each test function, so any Qt warning fails the
    // test.
    void initTestCase() { FailOnQtWarnings(); }
    void init() { FailOnQtWarnings(); }
    void cellFilter_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("pupil");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("text");
        // Rows list in shown order; Meier comes before Muster, so the filter also leaves the rows
        // in the grid's order.
        QTest::newRow("subject D") << "Fach"
                                   << "Muster, Anna" << QStringList{"Meier, Bob", "Muster, Anna", "Kurz, Eva"}
                                   << "Filter: Fach = \"D\"";
        // The name is cut at its comma and gets a "*", so "Muster*" matches Mustermann too.
        QTest::newRow("name with comma") << "Name"
                                         << "Muster, Anna" << QStringList{"Muster, Anna", "Mustermann, Paul"}
                                         << "Filter: Name = \"Muster*\"";
        // "5A" matches "5a" because case is ignored, but "5ab" is longer and stays out.
        QTest::newRow("class ignores case, not longer")
            << "Klasse"
            << "Muster, Anna" << QStringList{"Meier, Bob", "Muster, Anna", "Mustermann, Paul"}
            << "Filter: Klasse = \"5a\"";
        // "?" is taken as a character, so "abc" is not matched.
        QTest::newRow("? is a character") << "Name"
                                          << "a?c" << QStringList{"a?c"} << "Filter: Name = \"a?c\"";
        // Quotes inside the value are written into the text as they are, without escaping.
        QTest::newRow("quotes inside")
            << "Name"
            << "Zitat \"x\"" << QStringList{"Zitat \"x\""} << "Filter: Name = \"Zitat \"x\"\"";
        // Starting from the upper-case Ö still matches the lower-case ö, and the name is cut at
        // the comma as above.
        QTest::newRow("umlaut, any case") << "Name"
                                          << "Özdemir, Jörg" << QStringList{"özdemir, Ali", "Özdemir, Jörg"}
                                          << "Filter: Name = \"Özdemir*\"";
        // No comma in this name, yet the text still gets "*"; only this one pupil matches.
        QTest::newRow("sharp s") << "Name"
                                 << "Strauß, Eva" << QStringList{"Strauß, Eva"}
                                 << "Filter: Name = \"Strauß*\"";
        // The underscore in the course name is matched literally.
        QTest::newRow("working-group course")
            << "Kurs"
            << "Weiß, Tom" << QStringList{"Weiß, Tom"} << "Filter: Kurs = \"_KU\"";
    }

    // A double click filters on the cell; a second double click on any cell of the column
    // takes the condition back.
    void cellFilter()
    {
        QFETCH(QString, header);
        QFETCH(QString, pupil);
        QFETCH(QStringList, shown);
        QFETCH(QString, text);
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        grid::Grid *g = w->asgLeistungsdaten;
        const int c = g->findColumn(header);
        // Before any condition both buttons are hidden and the memo holds the placeholder text.
        QCOMPARE(deleteButtons(*w), qMakePair(false, false));
        QCOMPARE(w->alLDFilter->toPlainText(), QStringLiteral("kein Filter gesetzt"));

        doubleClick(*w, rowOfName(*w, pupil), c);
        bool numbered = false;
        QStringList names = shownNames(*w, &numbered);
        QVERIFY(numbered);
        QCOMPARE(names, shown);
        QCOMPARE(w->alLDFilter->toPlainText(), text);
        QCOMPARE(w->sFilter, text);
        QCOMPARE(deleteButtons(*w), qMakePair(true, true));
        // The distribution follows the rows shown.
        QCOMPARE(JQVDat.NotenVerteilung.NAnzahl, shown.size());

        // shownRowCount() - 1 is the last display position, a different pupil than the one
        // clicked, yet the same column still takes the condition back.
        doubleClick(*w, g->realRow(g->shownRowCount() - 1), c);
        // All 14 pupils come back and are numbered again.
        QCOMPARE(shownNames(*w, &numbered).size(), pupils().size());
        QVERIFY(numbered);
        QCOMPARE(w->alLDFilter->toPlainText(), QStringLiteral("kein Filter gesetzt"));
        QCOMPARE(deleteButtons(*w), qMakePair(false, false));
        QCOMPARE(JQVDat.NotenVerteilung.NAnzahl, pupils().size());
        MainWindowFile::close(w);
    }

    // Conditions join with "und": Fach D leaves Meier, Anna and Kurz, and Klasse 5a then drops
    // Kurz, whose class is "5ab".
    void conditionsAccumulateAndGoOneByOne()
    {
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        grid::Grid *g = w->asgLeistungsdaten;
        const int fach = JQVDat.Spalten.Fach, klasse = JQVDat.Spalten.Klasse;
        doubleClick(*w, rowOfName(*w, "Muster, Anna"), fach);
        doubleClick(*w, rowOfName(*w, "Muster, Anna"), klasse);
        QCOMPARE(w->sFilter, QStringLiteral("Filter: Fach = \"D\" und Klasse = \"5a\""));
        QCOMPARE(shownNames(*w), (QStringList{"Meier, Bob", "Muster, Anna"}));

        // "Filter -" on the subject column takes its condition back and deletes nothing.
        ScriptedMessages msgs;
        const int anna = rowOfName(*w, "Muster, Anna");
        g->setCurrentCell(fach, anna);
        w->Action_LDFilterSub->trigger();
        QCOMPARE(w->sFilter, QStringLiteral("Filter: Klasse = \"5a\""));
        QCOMPARE(g->cell(fach, rowOfName(*w, "Muster, Anna")), QStringLiteral("D"));
        // With a condition on the column, no confirmation is asked for, since nothing is deleted.
        QCOMPARE(msgs.shown().size(), 0);
        // One condition is left, so both buttons stay visible.
        QCOMPARE(deleteButtons(*w), qMakePair(true, true));

        // The memo's double click removes the rest.
        QTest::mouseDClick(w->alLDFilter->viewport(), Qt::LeftButton);
        QCOMPARE(w->sFilter, QStringLiteral("kein Filter gesetzt"));
        QCOMPARE(deleteButtons(*w), qMakePair(false, false));
        QCOMPARE(shownNames(*w).size(), pupils().size());
        MainWindowFile::close(w);
    }

    // Without a condition on the column, "Filter -" and the Delete key delete the value.
    void filterSubDeletesWithoutCondition_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Filter -") << false;
        QTest::newRow("Delete key") << true;
    }

    void filterSubDeletesWithoutCondition()
    {
        QFETCH(bool, byKey);
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        // Deleting asks first, and the scripted answer Yes accepts it.
        JQVDat.LoeschenBestaetigen = true;
        grid::Grid *g = w->asgLeistungsdaten;
        const int note = JQVDat.Spalten.Noten;
        // A nullptr sender filters Fach D even though DoppelKlickFilter is not set here; the grade
        // column then has no condition.
        w->asgLeistungsdatenDblClickCell(nullptr, rowOfName(*w, "Muster, Anna"), JQVDat.Spalten.Fach);
        const int anna = rowOfName(*w, "Muster, Anna");
        g->setCurrentCell(note, anna);
        ScriptedMessages msgs;
        msgs.answer(MsgResult::Yes);
        if (byKey) {
            // The view gets focus first, as it would for a real key press.
            g->view()->setFocus();
            QTest::keyClick(g->view(), Qt::Key_Delete);
        } else {
            w->Action_LDFilterSub->trigger();
        }
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(g->cell(note, anna), QString());
        // The subject condition stays.
        QCOMPARE(w->sFilter, QStringLiteral("Filter: Fach = \"D\""));
        // Three D rows stay shown, but after Anna's grade is cleared the count expected is 2.
        QCOMPARE(JQVDat.NotenVerteilung.NAnzahl, 2);
        MainWindowFile::close(w);
    }

    void filterPlusAndTheSetting_data()
    {
        // setting is DoppelKlickFilter, byGrid chooses a grid double click over the "Filter +"
        // path, and filters is whether a condition should result.
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("byGrid");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("rowOffset"); // 0: the pupil's row; -1: the header row
        QTest::addColumn<bool>("filters");
        // Turning the setting off stops only the grid double click; the "#" column and the header
        // row never filter.
        QTest::newRow("double click, setting on") << true << true << "Fach" << 0 << true;
        QTest::newRow("double click, setting off") << false << true << "Fach" << 0 << false;
        QTest::newRow("Filter +, setting off") << false << false << "Fach" << 0 << true;
        QTest::newRow("Filter + on #") << true << false << "#" << 0 << false;
        QTest::newRow("Filter + on the header") << true << false << "Fach" << -1 << false;
        QTest::newRow("double click on #") << true << true << "#" << 0 << false;
    }

    void filterPlusAndTheSetting()
    {
        QFETCH(bool, setting);
        QFETCH(bool, byGrid);
        QFETCH(QString, header);
        QFETCH(int, rowOffset);
        QFETCH(bool, filters);
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        JQVDat.DoppelKlickFilter = setting;
        grid::Grid *g = w->asgLeistungsdaten;
        const int c = g->findColumn(header);
        // A negative offset picks row 0, the header row.
        const int r = rowOffset < 0 ? 0 : rowOfName(*w, "Muster, Anna");
        if (byGrid) {
            doubleClick(*w, r, c);
        } else {
            // The current cell is only set for a pupil row, never for the header.
            if (r > 0)
                g->setCurrentCell(c, r);
            w->asgLeistungsdatenDblClickCell(nullptr, r, c);
            if (r > 0) {
                // The action runs the same for the current cell.
                w->ClearLDFilter();
                g->setCurrentCell(c, rowOfName(*w, "Muster, Anna"));
                w->Action_LDFilterAdd->trigger();
            }
        }
        QCOMPARE(!g->filters().isEmpty(), filters);
        // A subject filter on Anna leaves the three D rows.
        QCOMPARE(shownNames(*w).size(), filters ? 3 : int(pupils().size()));
        MainWindowFile::close(w);
    }

    void doubleClickOpensEditors_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("kompSpalte");
        QTest::addColumn<QString>("kf");
        QTest::addColumn<bool>("byGrid");
        QTest::addColumn<QString>("opened"); // "memo", "komp" or "" (then the cell filters)
        // The remark opens the memo only from the grid and only while the competence column is
        // hidden; the competence columns need a "J" in KF, and the locked partial remark column
        // filters instead of opening anything.
        QTest::newRow("remark") << "Fachbezogene Bemerkung" << false << "" << true << "memo";
        QTest::newRow("remark, competences shown") << "Fachbezogene Bemerkung" << true << "" << true << "";
        QTest::newRow("remark by Filter +") << "Fachbezogene Bemerkung" << false << "" << false << "";
        QTest::newRow("competences") << "Komp." << true << "J" << true << "komp";
        QTest::newRow("competence mark") << "KF" << true << "J" << true << "komp";
        QTest::newRow("competences without catalogue") << "Komp." << true << "" << true << "";
        QTest::newRow("locked partial remark") << "Bem.~TLB:3" << true << "" << true << "";
    }

    void doubleClickOpensEditors()
    {
        QFETCH(QString, header);
        QFETCH(bool, kompSpalte);
        QFETCH(QString, kf);
        QFETCH(bool, byGrid);
        QFETCH(QString, opened);
        MainWindowFile f;
        f.withKinds = true;
        f.rows = pupils();
        f.rows[0].Lernentw = QStringLiteral("liest gern");
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        JQVDat.KompSpalteAnzeigen = kompSpalte;
        grid::Grid *g = w->asgLeistungsdaten;
        const int anna = rowOfName(*w, "Muster, Anna");
        g->setCell(JQVDat.Spalten.KF, anna, kf);
        QStringList editors;
        // Each Set call returns the handler it replaces, so the old handlers can be put back at
        // the end; while this test runs the new ones only record which editor would have opened.
        const EditVestraMemoHandler memo = SetEditVestraMemoHandler([&](TFEditVestraMemo &) {
            editors << "memo";
            return 2;
        });
        const ExecuteKompetenzenHandler komp = SetExecuteKompetenzenHandler([&](TFKompetenzen &) {
            editors << "komp";
            return 2;
        });
        ScriptedMessages quiet;
        w->asgLeistungsdatenDblClickCell(byGrid ? g : nullptr, anna, g->findColumn(header));
        SetEditVestraMemoHandler(memo);
        SetExecuteKompetenzenHandler(komp);
        QCOMPARE(editors, opened.isEmpty() ? QStringList() : QStringList{opened});
        // Exactly one of the two results happens: an editor opens, or the cell adds a condition.
        QCOMPARE(g->filters().isEmpty(), !opened.isEmpty());
        MainWindowFile::close(w);
    }

    // A real double click on the view: hidden columns before the filtered one do not confuse
    // which column is meant, the first time or the second.
    void hiddenColumnBeforeTheFilteredOne()
    {
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        grid::Grid *g = w->asgLeistungsdaten;
        // Hiding two columns to the left of the grade column shifts its screen position away from
        // its real column index.
        g->setColumnHidden(JQVDat.Spalten.Kurs, true);
        g->setColumnHidden(JQVDat.Spalten.Art, true);
        const int note = JQVDat.Spalten.Noten;
        auto dclick = [&](int row) {
            QTableView *v = g->view();
            // The model has no header row, so the model row is the grid's display row minus one.
            const QModelIndex index = v->model()->index(g->displayRow(row) - 1, note);
            v->scrollTo(index);
            // A double click is a click followed by the second press.
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
        };
        dclick(rowOfName(*w, "Muster, Anna"));
        QCOMPARE(w->sFilter, QStringLiteral("Filter: Note = \"2\""));
        // Grade 2 is held by Anna, "abc", "özdemir, Ali", "Strauß, Eva" and "Lang, Otto", which
        // makes five rows.
        QCOMPARE(shownNames(*w).size(), 5);
        // Display row 2 is another shown pupil with grade 2, so this click takes the grade
        // condition back.
        dclick(g->realRow(2));
        QCOMPARE(w->sFilter, QStringLiteral("kein Filter gesetzt"));
        MainWindowFile::close(w);
    }

    void groupFilterFromList_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // Key "5ab" stands for the class group with subject D, so only Kurz is left.
        QTest::newRow("class group") << "5ab"
                                     << "Filter: Lerngruppe: \"5ab\" - \"D\"" << QStringList{"Kurz, Eva"};
        // Key "11" gives the year course M GK1; its text has an empty class part, and Sand, in
        // year 12, stays out.
        QTest::newRow("course of a year")
            << "11"
            << "Filter: Lerngruppe:  - \"M\" - \"GK1\"" << QStringList{"Lang, Otto", "Roth, Uta"};
    }

    void groupFilterFromList()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        // Conditions before are replaced.
        doubleClick(*w, rowOfName(*w, "Kurz, Eva"), JQVDat.Spalten.Klasse);
        // The script answers the first list shown with "Übernehmen" and the given key, and records
        // what was asked.
        AuswahlScript pick({{AuswahlScript::Uebernehmen, {key}}});
        w->Action_LDFilterDo->trigger();
        QCOMPARE(pick.Asked.size(), 1);
        QCOMPARE(pick.Asked[0].Caption, QStringLiteral("Lerngruppe wählen"));
        QCOMPARE(pick.Asked[0].Titles, (QStringList{"Kl./Jg.", "Fach", "Kurs"}));
        QCOMPARE(pick.Asked[0].Preselect, QString());
        QCOMPARE(pick.Asked[0].Entries.size(), JQVDat.slLeistungsGruppen.size());
        QCOMPARE(w->sFilter, text);
        QCOMPARE(w->alLDFilter->toPlainText(), text);
        QCOMPARE(shownNames(*w), shown);
        QCOMPARE(deleteButtons(*w), qMakePair(true, true));
        // The group grid points at the group, whose figures are the only ones left.
        grid::Grid *lg = w->asgLeistungsgruppen;
        const int current = lg->currentRow();
        QCOMPARE(lg->cell(1, current), key);
        for (int r = 1; r < lg->rowCount(); ++r)
            QCOMPARE(lg->cell(12, r).isEmpty(), r != current);
        QCOMPARE(lg->cell(12, current), QString::number(shown.size()));

        // Cancelling the list changes nothing.
        AuswahlScript cancel({AuswahlScript::Answer{AuswahlScript::Abbrechen, {}}});
        w->Action_LDFilterDo->trigger();
        QCOMPARE(w->sFilter, text);
        MainWindowFile::close(w);
    }

    void groupFilterFromGroupGrid_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // '5A' comes before '5a' in the grid, so the group is written '5A'; group conditions mind
        // case, so the '5a' rows are not in it.
        QTest::newRow("class group") << "5A" + ListSep + "D" + ListSep << "Filter: Lerngruppe: \"5A\" - \"D\""
                                     << QStringList{"Meier, Bob"};
        QTest::newRow("working group")
            << ListSep + "KU" + ListSep + "_KU"
            << "Filter: Lerngruppe:  - \"KU\" - \"_KU\"" << QStringList{"Weiß, Tom"};
    }

    void groupFilterFromGroupGrid()
    {
        QFETCH(QString, group);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        grid::Grid *lg = w->asgLeistungsgruppen;
        // Grid rows start after the header, hence + 1; a group not found gives 0 and fails the
        // check.
        const int r = int(JQVDat.slLeistungsGruppen.indexOf(group)) + 1;
        QVERIFY(r > 0);
        QTableView *v = lg->view();
        const QRect rect = v->visualRect(v->model()->index(r - 1, 2));
        // With no answers scripted, any selection list would be recorded, and none may appear.
        AuswahlScript none(QList<AuswahlScript::Answer>{});
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(none.Asked.size(), 0);
        QCOMPARE(w->sFilter, text);
        QCOMPARE(shownNames(*w), shown);

        // The right click on the group grid's corner cell clears the filter.
        QTableView *fixed = lg->fixedColumnView();
        // The point (3, 3) lies in the fixed column view's header, the corner cell of the group
        // grid.
        QTest::mouseClick(fixed->horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(w->sFilter, QStringLiteral("kein Filter gesetzt"));
        QCOMPARE(shownNames(*w).size(), pupils().size());
        MainWindowFile::close(w);
    }

    void groupFilterNeedsItsColumns_data()
    {
        QTest::addColumn<QString>("header");
        // One run for each column the group filter reads.
        for (const char *h : {"Klasse", "Fach", "Kurs", "JG"})
            QTest::newRow(h) << QString::fromLatin1(h);
    }

    void groupFilterNeedsItsColumns()
    {
        QFETCH(QString, header);
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        grid::Grid *g = w->asgLeistungsdaten;
        // Changing the header text in row 0 means the column can no longer be found by its name;
        // then no list is shown and no filter is set.
        g->setCell(g->findColumn(header), 0, header + "?");
        AuswahlScript pick({{AuswahlScript::Uebernehmen, {"5a"}}});
        w->Action_LDFilterDo->trigger();
        QCOMPARE(pick.Asked.size(), 0);
        QVERIFY(g->filters().isEmpty());
        MainWindowFile::close(w);
    }

    void columnMoves_data()
    {
        QTest::addColumn<bool>("updating");
        QTest::newRow("by the teacher") << false;
        QTest::newRow("while the program rebuilds") << true;
    }

    void columnMoves()
    {
        QFETCH(bool, updating);
        MainWindowFile f;
        f.rows = pupils();
        auto w = f.open();
        grid::Grid *g = w->asgLeistungsdaten;
        const tSpalten before = JQVDat.Spalten;
        // The flag is cleared first, so only this move can set it.
        w->ColumnMoved = false;
        // UpdatingGrid is global and is reset straight after the move, so later tests see it
        // false.
        UpdatingGrid = updating;
        auto *h = qobject_cast<QHeaderView *>(g->headerWidget());
        // moveSection works on visual positions: this puts the grade column's section last on
        // screen, while its logical index stays the same.
        h->moveSection(h->visualIndex(JQVDat.Spalten.Noten), g->columnCount() - 1);
        UpdatingGrid = false;
        QCOMPARE(w->ColumnMoved, !updating);
        // Real column indexes stay what they were either way; the grade keeps its meaning.
        QCOMPARE(JQVDat.Spalten, before);
        MainWindowFile::close(w);
    }
};

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestMainFilter)
#include "tst_mainfilter.moc"
