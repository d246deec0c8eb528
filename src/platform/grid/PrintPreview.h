#pragma once

#include "platform/grid/GridTypes.h"

#include <QDialog>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace grid {

class Grid;

// The print preview of a grid: the pages as they will be printed, page by page, with buttons
// to turn the pages, set the printer up, print and close. It stays open after printing.
class PrintPreview : public QDialog {
    Q_OBJECT
public:
    PrintPreview(const Grid &grid, QPrinter *printer, const PrintLayout &layout, QWidget *parent = nullptr);

    QPrintPreviewWidget *preview() const { return m_preview; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *setupButton() const { return m_setup; }
    QPushButton *closeButton() const { return m_close; }
    QString pageText() const;

    // Replaces the printer dialog that "Drucken" shows before printing; the hook answers
    // whether to print. Lets tests print without a modal dialog.
    void setPrintDialogHook(std::function<bool(QPrinter *)> hook) { m_printHook = std::move(hook); }

private:
    void updatePage();

    const Grid &m_grid;
    QPrinter *m_printer;
    PrintLayout m_layout;
    QPrintPreviewWidget *m_preview;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_print;
    QPushButton *m_setup;
    QPushButton *m_close;
    QLabel *m_page;
    std::function<bool(QPrinter *)> m_printHook;
};

} // namespace grid
