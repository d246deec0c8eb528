/*
 * Checks the form helpers. It covers fitting a stored window rectangle onto the desktop, reading
 * and writing a form's settings record (tFormular) in an ini section, mapping design numbers to
 * styles and names and applying them, grade words and colours, the wait cursor, copying a widget's
 * bounds and handing names to the desktop. The settings tests work on an in-memory Ini built over
 * crypto::EncryptedIniFile, and most start from sample(), which sets every field away from its
 * read default. Each data-driven test has a _data function that adds rows and a test that fetches
 * them. The shell test sends QDesktopServices URL handlers to a recorder object, so nothing is
 * really opened.
 */
#include "platform/crypto/EncryptedIniFile.h"
#include "shared/BaseUtils2Forms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QStyle>
#include <QWidget>
#include <QtTest>

// Needed so ui::DesignStyle can serve as a QTest column type and be read back with QFETCH in
// designs().
Q_DECLARE_METATYPE(ui::DesignStyle)

namespace {

// Nine tenths of this desktop are 1728 pixels across and 972 down, the thresholds used by the
// fitToDesktop rows.
const QRect kFullHd(0, 0, 1920, 1080);
// The section most tests write and read. readsAStoredSection also puts an entry here to show that
// a differently named section is read instead.
const QString kSection = QStringLiteral("Testfenster");

// The settings file's own ini model, as the program's settings use it.
struct Ini : TIniAccessOf<crypto::EncryptedIniFile> {
    // Holds the parsed ini text; tests reach it directly to list a section's keys in stored order.
    crypto::EncryptedIniFile file;
    Ini() : TIniAccessOf(file) {}
    // Starts the model from given ini text, so a test can read a section exactly as it would
    // appear in a settings file.
    explicit Ini(const QString &text) : TIniAccessOf(file), file(crypto::EncryptedIniFile::parse(text)) {}
};

// Every field differs from what ReadFormular gives for a missing section (MenueAnzeige false
// against true, ZoomFaktor 7 against 0, SB1 250 against -1), so a round trip that dropped any
// field would fail the comparison.
tFormular sample()
{
    tFormular f;
    f.L = 120;
    f.T = 80;
    f.W = 1024;
    f.H = 700;
    f.MenueAnzeige = false;
    f.MenueSeite = 3;
    f.ZoomFaktor = 7;
    // Fills indexes 1..5 with 100..500; writeUsesTheSectionKeysInOrder expects Aufteilung_5 to be
    // stored as "500".
    for (int i = 1; i <= 5; ++i)
        f.Aufteilung[i] = 100 * i;
    f.SB1 = 250;
    // A column-state string in the count#widths#order#flags form; index 3 mixes umlauts, sharp s,
    // '=' and ';' so the round trip shows such text survives the ini. Index 2 stays empty and is
    // still written as a key.
    f.asgSettings[1] = QStringLiteral("0,1,2#40,80,120#1,1,1#0");
    f.asgSettings[3] = QStringLiteral("Höhe=ä;ß");
    f.asgSortSettings[2] = QStringLiteral("3:asc");
    return f;
}

} // namespace

// Records what the desktop was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // The URLs in the order the handler received them.
    QList<QUrl> urls;
public slots:
    // Registered with QDesktopServices under the slot name "open", so every URL of a redirected
    // scheme lands here.
    void open(const QUrl &url) { urls << url; }
};

class TestForms : public QObject {
    Q_OBJECT

private slots:
    void fitToDesktop_data();
    void fitToDesktop();
    void fitWithoutScreenOnlyReplacesSizes();
    void missingSectionGivesDefaults();
    void writeThenReadGivesTheSameRecord();
    void readReplacesBadValuesByDefaults_data();
    void readReplacesBadValuesByDefaults();
    void writeUsesTheSectionKeysInOrder();
    void readsAStoredSection();
    void designs_data();
    void designs();
    void designNamesInNumberOrder();
    void setAppDesignRestylesTheApplication();
    void gradeWordsAndColours_data();
    void gradeWordsAndColours();
    void waitCursorIsOneSettingNotAStack();
    void formGeometryTakesOnlyTheBounds();
    void shellOpenHandsTheDesktopAUrl_data();
    void shellOpenHandsTheDesktopAUrl();
};

