#pragma once

// The main window: the ribbon of actions, the grade grid with its learning groups, filter box,
// grade distribution and competence grid, and the status bar. It starts the program's work
// once the event loop runs and stores its state when it closes.

#include "core/ctv.h"
#include "platform/grid/GridTypes.h"

#include <functional>

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QGraphicsSimpleTextItem;
class QStackedBarSeries;
class QChart;
class QChartView;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QSplitter;
class QTimer;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TNotenZeilen;
struct TLGAnzeige;

namespace grid {
class Grid;
struct CellLook;
enum class SortKind;
}
namespace ui {
class Ribbon;
}

class TFJQV : public QMainWindow {
    Q_OBJECT

public:
    // Params: the command line without the program's own name.
    explicit TFJQV(QWidget *Parent = nullptr);
    explicit TFJQV(const QStringList &Params, QWidget *Parent = nullptr);
    ~TFJQV() override;

    // --- ribbon and actions ---------------------------------------------------------------
    ui::Ribbon *atpSteuerung = nullptr;
    QList<QAction *> alJQV;
    QAction *Action_GVQDateiOpen = nullptr;
    QAction *Action_GVQDateiClose = nullptr;
    QAction *Action_NotendateiStore = nullptr;
    QAction *Action_NotendateiRestore = nullptr;
    QAction *Action_LDPrint = nullptr;
    QAction *Action_LDExport = nullptr;
    QAction *Action_Close = nullptr;
    QAction *Action_LDImport = nullptr;
    QAction *Action_LDFilterAdd = nullptr;
    QAction *Action_LDFilterDo = nullptr;
    QAction *Action_LDFilterDel = nullptr;
    QAction *Action_LDFilterSub = nullptr;
    QAction *Action_KlassenArbeitenEdit = nullptr;
    QAction *Action_NoteCopy = nullptr;
    QAction *Action_LDEdit = nullptr;
    QAction *Action_FoerdermassnahmenEdit = nullptr;
    QAction *Action_JQVParaEdit = nullptr;
    QAction *Action_EingabeHilfe = nullptr;
    QAction *Action_AboutShow = nullptr;
    QAction *Action_ManualShow = nullptr;
    QAction *Action_ModulUpdateCheck = nullptr;
    QSlider *atb_Zoom = nullptr;

    // --- the tab with the grids -----------------------------------------------------------
    QTabWidget *pcJQV = nullptr;
    QSize TabBarLaidOut; // the tab bar size the page was last placed for
    QWidget *tsLeistungsdaten = nullptr;
    QSplitter *SplitterLerngruppen = nullptr; // between gbLeistungsdaten and gbLerngruppen
    QGroupBox *gbLeistungsdaten = nullptr;
    QSplitter *SplitterZusatzInfo = nullptr; // between the grade grid and the competence grid
    grid::Grid *asgLeistungsdaten = nullptr;
    grid::Grid *sgFachKompetenzen = nullptr;
    grid::Grid *sgASVBem = nullptr;
    QGroupBox *gbLerngruppen = nullptr;
    QSplitter *SplitterLGRechts = nullptr; // learning groups, filter box, chart
    grid::Grid *asgLeistungsgruppen = nullptr;
    QGroupBox *gbLerngruppenFilter = nullptr;
    QPlainTextEdit *alLDFilter = nullptr;
    QToolButton *btnLDFilterDel = nullptr;
    QChartView *ChartLDVerteilung = nullptr;
    // The bars of the grade distribution: one set per bar colour, stacked, so that every bar
    // keeps the colour of its grade; the value marks are the chart's own text items.
    QStackedBarSeries *Series1 = nullptr;
    QList<QGraphicsSimpleTextItem *> NotenMarken;
    std::unique_ptr<TNotenZeilen> NotenZeilen;
    std::unique_ptr<TLGAnzeige> LGAnzeige;

    // --- status bar -----------------------------------------------------------------------
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;

