/*
 * Builds the main window and its widgets: the constructor makes the actions, then the ribbon and
 * the tab page that use them, then the status bar, and puts the ribbon over the tab widget as the
 * central widget. The Connect and Init steps run only after BuildTab has created the grids, the
 * filter box and the chart. The global FJQV points to the live window from construction on, and
 * the destructor clears it only when it still points to that window. The actual program start is
 * queued for the event loop, and RibbonButton finds a ribbon button by the prefix "btn_" plus the
 * action's object name.
 */
#include "forms/main/mJQVMain.h"

#include "core/JQVGridUtils.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QStackedBarSeries>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The one window pointer: null until a TFJQV is constructed, and null again once that window is
// destroyed.
TFJQV *FJQV = nullptr;

namespace {

// The design size of the window's client area.
constexpr int DesignWidth = 952;
// Used for the first window size and for the design sizes of the splitters in BuildTab.
constexpr int DesignHeight = 674;

// Looks the Latin-1 name up in the current icon theme; with the fallback theme set in the
// constructor, a name the desktop theme lacks is searched there next.
QIcon themeIcon(const char *name)
{
    return QIcon::fromTheme(QString::fromLatin1(name));
}

} // namespace

// mid(1) drops the first argument, the program's own name; with no further arguments the list is
// empty.
TFJQV::TFJQV(QWidget *Parent) : TFJQV(QCoreApplication::arguments().mid(1), Parent) {}

TFJQV::TFJQV(const QStringList &Params, QWidget *Parent) : QMainWindow(Parent), m_params(Params)
{
    setObjectName(QStringLiteral("FJQV"));
    // The one main window: the grade keypad finds the grade grid through it.
    FJQV = this;
    // The icon theme of the desktop may lack the action icons; the freedesktop theme shipped
    // with the program's dependencies has them all.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // The fallback is set whichever theme is active, so a desktop theme that is kept still gets
    // its missing action icons from Adwaita.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    resize(DesignWidth, DesignHeight);
    // The actions come first because BuildRibbon and BuildTab (the filter delete button) take the
    // Action_ pointers, which are null before this call.
    BuildActions();
    BuildRibbon();
    BuildTab();
    BuildStatusBar();
    // These steps follow BuildTab and BuildStatusBar, so the grids, the filter box, the chart and
    // the panels they may refer to already exist.
    ConnectLeistungsdatenDisplay();
    ConnectLerngruppen();
    ConnectLeistungsdatenFilter();
    InitLeistungsgruppenGrid();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The ribbon keeps its own height; stretch 1 gives all extra height to the tab widget.
    layout->addWidget(atpSteuerung);
    layout->addWidget(pcJQV, 1);
    setCentralWidget(central);

    // ConnectEditing runs after the central widget is set, once every widget it could reach is in
    // place.
    ConnectEditing();

    // The window sees every key before the focused control does.
    qApp->installEventFilter(this);
    // Last step, so WMStartUp is queued only when the whole window is built and connected.
    FormCreate();
}

TFJQV::~TFJQV()
{
    // The filter was installed on the application, so without this the application would keep
    // calling eventFilter on a destroyed window.
    qApp->removeEventFilter(this);
    // A window that is not the registered one leaves FJQV untouched.
    if (FJQV == this)
        FJQV = nullptr;
}

void TFJQV::FormCreate()
{
    // The program's work starts once the window exists and the event loop runs.
    QMetaObject::invokeMethod(this, &TFJQV::WMStartUp, Qt::QueuedConnection);
}