// Each row gives a desktop, a stored L, T, W, H and the result with defaults 640x480. A left at or
// beyond desktop left plus nine tenths of its width (1728 on full HD) moves to the desktop's left
// edge, and the same holds for the top at 972.
void TestForms::fitToDesktop_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QList<int>>("in");  // L, T, W, H
    QTest::addColumn<QList<int>>("out"); // L, T, W, H

    const QList<int> plain{100, 100, 800, 600};
    QTest::newRow("inside stays") << kFullHd << plain << plain;
    QTest::newRow("left at nine tenths moves")
        << kFullHd << QList<int>{1728, 10, 800, 600} << QList<int>{0, 10, 800, 600};
    QTest::newRow("left below nine tenths stays")
        << kFullHd << QList<int>{1727, 10, 800, 600} << QList<int>{1727, 10, 800, 600};
    QTest::newRow("top at nine tenths moves")
        << kFullHd << QList<int>{10, 972, 800, 600} << QList<int>{10, 0, 800, 600};
    QTest::newRow("top below nine tenths stays")
        << kFullHd << QList<int>{10, 971, 800, 600} << QList<int>{10, 971, 800, 600};
    // At -700 only 700 of the 800 pixels lie left of the desktop, so the window stays; at -720
    // (next row) nine tenths lie outside and it moves to 0.
    QTest::newRow("mostly left of desktop but a tenth shows")
        << kFullHd << QList<int>{-700, 0, 800, 600} << QList<int>{-700, 0, 800, 600};
    QTest::newRow("nine tenths left of desktop moves")
        << kFullHd << QList<int>{-720, 0, 800, 600} << QList<int>{0, 0, 800, 600};
    QTest::newRow("nine tenths above desktop moves")
        << kFullHd << QList<int>{0, -540, 800, 600} << QList<int>{0, 0, 800, 600};
    // This desktop spans -1920..1920, so the left threshold is -1920 + 3456 = 1536: -1800 stays,
    // while 1728 in the next row lies beyond it and goes to -1920.
    QTest::newRow("second monitor on the left keeps window")
        << QRect(-1920, 0, 3840, 1080) << QList<int>{-1800, 0, 800, 600} << QList<int>{-1800, 0, 800, 600};
    QTest::newRow("second monitor: far right goes to the left edge")
        << QRect(-1920, 0, 3840, 1080) << QList<int>{1728, 0, 800, 600} << QList<int>{-1920, 0, 800, 600};
    // Steps 3 and 4 look at the stored size before a non-positive one is replaced.
    QTest::newRow("zero width: left test uses zero, then default")
        << kFullHd << QList<int>{-5, 0, 0, 600} << QList<int>{0, 0, 640, 600};
    // Only the non-positive height is replaced, by the default 480; the position is already inside
    // and stays.
    QTest::newRow("negative height replaced")
        << kFullHd << QList<int>{10, 10, 800, -3} << QList<int>{10, 10, 800, 480};
    // INT_MAX left lies past the threshold and INT_MIN top far above, so both go to 0, and the
    // INT_MAX width is cut to 1920; computing the thresholds must not wrap around.
    QTest::newRow("huge values do not overflow")
        << kFullHd << QList<int>{INT_MAX, INT_MIN, INT_MAX, 600} << QList<int>{0, 0, 1920, 600};
    // A size larger than the desktop is cut to it and the window put at the desktop's edge.
    QTest::newRow("stored 99999 both ways is the desktop")
        << kFullHd << QList<int>{100, 100, 99999, 99999} << QList<int>{0, 0, 1920, 1080};
    // 1921 > 1920, so the width becomes 1920 and the left 0, while the fitting height keeps its
    // top of 50.
    QTest::newRow("one pixel too wide")
        << kFullHd << QList<int>{100, 50, 1921, 600} << QList<int>{0, 50, 1920, 600};
    QTest::newRow("one pixel too high")
        << kFullHd << QList<int>{100, 50, 800, 1081} << QList<int>{100, 0, 800, 1080};
    // A size equal to the desktop is neither cut nor moved.
    QTest::newRow("as large as the desktop stays")
        << kFullHd << QList<int>{0, 0, 1920, 1080} << QList<int>{0, 0, 1920, 1080};
    // The 5000 width is cut to the whole span of 3840 and the left goes to -1920, the left edge of
    // the combined desktop.
    QTest::newRow("two monitors: cut to both")
        << QRect(-1920, 0, 3840, 1080) << QList<int>{500, 0, 5000, 700} << QList<int>{-1920, 0, 3840, 700};
    // The defaults 640x480 replace 0 and -1 and are then cut to 600x400 with both positions at 0,
    // so cutting comes after the defaults are applied.
    QTest::newRow("default larger than a small desktop")
        << QRect(0, 0, 600, 400) << QList<int>{10, 10, 0, -1} << QList<int>{0, 0, 600, 400};
}

