#pragma once

// The grade keypad: a small window with one button per grade code. A click enters that grade
// into the grade cell of the grade grid's current row, exactly as typing it there would, and
// moves one row down. The program's only window that is not modal; it never takes the
// keyboard focus from the grade grid.

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

class TfNotenEingabeHilfe : public QWidget {
public:
    TfNotenEingabeHilfe();

    QString NotenAuswahl;          // "x," + every key of slNoten2, each followed by ","
    QString NotenAuswahlErweitert; // "x," + every key of slNoten, each followed by ","
    QString NotenAuswahlAG;        // the grades of a whole-group course
    bool FensterIstAusgerichtet = false;
    QString AuswahlNoten; // the grades enabled now, comma-separated

    QWidget *asgNoten = nullptr;
    // In the order of their cells: row by row, three to a row.
    QList<QPushButton *> Buttons;

    void agb_1pClick(QPushButton *Button);
    void UpdateNotenButtons(bool Force);
    // The button of a caption ("x" for the delete button); null when there is none.
    QPushButton *Button(const QString &Caption) const;
    int RowHeight() const { return m_rowHeight; }

    // Set by CloseNotenEingabeHilfe: only then may the window close.
    bool CloseAllowed = false;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void InitNotenAuswahl();
    void SetUpasgNoten();
    void PlaceButtons();
    int CurrentLeistungIndex(int Row) const;
    QString GetNotenAuswahl() const;

    int m_rowHeight = 0;
    int m_colWidth = 0;
};

// The one keypad, null while none is shown.
extern TfNotenEingabeHilfe *fNotenEingabeHilfe;

// Creates the keypad when there is none, sets its caption to Caption + ": " + Text and enables
// the grades of the grade grid's current row.
void ShowNotenEingabeHilfe(const QString &Caption, const QString &Text);
// Stores the keypad's bounds and closes it; nothing when there is none.
void CloseNotenEingabeHilfe();
