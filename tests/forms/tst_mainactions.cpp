// The main window's actions that open the settings, print, export and show the manual, on the
// real window, offscreen.

#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mJQVPara.h"
#include "forms/dialogs/mNotenEingabeHilfe.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PrintPreview.h"
#include "shared/BaseUtils2Forms.h"
#include "support/ExportScript.h"
#include "support/MainWindowFile.h"
#include "support/QuietConsole.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Reads the whole protocol file as Latin-1 text; a missing or unreadable file yields an empty
// string, so a later contains() check fails instead of raising an error.
QString protocolText()
{
    QFile f(JQVDat.LProtFN);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to open(), in call order; the manual test expects either exactly one entry
    // or none.
    QList<QUrl> urls;
public slots:
    // The slot name must match the string "open" passed to QDesktopServices::setUrlHandler,
    // because the handler is invoked by that name.
    void open(const QUrl &Url) { urls.append(Url); }
};

// Each test opens its own window on a fresh file, triggers one action through its QAction and
// closes the window again, so no window state carries over between tests.
class TestMainActions : public QObject {
    Q_OBJECT

private:
    // Created anew in init() and destroyed in cleanup(), so each test writes its rows into its own
    // file and directory.
    std::unique_ptr<MainWindowFile> m_file;

    // Writes two pupils of class 5a in subject D, with grades 3 and 2, and opens them in a window.
    // The assert stops at once if the file was not read, and NotenDateiFN is set afterwards so
    // that actions which read the file again can find it.
    std::unique_ptr<TFJQV> open()
    {
        m_file->rows = {{"5a", "Abel, Bert", "D", "", "3"}, {"5a", "Zett, Zoe", "D", "", "2"}};
        auto w = m_file->open();
        Q_ASSERT(w->LD_Gelesen);
        // The file as the open action would have named it.
        JQVDat.NotenDateiFN = m_file->path() + QStringLiteral("/f1.gvq");
        return w;
    }

private slots:
    void initTestCase() { FailOnQtWarnings(); }
    void init()
    {
        // Any Qt warning raised inside a test makes that test fail.
        FailOnQtWarnings();
        m_file = std::make_unique<MainWindowFile>();
    }
    void cleanup()
    {
        ::CloseNotenEingabeHilfe();
        m_file.reset();
    }

    void settingsOkReloads()
    {
        auto w = open();
        // Taken after the load, because the column indices are only known once the file has been
        // read.
        const int noten = JQVDat.Spalten.Noten;
        // What only the grid shows, not the file, is gone after the reload.
        w->asgLeistungsdaten->setCell(noten, 1, QStringLiteral("nur im Gitter"));
        // Both flags are switched off first, so the single clicks in the dialog can only switch
        // them on.
        JQVDat.PunktSpalteAnzeigen = false;
        JQVDat.NotenEingabeHilfe = false;
        w->asgLeistungsdaten->setCurrentCell(noten, 1);
        // The handler replaces the dialog's own run: it scripts the clicks, saves, and hands back
        // the dialog result to the action. The previous handler is kept so that it can be restored
        // afterwards.
        JQVParaHandler prev = SetJQVParaHandler([](TFJQVPara &F) {
            F.show();
            F.cbPunkteSpalteAnzeigen->click();
            F.cbNotenEingabeHilfe->click();
            F.aocbDesign->setCurrentIndex(12);
            F.afsBildschirmFont->setCurrentText(QStringLiteral("DejaVu Serif"));
            F.Action_Save->trigger();
            return F.result();
        });
        {
            // Message boxes raised by the reload are answered while this scope is open; it ends
            // before the checks run.
            ScriptedMessages quiet;
            w->Action_JQVParaEdit->trigger();
        }
        SetJQVParaHandler(prev);
        QVERIFY(JQVDat.PunktSpalteAnzeigen);
        QCOMPARE(w->asgLeistungsdaten->cell(noten, 1), QStringLiteral("3"));
        // The points column must exist before its hidden state is read.
        QVERIFY(JQVDat.Spalten.Punkte >= 0);
        QVERIFY(!w->asgLeistungsdaten->isColumnHidden(JQVDat.Spalten.Punkte));
        QCOMPARE(w->font().family(), QStringLiteral("DejaVu Serif"));
        // The style must be the one that the same design index chosen in the dialog maps to.
        QCOMPARE(dmJQV->AdvAppStyler.style(), DesignToTMSStyle(12));
        // The keypad, switched on in the dialog, shows the current row.
        QVERIFY(fNotenEingabeHilfe);
        MainWindowFile::close(w);
    }