void TestForms::fitToDesktop()
{
    QFETCH(QRect, desktop);
    QFETCH(QList<int>, in);
    QFETCH(QList<int>, out);
    int l = in[0], t = in[1], w = in[2], h = in[3];
    // The four values are changed in place; 640 and 480 are the defaults for a non-positive width
    // and height.
    FitFormularToDesktop(l, t, w, h, 640, 480, desktop);
    QCOMPARE((QList<int>{l, t, w, h}), out);
}

// With an empty desktop rectangle nothing is moved or cut: 5000 and -5000 stay, width 0 becomes
// 640 and the positive height 10 stays.
void TestForms::fitWithoutScreenOnlyReplacesSizes()
{
    int l = 5000, t = -5000, w = 0, h = 10;
    FitFormularToDesktop(l, t, w, h, 640, 480, QRect());
    QCOMPARE((QList<int>{l, t, w, h}), (QList<int>{5000, -5000, 640, 10}));
}

// The other section holds a "links" key, so a read picking up keys outside kSection would show. f
// starts as sample(), so the comparison also proves every field gets overwritten.
void TestForms::missingSectionGivesDefaults()
{
    Ini ini;
    ini.writeString(QStringLiteral("Anderes"), QStringLiteral("links"), QStringLiteral("900"));
    tFormular f = sample();
    // The passed 30, 40, 800, 600 become L, T, W, H because the section is absent; they fit
    // kFullHd and stay.
    ReadFormular(f, ini, kSection, 30, 40, 800, 600, kFullHd);

    // The column and sort strings keep tFormular's own defaults; the other fields take the read
    // defaults set below.
    tFormular expected;
    expected.L = 30;
    expected.T = 40;
    expected.W = 800;
    expected.H = 600;
    expected.ZoomFaktor = 0;
    expected.MenueAnzeige = true;
    expected.MenueSeite = 0;
    expected.SB1 = -1;
    expected.Aufteilung.fill(-1);
    QCOMPARE(f, expected);
}

void TestForms::writeThenReadGivesTheSameRecord()
{
    Ini ini;
    const tFormular written = sample();
    WriteFormular(written, ini, kSection);
    tFormular read;
    // Defaults of 10x10 differ from the written 1024x700, so equality shows the sizes came from
    // the ini. The stored rectangle lies inside kFullHd, so fitting leaves it alone.
    ReadFormular(read, ini, kSection, 0, 0, 10, 10, kFullHd);
    QCOMPARE(read, written);
}

