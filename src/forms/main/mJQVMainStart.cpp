// The main window's start-up and shut-down, its caption, status bar and zoom.

#include "forms/main/mJQVMain.h"

#include "core/JQVGridUtils.h"
#include "core/JQVIniFile.h"
#include "core/JQVStart.h"
#include "core/JQV_Utils.h"
#include "core/mDMJQV.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/TerminateRequest.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/MsgBox.h"

#include <QApplication>
#include <QChartView>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives pane Index of a two- or three-pane splitter the size Size; the first pane, which
// stretches with the window, takes what is left.
void setPaneSize(QSplitter *S, int Index, int Size)
{
    QList<int> sizes = S->sizes();
    int total = 0;
    for (int v : sizes)
        total += v;
    if (total <= 0 || Index <= 0 || Index >= sizes.size())
        return;
    int others = 0;
    for (int i = 1; i < sizes.size(); ++i)
        if (i != Index)
            others += sizes[i];
    Size = qMin(Size, qMax(0, total - others - 1));
    sizes[Index] = Size;
    sizes[0] = total - others - Size;
    S->setSizes(sizes);
}

} // namespace

void TFJQV::WMStartUp()
{
    m_startingUp = true;
    // A start-up that ends in an exception (reported at the event boundary) is over all the
    // same: a request to end from outside must not wait for it for ever.
    struct StartUpOver {
        TFJQV *w;
        ~StartUpOver()
        {
            w->m_startingUp = false;
            w->m_startUpOver = true;
        }
    } over{this};
    // The window is painted once, as the start-up leaves it: every paint before would show a
    // state about to change and cost as much as that one. A dialog that opens on the way
    // (a settings error, the login) has the window painted behind it at once (event), and
    // whatever ends the start-up lets the window paint again.
    HoldPaint(true);
    struct PaintRelease {
        TFJQV *w;
        ~PaintRelease() { w->HoldPaint(false); }
    } release{this};
    // The modes of this program and a clean state.
    JQVDat.OnlineModus = false;
    JQVDat.JQVModus = false;
    JQVDat.IsOpenDBGVQ = false;
    JQVDat.GVQModus = true;
    ClearBusyFlags();
    NeuInst = false;
    ColumnMoved = false;
    SchluesselPaarErzeugt = false;
    sColStates.clear();

    // The caption stays empty until the first hint arrives.
    SetCaption(FensterTitel);

    // Command line, folders, settings.
    ReadParams(JQVDat, m_params);
    InitPaths(JQVDat);
    ReadIniFile(JQVDat, NeuInst);
    QCoreApplication::processEvents();

    // The shared lists and the catalogues.
    CreateSharedLists();
    JQVDat.KDel = QLatin1Char('|');
    JQVDat.ADel = QLatin1Char('|');
    for (int JG = 5; JG <= 10; ++JG) {
        JQVDat.slKompetenzen[JG].clear();
        LoadKompetenzen(JQVDat.KompFN[JG], JG);
    }
    JQVDat.slASVBem.clear();
    LoadASVBem(JQVDat.ASVBemFN);

    // Nothing may be triggered while the window builds itself.
    NDAufServerGesichert = true;
    SetActionsEnabled(false);
    LD_Gelesen = false;
    NotenSchnellEingabe = false;

    // The layout stands since construction; the design.
    if (dmJQV)
        dmJQV->InitDesign(JQVDat.Design);

    // The stored geometry.
    const tFormular &F = JQVDat.Formularfenster;
    move(F.L, F.T);
    if (F.W > 0 && F.H > 0)
        resize(F.W, F.H);
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->activate();
    atb_Zoom->setValue(F.ZoomFaktor);
    KompSpaltenBreite = F.SB1;
    if (F.Aufteilung[1] > 0)
        setPaneSize(SplitterLerngruppen, 1, F.Aufteilung[1]);
    if (F.Aufteilung[2] > 0)
        setPaneSize(SplitterLGRechts, 2, F.Aufteilung[2]);
    if (F.Aufteilung[3] > 0)
        setPaneSize(SplitterLGRechts, 1, F.Aufteilung[3]);
    sColStates = F.asgSettings[1];
    const tFormular &V = JQVDat.VorschauFenster;
    AdvPreviewBounds = QRect(V.L, V.T, V.W, V.H);

    // The empty grade grid.
    QCoreApplication::processEvents();
    InitLeistungsdatenGrid();
    ClearUpdatingGrid();

    // Caption prefix and ribbon.
    FensterTitel = QStringLiteral("GVQ-Tabrix");
    if (m_hintArrived)
        ApplicationHint(m_lastHint);
    atpSteuerung->setPageVisible(QStringLiteral("Online"), false);
    if (ui::RibbonPage *datei = atpSteuerung->page(QStringLiteral("Datei"))) {
        if (ui::RibbonGroup *g = datei->group(QStringLiteral("Notendatei")))
            g->setVisible(true);
        if (ui::RibbonGroup *g = datei->group(QStringLiteral("Protokoll")))
            g->setVisible(false);
    }
    atpSteuerung->setActivePage(QStringLiteral("Datei"));

    // The grade file of the last session.
    JQVDat.NotenDateiFN = JQVDat.GVQ_LD ? JQVDat.GVQFileModus.FN : QString();

    // The manual button only when there is a manual.
    const QString help = JQVDat.HelpPath + HelpFileName;
    const bool hasHelp = QFileInfo(help).isFile();
    m_helpFile = hasHelp ? help : QString();
    if (QToolButton *b = RibbonButton(Action_ManualShow))
        b->setVisible(hasHelp);

    // Screen font and the highlight of the active row.
    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont f = font();
        f.setFamily(JQVDat.BildschirmFont);
        setFont(f);
    }
    asgLeistungsdaten->setActiveRowColor(ColorFromTColor(JQVDat.MarkierungsbalkenFarbe));
    asgLeistungsgruppen->setActiveRowColor(ColorFromTColor(JQVDat.MarkierungsbalkenFarbe));

    // Ready; open the grade file; zoom.
    SetActionsEnabled(true);
    UpdateStatusBar();
    m_startingUp = false;
    HoldPaint(false);
    LoadNotendatei();
    m_startedUp = true;
}

