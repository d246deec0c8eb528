/*
 * Tests the helper functions of JQV_Utils against the global JQVDat, which init resets before
 * every test. init also sets both catalogue delimiters to '|', so loaded lines compare as plain
 * text. The checks cover year-group tests, grade and point lookup in slNoten, filter lists, fix
 * marks, and loading competency and ASV catalogues in several encodings and line endings. They
 * also cover column tests through Spalten, delete confirmation with scripted answers, copying
 * pupil data, and the status texts for school year and grade file. Tests share nothing but JQVDat,
 * so each one sets the fields it reads.
 */
#include "core/JQV_Utils.h"
#include "shared/BaseUtils2Files.h"

#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::writeFile;

namespace {

// Builds grade lines with the fields grade, long text, short text and points, separated by
// ListSep. The points " 14" carry a leading blank to test trimming. "1" and "E1" both give 14, to
// test list order, and "AT" has no points field.
QStringList notenListe()
{
    const QString s = ListSep;
    return {"1+" + s + "sehr gut plus" + s + "sehr gut" + s + "15",
            "1" + s + "sehr gut" + s + "sehr gut" + s + " 14", "E1" + s + "erste" + s + "e" + s + "14",
            "6" + s + "ungen\u00fcgend" + s + "ungen\u00fcgend" + s + "0", "AT" + s + "attestiert"};
}

} // namespace

class TestJQVUtils : public QObject {
    Q_OBJECT

private slots:
    // KDel and ADel are the separators that loaded catalogue lines get in place of ';'; the
    // catalogue tests expect "1;D;Lesen" to become "1|D|Lesen".
    void init()
    {
        JQVDat = InitialJQVDat();
        JQVDat.KDel = u'|';
        JQVDat.ADel = u'|';
    }

