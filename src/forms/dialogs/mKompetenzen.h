#pragma once

// The competence dialog: for one grade row, the level reached in each competence of the
// subject. It edits the competence lines handed in and hands them back; it never touches the
// grade file.
//
// A competence line is a catalogue line (fields separated by KDel; field 2 the subject, field 3
// the competence), optionally followed by its assessment KDel + "KN:" + level (1 to 4) + ":" +
// value ("X", "1", "2" or "3").

#include "records/ctvbase2.h"
#include "platform/grid/GridTypes.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QSlider;
class QToolBar;
class QToolButton;

namespace grid {
class Grid;
}

class TFKompetenzen : public QDialog {
    Q_OBJECT
public:
    explicit TFKompetenzen(QWidget *parent = nullptr);
    ~TFKompetenzen() override;

    bool NoEdit = false;
    QString CellBak;
    QStringList slKompetenzen; // the lines without their tails, in the order they came
    QChar KDel = u'|';
    QStringList slKErlaubt;
    QString FensterTitel;
    int KompSpaltenBreite = 0;

    QToolBar *atbSteuerung;
    QToolButton *agb_Save;
    QToolButton *agb_Abort;
    QToolButton *agb_Export;
    QToolButton *agb_Print;
    QSlider *atb_Zoom;
    grid::Grid *sgKompetenzen;

    // The lines as the grid now assesses them, in the order they came.
    QStringList Lines() const;
    bool GridChanged() const { return m_changed; }
    QString GetCellHint(int ARow, int ACol, const QString &Default) const;
    void DisplayHint(const QString &Hint);
    void atb_ZoomChange();
    grid::PrintLayout PrintLayout() const;
    void agb_PrintClick();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    bool sgKompetenzenCellValidate(int ACol, int ARow, QString &Value);
    void sgKompetenzenEditCellDone(int ACol, int ARow);
    void sgKompetenzenDblClickCell(int ACol, int ARow);
    bool handleKey(QKeyEvent *event);

    bool m_changed = false;
};

// Opens the competence dialog on List. True when it ended with OK; List then holds the lines
// rebuilt from the grid, in the order they came; otherwise it is left as it came.
// KompetenzFenster is read before showing and written back afterwards.
bool ExecuteKompetenzen(const QString &Caption, QStringList &List, QChar KDel, bool NoEdit,
                        tFormular &KompetenzFenster);

// Test seam: while a handler is installed, ExecuteKompetenzen builds and prepares the dialog
// as always and hands it to the handler instead of running it modally; the handler drives the
// real widgets and returns the dialog's result. An empty handler brings the modal run back.
// Returns the handler installed before.
using ExecuteKompetenzenHandler = std::function<int(TFKompetenzen &Form)>;
ExecuteKompetenzenHandler SetExecuteKompetenzenHandler(ExecuteKompetenzenHandler Handler);