void TFJQV::BuildActions()
{
    // Each action gets its theme icon, an object name (RibbonButton builds the button name from
    // it), a status tip, a shortcut only when one is given, a context of the whole window, and a
    // place in alJQV and in the window's action list.
    auto make = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                       const char *icon) {
        auto *a = new QAction(themeIcon(icon), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setStatusTip(hint);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // An action's shortcut fires only when the action belongs to a shown widget; adding it to
        // the window keeps its keys working without any menu.
        addAction(a);
        alJQV.append(a);
        return a;
    };

    Action_GVQDateiOpen =
        make("Action_GVQDateiOpen", QStringLiteral("Notendatei öffnen"), QStringLiteral("Notendatei öffnen"),
             QKeySequence(Qt::Key_F5), "document-open");
    Action_GVQDateiClose =
        make("Action_GVQDateiClose", QStringLiteral("Notendatei schließen"),
             QStringLiteral("Notendatei schließen"), QKeySequence(Qt::ALT | Qt::Key_S), "window-close");
    Action_NotendateiStore = make("Action_NotendateiStore", QStringLiteral("Erstellen"),
                                  QStringLiteral("Sicherung der Notendatei erstellen"), {}, "document-save");
    Action_NotendateiRestore =
        make("Action_NotendateiRestore", QStringLiteral("Einlesen"),
             QStringLiteral("Sicherung einer Notendatei laden"), {}, "document-revert");
    Action_LDPrint =
        make("Action_LDPrint", QStringLiteral("Drucken"), QStringLiteral("Druckausgabe (Strg+P)"),
             QKeySequence(Qt::CTRL | Qt::Key_P), "document-print");
    Action_LDExport = make("Action_LDExport", QStringLiteral("Export"),
                           QStringLiteral("Export der Leistungsdaten in verschiedene Dateiformate (Strg+X)"),
                           QKeySequence(Qt::CTRL | Qt::Key_X), "document-send");
    Action_Close = make("Action_Close", QStringLiteral("Schließen"), QStringLiteral("Programm schließen"),
                        QKeySequence(Qt::ALT | Qt::Key_F4), "application-exit");
    Action_LDImport = make("Action_LDImport", QStringLiteral("Import"),
                           QStringLiteral("Leistungsdatenimport"), {}, "insert-object");
    Action_LDFilterAdd =
        make("Action_LDFilterAdd", QStringLiteral("Filter +"),
             QStringLiteral("Auf den Inhalt der markierten Zelle filtern (Taste: <Einfg>)"), {}, "list-add");
    Action_LDFilterDo = make("Action_LDFilterDo", QStringLiteral("Filter Gruppe"),
                             QStringLiteral("Auf eine bestimmte Lerngruppe filtern"), {}, "edit-find");
    Action_LDFilterDel = make("Action_LDFilterDel", QStringLiteral("Filter löschen"),
                              QStringLiteral("Löschen des Filters - Anzeige aller Daten"), {}, "edit-clear");
    Action_LDFilterSub =
        make("Action_LDFilterSub", QStringLiteral("Filter -"),
             QStringLiteral("Den Filter für die markierte Spalte zurücknehmen  (Taste: <Entf>)"), {},
             "list-remove");
    Action_KlassenArbeitenEdit =
        make("Action_KlassenArbeitenEdit", QStringLiteral("Klassenarbeiten"),
             QStringLiteral("Klassen bearbeiten: Gesamtfehlstunden, Lernbereichsnoten, Bemerkungen"), {},
             "x-office-address-book");
    Action_NoteCopy = make("Action_NoteCopy", QStringLiteral("Kopieren"),
                           QStringLiteral("Markierte Note auf alle anderen Schüler übertragen"),
                           QKeySequence(Qt::ALT | Qt::Key_K), "edit-copy");
    Action_LDEdit =
        make("Action_LDEdit", QStringLiteral("Bearbeiten"), QStringLiteral("Eingabe der Leistungsdaten"),
             QKeySequence(Qt::CTRL | Qt::Key_L), "accessories-text-editor");
    Action_FoerdermassnahmenEdit = make("Action_FoerdermassnahmenEdit", QStringLiteral("Fördermaßnahmen"),
                                        QStringLiteral("Fördermaßnahmen bearbeiten"), {}, "emblem-favorite");
    Action_JQVParaEdit = make("Action_JQVParaEdit", QStringLiteral("Einstellungen"),
                              QStringLiteral("Einstellungen festlegen (F12)"), QKeySequence(Qt::Key_F12),
                              "preferences-system");
    Action_EingabeHilfe = make("Action_EingabeHilfe", QStringLiteral("Eingabehilfe"),
                               QStringLiteral("Ein-/Ausblenden der Eingabehilfe für Noten"),
                               QKeySequence(Qt::CTRL | Qt::Key_E), "input-dialpad");
    // The only action without a status tip, since its hint is the empty QString.
    Action_AboutShow = make("Action_AboutShow", QStringLiteral("Informationen"), QString(), {}, "help-about");
    Action_ManualShow = make("Action_ManualShow", QStringLiteral("Dokumentation"),
                             QStringLiteral("Anzeige der Dokumentation"), QKeySequence(Qt::ALT | Qt::Key_F1),
                             "help-contents");
    Action_ModulUpdateCheck =
        make("Action_ModulUpdateCheck", QStringLiteral("Update ?"),
             QStringLiteral("Prüfen ob eine neue Version verfügbar ist ..."), {}, "system-software-update");

    // Only some triggers are connected here; the file and dialog actions are connected in their
    // own helpers.
    ConnectFileActions();
    connect(Action_Close, &QAction::triggered, this, &TFJQV::Action_CloseExecute);
    connect(Action_LDEdit, &QAction::triggered, this, &TFJQV::Action_LDEditExecute);
    connect(Action_FoerdermassnahmenEdit, &QAction::triggered, this, &TFJQV::Action_FoerdermassnahmenEditExecute);
    connect(Action_KlassenArbeitenEdit, &QAction::triggered, this, &TFJQV::Action_KlassenArbeitenEditExecute);
    ConnectDialogActions();
    connect(Action_LDImport, &QAction::triggered, this, &TFJQV::Action_LDImportExecute);
}

