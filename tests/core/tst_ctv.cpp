/*
 * Checks the ordering, lookup and defaults of the core record types. TLeistungComparer orders
 * grade rows by class and name run together as one key, compared by UTF-16 code units, and the
 * byte key from AppendSortKey must give the same order. TTeilLeistungComparer orders partial
 * grades by row id, then kind, and serves both std::sort and std::lower_bound. The initial state
 * from InitialJQVDat is checked field by field and against the global JQVDat. Bounded arrays must
 * throw std::out_of_range outside 1..100 without touching any element, and records must copy
 * deeply.
 */
#include "core/ctv.h"

#include "BuildSecrets.h"

#include <QtTest>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Sets only class and name; every other field keeps the default of tLeistung, so a comparison can
// differ only through these two.
tLeistung row(const QString &klasse, const QString &name)
{
    tLeistung l;
    l.Klasse = klasse;
    l.VorNachName = name;
    return l;
}

// Sets only the two fields the partial-grade comparer orders by: the row id first, then the kind.
tTeilLeistung partial(int leistungId, int artId)
{
    tTeilLeistung t;
    t.Leistung_ID = leistungId;
    t.Art_ID = artId;
    return t;
}

// The '|' keeps the split between class and name visible in the expected list. The comparer itself
// joins the two with no separator.
QString keyOf(const tLeistung &l)
{
    return l.Klasse + QLatin1Char('|') + l.VorNachName;
}

} // namespace

class TestCtv : public QObject {
    Q_OBJECT

private slots:
    void gradeRowsCompare_data();
    void gradeRowsCompare();
    void gradeRowsSortRunsClassAndNameTogether();
    void partialGradesSortByRowThenKind();
    void partialGradesBinarySearch();
    void initialStateDefaults();
    void partialGradeColumnSetsTakeAnyIndex();
    void boundedArraysRefuseIndexesOutsideTheirRange_data();
    void boundedArraysRefuseIndexesOutsideTheirRange();
    void recordsCopyByValue();
};

// Each row gives a left and a right grade row and the sign expected from comparing left with
// right. In the first row, "10Zeh, Ina" and "10aAbel, Jan" first differ at the third unit: 'Z'
// (0x5A) comes before 'a' (0x61), so the sign is -1.
void TestCtv::gradeRowsCompare_data()
{
    QTest::addColumn<QString>("leftClass");
    QTest::addColumn<QString>("leftName");
    QTest::addColumn<QString>("rightClass");
    QTest::addColumn<QString>("rightName");
    QTest::addColumn<int>("sign");

    QTest::newRow("upper case before lower case") << "10"
                                                  << "Zeh, Ina"
                                                  << "10a"
                                                  << "Abel, Jan" << -1;
    // The keys are "10aAbel, Jan" and "10aBel, Jan". They first differ at the fourth unit, 'A'
    // against 'B', so the sign is -1, although the class "10a" sorts after "10".
    QTest::newRow("no separator between class and name") << "10a"
                                                         << "Abel, Jan"
                                                         << "10"
                                                         << "aBel, Jan" << -1;
    // Both rows give the key "10aBel", so they compare equal although class and name are split
    // differently.
    QTest::newRow("same key from different splits") << "10a"
                                                    << "Bel"
                                                    << "10"
                                                    << "aBel" << 0;
    QTest::newRow("prefix first") << "5a"
                                  << "Abel"
                                  << "5a"
                                  << "Abel, Jan" << -1;
    QTest::newRow("equal") << "7b"
                           << "Meier, Eva"
                           << "7b"
                           << "Meier, Eva" << 0;
    // 'Ö' is U+00D6, above 'z' (0x7A), so "7bÖz, Ali" sorts after "7bzz".
    QTest::newRow("umlaut after every ASCII letter") << "7b"
                                                     << "Öz, Ali"
                                                     << "7b"
                                                     << "zz" << 1;
    // The empty key is a prefix of "5", so it sorts first.
    QTest::newRow("empty row first") << ""
                                     << ""
                                     << "5"
                                     << "" << -1;
    // Code-unit order: a surrogate pair (U+1F600) sorts before U+FF21, unlike code-point order.
    QTest::newRow("UTF-16 code units")
        << "x" << QString::fromUtf8("\xF0\x9F\x98\x80") << "x" << QString(QChar(0xFF21)) << -1;
}