    // Whether the teacher may change the cell of real row RRI and real column RCI. The grade
    // keypad enters grades only through it.
    bool CanEditCell(int RRI, int RCI);
    // The most characters the cell editor takes: the size of the text column its value is
    // stored in (partial-grade remarks, absences); 0 for no limit.
    int CellMaxLength(int RRI, int RCI) const;
    // Validates, normalises and saves an entry for real column ACol of displayed row ARow.
    // Value becomes the text the cell is to show; Valid tells whether the entry was taken
    // (the caller writes Value into the cell only then). The cell editor calls it when an
    // edit ends, the grade keypad calls it directly. Does nothing while no grade file is
    // loaded.
    void asgLeistungsdatenCellValidate(int ACol, int ARow, QString &Value, bool &Valid);
    // Whether a grade or points value is allowed for the row, as the rating rule of
    // core/JQVBewertung takes a typed entry; an allowed Value becomes the key of the list it was
    // found in.
    bool IsValidNote(QString &Value, int RRI);
    bool IsValidPunkte(QString &Value, int RRI);
    // The teacher's choice of a grade or points value for the row from the selection list;
    // the chosen key, empty when cancelled or when the row's year group offers none.
    QString SelectNote(int RRI, const QString &Current);
    QString SelectPunkte(int RRI, const QString &Current);
    void SetInvalidEntry(const QString &Title, const QString &Text);

    // --- saving and deleting values ------------------------------------------------------
    // Write one field of the row's grade row (or of the partial grade of column RCI) at once
    // through the data module and log the change it reports; the grid cells that show the field and its coupled field change
    // only after the row is posted. True when the value is stored or was stored already.
    bool SaveLeistung(const QString &FieldName, const QString &Value, int RRI);
    bool SaveTeilLeistung(const QString &FieldName, const QString &Value, int RCI, int RRI);
    // "Schüler: <class> <name>, Fach: <subject>[, Kurs: <course>]: "
    QString GetSchuelerInfo(int RRI, bool MitFach, bool MitKurs) const;
    // True when the file holds the text (stored now, or already).
    bool SetFachBemerkung(int RRI, const QString &Text);
    void SetKompetenzen(int RRI, const QStringList &List);
    bool SetTLBemerkung(int RCI, int RRI, const QString &Text);
    // Each asks its deletion question first (when the settings say so).
    void DeleteNote(int RRI);
    void DeleteFehlstunden(int RRI);
    void DeleteuFehlstunden(int RRI);
    void DeleteMahnung(int RRI);
    void DeleteTLBemerkung(int RCI, int RRI);
    // "Filter -": removes the filter condition of the current column or, when it has none,
    // deletes the current cell's value.
    void Action_LDFilterSubExecute();
    // "Kopieren": the current row's grade to every other row shown.
    void Action_NoteCopyExecute();

    // --- remarks and competences -----------------------------------------------------------
    // The remark editor for the subject remark or the partial-grade remark of column RCI, the
    // competence dialog for the row's competences; each stores what its dialog hands back.
    void EditFachBemerkung(int RRI);
    void DeleteFachBemerkung(int RRI);
    void EditTLBemerkung(int RCI, int RRI);
    void EditKompetenzen(int RRI);
    void DeleteKompetenzen(int RRI);
    // The row's stored competence lines or, while it has none, the catalogue lines of its
    // subject and year group (5 to 10).
    void GetKompetenzen(int RRI, QStringList &List) const;

    // --- ending at a request from outside --------------------------------------------------
    // The system or the desktop session asks the program to end (SIGTERM, SIGHUP, logout). Open
    // dialogs are rejected; once the program is back in its main loop (a dialog's caller or a
    // load of the grid finishes first) the window closes as through its close box: an open
    // entry is saved, or given up when refused, the grade file is closed (a packed one packed
    // again) and the settings are written; then the application quits. Boxes that come up on
    // the way are answered as by Escape (one with OK alone by OK), since no one may be there to
    // answer them. A second request while this runs changes nothing. A request that comes while
    // the window is closing already (the teacher closed it and the close asks something) answers
    // that box, and every later one, the same way, and the close runs on to its end.
    void EndOnRequest();
    // The same at once, for an application whose main loop has ended already (it quit without
    // the window closing): nothing is left that could wait.
    void EndBeforeQuit();
    // Whether the start-up has run to its end (it runs once the main loop does).
    bool StartedUp() const { return m_startedUp; }

