/*
 * Tests the grade-validation rule. PruefeBewertung checks a value for one row and field,
 * BewertungsListe names the list a row and field draw from, and BewertungsEintraege returns that
 * list's entries. init rebuilds JQVDat before every data row with small grade and point lists, and
 * zeile turns a label into a row. Each value is checked twice: as typed input (Eingabe) and as
 * read from a file (Datei). Typed input may complete a unique beginning of a key, and file reading
 * never does.
 */
#include "core/JQVBewertung.h"
#include "core/ctv.h"
#include "shared/BaseUtils2Text.h"

#include <QtTest>

// QTest::addColumn and QFETCH need these enum types registered as meta-types, so the data tables
// below depend on these declarations.
Q_DECLARE_METATYPE(tBewertungsFeld)
Q_DECLARE_METATYPE(tBewertungsAbgleich)
Q_DECLARE_METATYPE(tBewertungsListe)

namespace {

// Builds one entry per key as key, ListSep, Rest, so that GetToken(1, ListSep, entry) gives back
// the key. For example, eintraegeMit({"1"}, "Text") yields one entry whose first token is "1".
QStringList eintraegeMit(const QStringList &Keys, const QString &Rest)
{
    QStringList L;
    for (const QString &k : Keys)
        L << k + ListSep + Rest;
    return L;
}

// The rows the rule tells apart: a lower-school pupil (reduced list unless the extended grades
// are shown), an upper-school pupil, a year group of neither stage, a whole-group course and a
// row whose pupil is not found.
tBewertungsZeile zeile(const QString &Name)
{
    tBewertungsZeile Z;
    Z.SchuelerGefunden = Name != QLatin1String("ohne Schueler");
    // Only "EF" and "JG 4" get their own year. Every other label falls through to "07", including
    // "SI" and "AGGT", so the "SI" rows are year-07 pupils.
    Z.ASDJahrgang = Name == QLatin1String("EF")     ? QStringLiteral("EF")
                    : Name == QLatin1String("JG 4") ? QStringLiteral("4")
                                                    : QStringLiteral("07");
    // The course type keeps its case. The tables expect the "aggt" rows to be refused, so only
    // "AGGT" written exactly this way counts as that course.
    if (Name == QLatin1String("AGGT"))
        Z.Kursart = QStringLiteral("AGGT");
    else if (Name == QLatin1String("aggt"))
        Z.Kursart = QStringLiteral("aggt");
    else
        Z.Kursart = QStringLiteral("PUK");
    return Z;
}

} // namespace

