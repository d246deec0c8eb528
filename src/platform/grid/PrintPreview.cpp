/*
 * Shows a grid's pages in a dialog before printing. The preview widget draws on the given printer
 * and asks for pages through paintRequested, which the grid's print answers with the stored
 * layout. The page buttons step the preview's current page, and updatePage rewrites the
 * "page/count" label and enables the buttons that have somewhere to go. The page setup refreshes
 * the preview after it is accepted; Print asks the hook, or else a print dialog, then prints and
 * always refreshes the preview. The grid is held by reference and the printer by pointer, so both
 * must outlive the dialog.
 */
#include "platform/grid/PrintPreview.h"

#include "platform/grid/Grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace grid {

PrintPreview::PrintPreview(const Grid &grid, QPrinter *printer, const PrintLayout &layout, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_printer(printer), m_layout(layout)
{
    setWindowTitle(layout.previewCaption);
    auto *layoutV = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_previous = new QPushButton(layout.previousText, this);
    m_next = new QPushButton(layout.nextText, this);
    m_page = new QLabel(this);
    m_print = new QPushButton(layout.printText, this);
    m_setup = new QPushButton(layout.setupText, this);
    m_close = new QPushButton(layout.closeText, this);
    bar->addWidget(m_previous);
    bar->addWidget(m_next);
    bar->addWidget(m_page);
    bar->addStretch();
    bar->addWidget(m_setup);
    bar->addWidget(m_print);
    bar->addWidget(m_close);
    layoutV->addLayout(bar);
    m_preview = new QPrintPreviewWidget(printer, this);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    layoutV->addWidget(m_preview, 1);
    resize(800, 900);

    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *p) { m_grid.print(p, m_layout); });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &PrintPreview::updatePage);
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        updatePage();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        updatePage();
    });
    connect(m_setup, &QPushButton::clicked, this, [this] {
        QPageSetupDialog dialog(m_printer, this);
        if (dialog.exec() == QDialog::Accepted)
            m_preview->updatePreview();
    });
    connect(m_print, &QPushButton::clicked, this, [this] {
        bool go = false;
        // The hook stands in for the print dialog; its answer decides whether printing happens.
        if (m_printHook) {
            go = m_printHook(m_printer);
        } else {
            QPrintDialog dialog(m_printer, this);
            go = dialog.exec() == QDialog::Accepted;
        }
        if (go)
            m_grid.print(m_printer, m_layout);
        m_preview->updatePreview();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    m_preview->updatePreview();
    updatePage();
}

QString PrintPreview::pageText() const
{
    return m_page->text();
}

void PrintPreview::updatePage()
{
    const int page = m_preview->currentPage();
    const int count = m_preview->pageCount();
    m_page->setText(QString::number(page) + u'/' + QString::number(count));
    // For page 1 of 3, the label reads "1/3", Previous is off and Next is on.
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < count);
}

} // namespace grid