void TFJQV::LoadNotendatei()
{
    LoadLeistungsdaten(JQVDat.NotenDateiFN);
    ShowAsAtStart();
}

void TFJQV::ShowAsAtStart()
{
    // The load fits the grids its own way (the learning groups wider than the zoom fits them);
    // the zoom's fit is what the window shows after it.
    atb_ZoomClick();
    // A reload keeps the columns, and with them the view's sideways scroll: the rows of another
    // load start at the left, with no column hidden under the fixed ones.
    QScrollBar *bar = asgLeistungsdaten->view()->horizontalScrollBar();
    bar->setValue(bar->minimum());
    UpdateNotenEingabeHilfe(-1);
}

void TFJQV::CreateSharedLists()
{
    JQVDat.slLeistungsGruppen.clear();
    JQVDat.slNoten.clear();
    JQVDat.slNoten2.clear();
    JQVDat.slPunkte.clear();
    JQVDat.slTLArten.clear();
    JQVDat.slFloskeln.clear();
    JQVDat.slFloskelgruppen.clear();
    JQVDat.slZuw.clear();
    JQVDat.slZuw << QStringLiteral("E") + ListSep + QStringLiteral("E-Kurs")
                 << QStringLiteral("G") + ListSep + QStringLiteral("G-Kurs")
                 << QStringLiteral("FFU") + ListSep + QStringLiteral("Fachbezogener Förderunterricht")
                 << QStringLiteral("FUF") + ListSep + QStringLiteral("Fachunabhängiger Förderunterricht")
                 << QStringLiteral("EGS1") + ListSep + QStringLiteral("Ergänzungsstunden")
                 << QStringLiteral("EGSN") + ListSep + QStringLiteral("Ergänzungsstunden mit Benotung");
    JQVDat.lstLeistungen.clear();
    JQVDat.lstTeilLeistungen.clear();
    JQVDat.dicKSchueler.clear();
    JQVDat.KUeD.dicLS.clear();
    JQVDat.KUeD.dicLD.clear();
}

void TFJQV::FreeSharedLists()
{
    for (int JG = 5; JG <= 10; ++JG)
        JQVDat.slKompetenzen[JG].clear();
    JQVDat.slASVBem.clear();
    JQVDat.slLeistungsGruppen.clear();
    JQVDat.slNoten.clear();
    JQVDat.slNoten2.clear();
    JQVDat.slPunkte.clear();
    JQVDat.slTLArten.clear();
    JQVDat.slZuw.clear();
    JQVDat.slFloskeln.clear();
    JQVDat.slFloskelgruppen.clear();
    JQVDat.lstLeistungen.clear();
    JQVDat.lstTeilLeistungen.clear();
    JQVDat.dicKSchueler.clear();
    JQVDat.KUeD.dicLS.clear();
    JQVDat.KUeD.dicLD.clear();
}

void TFJQV::closeEvent(QCloseEvent *Event)
{
    if (m_closed) {
        Event->accept();
        return;
    }
    if (!CanCloseProgram(this, QStringLiteral("Programm schließen!"),
                         QStringLiteral("Programm trotzdem schließen?"))) {
        Event->ignore();
        return;
    }
    FormClose();
    Event->accept();
    // Ended from outside while the close ran: the application must not wait for anything else.
    if (m_endRequested)
        QCoreApplication::quit();
}