void TFJQV::BuildRibbon()
{
    atpSteuerung = new ui::Ribbon(this);
    atpSteuerung->setObjectName(QStringLiteral("atpSteuerung"));

    ui::RibbonPage *datei = atpSteuerung->addPage(QStringLiteral("Datei"));
    ui::RibbonGroup *g = datei->addGroup(QStringLiteral("Notendatei"));
    // The second argument stays empty for most buttons; the close, class-management and support
    // buttons pass a shorter caption there.
    g->addButton(Action_GVQDateiOpen, {}, QStringLiteral("Datendatei öffnen "),
                 {QStringLiteral("Öffnen einer GVQ-Notendatei"), QString(), QStringLiteral("Taste: F5")});
    g->addButton(
        Action_GVQDateiClose, QStringLiteral("Schließen"), QStringLiteral("Datendatei schließen "),
        {QStringLiteral("Schließen der GVQ-Notendatei"), QString(), QStringLiteral("Taste: Alt + S")});
    g = datei->addGroup(QStringLiteral("Sicherung"));
    g->addButton(Action_NotendateiStore, {}, QStringLiteral("Sicherung"),
                 {QStringLiteral("Notendatei sichern.")});
    g->addButton(Action_NotendateiRestore, {}, QStringLiteral("Sicherung"),
                 {QStringLiteral("Sicherungsdatei einlesen")});
    g = datei->addGroup(QStringLiteral("Export"));
    g->addButton(Action_LDPrint, {}, QStringLiteral("Drucken"), {QStringLiteral("Druckausgabe.")});
    g->addButton(Action_LDExport, {}, QStringLiteral("Export"),
                 {QStringLiteral("Export der Leistungsdaten in verschiedene Dateiformate.")});
    // This program has no protocol view and no online functions; their places stay hidden from
    // the start, also behind a message box of the start-up.
    datei->addGroup(QStringLiteral("Protokoll"))->setVisible(false);
    g = datei->addGroup(QStringLiteral("Import"));
    g->addButton(Action_LDImport, {}, QStringLiteral("Import"), {QStringLiteral("Leistungsdatenimport")});
    g = datei->addGroup(QStringLiteral("Schließen"));
    g->addButton(Action_Close);

    atpSteuerung->addPage(QStringLiteral("Online"));
    // The page is added, so it exists by name, and hidden at once.
    atpSteuerung->setPageVisible(QStringLiteral("Online"), false);

    ui::RibbonPage *ld = atpSteuerung->addPage(QStringLiteral("Leistungsdaten"));
    g = ld->addGroup(QStringLiteral("Filter"));
    g->addButton(Action_LDFilterAdd, {}, QStringLiteral("Filter +"),
                 {QStringLiteral("Auf den Inhalt der markierten Zelle filtern (Taste: <Einfg>)")});
    g->addButton(Action_LDFilterDo, {}, QStringLiteral("Filter Gruppe"),
                 {QStringLiteral("Auf eine bestimmte Lerngruppe filtern.")});
    g->addButton(Action_LDFilterSub, {}, QStringLiteral("Filter -"),
                 {QStringLiteral("Den Filter für die markierte Spalte zurücknehmen  (Taste: <Entf>)")});
    g->addButton(Action_LDFilterDel, {}, QStringLiteral("Filter löschen"),
                 {QStringLiteral("Löschen des Filters - Anzeige aller Daten.")});
    g = ld->addGroup(QStringLiteral("Bearbeiten"));
    g->addButton(Action_KlassenArbeitenEdit, QStringLiteral("Klassenverwaltung"),
                 QStringLiteral("Klassenverwaltung"),
                 {QStringLiteral("Verwaltung (ganze Klasse):"), QStringLiteral("Fehlzeiten"),
                  QStringLiteral("Bemerkungen"), QStringLiteral("Lernbereichsnoten")});
    g->addButton(Action_NoteCopy, {}, QStringLiteral("Kopieren"),
                 {QStringLiteral("Markierte Note auf alle anderen Schüler übertragen.")});
    g->addButton(
        Action_LDEdit, {}, QStringLiteral("Bearbeiten"),
        {QStringLiteral("Einlesen der Leistungsdaten aus der Notendatei und Eingabe der Leistungsdaten.")});
    g->addButton(Action_FoerdermassnahmenEdit, QStringLiteral("Fördern"), QStringLiteral("Fördermaßnahmen"),
                 {QStringLiteral("Fördermaßnahmen bearbeiten")});

    ui::RibbonPage *zus = atpSteuerung->addPage(QStringLiteral("Zusätze"));
    g = zus->addGroup(QStringLiteral("Einstellungen"));
    g->addButton(Action_JQVParaEdit);
    g = zus->addGroup(QStringLiteral("Zoom"));
    atb_Zoom = new QSlider(Qt::Horizontal);
    atb_Zoom->setObjectName(QStringLiteral("atb_Zoom"));
    // Eleven zoom steps, 0 to 10; page step 1 makes a click in the groove move a single step.
    atb_Zoom->setRange(0, 10);
    atb_Zoom->setPageStep(1);
    atb_Zoom->setTickPosition(QSlider::TicksBelow);
    atb_Zoom->setMinimumWidth(120);
    atb_Zoom->setStatusTip(QStringLiteral("Zoom (Strg + Num+ vergrößern, Strg + Num- verkleinern)"));
    atb_Zoom->setToolTip(ui::balloonToolTip(QStringLiteral("Zoom"), {}));
    g->addWidget(atb_Zoom);
    // Value changes made while m_startingUp is set never reach atb_ZoomClick; every later change
    // does.
    connect(atb_Zoom, &QSlider::valueChanged, this, [this] {
        if (!m_startingUp)
            atb_ZoomClick();
    });
    g = zus->addGroup(QStringLiteral("sonst."));
    g->addButton(Action_EingabeHilfe);

    ui::RibbonPage *hilfe = atpSteuerung->addPage(QStringLiteral("Hilfe"));
    g = hilfe->addGroup(QStringLiteral("Hilfe"));
    g->addButton(Action_AboutShow, {}, QStringLiteral("Über das Programm"),
                 {QStringLiteral("Über das Programm JQV."),
                  QStringLiteral("Mögichkeit zum automatischen Programmupdate.")});
    g->addButton(Action_ManualShow, {}, QStringLiteral("Benutzerhandbuch"),
                 {QStringLiteral("Anzeige der Online - Dokumentation")});
    g->addButton(Action_ModulUpdateCheck, {}, QStringLiteral("Online - Update"),
                 {QStringLiteral("Prüfen ob eine neue Version verfügbar ist ...")});
}