// Each row overwrites one stored key with text that must not be taken as its value: zero, words, a
// fraction, an empty value or a number beyond 32 bits.
void TestForms::readReplacesBadValuesByDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    QTest::newRow("width zero") << "Breite"
                                << "0";
    QTest::newRow("width not a number") << "Breite"
                                        << "breit";
    QTest::newRow("width fraction") << "Breite"
                                    << "800.5";
    QTest::newRow("height beyond 32 bits") << "Höhe"
                                           << "99999999999";
    QTest::newRow("zoom empty") << "Zoomfaktor"
                                << "";
    QTest::newRow("menu page text") << "MenueSeite"
                                    << "zwei";
    QTest::newRow("splitter text") << "Aufteilung_4"
                                   << "x";
    QTest::newRow("menu shown text") << "MenueAnzeige"
                                     << "ja";
}

void TestForms::readReplacesBadValuesByDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);

    Ini ini;
    tFormular written = sample();
    written.MenueAnzeige = true; // the default, so a bad value reads back as what was written
    WriteFormular(written, ini, kSection);
    ini.writeString(kSection, key, stored);

    tFormular read;
    // The default sizes 1024x700 equal sample()'s, so a rejected width or height reads back as the
    // written value and needs no change to expected.
    ReadFormular(read, ini, kSection, 0, 0, 1024, 700, kFullHd);
    tFormular expected = written;
    // Zoom and menu page fall back to 0, which differs from sample()'s 7 and 3, so expected is
    // adjusted for just those rows.
    expected.ZoomFaktor = key == "Zoomfaktor" ? 0 : written.ZoomFaktor;
    expected.MenueSeite = key == "MenueSeite" ? 0 : written.MenueSeite;
    // A rejected splitter entry reads as -1, the same value a missing section gives.
    if (key == "Aufteilung_4")
        expected.Aufteilung[4] = -1;
    QCOMPARE(read, expected);
}

// The expected key list fixes the order and spelling of the stored keys. Spalten_2 is present
// though asgSettings[2] is empty, so every index from 1 to 3 gets a key.
void TestForms::writeUsesTheSectionKeysInOrder()
{
    Ini ini;
    tFormular f = sample();
    f.MenueAnzeige = true;
    WriteFormular(f, ini, kSection);
    QCOMPARE(
        ini.file.keys(kSection),
        (QStringList{"links", "oben", "Breite", "Höhe", "Zoomfaktor", "MenueAnzeige", "MenueSeite", "SB1",
                     "Aufteilung_1", "Aufteilung_2", "Aufteilung_3", "Aufteilung_4", "Aufteilung_5",
                     "Spalten_1", "Spalten_2", "Spalten_3", "Sortierung_1", "Sortierung_2", "Sortierung_3"}));
    QCOMPARE(ini.readString(kSection, "MenueAnzeige", "?"), QString("1"));
    QCOMPARE(ini.readString(kSection, "Aufteilung_5", "?"), QString("500"));
    QCOMPARE(ini.readString(kSection, "Spalten_2", "?"), QString());
}

// Section and key names match regardless of case ("formularfenster", "LINKS"), blanks around '='
// are ignored, and MenueAnzeige=2 reads as true. The 999 under Testfenster must not be read. The
// stored 10, 20, 300x200 fit, so the passed defaults 1, 2, 3, 4 are not used. Absent keys take the
// missing-section defaults.
void TestForms::readsAStoredSection()
{
    const Ini ini(QStringLiteral("[Formularfenster]\r\nLINKS=10\r\noben = 20\r\nBreite=300\r\n"
                                 "H\u00f6he=200\r\nMenueAnzeige=2\r\nAufteilung_2=77\r\n"
                                 "Spalten_1=a#b#c#d\r\n\r\n[Testfenster]\r\nlinks=999\r\n"));
    tFormular f;
    ReadFormular(f, ini, QStringLiteral("formularfenster"), 1, 2, 3, 4, kFullHd);
    tFormular expected;
    expected.L = 10;
    expected.T = 20;
    expected.W = 300;
    expected.H = 200;
    expected.MenueAnzeige = true;
    expected.SB1 = -1;
    expected.Aufteilung.fill(-1);
    expected.Aufteilung[2] = 77;
    expected.asgSettings[1] = QStringLiteral("a#b#c#d");
    QCOMPARE(f, expected);
}