// Compares each pair both ways, so a wrong sign in either direction fails the row.
void TestCtv::gradeRowsCompare()
{
    QFETCH(QString, leftClass);
    QFETCH(QString, leftName);
    QFETCH(QString, rightClass);
    QFETCH(QString, rightName);
    QFETCH(int, sign);

    const TLeistungComparer cmp;
    const int forward = cmp.Compare(row(leftClass, leftName), row(rightClass, rightName));
    const int backward = cmp.Compare(row(rightClass, rightName), row(leftClass, leftName));
    // (x > 0) - (x < 0) reduces any int to -1, 0 or 1, so only the sign of Compare is checked, not
    // its size.
    QCOMPARE((forward > 0) - (forward < 0), sign);
    QCOMPARE((backward > 0) - (backward < 0), -sign);

    // The rows' keys, compared as bytes, give the same order; also behind other keys in one
    // buffer, as a sort of many rows keeps them.
    std::string left, right(2, '\xFF');
    // AppendSortKey appends to the buffer it is given. The right key therefore starts after the
    // two 0xFF bytes already in right, and only that part is compared below.
    TLeistungComparer::AppendSortKey(row(leftClass, leftName), left);
    TLeistungComparer::AppendSortKey(row(rightClass, rightName), right);
    // substr(2) skips the two leading bytes, so left is compared with the right row's key alone.
    const int byKey = std::string_view(left).compare(std::string_view(right).substr(2));
    QCOMPARE((byKey > 0) - (byKey < 0), sign);
}

// JQVDat.cmpLeistung serves std::sort as its less-than, over the same run-together key.
void TestCtv::gradeRowsSortRunsClassAndNameTogether()
{
    QList<tLeistung> rows{row("10a", "Abel, Jan"), row("10", "aBel, Jan"), row("10", "Zeh, Ina")};
    std::sort(rows.begin(), rows.end(), JQVDat.cmpLeistung);

    QStringList got;
    for (const tLeistung &l : rows)
        got << keyOf(l);
    // Traced: the keys "10aAbel, Jan", "10aBel, Jan" and "10Zeh, Ina" sort as "10Zeh, Ina" ('Z'
    // before 'a'), then "10aAbel, Jan", then "10aBel, Jan".
    QCOMPARE(got, (QStringList{"10|Zeh, Ina", "10a|Abel, Jan", "10|aBel, Jan"}));
}

// Row id decides first, so (5, 9) comes before both rows with id 7; between those, kind 1 comes
// before kind 2.
void TestCtv::partialGradesSortByRowThenKind()
{
    QList<tTeilLeistung> list{partial(7, 2), partial(5, 9), partial(7, 1)};
    std::sort(list.begin(), list.end(), JQVDat.cmpTeilLeistung);

    QList<QPair<int, int>> got;
    for (const tTeilLeistung &t : list)
        got << qMakePair(t.Leistung_ID, t.Art_ID);
    QCOMPARE(got, (QList<QPair<int, int>>{{5, 9}, {7, 1}, {7, 2}}));

    const TTeilLeistungComparer cmp;
    QCOMPARE(cmp.Compare(partial(7, 1), partial(7, 1)), 0);
    // Negative ids order as integers, not as their unsigned bit patterns.
    QVERIFY(cmp.Compare(partial(-1, 0), partial(1, 0)) < 0);
}

// std::lower_bound needs the list already sorted by cmp, as this one is. (8, 3) falls between (8,
// 2) and (12, 1), so the miss lands on (12, 1), which compares unequal.
void TestCtv::partialGradesBinarySearch()
{
    QList<tTeilLeistung> list{partial(3, 1), partial(3, 4), partial(8, 2), partial(12, 1)};
    const TTeilLeistungComparer cmp;
    const auto hit = std::lower_bound(list.cbegin(), list.cend(), partial(8, 2), cmp);
    QVERIFY(hit != list.cend());
    QCOMPARE(cmp.Compare(*hit, partial(8, 2)), 0);
    const auto miss = std::lower_bound(list.cbegin(), list.cend(), partial(8, 3), cmp);
    // A miss may end at cend() or at a larger element; both count as not found.
    QVERIFY(miss == list.cend() || cmp.Compare(*miss, partial(8, 3)) != 0);
}

