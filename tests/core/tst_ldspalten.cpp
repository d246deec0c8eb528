#include "core/JQV_Utils.h"
#include "core/LDSpalten.h"

#include <QSet>
#include <QtTest>

#include <algorithm>

namespace {

// Every code of a column, those only the import knows included.
QStringList allCodes(const tLDSpalte &S)
{
    return S.Codes + S.ImportCodes;
}

// The column index of a header in a header row, as the grids find it: the first exact match.
int indexIn(const QStringList &Headers, const QString &Header)
{
    return int(Headers.indexOf(Header));
}

// Spalten set from a header row through the grade grid's codes, as InitSpalten sets them.
tSpalten spaltenOf(const QStringList &Headers)
{
    tSpalten s;
    LDSpaltenSetzen(s, [&](const QString &Code) { return indexIn(Headers, LDGridHeaderOfCode(Code)); });
    return s;
}

} // namespace

class TestLDSpalten : public QObject {
    Q_OBJECT

private slots:
    void init() { JQVDat = InitialJQVDat(); }

    // A column is found by its header: two columns with one header, or a code that is another
    // column's header, would send a lookup to the wrong column.
    void headersAndCodesNameOneColumnEach()
    {
        const QList<tLDSpalte> &t = LDSpalten();
        QSet<QString> headers;
        QHash<QString, tLDSpalteId> codeOwner;
        for (int i = 0; i < t.size(); ++i) {
            const tLDSpalte &s = t[i];
            QCOMPARE(int(s.Id), i);
            QCOMPARE(&LDSpalte(s.Id), &s);
            QVERIFY2(!headers.contains(s.Header), qPrintable("header twice: " + s.Header));
            headers.insert(s.Header);
            for (const QString &code : allCodes(s)) {
                QVERIFY2(!codeOwner.contains(code), qPrintable("code twice: " + code));
                codeOwner.insert(code, s.Id);
            }
        }
        for (const tLDSpalte &s : t)
            for (const QString &code : allCodes(s))
                QVERIFY2(!headers.contains(code) || code == s.Header,
                         qPrintable("code is another column's header: " + code));
    }