// Numbers 0..20 each pick a style; 21, -1 and INT_MIN fall outside and give Office2010Silver, the
// same as design 13.
void TestForms::designs_data()
{
    QTest::addColumn<int>("design");
    QTest::addColumn<ui::DesignStyle>("style");
    QTest::newRow("0") << 0 << ui::DesignStyle::WindowsXP;
    QTest::newRow("4") << 4 << ui::DesignStyle::Windows10;
    QTest::newRow("6") << 6 << ui::DesignStyle::Office2003Classic;
    QTest::newRow("9") << 9 << ui::DesignStyle::Office2007Luna;
    QTest::newRow("13") << 13 << ui::DesignStyle::Office2010Silver;
    QTest::newRow("14") << 14 << ui::DesignStyle::Office2010Black;
    QTest::newRow("16") << 16 << ui::DesignStyle::Office2013LightGray;
    QTest::newRow("20") << 20 << ui::DesignStyle::Office2016White;
    QTest::newRow("21") << 21 << ui::DesignStyle::Office2010Silver;
    QTest::newRow("-1") << -1 << ui::DesignStyle::Office2010Silver;
    QTest::newRow("INT_MIN") << INT_MIN << ui::DesignStyle::Office2010Silver;
}

void TestForms::designs()
{
    QFETCH(int, design);
    QFETCH(ui::DesignStyle, style);
    QCOMPARE(DesignToTMSStyle(design), style);
}

// The list starts with a stray entry to show GetDesignNames replaces the contents instead of
// appending. The 21 names follow the numbers 0..20 that DesignToTMSStyle takes.
void TestForms::designNamesInNumberOrder()
{
    QStringList names{"left over"};
    GetDesignNames(names);
    QCOMPARE(names, (QStringList{"Windows XP",
                                 "Windows Vista",
                                 "Windows 7",
                                 "Windows 8",
                                 "Windows 10",
                                 "Office 2003 Blau",
                                 "Office 2003 klassisch",
                                 "Office 2003 Oliv",
                                 "Office 2003 Silber",
                                 "Office 2007 Luna",
                                 "Office 2007 Obsidian",
                                 "Office 2007 Silber",
                                 "Office 2010 Blau",
                                 "Office 2010 Silber",
                                 "Office 2010 Schwarz",
                                 "Office 2013 Grau",
                                 "Office 2013 Hellgrau",
                                 "Office 2013 Weiss",
                                 "Office 2016 Schwarz",
                                 "Office 2016 Grau",
                                 "Office 2016 Weiss"}));
    // Every design has a look of its own.
    QSet<QRgb> windows;
    // XORing the window, button and highlight colours gives one value per design; 21 distinct
    // values mean no two designs share all three colours.
    for (int d = 0; d < names.size(); ++d)
        windows.insert(ui::designPalette(DesignToTMSStyle(d)).color(QPalette::Window).rgb() ^
                       ui::designPalette(DesignToTMSStyle(d)).color(QPalette::Button).rgb() ^
                       ui::designPalette(DesignToTMSStyle(d)).color(QPalette::Highlight).rgb());
    QCOMPARE(windows.size(), names.size());
}

// Design 18 ("Office 2016 Schwarz" in the name list), design 0 and the out-of-range 99 are each
// applied. The QStyle name is compared without case against ui::qtStyleName.
void TestForms::setAppDesignRestylesTheApplication()
{
    ui::AppStyler styler;
    QWidget w;
    for (int design : {18, 0, 99}) {
        SetAppDesign(styler, design);
        const ui::DesignStyle expected = DesignToTMSStyle(design);
        QCOMPARE(styler.style(), expected);
        QCOMPARE(QApplication::style()->name().toLower(), ui::qtStyleName(expected).toLower());
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 ui::designPalette(expected).color(QPalette::Window));
        // Gives pending events a turn before checking the palette of the widget that already
        // existed when the design changed.
        QCoreApplication::processEvents();
        QCOMPARE(w.palette().color(QPalette::Window), ui::designPalette(expected).color(QPalette::Window));
    }
    // A dark design gets light text.
    SetAppDesign(styler, 18);
    QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() >
            QApplication::palette().color(QPalette::Window).lightness());
}