void TFJQV::BuildTab()
{
    pcJQV = new QTabWidget(this);
    pcJQV->setObjectName(QStringLiteral("pcJQV"));
    pcJQV->setStatusTip(QStringLiteral("Anzeige der HomePage"));
    // Mouse tracking lets hover moves over the tab bar reach eventFilter without a button pressed.
    pcJQV->tabBar()->setMouseTracking(true);
    pcJQV->tabBar()->installEventFilter(this);

    tsLeistungsdaten = new QWidget;
    tsLeistungsdaten->setObjectName(QStringLiteral("tsLeistungsdaten"));
    pcJQV->addTab(tsLeistungsdaten, QStringLiteral("Leistungsdaten bearbeiten"));
    // The tooltip is cleared and the tab's hint is kept as tab data instead, for the window's own
    // hint display.
    pcJQV->setTabToolTip(0, QString());
    pcJQV->tabBar()->setTabData(0, QStringLiteral("Bearbeiten der Leistungsdaten des aktuellen Abschnitts"));

    // Left: the grade grid over the competence grid.
    gbLeistungsdaten = new QGroupBox(QStringLiteral("Leistungsdaten"));
    gbLeistungsdaten->setObjectName(QStringLiteral("gbLeistungsdaten"));
    asgLeistungsdaten = new grid::Grid;
    asgLeistungsdaten->setObjectName(QStringLiteral("asgLeistungsdaten"));
    asgLeistungsdaten->setColumnsMovable(true);
    // Both grids colour their rows by the same rule, GetZeilenFarbe.
    asgLeistungsdaten->setRowColorRule(GetZeilenFarbe);
    // The grid hands the hooks (column, row), while CanEditCell and CellMaxLength take (row,
    // column); the lambdas swap them, so the order must be kept when either side changes.
    asgLeistungsdaten->setCanEditHook([this](int column, int row) { return CanEditCell(row, column); });
    asgLeistungsdaten->setMaxLengthHook([this](int column, int row) { return CellMaxLength(row, column); });
    connect(asgLeistungsdaten, &grid::Grid::columnMoved, this, [this] { asgLeistungsdatenColumnMoved(); });
    connect(asgLeistungsdaten, &grid::Grid::cellClicked, this, [this] { asgLeistungsdatenClick(); });
    sgFachKompetenzen = new grid::Grid;
    sgFachKompetenzen->setObjectName(QStringLiteral("sgFachKompetenzen"));
    // The competence grid is set up before it goes into the splitter.
    InitFachKompetenzen();
    sgASVBem = new grid::Grid;
    sgASVBem->setObjectName(QStringLiteral("sgASVBem"));
    sgASVBem->setGridHint(QStringLiteral("Bemerkungen zum Arbeits- und Sozialverhalten"));
    SplitterZusatzInfo = new QSplitter(Qt::Vertical);
    SplitterZusatzInfo->setObjectName(QStringLiteral("SplitterZusatzInfo"));
    SplitterZusatzInfo->addWidget(asgLeistungsdaten);
    SplitterZusatzInfo->addWidget(sgFachKompetenzen);
    // Stretch 1 for the grade grid alone, so it takes the extra height when the splitter grows.
    SplitterZusatzInfo->setStretchFactor(0, 1);
    SplitterZusatzInfo->setChildrenCollapsible(false);
    auto *ldLayout = new QVBoxLayout(gbLeistungsdaten);
    ldLayout->setContentsMargins(2, 2, 2, 2);
    ldLayout->addWidget(SplitterZusatzInfo, 1);
    ldLayout->addWidget(sgASVBem);
    // Both extra grids start hidden; only the grade grid shows after construction.
    sgFachKompetenzen->hide();
    sgASVBem->hide();

    // Right: learning groups, the filter box and the grade distribution.
    gbLerngruppen = new QGroupBox(QStringLiteral("Lerngruppen"));
    gbLerngruppen->setObjectName(QStringLiteral("gbLerngruppen"));
    asgLeistungsgruppen = new grid::Grid;
    asgLeistungsgruppen->setObjectName(QStringLiteral("asgLeistungsgruppen"));
    asgLeistungsgruppen->setRowColorRule(GetZeilenFarbe);
    gbLerngruppenFilter = new QGroupBox(QStringLiteral("Filter"));
    gbLerngruppenFilter->setObjectName(QStringLiteral("gbLerngruppenFilter"));
    // The filter box and the viewport of alLDFilter report their events to eventFilter; mouse
    // clicks on a QPlainTextEdit arrive at its viewport, not at the edit itself.
    gbLerngruppenFilter->installEventFilter(this);
    alLDFilter = new QPlainTextEdit;
    alLDFilter->setObjectName(QStringLiteral("alLDFilter"));
    alLDFilter->setReadOnly(true);
    alLDFilter->setStatusTip(QStringLiteral("Lerngruppenfilter (Doppelklick löscht Filter)"));
    alLDFilter->viewport()->installEventFilter(this);
    btnLDFilterDel = new QToolButton;
    btnLDFilterDel->setObjectName(QStringLiteral("btnLDFilterDel"));
    // With its default action the button follows Action_LDFilterDel: icon, enabled state and
    // trigger.
    btnLDFilterDel->setDefaultAction(Action_LDFilterDel);
    btnLDFilterDel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto *filterLayout = new QHBoxLayout(gbLerngruppenFilter);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    filterLayout->addWidget(alLDFilter, 1);
    filterLayout->addWidget(btnLDFilterDel, 0, Qt::AlignTop);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Notenverteilung"));
    // One series only, so the legend would add nothing.
    chart->legend()->hide();
    Series1 = new QStackedBarSeries;
    Series1->setName(QStringLiteral("Series1"));
    chart->addSeries(Series1);
    ChartLDVerteilung = new QChartView(chart);
    ChartLDVerteilung->setObjectName(QStringLiteral("ChartLDVerteilung"));
    ChartLDVerteilung->setRenderHint(QPainter::Antialiasing);

    SplitterLGRechts = new QSplitter(Qt::Vertical);
    SplitterLGRechts->setObjectName(QStringLiteral("SplitterLGRechts"));
    SplitterLGRechts->addWidget(asgLeistungsgruppen);
    SplitterLGRechts->addWidget(gbLerngruppenFilter);
    SplitterLGRechts->addWidget(ChartLDVerteilung);
    // Only the learning-group grid grows with the splitter; the filter box and the chart keep
    // their sizes.
    SplitterLGRechts->setStretchFactor(0, 1);
    SplitterLGRechts->setStretchFactor(1, 0);
    SplitterLGRechts->setStretchFactor(2, 0);
    SplitterLGRechts->setChildrenCollapsible(false);
    auto *lgLayout = new QVBoxLayout(gbLerngruppen);
    lgLayout->setContentsMargins(2, 2, 2, 2);
    lgLayout->addWidget(SplitterLGRechts);

    SplitterLerngruppen = new QSplitter(Qt::Horizontal);
    SplitterLerngruppen->setObjectName(QStringLiteral("SplitterLerngruppen"));
    SplitterLerngruppen->addWidget(gbLeistungsdaten);
    SplitterLerngruppen->addWidget(gbLerngruppen);
    SplitterLerngruppen->setStretchFactor(0, 1);
    SplitterLerngruppen->setStretchFactor(1, 0);
    SplitterLerngruppen->setChildrenCollapsible(false);
    auto *tsLayout = new QVBoxLayout(tsLeistungsdaten);
    tsLayout->setContentsMargins(2, 2, 2, 2);
    tsLayout->addWidget(SplitterLerngruppen);
    // The design sizes of the right-hand panels, until stored sizes replace them.
    SplitterLerngruppen->setSizes({DesignWidth - 260, 260});
    // With the design height 674 the learning-group grid gets 674 - 430 = 244, the filter box 80
    // and the chart 200; QSplitter spreads any difference from its real height in proportion.
    SplitterLGRechts->setSizes({DesignHeight - 430, 80, 200});
}

void TFJQV::BuildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel0 = new QLabel;
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(20);
    // The file panel takes the rest of the bar, so the teacher sees which file is open; a path
    // longer than that is shortened in its middle, and the tooltip holds the whole text.
    StatusPanel1 = new QLabel;
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMinimumWidth(20);
    // The horizontal Ignored policy keeps a long file path from widening the status bar or the
    // window.
    StatusPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The panel's events go to eventFilter as well.
    StatusPanel1->installEventFilter(this);
    StatusBar->addWidget(StatusPanel0);
    // Stretch 1 gives this panel all the width the first panel leaves.
    StatusBar->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar);
}

QToolButton *TFJQV::RibbonButton(QAction *Action) const
{
    // A null action gets null without a search.
    if (!Action)
        return nullptr;
    // findChild searches all descendants of the ribbon, not only its direct children, and gives
    // null when no button has that name.
    return atpSteuerung->findChild<QToolButton *>(QStringLiteral("btn_") + Action->objectName());
}