    // Each grid is built from the table in one order without gaps, every column at the place it
    // claims, and every code of a column leads back to it.
    void gridsAreBuiltFromTheTable_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("grade grid") << false;
        QTest::newRow("import grid") << true;
    }
    void gridsAreBuiltFromTheTable()
    {
        QFETCH(bool, import);
        const QStringList headers = import ? LDImportHeaders() : LDGridHeaders();
        QSet<int> places;
        for (const tLDSpalte &s : LDSpalten()) {
            const int pos = import ? s.ImportPos : s.GridPos;
            if (pos < 0)
                continue;
            QVERIFY(!places.contains(pos));
            places.insert(pos);
            QCOMPARE(headers.value(pos), s.Header);
            QCOMPARE(indexIn(headers, s.Header), pos);
            const QStringList codes = import ? allCodes(s) : s.Codes;
            for (const QString &code : codes)
                QCOMPARE(import ? LDImportHeaderOfCode(code) : LDGridHeaderOfCode(code), s.Header);
        }
        QCOMPARE(places.size(), headers.size());
        // A code of no column is the header itself: "FS" and "ID" are found so.
        QCOMPARE(LDGridHeaderOfCode(QStringLiteral("FS")), QStringLiteral("FS"));
        QCOMPARE(LDImportHeaderOfCode(QStringLiteral("unbekannt")), QStringLiteral("unbekannt"));
    }

    // The codes the import dialog finds its columns by all name columns of the import grid.
    void importCodesFindImportColumns()
    {
        const QStringList headers = LDImportHeaders();
        for (const char *code : {"K", "N", "F", "Ku", "KA", "No", "P", "FS", "uF", "H", "ID"})
            QVERIFY2(indexIn(headers, LDImportHeaderOfCode(QLatin1String(code))) > 0, code);
        // The name code only the import knows stays unknown to the grade grid.
        QCOMPARE(LDImportHeaderOfCode(QStringLiteral("Na")), QStringLiteral("Name"));
        QCOMPARE(indexIn(LDGridHeaders(), LDGridHeaderOfCode(QStringLiteral("Na"))), -1);
    }

    // Every column of the import grid is filled by something: a value of the row read from a
    // file, or the import's own check box, check outcome or found grade row. A column placed in
    // the import grid without either would show its header over empty cells. Each value of a
    // row read lands in one column only.
    void everyImportColumnIsFilled()
    {
        QList<QString TLDImportRow::*> fields;
        for (const tLDSpalte &s : LDSpalten()) {
            if (s.ImportPos < 0) {
                QVERIFY2(!s.ImportFeld && !s.ImportEigen,
                         qPrintable("filled but not in the import grid: " + s.Header));
                continue;
            }
            QVERIFY2(s.ImportFeld || s.ImportEigen,
                     qPrintable("nothing fills the import column " + s.Header));
            QVERIFY2(!(s.ImportFeld && s.ImportEigen), qPrintable("filled twice: " + s.Header));
            if (s.ImportFeld) {
                QVERIFY2(!fields.contains(s.ImportFeld), qPrintable("value shown twice: " + s.Header));
                fields.append(s.ImportFeld);
            }
        }
        // Every value of a row read has its column; the binding stops compiling when a row read
        // gains a value.
        TLDImportRow read;
        for (const tLDSpalte &s : LDSpalten())
            if (s.ImportFeld)
                read.*s.ImportFeld = s.Header;
        const auto &[klasse, name, fach, kurs, art, note, punkte, fs, ufs] = read;
        for (const QString &value : {klasse, name, fach, kurs, art, note, punkte, fs, ufs})
            QVERIFY2(!value.isEmpty(), "a value of the row read has no column");
    }

    // Every field of Spalten is set by exactly one column of the grade grid, and every column the
    // grid builds (but the row number, always first) has a field, so the fill and the display
    // settings reach it. The binding below stops compiling when tSpalten gains a field.
    void everyFieldOfSpaltenHasItsColumn()
    {
        QStringList headers(100, QStringLiteral("davor"));
        headers += LDGridHeaders();
        const tSpalten s = spaltenOf(headers);
        const auto &[k, n, f, ku, a, no, p, fs, ufs, m, z, fb, fx, kf, ko, id, jg, aosf, zdl, tlns, tlbs] = s;
        const QList<int> fields{k, n, f, ku, a, no, p, fs, ufs, m, z, fb, fx, kf, ko, id, jg, aosf, zdl};
        QCOMPARE(QSet<int>(fields.cbegin(), fields.cend()).size(), fields.size());
        for (int c : fields)
            QVERIFY(c > 100);
        QVERIFY(tlns.isEmpty() && tlbs.isEmpty());
        int named = 0;
        for (const tLDSpalte &sp : LDSpalten()) {
            if (sp.GridPos < 0) {
                QVERIFY(!sp.Feld);
                continue;
            }
            QVERIFY(sp.Inhalt != tLDInhalt::Keiner);
            QVERIFY(sp.Inhalt != tLDInhalt::Text || sp.Text);
            QVERIFY(sp.Inhalt != tLDInhalt::Kreuz || sp.Kreuz);
            if (sp.Feld) {
                QCOMPARE(s.*sp.Feld, 100 + sp.GridPos);
                QCOMPARE(LDGridSpalteAt(s, 100 + sp.GridPos), &sp);
                ++named;
            } else {
                QCOMPARE(sp.GridPos, 0);
            }
        }
        QCOMPARE(named, fields.size());
        // A grid without the columns has -1 in every field.
        const tSpalten none = spaltenOf({});
        QCOMPARE(none.Noten, -1);
        QCOMPARE(none.ZdL, -1);
    }

    // The column tests agree with the headers in any column order: moved columns keep their
    // meaning.
    void columnTestsFollowTheHeaders_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("build order") << false;
        QTest::newRow("moved") << true;
    }
    void columnTestsFollowTheHeaders()
    {
        QFETCH(bool, reversed);
        QStringList headers = LDGridHeaders();
        if (reversed)
            std::reverse(headers.begin() + 3, headers.end());
        JQVDat.Spalten = spaltenOf(headers);
        const QList<std::pair<bool (*)(int), QStringList>> tests{
            {IsNotenCol, {"Note"}},
            {IsPunkteCol, {"Pkte."}},
            {IsFSCol, {"FS"}},
            {IsuFSCol, {"uFS"}},
            {IsFehlstdCol, {"FS", "uFS"}},
            {IsMCol, {"M."}},
            {IsZuwCol, {"Zuw."}},
            {IsKompCol, {"Komp."}},
            {IsFBCol, {"Fachbezogene Bemerkung"}},
            {IsFixCol, {"Fx."}},
            {IsTLCol, {}},
        };
        for (const auto &[test, meant] : tests)
            for (int c = 0; c < headers.size(); ++c)
                QVERIFY2(test(c) == meant.contains(headers[c]), qPrintable(headers[c]));
    }
};

QTEST_GUILESS_MAIN(TestLDSpalten)
#include "tst_ldspalten.moc"