    // IsOberstufe accepts "EF", "Q1", "Q2" and 11 to 13. IsSekI accepts 5 to 10 by number, so "05"
    // counts. Letters are case-sensitive.
    void yearGroups_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("oberstufe");
        QTest::addColumn<bool>("sekI");
        QTest::newRow("EF") << "EF" << true << false;
        QTest::newRow("ef") << "ef" << false << false;
        QTest::newRow("Q1") << "Q1" << true << false;
        QTest::newRow("Q2") << "Q2" << true << false;
        QTest::newRow("Q3") << "Q3" << false << false;
        QTest::newRow("4") << "4" << false << false;
        QTest::newRow("5") << "5" << false << true;
        QTest::newRow("10") << "10" << false << true;
        QTest::newRow("11") << "11" << true << false;
        QTest::newRow("12") << "12" << true << false;
        QTest::newRow("13") << "13" << true << false;
        QTest::newRow("14") << "14" << false << false;
        QTest::newRow("05") << "05" << false << true;
        QTest::newRow("empty") << "" << false << false;
    }
    void yearGroups()
    {
        QFETCH(QString, code);
        QFETCH(bool, oberstufe);
        QFETCH(bool, sekI);
        QCOMPARE(IsOberstufe(code), oberstufe);
        QCOMPARE(IsSekI(code), sekI);
    }

    // GetPunkteFromNote finds the grade regardless of case and surrounding blanks, and returns the
    // points field exactly as stored.
    void gradesAndPoints_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("punkteOfNote");
        QTest::newRow("exact") << "1+"
                               << "15";
        QTest::newRow("field not trimmed") << "1"
                                           << " 14";
        QTest::newRow("lower case key") << "e1"
                                        << "14";
        QTest::newRow("blanks round the key") << " 6 "
                                              << "0";
        // An entry with no points field gives an empty result, the same as an unknown grade.
        QTest::newRow("entry without points") << "AT"
                                              << "";
        QTest::newRow("unknown") << "7"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void gradesAndPoints()
    {
        QFETCH(QString, note);
        QFETCH(QString, punkteOfNote);
        JQVDat.slNoten = notenListe();
        QCOMPARE(GetPunkteFromNote(note), punkteOfNote);
    }

    // GetNoteFromPunkte trims the stored points but not the argument, and takes the first matching
    // entry. So "14" gives "1", not "E1", and " 14" gives nothing.
    void pointsToGrade_data()
    {
        QTest::addColumn<QString>("punkte");
        QTest::addColumn<QString>("note");
        QTest::newRow("15") << "15"
                            << "1+";
        QTest::newRow("trimmed field, first in list order") << "14"
                                                            << "1";
        QTest::newRow("0") << "0"
                           << "6";
        QTest::newRow("dashes") << "--"
                                << "";
        QTest::newRow("unknown") << "16"
                                 << "";
        QTest::newRow("untrimmed argument") << " 14"
                                            << "";
        // "AT" has no points field, which compares equal to an empty argument.
        QTest::newRow("empty matches the entry without points") << ""
                                                                << "AT";
    }
    void pointsToGrade()
    {
        QFETCH(QString, punkte);
        QFETCH(QString, note);
        JQVDat.slNoten = notenListe();
        QCOMPARE(GetNoteFromPunkte(punkte), note);
    }

    // After init, slNoten is empty, so both lookups give an empty string.
    void emptyGradeList()
    {
        QCOMPARE(GetPunkteFromNote("1"), QString());
        QCOMPARE(GetNoteFromPunkte("15"), QString());
    }

    void quotes()
    {
        // An empty string is not wrapped in quotes.
        QCOMPARE(AddQuotes(""), QString());
        QCOMPARE(AddQuotes("a b"), QString("\"a b\""));
    }

    // The list is trimmed as a whole but its items are not, and a trailing delimiter adds nothing.
    // '*' and '?' are wildcards, and every comparison is case-sensitive. An empty item matches an
    // empty value.
    void filters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("match");
        QTest::newRow("empty list") << "5"
                                    << "" << false;
        QTest::newRow("exact") << "5"
                               << "5" << true;
        QTest::newRow("second item") << "6"
                                     << "5;6" << true;
        QTest::newRow("items not trimmed") << "6"
                                           << "5; 6" << false;
        QTest::newRow("list trimmed") << "6"
                                      << " 5;6 " << true;
        QTest::newRow("closing delimiter") << "6"
                                           << "5;6;" << true;
        QTest::newRow("wildcard") << "10a"
                                  << "9*;10?" << true;
        QTest::newRow("wildcard case") << "10A"
                                       << "10a*" << false;
        QTest::newRow("no wildcard, other case") << "d"
                                                 << "D" << false;
        QTest::newRow("empty item matches an empty value") << ""
                                                           << "5;;6" << true;
        QTest::newRow("star matches all") << "Q1"
                                          << "*" << true;
    }
    void filters()
    {
        QFETCH(QString, value);
        QFETCH(QString, list);
        QFETCH(bool, match);
        QCOMPARE(MatchFilterList(value, list, u';'), match);
    }

    // Without filters, no mark is set. A KurseFilter is checked against the course and a
    // KlassenFilter against the class, and a match gives "x".
    void fixMark()
    {
        tLAPara p;
        QCOMPARE(GetFixMark("5", "5a", "D", "", p), QString());
        p.KurseFilter = "D-G*";
        QCOMPARE(GetFixMark("5", "5a", "D", "D-GK1", p), QString("x"));
        QCOMPARE(GetFixMark("5", "5a", "D", "D-LK1", p), QString());
        // p is reset so that the earlier KurseFilter cannot decide the class check.
        p = tLAPara{};
        p.KlassenFilter = "5a;5b";
        QCOMPARE(GetFixMark("5", "5b", "D", "", p), QString("x"));
    }

    // Lines starting with ';' and empty lines are dropped, while a line of one blank is kept. CR,
    // LF and CRLF all end a line. By the row names, a file without a byte order mark is read as
    // Windows-1252, and a mark selects UTF-8 or UTF-16.
    void catalogues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("comment and empty line")
            << QByteArray("; Kommentar\r\n\r\n1;D;Lesen\r\n") << QStringList{"1|D|Lesen"};
        QTest::newRow("LF only") << QByteArray("1;D;Lesen\n2;M;Rechnen\n")
                                 << QStringList{"1|D|Lesen", "2|M|Rechnen"};
        QTest::newRow("CR only") << QByteArray("1;D;Lesen\r2;M;Rechnen")
                                 << QStringList{"1|D|Lesen", "2|M|Rechnen"};
        QTest::newRow("Windows-1252")
            << QByteArray("1;D;H\xf6ren \x80\r\n") << QStringList{QString::fromUtf8("1|D|Hören €")};
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                       "1;D;H\xc3\xb6ren\r\n")
                                         << QStringList{QString::fromUtf8("1|D|Hören")};
        // The length is passed because the bytes contain zeros that would end a C string: 2 mark
        // bytes plus 14 data bytes give 16.
        QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFE"
                                                          "1\0;\0D\0;\0\xf6\0\r\0\n\0",
                                                          16)
                                            << QStringList{QString::fromUtf8("1|D|ö")};
        // 3 bytes of mark and leading zero plus 11 data bytes give 14.
        QTest::newRow("UTF-16BE with mark") << QByteArray("\xFE\xFF\0"
                                                          "1\0;\0D\0;\0\xf6\0\n",
                                                          14)
                                            << QStringList{QString::fromUtf8("1|D|ö")};
        QTest::newRow("blank line kept, further fields kept")
            << QByteArray(" \r\n1;D;Lesen;extra\r\n") << QStringList{" ", "1|D|Lesen|extra"};
        QTest::newRow("only comments") << QByteArray(";a\r\n;b\r\n") << QStringList{};
    }
    void catalogues()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString fn = dir.filePath("kompetenzen7.csv");
        writeFile(fn, content);
        // The stale line shows that loading replaces the list instead of appending to it.
        JQVDat.slKompetenzen[7] = QStringList{"stale"};
        LoadKompetenzen(fn, 7);
        QCOMPARE(JQVDat.slKompetenzen[7], lines);

        const QString asv = dir.filePath("asv.csv");
        writeFile(asv, content);
        JQVDat.ASVBemFN = asv;
        // The ASV file is joined with ADel, so with '#' the expected "1|D|Lesen" becomes
        // "1#D#Lesen".
        JQVDat.ADel = u'#';
        LoadASVBem(asv);
        QStringList withHash = lines;
        for (QString &l : withHash)
            l.replace(u'|', u'#');
        QCOMPARE(JQVDat.slASVBem, withHash);
    }

    // A missing file still clears the earlier content.
    void missingCatalogueEmptiesTheList()
    {
        QTemporaryDir dir;
        JQVDat.slKompetenzen[5] = QStringList{"stale"};
        LoadKompetenzen(dir.filePath("kompetenzen5.csv"), 5);
        QVERIFY(JQVDat.slKompetenzen[5].isEmpty());
        JQVDat.slASVBem = QStringList{"stale"};
        LoadASVBem(dir.filePath("asv.csv"));
        QVERIFY(JQVDat.slASVBem.isEmpty());
    }

    void yearGroupOutsideCatalogues()
    {
        QTemporaryDir dir;
        const QString fn = dir.filePath("k.csv");
        writeFile(fn, "1;D;Lesen\r\n");
        // Year groups 11 and 4 load nothing, so HasKompetenzen is false for them.
        LoadKompetenzen(fn, 11); // nothing to load into, and nothing breaks
        LoadKompetenzen(fn, 4);
        QVERIFY(!HasKompetenzen(11, "D"));
        QVERIFY(!HasKompetenzen(4, "D"));
    }

    // The subject is the second ';' field, compared exactly: case-sensitive and untrimmed. A
    // subject in the third field does not count. Commas and tabs in the text never take the place
    // of ';' as separator.
    void hasKompetenzen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fach");
        QTest::addColumn<bool>("has");
        QTest::newRow("subject") << QByteArray("; Kommentar\r\n\r\n1;D;Lesen\r\n") << "D" << true;
        QTest::newRow("case-sensitive") << QByteArray("1;D;Lesen\r\n") << "d" << false;
        QTest::newRow("not trimmed") << QByteArray("1; D;Lesen\r\n") << "D" << false;
        QTest::newRow("later line") << QByteArray("1;D;Lesen\r\n2;M;Rechnen\r\n") << "M" << true;
        QTest::newRow("third field is no subject") << QByteArray("1;D;M\r\n") << "M" << false;
        // The first line holds more commas than separators: the subject is still found.
        QTest::newRow("commas in the text")
            << QByteArray("1;D;Lesen, Schreiben, Rechnen, Zuh\xf6ren\r\n2;M;Zahlen\r\n") << "M" << true;
        QTest::newRow("commas in the first line only") << QByteArray("1;D;a, b, c\r\n") << "D" << true;
        QTest::newRow("tabs in the text") << QByteArray("1;E;a\tb\tc\td\r\n") << "E" << true;
        QTest::newRow("empty catalogue") << QByteArray("") << "D" << false;
    }
    void hasKompetenzen()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fach);
        QFETCH(bool, has);
        QTemporaryDir dir;
        const QString fn = dir.filePath("kompetenzen6.csv");
        writeFile(fn, content);
        LoadKompetenzen(fn, 6);
        QCOMPARE(HasKompetenzen(6, fach), has);
    }

    // Each Is*Col test compares with its own Spalten field. IsFehlstdCol covers FS and uFS, and
    // IsTLCol covers both the TLNs and TLBs lists.
    void columns()
    {
        tSpalten &s = JQVDat.Spalten;
        s.Noten = 3;
        s.Punkte = 4;
        s.FS = 5;
        s.uFS = 6;
        s.M = 7;
        s.Zuw = 8;
        s.Komp = 9;
        s.FB = 10;
        s.Fix = 11;
        s.TLNs = {20, 300};
        s.TLBs = {21};
        QVERIFY(IsNotenCol(3) && !IsNotenCol(4));
        QVERIFY(IsPunkteCol(4));
        QVERIFY(IsFSCol(5) && !IsFSCol(6));
        QVERIFY(IsuFSCol(6));
        QVERIFY(IsFehlstdCol(5) && IsFehlstdCol(6) && !IsFehlstdCol(7));
        QVERIFY(IsMCol(7) && IsZuwCol(8) && IsKompCol(9) && IsFBCol(10) && IsFixCol(11));
        QVERIFY(IsTLNCol(20) && IsTLNCol(300) && !IsTLNCol(21));
        QVERIFY(IsTLBCol(21) && !IsTLBCol(20));
        QVERIFY(IsTLCol(20) && IsTLCol(21) && IsTLCol(300) && !IsTLCol(22));
        // A grid without a column of that kind has -1 there; -1 is never a real column.
        s.Noten = -1;
        QVERIFY(!IsNotenCol(0));
        QVERIFY(!IsTLCol(-1));
    }

    // When LoeschenBestaetigen is false, no message is shown and the answer is yes; otherwise only
    // Yes lets the deletion go ahead.
    void confirmDelete_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goAhead");
        QTest::newRow("not asked") << false << 0 << true;
        QTest::newRow("yes") << true << int(MsgResult::Yes) << true;
        QTest::newRow("no") << true << int(MsgResult::No) << false;
        QTest::newRow("cancel") << true << int(MsgResult::Cancel) << false;
    }
    void confirmDelete()
    {
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(bool, goAhead);
        // msgs gives the queued answer to the next message and records every message shown, so the
        // question's text, kind and buttons can be checked.
        ScriptedMessages msgs;
        msgs.answer(answer);
        JQVDat.LoeschenBestaetigen = ask;
        QCOMPARE(ConfirmDelete(QString::fromUtf8("Eingabe löschen?")), goAhead);
        QCOMPARE(msgs.shown().size(), ask ? 1 : 0);
        if (ask) {
            QCOMPARE(msgs.last().Instruction, QString::fromUtf8("Eingabe löschen?"));
            QCOMPARE(msgs.last().Kind, MsgKind::Question);
            QCOMPARE(msgs.last().Buttons, MsgButton::YesNoCancel);
        }
    }

    // VorNachName is split at the comma, with the blank after it dropped: "Abel, Jan" gives "Abel"
    // and "Jan". Without a comma, both parts stay empty.
    void pupils()
    {
        tLeistung a;
        a.VorNachName = "Abel, Jan";
        a.Klasse = "5a";
        a.S_GUID = "G1";
        a.Geschlecht = 3;
        a.ASDJahrgang = "05";
        tLeistung b;
        b.VorNachName = "Ohne Komma";
        JQVDat.lstLeistungen = {a, b};

        tVestraSchueler s;
        // The stale sID must come back empty, so the target is cleared before it is filled.
        s.sID = "stale";
        QVERIFY(GetSchuelerFromLeistung(0, s));
        QCOMPARE(s.NachName, QString("Abel"));
        QCOMPARE(s.Vorname, QString("Jan"));
        QCOMPARE(s.VorNachName, QString("Abel, Jan"));
        QCOMPARE(s.Klasse, QString("5a"));
        QCOMPARE(s.GU_ID, QString("G1"));
        QCOMPARE(s.Geschlecht, 3);
        QCOMPARE(s.ASDJahrgang, QString("05"));
        QCOMPARE(s.sID, QString());

        QVERIFY(GetSchuelerFromLeistung(1, s));
        QCOMPARE(s.NachName, QString());
        QCOMPARE(s.Vorname, QString());
        QCOMPARE(s.VorNachName, QString("Ohne Komma"));

        // Indexes 2 and -1 lie outside the two-entry list, and so does 0 after clear: all three
        // return false.
        QVERIFY(!GetSchuelerFromLeistung(2, s));
        QCOMPARE(s.VorNachName, QString()); // cleared even on failure
        QVERIFY(!GetSchuelerFromLeistung(-1, s));
        JQVDat.lstLeistungen.clear();
        QVERIFY(!GetSchuelerFromLeistung(0, s));

        // Pupils from dicKSchueler are found by their key, case-sensitively. That key becomes
        // GU_ID, and a failed lookup leaves GU_ID empty.
        TKSchueler k;
        k.VorNachName = "Zeh, Ina";
        k.Nachname = "Zeh";
        k.Vorname = "Ina";
        k.Klasse = "7b";
        k.Geschlecht = 4;
        k.ASDJahrgang = "07";
        JQVDat.dicKSchueler.insert("G2", k);
        QVERIFY(GetSchuelerFromKSchueler("G2", s));
        QCOMPARE(s.NachName, QString("Zeh"));
        QCOMPARE(s.Vorname, QString("Ina"));
        QCOMPARE(s.GU_ID, QString("G2"));
        QCOMPARE(s.Klasse, QString("7b"));
        QCOMPARE(s.Geschlecht, 4);
        QVERIFY(!GetSchuelerFromKSchueler("g2", s));
        QCOMPARE(s.GU_ID, QString());
    }

    // The second year is printed without padding: 2018 gives "2018/19", 2009 gives "2009/10" and
    // 2001 gives "2001/2". Year 2000, -1 and sections 0 and 5 give "<undefiniert>".
    void schoolYearText_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<int>("abschnitt");
        QTest::addColumn<QString>("text");
        QTest::newRow("2018/2") << 2018 << 2 << "Schuljahr: 2018/19: 2. Abschnitt";
        QTest::newRow("2009") << 2009 << 1 << "Schuljahr: 2009/10: 1. Abschnitt";
        QTest::newRow("2001 unpadded") << 2001 << 4 << "Schuljahr: 2001/2: 4. Abschnitt";
        QTest::newRow("2000") << 2000 << 1 << "<undefiniert>";
        QTest::newRow("section 5") << 2018 << 5 << "<undefiniert>";
        QTest::newRow("section 0") << 2018 << 0 << "<undefiniert>";
        QTest::newRow("unknown") << -1 << -1 << "<undefiniert>";
    }
    void schoolYearText()
    {
        QFETCH(int, jahr);
        QFETCH(int, abschnitt);
        QFETCH(QString, text);
        JQVDat.LAPara.SchulJahr = jahr;
        JQVDat.LAPara.Abschnitt = abschnitt;
        QCOMPARE(GetLAText(), text);
    }

    // An empty name gives "nicht festgelegt", and a missing file or a folder gives "nicht
    // gefunden". An open, existing file is named with its time after "vom ".
    void gradeFileText()
    {
        QTemporaryDir dir;
        QCOMPARE(GetNotendateiText(), QString("Notendatei nicht festgelegt"));
        JQVDat.NotenDateiFN = dir.filePath("fehlt.gvq");
        QCOMPARE(GetNotendateiText(), "Notendatei " + dir.filePath("fehlt.gvq") + " nicht gefunden");
        JQVDat.NotenDateiFN = dir.path(); // a folder is no grade file
        QCOMPARE(GetNotendateiText(), "Notendatei " + dir.path() + " nicht gefunden");
        const QString fn = dir.filePath("da.gvq");
        writeFile(fn, "x");
        JQVDat.NotenDateiFN = fn;
        JQVDat.IsOpenDBGVQ = true;
        const QString text = GetNotendateiText();
        QVERIFY2(text.startsWith("Notendatei: " + fn + " vom "), qPrintable(text));
        // The text must go on after "vom ", so a time is really appended.
        QVERIFY(text.size() > QString("Notendatei: " + fn + " vom ").size());
        JQVDat.IsOpenDBGVQ = false;
    }

    // The text names a file only while it is open, with that file's own time; a closed file
    // (a packed one lies under its archive name again) is no file in use.
    void gradeFileTextOfClosedFile()
    {
        QTemporaryDir dir;
        const QString fn = dir.filePath("da.gvq");
        writeFile(fn, "x");
        // A fixed modification time lets the expected text be built with FileDateTimeStr from the
        // same file.
        const QDateTime changed(QDate(2025, 3, 4), QTime(10, 20, 30));
        {
            QFile f(fn);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        JQVDat.NotenDateiFN = fn;
        JQVDat.IsOpenDBGVQ = true;
        QCOMPARE(GetNotendateiText(), "Notendatei: " + fn + " vom " + FileDateTimeStr(fn));
        JQVDat.IsOpenDBGVQ = false;
        // Once IsOpenDBGVQ is false, the text names no file even though it still exists.
        QCOMPARE(GetNotendateiText(), QString("Notendatei nicht festgelegt"));
        // Packed back: the unpacked name is gone, the archive is there.
        const QString zip = dir.filePath("da.gvz");
        QVERIFY(QFile::rename(fn, zip));
        JQVDat.GVQFileModus.FN = zip;
        // An archive name in GVQFileModus.FN does not count as a file in use either.
        QCOMPARE(GetNotendateiText(), QString("Notendatei nicht festgelegt"));
        // Open and gone meanwhile: not found.
        JQVDat.IsOpenDBGVQ = true;
        // While open, the text uses NotenDateiFN, which no longer exists after the rename.
        QCOMPARE(GetNotendateiText(), "Notendatei " + fn + " nicht gefunden");
        JQVDat.IsOpenDBGVQ = false;
        JQVDat.GVQFileModus.FN.clear();
    }
};

QTEST_MAIN(TestJQVUtils)
#include "tst_jqvutils.moc"
