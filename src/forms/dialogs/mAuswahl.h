#pragma once

// The general selection list: the entries of a list of ListSep entries as the rows of a grid,
// one column per field, from which the teacher picks one entry or checks several.

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace grid {
class Grid;
}

// A set of small column numbers (0 .. 255).
using tSetOfByte = QSet<int>;

class TFAusWahl : public QDialog {
    Q_OBJECT
public:
    // How the dialog ended: the take-over, the cancel button or Esc, the window's close box.
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3 };

    explicit TFAusWahl(QWidget *parent = nullptr);

    QString SpaltenTitel;
    tSetOfByte CA;
    tSetOfByte RA;
    tSetOfByte NT;
    tSetOfByte DT;
    int CBMode = 0;
    int PreSort = 0;
    int AuswahlSpalte = 1;
    bool NurAnzeige = false;
    bool MehrfachAuswahl = false;
    int MSOS = 0;

    QWidget *adpSteuerung;
    QToolBar *atbSteuerung;
    QToolButton *agbWaehlen;
    QToolButton *agbCancel;
    QToolButton *agbExport;
    QToolButton *agbFilterPlus;
    QToolButton *agbFilterClear;
    QToolButton *agbSearch;
    QWidget *apAuswahl;
    QLabel *lbAuswahl;
    QLineEdit *aeAuswahl;
    grid::Grid *sgAuswahl;
    QMenu *apmMehrfachAuswahl;

    void SGAuswahlSetup(const QString &SpaltenTitel, const QStringList &slAuswahlListe, bool MS);
    void MarkiereAuswahl(const QString &Auswahl);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildToolBar(QVBoxLayout *Layout);
    void buildSelectionRow(QVBoxLayout *Layout);
    void buildGrid(QVBoxLayout *Layout);
    void connectSignals();
    void setUpGridLooks();
    bool handleKey(QKeyEvent *event, QObject *target);
    void toggleRow(int row);
    void setAllChecks(int mode); // 0 check, 1 uncheck, 2 invert
    void sortByTitle(int column);
    void showSearchBar();
    void exportGrid();

    int m_sortColumn = -1;
    bool m_sortAscending = true;
};

// The selection list, its choice handed back as a text. See the program's documentation of
// the result modes; an empty text unless the dialog ended with the take-over.
QString SelectFromList(const QStringList &List, const QString &Caption, const QString &Preselect,
                       const QString &SpaltenTitel, bool MehrfachAuswahl, int ResultMode, tSetOfByte CA,
                       tSetOfByte RA, tSetOfByte NT, tSetOfByte DT, int CBMode, int PreSort, bool NurAnzeige);

// The second form: True on a taken-over choice, handed back both as Result and as ResultList.
bool SelectFromListEx(const QStringList &List, const QString &Caption, QString &Result,
                      const QString &SpaltenTitel, bool MehrfachAuswahl, int ResultMode, tSetOfByte CA,
                      tSetOfByte RA, tSetOfByte NT, tSetOfByte DT, int CBMode, int Unused, bool NurAnzeige,
                      int AuswahlSpalte, QStringList &ResultList, const QString &Separator);

// A single choice over List with the given caption, preselection and ";"-separated column
// titles, unsorted: the chosen entry's list index, -1 when the teacher chose none. The program
// installs it at start as the list the phrases of src/shared offer (SetChooseFromListHandler).
int ChooseFromList(const QStringList &List, const QString &Caption, const QString &Preselect,
                   const QString &SpaltenTitel);

// Test seam: while a handler is installed, both functions build and prepare the dialog as
// always and hand it to the handler instead of running it modally; the handler drives the real
// widgets and returns the modal result the run ended with (TFAusWahl::mrOk, mrAbort or
// mrCancel). An empty handler brings the modal run back. Returns the handler installed before.
using AuswahlHandler = std::function<int(TFAusWahl &Form)>;
AuswahlHandler SetAuswahlHandler(AuswahlHandler Handler);