    // The ribbon button of an action, null when the ribbon has none.
    QToolButton *RibbonButton(QAction *Action) const;

    // The grade row of a real grid row: its index in lstLeistungen, -1 for none.
    int GetLeistungIndex(int RRI) const;
    int GetLeistungID(int RRI) const;
    QString GetLeistungIDStr(int RRI) const;
    bool GetLeistung(int RRI, tLeistung &L) const;
    int GetTLArtID(int RCI) const;
    bool GetTeilLeistung(int RCI, int RRI, tTeilLeistung &TL) const;
    int GetSpalte(const QString &Code) const;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    friend class TestMainWindow;
    friend class TestMainEdit;
    friend class TestMainRemarks;
    friend class TestEditInterop;
    friend class MainWindowFile;
    friend class TestMainDisplay;
    friend class TestMainFilter;
    friend class TestMainGroups;
    friend class MainBench;
    friend class TestMainActions;
    friend class TestMainFile;
    friend class TestNotenEingabeHilfe;
    friend class TestFoerderMassnahmen;

    void FormCreate();
    void BuildActions();
    void BuildRibbon();
    void BuildTab();
    void BuildStatusBar();

    // Start-up and shut-down.
    void WMStartUp();
    // Holds back the window's paints while the start-up changes it (or lets them go again).
    void HoldPaint(bool Hold);
    bool CanCloseProgram(QObject *Sender, const QString &Title, const QString &Question);
    // Ends a running edit of the grade grid before the file is closed, reloaded or replaced: a
    // valid entry is saved (and the teacher told so), a refused one keeps its balloon and the
    // result is False, so the caller leaves the file as it is.
    bool EndOpenEdit();
    void FormClose();
    void EndWhenIdle();
    void EndClosing();
    // Answers the open box, and every box that comes up from now on, as by Escape.
    void AnswerBoxesFromNowOn();
    void ApplicationHint(const QString &Hint);
    void SetCaption(const QString &Caption);
    void UpdateStatusBar();
    void ElideFilePanel();
    void SetActionsEnabled(bool Enabled);
    void atb_ZoomClick();
    bool ZoomKey(int Key, Qt::KeyboardModifiers Modifiers);
    void Action_CloseExecute();
    void CreateSharedLists();
    void FreeSharedLists();
    void TabBarHint(int Tab);

    // The grade grid: columns and loading.
    void InitLeistungsdatenGrid();
    void InitSpalten();
    QString GetColStates(bool UnhideAll);
    bool SetColStates(const QString &States);
    void LoadLeistungsdaten(QString &FN);
    // The one way the window loads the grade file in use (NotenDateiFN): the start-up and every
    // reload (the reload action with its login, the settings, an import's take-over, a restore,
    // the open action). It loads the file and ends as the start-up ends (ShowAsAtStart), so a
    // reloaded window looks as a fresh start on the same file does.
    void LoadNotendatei();
    // The start-up's last steps: the zoom fits the three grids anew, the grade grid shows its
    // left edge, the keypad follows the current row.
    void ShowAsAtStart();
    void ClearLeistungsdaten();
    void ClearGradeLists();
    void FillTeilLeistungen(int RRI);
    void HideLDColumn(int Col, bool Hide);
    void Action_LDEditExecute();
    void EndLoad();
    // The steps of LoadLeistungsdaten, in its order. Each step that can end the load (False)
    // has closed what it opened and left the window as EndLoadEarly leaves it.
    // PrepareLoad: the file in use closed, FN checked to name a grade file (a warning when it
    // is missing or empty).
    bool PrepareLoad(QString &FN);
    // The file connected (a packed one unpacked, FN becoming the unpacked name) and the ribbon
    // buttons that depend on its tables shown or hidden.
    bool OpenLeistungsdaten(QString &FN);
    // The teacher's login to the connected file.
    bool LoginLeistungsdaten(const QString &FN);
    // The file's phrase, grade, points and partial-grade lists, its partial grades and grade rows.
    void ReadLeistungsdatenLists();
    // One grid row per grade row, each cell as the column table gives it (TLDZellInhalt).
    void FillLeistungsdaten();
    // Fixed rows removed when so wished, columns hidden by the display settings.
    void HideLeistungsdaten();
    // Class, name and subject order.
    void SortLeistungsdaten();
    // An empty grade grid and learning-group grid, and EndLoad.
    void EndLoadEarly();