void TFJQV::EndOnRequest()
{
    if (m_closed) {
        // The window is closing already and shows what the close asks (the archive password of
        // a file found unpacked, whether to overwrite an archive): no one may be there to
        // answer. It is answered as by Escape, as is whatever comes after it, and the close runs
        // on to its end: the settings are written and the grades stay in the file.
        m_endRequested = true;
        AnswerBoxesFromNowOn();
        return;
    }
    if (m_endRequested)
        return;
    m_endRequested = true;
    EndWhenIdle();
}

void TFJQV::EndBeforeQuit()
{
    if (m_closed)
        return;
    m_endRequested = true;
    EndClosing();
}

void TFJQV::EndWhenIdle()
{
    if (m_closed)
        return;
    ui::endModalWindows();
    // Closing before or under the start-up, a grid being filled or a dialog's caller would pull
    // the file and the lists from under code that goes on using them once control returns to it
    // (a start-up still to come would run on a closed window).
    if (!m_startUpOver || m_startingUp || UpdatingGrid || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(20, this, &TFJQV::EndWhenIdle);
        return;
    }
    EndClosing();
}

void TFJQV::EndClosing()
{
    AnswerBoxesFromNowOn();
    // The close box's way; an entry it refuses keeps the window open there, but here the program
    // ends all the same, without that entry.
    if (!close()) {
        FormClose();
        close();
    }
    QCoreApplication::quit();
}

void TFJQV::AnswerBoxesFromNowOn()
{
    // No one may be there to answer what the end asks or reports: each box is answered as by
    // Escape (or, offering no cancelling, by its default button) as soon as it shows.
    if (!m_answerBoxes) {
        m_answerBoxes = new QTimer(this);
        connect(m_answerBoxes, &QTimer::timeout, this, [] { ui::endModalWindows(); });
        m_answerBoxes->start(20);
    }
    ui::endModalWindows();
}

bool TFJQV::CanCloseProgram(QObject *, const QString &, const QString &Question)
{
    if (UpdatingGrid && ShowMsg(QStringLiteral("Es werden momentan Daten verarbeitet - ") + Question,
                                MsgKind::Information, MsgButton::YesNoCancel) != MsgResult::Yes)
        return false;
    // The open entry is validated and saved first; a refused one keeps the window open.
    return EndOpenEdit();
}

bool TFJQV::EndOpenEdit()
{
    if (!asgLeistungsdaten->isEditing())
        return true;
    if (!asgLeistungsdaten->commitEdit())
        return false;
    ShowMsg(QStringLiteral("Bearbeitungsmodus - Leistungsdaten wurden gespeichert"), MsgKind::Information,
            MsgButton::OK);
    return true;
}

void TFJQV::FormClose()
{
    m_closed = true;
    CloseNotenEingabeHilfe();
    if (dmJQV)
        dmJQV->CloseDBGVQ(JQVDat.NotenDateiFN);
    JQVDat.IsOpenDBGVQ = false;
    JQVDat.LoginDateiFN.clear();
    FreeSharedLists();

    tFormular &F = JQVDat.Formularfenster;
    GetFormGeometry(F, this);
    F.Aufteilung[1] = gbLerngruppen->width();
    F.Aufteilung[2] = ChartLDVerteilung->height();
    F.Aufteilung[3] = gbLerngruppenFilter->height();
    F.ZoomFaktor = atb_Zoom->value();
    F.SB1 = KompSpaltenBreite;
    F.asgSettings[1] = GetColStates(true);

    tFormular &V = JQVDat.VorschauFenster;
    V.T = AdvPreviewBounds.top();
    V.L = AdvPreviewBounds.left();
    V.W = AdvPreviewBounds.width();
    V.H = AdvPreviewBounds.height();

    WriteIniFile(JQVDat);
}

bool TFJQV::event(QEvent *Event)
{
    if (Event->type() == QEvent::StatusTip) {
        ApplicationHint(static_cast<QStatusTipEvent *>(Event)->tip());
        return true;
    }
    // A modal dialog of the start-up has the window shown behind it, not a blank frame.
    if (Event->type() == QEvent::WindowBlocked)
        HoldPaint(false);
    return QMainWindow::event(Event);
}

