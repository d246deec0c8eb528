#pragma once

#include "platform/grid/TableLayout.h"

#include <QIcon>
#include <QList>
#include <QPointF>

#include <functional>

class QPaintDevice;
class QPainter;

namespace grid {

// Paints a laid-out table page by page on a paint device (the PDF writer, a printer or the
// print preview). Each column page of the layout runs over as many pages as its rows need, the
// header rows at the top of every page. Every cell keeps its inner margin and wraps its text
// between words; a row taller than a page goes on over the next pages, cut between two lines
// of text, so no line is cut in two, lost or drawn twice.
class TablePainter {
public:
    // Optional picture drawn before a cell's text (the printout shows the screen's icons).
    using IconOf = std::function<QIcon(int row, int column)>;

    // bodyHeight: the height the table may take on each page, in the device's units.
    TablePainter(const ExportSource &source, const TableLayout &layout, const TableLayoutRules &rules,
                 QPaintDevice *device, qreal bodyHeight, IconOf icon = {});

    int pageCount() const { return int(m_pages.size()); }
    // The width of the table on the page, in the device's units.
    qreal pageWidth(int page) const;
    // Paints one page with the table's top left corner at topLeft (device units).
    void paintPage(QPainter &painter, int page, const QPointF &topLeft) const;

private:
    struct Piece {
        int row;
        qreal from; // the part of the row on this page, from the row's top
        qreal to;
    };
    struct Page {
        int columnPage;
        QList<Piece> pieces;
    };
    struct CellText;

    CellText layOut(int columnPage, int row, int i, qreal rowHeight) const;
    qreal cellHeight(int columnPage, int row, int i) const;
    qreal rowHeight(int columnPage, int row) const;
    qreal bestCut(int columnPage, int row, qreal rowHeight, qreal from, qreal to) const;
    void paintPiece(QPainter &painter, int columnPage, const Piece &piece, const QPointF &at) const;
    qreal textWidth(int columnPage, int i, bool withIcon) const;
    qreal iconSize(int row, int column) const;

    const ExportSource &m_source;
    TableLayout m_layout;
    TableLayoutRules m_rules;
    QPaintDevice *m_device;
    IconOf m_icon;
    qreal m_unit; // device units per point
    QList<Page> m_pages;
    QList<QList<qreal>> m_heights; // per column page, per row
};

} // namespace grid