    // Editing the grade grid: the hooks of the cell editor, the window's keys, the selection
    // by Insert and the deleting branch of "Filter -".
    void ConnectEditing();
    void asgLeistungsdatenEditChange(int ACol, int ARow, const QString &Value);
    bool FormKeyDown(QObject *Watched, int Key, Qt::KeyboardModifiers Shift);
    // RemoveBalloon: the double click keeps a balloon that is shown.
    void SelectCellValue(int RRI, int RCI, bool RemoveBalloon = true);
    void DeleteCellValue(int RRI, int RCI);
    bool MustCopyNote(int RRI, bool ClearMode, bool Overwrite) const;
    bool IsValidGrade(QString &Value, int RRI, bool Punkte);
    void AutoSizeLeistungsdaten();

    // Side dialogs opened from the ribbon, print, export and help.
    void ConnectDialogActions();
    void Action_FoerdermassnahmenEditExecute();
    void Action_KlassenArbeitenEditExecute();
    void Action_AboutShowExecute();
    void Action_ModulUpdateCheckExecute();
    void Action_ManualShowExecute();
    void Action_JQVParaEditExecute();
    void Action_EingabeHilfeExecute();
    void Action_LDPrintExecute();
    void Action_LDExportExecute();
    void Action_LDImportExecute();

    // Whether the connected grade file is the one whose login passed in this run: what every
    // action that reads or writes a grade file needs.
    bool HasLoggedInFile() const;
    // HasLoggedInFile, and for the file actions (backup, restore, reload: FileAction) also that
    // NotenDateiFN, which they work on, names that file. When not, the teacher is told that no
    // grade file is open.
    bool RequireLoggedInFile(bool FileAction = false);

    // The file actions: open, close, back up and restore the grade file.
    void ConnectFileActions();
    void Action_GVQDateiOpenExecute();
    void Action_GVQDateiCloseExecute();
    void Action_NotendateiStoreExecute();
    void Action_NotendateiRestoreExecute();
    // Copies the grade file FN to a new time-stamped backup in the backup folder; True when the
    // copy succeeded.
    bool StoreNotendatei(const QString &FN, bool ShowMessages);

    // The grid's click handling and what it drives.
    void asgLeistungsdatenClick();
    void asgLeistungsdatenColumnMoved();
    void ClearLDFilter();
    void ShowFachKompetenzen();
    void InitFachKompetenzen();
    void sgFachKompetenzenColumnSize(int ACol, int Width);
    void sgFachKompetenzenDblClick();
    void UpdateNotenEingabeHilfe(int RRI);
    void CloseNotenEingabeHilfe();
    // Recomputes the grade distribution and the figures of the learning groups from the rows
    // the grade grid shows, and shows both; with AutoSize the grade grid is fitted first.
    void UpdateNotenverteilung(bool AutoSize);

    // How the grade grid shows its cells.
    void ConnectLeistungsdatenDisplay();
    void asgLeistungsdatenGetCellLook(grid::CellLook &L) const;
    grid::SortKind asgLeistungsdatenGetFormat(int ACol) const;
    void asgLeistungsdatenRowUpdate(int OldRow, int NewRow);
    void asgLeistungsdatenRightClickCell(int ACol, int ARow);

    // Filters of the grade grid.
    void ConnectLeistungsdatenFilter();
    void Action_LDFilterAddExecute();
    void Action_LDFilterDoExecute(QObject *Sender);
    void Action_LDFilterDelExecute();
    // RCI and RRI are the cell's real column and row; Sender is the grid for a double click
    // and null for "Filter +".
    void asgLeistungsdatenDblClickCell(QObject *Sender, int RRI, int RCI);
    bool RemoveLDFilterCondition(int RCI);
    // The filter as the teacher left it, by column header, to be set again on the rows of a
    // reloaded file; a condition whose column is gone is dropped.
    struct tLDFilterStand {
        QList<QPair<QString, grid::FilterCondition>> Bedingungen;
        QString Text;
    };
    tLDFilterStand GetLDFilterStand() const;
    void SetLDFilterStand(const tLDFilterStand &Stand);
    void ShowLDFilterText();
    void RefreshAfterFilter();
    void ShowFilterDelButtons(bool Visible);