// Grades 1-2 expect green (0,128,0), 3-4 blue and 5-6 red. Anything outside 1..6 gives an empty
// word and black.
void TestForms::gradeWordsAndColours_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("1") << 1 << "sehr gut" << QColor(0, 128, 0);
    QTest::newRow("2") << 2 << "gut" << QColor(0, 128, 0);
    QTest::newRow("3") << 3 << "befriedigend" << QColor(0, 0, 255);
    QTest::newRow("4") << 4 << "ausreichend" << QColor(0, 0, 255);
    QTest::newRow("5") << 5 << "mangelhaft" << QColor(255, 0, 0);
    QTest::newRow("6") << 6 << "ungenügend" << QColor(255, 0, 0);
    QTest::newRow("0") << 0 << "" << QColor(0, 0, 0);
    QTest::newRow("7") << 7 << "" << QColor(0, 0, 0);
    QTest::newRow("-1") << -1 << "" << QColor(0, 0, 0);
}

void TestForms::gradeWordsAndColours()
{
    QFETCH(int, grade);
    QFETCH(QString, word);
    QFETCH(QColor, colour);
    QCOMPARE(NoteWord(grade), word);
    QCOMPARE(NoteColor(grade), colour);
}

// Qt's own override cursor is a stack that needs one restore per set. Here two BeginWaitCursor
// calls are undone by a single EndWaitCursor.
void TestForms::waitCursorIsOneSettingNotAStack()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    BeginWaitCursor();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    BeginWaitCursor();
    EndWaitCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
    EndWaitCursor(); // one end too many is harmless
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Only L, T, W and H may change. Restoring those four and comparing with the copy shows every
// other field was left untouched.
void TestForms::formGeometryTakesOnlyTheBounds()
{
    QWidget w;
    w.move(33, 44);
    w.resize(321, 234);
    tFormular f = sample();
    const tFormular before = f;
    GetFormGeometry(f, &w);
    QCOMPARE((QList<int>{f.L, f.T, f.W, f.H}), (QList<int>{33, 44, 321, 234}));
    f.L = before.L;
    f.T = before.T;
    f.W = before.W;
    f.H = before.H;
    QCOMPARE(f, before);
}

// A name without a scheme is sent as a file URL, and a relative name is resolved against the
// current directory. Web and mail addresses are sent as they parse.
void TestForms::shellOpenHandsTheDesktopAUrl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUrl>("url");
    // Taken while the rows are built, so the relative row depends on the working directory not
    // changing before the test runs.
    const QString here = QDir::currentPath();
    QTest::newRow("absolute file") << "/tmp/Hilfe Datei.pdf" << QUrl::fromLocalFile("/tmp/Hilfe Datei.pdf");
    QTest::newRow("relative file") << "gvq.chm" << QUrl::fromLocalFile(here + "/gvq.chm");
    QTest::newRow("web address") << "https://example.org/update" << QUrl("https://example.org/update");
    QTest::newRow("mail") << "mailto:info@example.org" << QUrl("mailto:info@example.org");
}

void TestForms::shellOpenHandsTheDesktopAUrl()
{
    QFETCH(QString, name);
    QFETCH(QUrl, url);
    UrlRecorder rec;
    // The "file", "https" and "mailto" schemes are redirected, so ShellOpen calls rec.open instead
    // of launching anything.
    for (const char *scheme : {"file", "https", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &rec, "open");
    ShellOpen(name);
    // An empty name must call no handler; the final comparison expects exactly one URL.
    ShellOpen(QString()); // nothing to open
    // The handlers are removed before comparing, so a failing QCOMPARE, which returns early,
    // cannot leave them registered for later tests.
    for (const char *scheme : {"file", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(rec.urls, QList<QUrl>{url});
}

// QTEST_MAIN creates a QApplication, which the widget, style and cursor tests need.
QTEST_MAIN(TestForms)
#include "tst_baseutils2forms.moc"