// Checks each field of the initial state. The passphrase must equal both the build constant and
// ProgramPassphrase(), and the packing parameters must start at CA 8 and CL 6, with no password
// and SE off.
void TestCtv::initialStateDefaults()
{
    const TJQVDat d = InitialJQVDat();
    QCOMPARE(d.SYMPassphrase, QString::fromUtf8(buildsecrets::SymPassphrase));
    QCOMPARE(d.SYMPassphrase, ProgramPassphrase());
    QVERIFY(d.OnlineModus);
    QVERIFY(d.JQVModus);
    QVERIFY(!d.GVQModus);
    QVERIFY(d.GVQFileModus.FN.isEmpty());
    QVERIFY(!d.GVQFileModus.Crypted);
    QCOMPARE(d.GVQFileModus.ZWPara.CA, 8);
    QCOMPARE(d.GVQFileModus.ZWPara.CL, 6);
    QVERIFY(!d.GVQFileModus.ZWPara.SE);
    QVERIFY(d.GVQFileModus.ZWPara.PW.isEmpty());
    QCOMPARE(d.LAPara.NoEdit, tNoEdit{});
    QCOMPARE(d.Lehrer, tLehrer{});
    QVERIFY(d.Lehrer.Kuerzel.isEmpty());
    QCOMPARE(d.Lehrer.ID, 0);
    QCOMPARE(d.LAPara.SchulJahr, 0);
    QVERIFY(!d.IsOpenDBGVQ);
    QVERIFY(d.lstLeistungen.isEmpty());
    QCOMPARE(d.Formularfenster, tFormular{});

    // The global starts as the initial state.
    QCOMPARE(JQVDat.GVQFileModus, d.GVQFileModus);
    QCOMPARE(JQVDat.SYMPassphrase, d.SYMPassphrase);
    QCOMPARE(JQVDat.OnlineModus, true);
}

// The loop inserts the odd numbers from 3 to 399, 199 values in all. The checks look at 257 and
// 399 (inside), 258 (an even number never inserted) and 1000 in the second set.
void TestCtv::partialGradeColumnSetsTakeAnyIndex()
{
    tSpalten s;
    for (int col = 3; col < 400; col += 2)
        s.TLNs.insert(col);
    s.TLBs.insert(1000);
    QVERIFY(s.TLNs.contains(257));
    QVERIFY(s.TLNs.contains(399));
    QVERIFY(!s.TLNs.contains(258));
    QVERIFY(s.TLBs.contains(1000));
}

// Valid indexes run from 1 to 100, both ends included; 0, 101 and negatives are refused.
void TestCtv::boundedArraysRefuseIndexesOutsideTheirRange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::newRow("below") << 0 << false;
    QTest::newRow("first") << 1 << true;
    QTest::newRow("last") << 100 << true;
    QTest::newRow("past the end") << 101 << false;
    QTest::newRow("negative") << -5 << false;
}

void TestCtv::boundedArraysRefuseIndexesOutsideTheirRange()
{
    QFETCH(int, index);
    QFETCH(bool, valid);

    tLGVerteilung lgv;
    // contains is static, so the range check needs no object.
    QCOMPARE(tLGVerteilung::contains(index), valid);
    if (valid) {
        lgv[index].GAnzahl = 42;
        QCOMPARE(lgv[index].GAnzahl, 42);
    } else {
        // The out-of-range write must throw before it stores anything. The loop then checks that
        // every element still equals a default tNotenverteilung.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, lgv[index].GAnzahl = 42);
        // Nothing beside the array was touched.
        for (const tNotenverteilung &nv : lgv)
            QCOMPARE(nv, tNotenverteilung{});
    }
}

// Changing the copy's array element and string must leave the original unchanged; the same holds
// for the array members KompFN and slKompetenzen of TJQVDat.
void TestCtv::recordsCopyByValue()
{
    tFormular a;
    a.Aufteilung[5] = 17;
    a.asgSettings[3] = "cols";
    tFormular b = a;
    b.Aufteilung[5] = 1;
    b.asgSettings[3] += "!";
    QCOMPARE(a.Aufteilung[5], 17);
    QCOMPARE(a.asgSettings[3], QString("cols"));

    TJQVDat d = InitialJQVDat();
    d.KompFN[10] = "k10.csv";
    d.slKompetenzen[5] << "line";
    const TJQVDat e = d;
    d.slKompetenzen[5].clear();
    QCOMPARE(e.slKompetenzen[5], QStringList{"line"});
    QCOMPARE(e.KompFN[10], QString("k10.csv"));
}

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestCtv)
#include "tst_ctv.moc"