    // Learning groups and the grade distribution.
    void ConnectLerngruppen();
    void InitLeistungsgruppenGrid();
    void FillLeistungsgruppen();
    void asgLeistungsgruppenGetCellLook(grid::CellLook &L) const;
    void ShowNotenverteilung(const tNotenverteilung &NV);
    void PlaceNotenMarken();
    // The value axis's step for its numbers to stand apart; Max: the range about to be set
    // (-1: the axis's own).
    void FitWertAchse(int Max = -1);

    QStringList m_params;
    QRect AdvPreviewBounds; // the print preview's stored bounds
    QString m_helpFile;
    bool m_closed = false;
    bool m_endRequested = false;
    bool m_startingUp = false;
    bool m_startedUp = false;
    bool m_startUpOver = false; // the start-up ran, to its end or into an exception
    QTimer *m_answerBoxes = nullptr; // answers every box of an end requested from outside
    bool m_paintHeld = false; // the window's paints wait for the start-up
    QString m_lastHint;         // the hint the caption shows
    bool m_hintArrived = false; // whether any hint came yet

    // Fields, in the order the other parts of the window use them.
    QString FensterTitel;
    bool NDAufServerGesichert = false;
    bool ControlsDisabled = false;
    bool LD_Gelesen = false;
    bool NotenSchnellEingabe = false;
    bool ColumnMoved = false;
    QString NSE_V1;
    QString NSE_V2;
    int NSE_RRI = -1;
    QString sFilter;
    QString sColStates;
    bool NeuInst = false;
    bool SchluesselPaarErzeugt = false;
    int KompSpaltenBreite = 0;
};

extern TFJQV *FJQV;

namespace grid {
class PrintPreview;
}

// The print layout of the grade grid: title, date and page number, Arial.
grid::PrintLayout LDPrintLayout();

// Test seam of the grade grid's print preview: while a handler is installed, the print action
// prepares the preview as always and hands it to the handler instead of running it modally; the
// handler drives it and returns its result. An empty handler brings the modal run back. Returns
// the handler installed before.
using LDPrintPreviewHandler = std::function<int(grid::PrintPreview &Preview)>;
LDPrintPreviewHandler SetLDPrintPreviewHandler(LDPrintPreviewHandler Handler);

// --- learning groups and the grade distribution, without a window ---------------------------

// The grade a grade text counts as: the value of its first character, or of the second when
// the first is "E"; 0 when that character is no digit. "2-" counts 2, "E1" 1, "NT" 0.
int NotenZahl(QStringView G);

// The key of a learning group of a grade row with the trimmed cells Klasse, Fach, Kurs and JG:
// a class's subject, a course of a year group, or a working group's course ("_...") alone.
QString LerngruppenSchluessel(const QString &Klasse, const QString &Fach, const QString &Kurs,
                              const QString &JG);

// The first of the groups LGV[0 .. N-1] that a grade row belongs to, counted from 1; -1 for
// none. Subjects, courses and classes are compared exactly; a row without a course belongs to
// the class's group, whatever its course; a "_" course belongs to its group in every class.
int FindLerngruppe(const QList<tNotenverteilung> &LGV, int N, const QString &Klasse, const QString &Fach,
                   const QString &Kurs, const QString &JG);

// The same answers as FindLerngruppe, looked up instead of searched, for many rows.
class TLerngruppenIndex {
public:
    explicit TLerngruppenIndex(const QList<tNotenverteilung> &LGV);
    int Find(QStringView Klasse, QStringView Fach, QStringView Kurs, QStringView JG) const;

private:
    mutable QString m_key;
    QHash<QString, int> m_kurs;     // year group, subject, course
    QHash<QString, int> m_klasse;   // class, subject, any course
    QHash<QString, int> m_ohneJG;   // subject, "_" course, any year group
};