void TFJQV::HoldPaint(bool Hold)
{
    if (Hold == m_paintHeld)
        return;
    m_paintHeld = Hold;
    setUpdatesEnabled(!Hold);
    // The requests to paint that came while held were dropped, but the widgets they were for
    // still count as waiting for one, so no new request would be sent for them.
    if (!Hold)
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void TFJQV::ApplicationHint(const QString &Hint)
{
    // A hint that comes before the caption's prefix is set waits for it, so the caption never
    // shows a hint without the program's name.
    m_lastHint = Hint;
    m_hintArrived = true;
    if (FensterTitel.isEmpty())
        return;
    const int bar = Hint.indexOf(QLatin1Char('|'));
    SetCaption(FensterTitel + QStringLiteral(" - ") + (bar >= 0 ? Hint.mid(bar + 1) : Hint));
}

void TFJQV::SetCaption(const QString &Caption)
{
    setWindowTitle(Caption);
}

void TFJQV::TabBarHint(int Tab)
{
    const QString hint = Tab >= 0 ? pcJQV->tabBar()->tabData(Tab).toString() : QString();
    if (hint != pcJQV->statusTip() || Tab < 0) {
        pcJQV->setStatusTip(hint);
        ApplicationHint(hint);
    }
}

bool TFJQV::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress: {
        auto *w = qobject_cast<QWidget *>(Watched);
        if (w && w->window() == this) {
            auto *k = static_cast<QKeyEvent *>(Event);
            if (FormKeyDown(Watched, k->key(), k->modifiers()))
                return true;
        }
        break;
    }
    case QEvent::Resize:
        if (Watched == StatusPanel1)
            ElideFilePanel();
        break;
    case QEvent::MouseMove:
        if (Watched == pcJQV->tabBar())
            TabBarHint(pcJQV->tabBar()->tabAt(static_cast<QMouseEvent *>(Event)->position().toPoint()));
        break;
    case QEvent::Leave:
        if (Watched == pcJQV->tabBar())
            TabBarHint(-1);
        break;
    case QEvent::LayoutRequest:
        // A tab widget answers every layout request from inside its page by placing the page
        // anew and repainting all of it, grids and chart, although only its tab bar decides
        // where the page goes: a filter button shown or hidden would repaint the whole page.
        if (Watched == pcJQV) {
            const QSize bar = pcJQV->tabBar()->sizeHint();
            if (bar == TabBarLaidOut)
                return true;
            TabBarLaidOut = bar;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (Watched == gbLerngruppenFilter || Watched == alLDFilter->viewport()) {
            Action_LDFilterDel->trigger();
            return true;
        }
        if (Watched == ChartLDVerteilung->viewport()) {
            UpdateNotenverteilung(true);
            return true;
        }
        if (auto *v = qobject_cast<QTableView *>(Watched->parent());
            v && sgFachKompetenzen->isAncestorOf(v) &&
            !v->indexAt(static_cast<QMouseEvent *>(Event)->position().toPoint()).isValid()) {
            sgFachKompetenzenDblClick();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TFJQV::resizeEvent(QResizeEvent *Event)
{
    QMainWindow::resizeEvent(Event);
    UpdateStatusBar();
}

void TFJQV::UpdateStatusBar()
{
    StatusPanel0->setText(GetLAText());
    StatusPanel1->setToolTip(GetNotendateiText());
    ElideFilePanel();
}

void TFJQV::ElideFilePanel()
{
    const QString full = StatusPanel1->toolTip();
    StatusPanel1->setText(
        StatusPanel1->fontMetrics().elidedText(full, Qt::ElideMiddle, StatusPanel1->contentsRect().width()));
}

void TFJQV::SetActionsEnabled(bool Enabled)
{
    for (QAction *a : std::as_const(alJQV))
        a->setEnabled(Enabled);
    ControlsDisabled = !Enabled;
}

void TFJQV::atb_ZoomClick()
{
    const int z = atb_Zoom->value();
    for (grid::Grid *g : {asgLeistungsdaten, asgLeistungsgruppen, sgFachKompetenzen}) {
        g->setZoom(z);
        g->autoSizeColumns(4);
        // The competence rows follow the width their text column ends with.
        if (g == sgFachKompetenzen)
            FitKompetenzColumn(*g, KompSpaltenBreite);
        g->autoSizeRows();
    }
}

bool TFJQV::ZoomKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    // Only the numeric keypad's plus and minus, with Ctrl and no other modifier.
    if (Modifiers != (Qt::ControlModifier | Qt::KeypadModifier))
        return false;
    if (Key == Qt::Key_Plus && atb_Zoom->value() < 10) {
        m_startingUp = true; // the value change must not zoom twice
        atb_Zoom->setValue(atb_Zoom->value() + 1);
        m_startingUp = false;
        atb_ZoomClick();
        return true;
    }
    if (Key == Qt::Key_Minus && atb_Zoom->value() > 0) {
        m_startingUp = true;
        atb_Zoom->setValue(atb_Zoom->value() - 1);
        m_startingUp = false;
        atb_ZoomClick();
        return true;
    }
    return false;
}

void TFJQV::Action_CloseExecute()
{
    if (!UpdatingGrid)
        close();
}