class TestJQVBewertung : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // QtTest calls init before every data row. Each row therefore starts from the initial
        // JQVDat plus these lists, and no ZeigeErwNotenSI setting carries over from an earlier
        // row.
        JQVDat = InitialJQVDat();
        // The extended list knows "2+" and "2-" but no "2", so "2" begins two keys; "N" begins
        // only "NB". Points keep their leading zero, as the files store them.
        JQVDat.slNoten = eintraegeMit({"1+", "1", "1-", "2+", "2-", "3", "6", "NB"}, "Text");
        // The reduced list has a plain "2" but no "2+", and the "SI reduced" rows rely on both
        // facts.
        JQVDat.slNoten2 = eintraegeMit({"1", "2", "3", "6"}, "Text");
        // Point entries carry key, text and grade. Typed "1" begins only "15" and is completed to
        // it. "0" begins both "07" and "00", so its expected "00" cannot come from completion. The
        // file rows confirm this, because there "7" becomes "07" even though beginnings are never
        // completed.
        JQVDat.slPunkte = {"15" + ListSep + "sehr gut plus" + ListSep + "1+",
                           "07" + ListSep + "befriedigend minus" + ListSep + "3-",
                           "00" + ListSep + QString::fromUtf8("ungenügend") + ListSep + "6"};
    }

    void pruefe_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("erweitert"); // ZeigeErwNotenSI
        QTest::addColumn<tBewertungsFeld>("feld");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("eingabeGueltig");
        QTest::addColumn<QString>("eingabeWert");
        QTest::addColumn<bool>("dateiGueltig");
        QTest::addColumn<QString>("dateiWert");
        const auto N = tBewertungsFeld::Note;
        const auto P = tBewertungsFeld::Punkte;
        // clang-format off
        //                                      row            ext    field value    typed          file
        QTest::newRow("empty")               << "ohne Schueler" << false << N << ""      << true  << ""   << true  << "";
        QTest::newRow("blanks")              << "ohne Schueler" << false << N << "  "    << true  << ""   << true  << "";
        // Without a pupil every non-blank value is refused in both modes, while the rows above
        // show that blanks are accepted as empty.
        QTest::newRow("no pupil")            << "ohne Schueler" << false << N << "1"     << false << ""   << false << "";
        QTest::newRow("SI reduced key")      << "SI"           << false << N << "2"     << true  << "2"  << true  << "2";
        QTest::newRow("SI reduced no +")     << "SI"           << false << N << "2+"    << false << ""   << false << "";
        QTest::newRow("SI reduced blanks")   << "SI"           << false << N << " 3 "   << true  << "3"  << true  << "3";
        QTest::newRow("SI extended 2+")      << "SI"           << true  << N << "2+"    << true  << "2+" << true  << "2+";
        // In the extended list "2" begins both "2+" and "2-" and is no key itself, so it is
        // refused in both modes.
        QTest::newRow("SI extended 2 twice") << "SI"           << true  << N << "2"     << false << ""   << false << "";
        // "1" also begins "1+" and "1-", but the whole key is accepted in both modes.
        QTest::newRow("EF 1 is whole key")   << "EF"           << false << N << "1"     << true  << "1"  << true  << "1";
        QTest::newRow("EF lower case")       << "EF"           << false << N << "nb"    << true  << "NB" << true  << "NB";
        // "n" begins only "NB", so typed input completes it, while the file mode refuses it.
        QTest::newRow("EF beginning")        << "EF"           << false << N << "n"     << true  << "NB" << false << "";
        QTest::newRow("EF not a key")        << "EF"           << false << N << "7"     << false << ""   << false << "";
        // Year 4 draws on the extended list even with ZeigeErwNotenSI off.
        QTest::newRow("JG 4 extended list")  << "JG 4"         << false << N << "2+"    << true  << "2+" << true  << "2+";
        QTest::newRow("points key")          << "EF"           << false << P << "07"    << true  << "07" << true  << "07";
        QTest::newRow("points 7 as 07")      << "EF"           << false << P << "7"     << true  << "07" << true  << "07";
        QTest::newRow("points 0 as 00")      << "EF"           << false << P << "0"     << true  << "00" << true  << "00";
        QTest::newRow("points beginning")    << "EF"           << false << P << "1"     << true  << "15" << false << "";
        QTest::newRow("points of SI row")    << "SI"           << false << P << "15"    << true  << "15" << true  << "15";
        QTest::newRow("points no grade")     << "EF"           << false << P << "2+"    << false << ""   << false << "";
        QTest::newRow("AGGT E1")             << "AGGT"         << false << N << "E1"    << true  << "E1" << true  << "E1";
        // "nb" on the EF row is accepted in both modes, but an AGGT value in the wrong case or
        // with blanks is refused when read from a file.
        QTest::newRow("AGGT lower case")     << "AGGT"         << false << N << "nt"    << true  << "NT" << false << "";
        QTest::newRow("AGGT blanks")         << "AGGT"         << false << N << " E3 "  << true  << "E3" << false << "";
        QTest::newRow("AGGT grade refused")  << "AGGT"         << false << N << "2"     << false << ""   << false << "";
        QTest::newRow("AGGT no beginning")   << "AGGT"         << false << N << "E"     << false << ""   << false << "";
        // The points field of an AGGT row also uses the AGGT keys and refuses point keys.
        QTest::newRow("AGGT points field")   << "AGGT"         << false << P << "E2"    << true  << "E2" << true  << "E2";
        QTest::newRow("AGGT refuses points") << "AGGT"         << false << P << "15"    << false << ""   << false << "";
        QTest::newRow("aggt is no AGGT")     << "aggt"         << false << N << "E1"    << false << ""   << false << "";
        // clang-format on
    }
    void pruefe()
    {
        QFETCH(QString, row);
        QFETCH(bool, erweitert);
        QFETCH(tBewertungsFeld, feld);
        QFETCH(QString, wert);
        QFETCH(bool, eingabeGueltig);
        QFETCH(QString, eingabeWert);
        QFETCH(bool, dateiGueltig);
        QFETCH(QString, dateiWert);
        JQVDat.GVQUserDat.ZeigeErwNotenSI = erweitert;
        const tBewertungsZeile Z = zeile(row);
        const tBewertungsPruefung E = PruefeBewertung(Z, feld, wert, tBewertungsAbgleich::Eingabe);
        QCOMPARE(E.Gueltig, eingabeGueltig);
        // Wert is compared only for accepted values, because the tables leave it open for refused
        // ones.
        if (E.Gueltig)
            QCOMPARE(E.Wert, eingabeWert);
        const tBewertungsPruefung D = PruefeBewertung(Z, feld, wert, tBewertungsAbgleich::Datei);
        QCOMPARE(D.Gueltig, dateiGueltig);
        if (D.Gueltig)
            QCOMPARE(D.Wert, dateiWert);
    }

    void liste_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("erweitert");
        QTest::addColumn<tBewertungsListe>("note");
        QTest::addColumn<tBewertungsListe>("punkte");
        QTest::newRow("SI") << "SI" << false << tBewertungsListe::Reduziert << tBewertungsListe::Punkte;
        QTest::newRow("SI extended") << "SI" << true << tBewertungsListe::Erweitert
                                     << tBewertungsListe::Punkte;
        QTest::newRow("EF") << "EF" << false << tBewertungsListe::Erweitert << tBewertungsListe::Punkte;
        QTest::newRow("AGGT") << "AGGT" << false << tBewertungsListe::AGGT << tBewertungsListe::AGGT;
        QTest::newRow("no pupil") << "ohne Schueler" << false << tBewertungsListe::Keine
                                  << tBewertungsListe::Keine;
    }
    void liste()
    {
        QFETCH(QString, row);
        QFETCH(bool, erweitert);
        QFETCH(tBewertungsListe, note);
        QFETCH(tBewertungsListe, punkte);
        JQVDat.GVQUserDat.ZeigeErwNotenSI = erweitert;
        const tBewertungsZeile Z = zeile(row);
        QCOMPARE(BewertungsListe(Z, tBewertungsFeld::Note), note);
        QCOMPARE(BewertungsListe(Z, tBewertungsFeld::Punkte), punkte);
    }

    // Each list is the one of JQVDat the rule checks against; the "AGGT" keys come with the
    // texts the selection shows.
    void eintraege()
    {
        QCOMPARE(BewertungsEintraege(tBewertungsListe::Reduziert), JQVDat.slNoten2);
        QCOMPARE(BewertungsEintraege(tBewertungsListe::Erweitert), JQVDat.slNoten);
        QCOMPARE(BewertungsEintraege(tBewertungsListe::Punkte), JQVDat.slPunkte);
        QVERIFY(BewertungsEintraege(tBewertungsListe::Keine).isEmpty());
        // These entries are not among the JQVDat lists set in init. Tokens count from 1, so token
        // 1 is the key and token 2 is the text, and the fourth entry belongs to "NT".
        const QStringList aggt = BewertungsEintraege(tBewertungsListe::AGGT);
        QStringList keys;
        for (const QString &e : aggt)
            keys << GetToken(1, ListSep, e);
        QCOMPARE(keys, (QStringList{"E1", "E2", "E3", "NT"}));
        QCOMPARE(GetToken(2, ListSep, aggt.at(3)), QStringLiteral("nicht teilgenommen"));
    }
};

QTEST_GUILESS_MAIN(TestJQVBewertung)
#include "tst_jqvbewertung.moc"