// A value kept for the texts of a row's four group cells (class, subject, course, year group),
// in slots chosen by where the texts are held: enough for the courses of an upper school's
// classes, whose rows, sorted by class, run through hundreds of course combinations. The grade
// grid holds a text that many rows share once, as the rows were read, so the rows of one
// student's subjects find their group here without a key being built; a row whose texts are
// held elsewhere is just not found. The kept texts hold their memory, so an address cannot come
// back holding another text.
template<typename T>
class TGruppenCache {
public:
    // The texts of the four cells where the grid holds them (Grid::cellText).
    using Zellen = std::array<const QString *, 4>;
    const T *Find(const Zellen &Cells) const
    {
        const Slot &s = m_slots[SlotOf(Cells)];
        if (!s.used)
            return nullptr;
        for (std::size_t i = 0; i < Cells.size(); ++i)
            if (s.cells[i].constData() != Cells[i]->constData() || s.cells[i].size() != Cells[i]->size())
                return nullptr;
        return &s.value;
    }
    void Keep(const Zellen &Cells, T Value)
    {
        Slot &s = m_slots[SlotOf(Cells)];
        for (std::size_t i = 0; i < Cells.size(); ++i)
            s.cells[i] = *Cells[i];
        s.value = std::move(Value);
        s.used = true;
    }
    void Clear() { m_slots.assign(Slots, Slot{}); }

private:
    struct Slot {
        std::array<QString, 4> cells;
        T value{};
        bool used = false;
    };
    static std::size_t SlotOf(const Zellen &Cells)
    {
        quint64 h = 0;
        for (const QString *c : Cells)
            h = (h ^ quint64(quintptr(c->constData()))) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h >> (64 - SlotBits));
    }
    static constexpr int SlotBits = 10;
    static constexpr std::size_t Slots = std::size_t(1) << SlotBits;
    std::vector<Slot> m_slots = std::vector<Slot>(Slots);
};

// What each real row of a grade grid counts as: its learning group and its grade. Kept per row
// until the row changes, or the groups or the columns change, so that counting again after one
// edit or a filter change reads the cells of the changed rows only.
class TNotenZeilen {
public:
    struct Zeile {
        quint64 stamp = 0; // the row's stamp when it was read; 0: not read
        int gruppe = -1;   // the group entry from 1, -1 for none
        qint8 note = -1;   // NotenZahl of the trimmed grade, -1 for an empty grade
    };
    // Makes the kept rows fit Grid, the groups LGV and the columns; forgets them all when
    // any of these differ from the last call.
    // LGV must live until the last Row of this count.
    void Prepare(const grid::Grid &Grid, const QList<tNotenverteilung> &LGV);
    const Zeile &Row(int Row);

private:
    QList<Zeile> m_rows;
    const grid::Grid *m_grid = nullptr;
    const QList<tNotenverteilung> *m_lgv = nullptr;
    QStringList m_groups;
    QList<int> m_columns;
    std::optional<TLerngruppenIndex> m_index; // built when a row is read
    TGruppenCache<int> m_recent;              // groups found in m_index, from 1, -1 for none
};

// Counts the grades of the rows Grid shows into NV and, per row of the group grid LGGrid, into
// LGV (one entry per group row; the entries are made anew). Zeilen, when given, keeps what each
// row counts as from one count to the next.
void CalcNotenverteilung(tNotenverteilung &NV, QList<tNotenverteilung> &LGV, const grid::Grid &Grid,
                         const grid::Grid &LGGrid, TNotenZeilen *Zeilen = nullptr);

// Writes the figures of LGV into the rows of the group grid.
// Shown, when given, holds per group row what was last written there and the row's stamp
// after; a row whose stamp and figures are the same is left alone.
struct TLGAnzeige {
    QList<quint64> stamps;
    QList<tNotenverteilung> figures;
};
void ShowLGVerteilung(const QList<tNotenverteilung> &LGV, grid::Grid &LGGrid, TLGAnzeige *Shown = nullptr);

// The step of the chart's value axis up to Max: 1 while that gives at most Steps steps (ten
// unless the room allows fewer), else the first of 2, 5, 10, 20, 50, ... that does.
int WertAchsenSchritt(int Max, int Steps = 10);

// The chart's title for a distribution: "Notenverteilung (Schnitt: 2,50)".
QString NotenverteilungTitel(const tNotenverteilung &NV);