    void settingsCancelChangesNothing()
    {
        auto w = open();
        const int noten = JQVDat.Spalten.Noten;
        w->asgLeistungsdaten->setCell(noten, 1, QStringLiteral("nur im Gitter"));
        JQVParaHandler prev = SetJQVParaHandler([](TFJQVPara &F) {
            F.show();
            F.cbPunkteSpalteAnzeigen->click();
            F.Action_Abort->trigger();
            return F.result();
        });
        // Read before the trigger. The handler toggles the checkbox and then aborts, so an
        // unchanged flag shows that the abort discarded the change.
        const bool before = JQVDat.PunktSpalteAnzeigen;
        w->Action_JQVParaEdit->trigger();
        SetJQVParaHandler(prev);
        QCOMPARE(JQVDat.PunktSpalteAnzeigen, before);
        // The grid-only text survives, which shows that no reload took place.
        QCOMPARE(w->asgLeistungsdaten->cell(noten, 1), QStringLiteral("nur im Gitter"));
        MainWindowFile::close(w);
    }

    void cancelledExportLogged()
    {
        auto w = open();
        // The protocol is deleted first, so the check below can only match a line that this export
        // wrote.
        QFile::remove(JQVDat.LProtFN);
        ExportFormatScript dialog; // no answer: the format dialog is closed
        w->Action_LDExport->trigger();
        QCOMPARE(dialog.presets.size(), 1);
        // The export action writes its protocol line even when the format dialog is closed without
        // an answer.
        QVERIFY(protocolText().contains(QStringLiteral("Datenexport: Leistungsdaten")));
        MainWindowFile::close(w);
    }

    void printedGrid()
    {
        auto w = open();
        // The PDF goes into the test's own directory, so it is removed together with the file.
        const QString pdf = m_file->path() + QStringLiteral("/druck.pdf");
        // The preview must open with this stored size, and closing it must write back the size it
        // had when it was closed.
        w->AdvPreviewBounds = QRect(30, 40, 700, 500);
        QSize opened;
        LDPrintPreviewHandler prev = SetLDPrintPreviewHandler([&](grid::PrintPreview &P) {
            P.show();
            opened = P.size();
            // The hook stands in for the print dialog: it sends the output to a PDF file and
            // returns true so that printing goes ahead.
            P.setPrintDialogHook([&](QPrinter *Printer) {
                Printer->setOutputFormat(QPrinter::PdfFormat);
                Printer->setOutputFileName(pdf);
                return true;
            });
            P.printButton()->click();
            // The resize happens after printing and before closing, so the stored bounds can only
            // come from the size at closing time.
            P.resize(640, 480);
            P.closeButton()->click();
            return P.result();
        });
        w->Action_LDPrint->trigger();
        SetLDPrintPreviewHandler(prev);
        QCOMPARE(opened, QSize(700, 500));
        QCOMPARE(w->AdvPreviewBounds.size(), QSize(640, 480));
        QProcess p;
        // Converts the PDF to text on standard output ("-"); -layout keeps each row of the table
        // on one line. The wait is capped at 60 seconds.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("JQV - Lerngruppen")), qPrintable(text));
        // Today's date in the form dd.MM.yyyy must appear in the printout.
        QVERIFY(text.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        // The columns that do not fit the portrait page go on over further pages, each with
        // number, class and name; the footer counts them all.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(!pages.isEmpty());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // The footer of page i names the page and the total: page 2 of 3 must contain "2/3".
            QVERIFY2(pages[i].contains(QStringLiteral("%1/%2").arg(i + 1).arg(pages.size())), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains(QStringLiteral("Zett, Zoe")), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains(QStringLiteral("Klasse")), qPrintable(pages[i]));
        }
        MainWindowFile::close(w);
    }

    void manual_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("manual present") << true;
        QTest::newRow("no manual") << false;
    }

    void manual()
    {
        QFETCH(bool, present);
        auto w = open();
        const QString help = JQVDat.HelpPath + QStringLiteral("gvq.chm");
        if (present) {
            // An empty file is written, and QFile closes it when f leaves the block.
            QDir().mkpath(JQVDat.HelpPath);
            QFile f(help);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        UrlCatcher catcher;
        // File URLs go to the catcher instead of the desktop, so nothing is really opened; the
        // handler is removed right after the trigger.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        w->Action_ManualShow->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // If the manual exists, exactly its local file URL is opened; otherwise no URL is opened
        // at all.
        QCOMPARE(catcher.urls, present ? QList<QUrl>{QUrl::fromLocalFile(help)} : QList<QUrl>{});
        MainWindowFile::close(w);
    }
};

QTEST_MAIN(TestMainActions)
#include "tst_mainactions.moc"
