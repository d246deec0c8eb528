#pragma once

#include "platform/grid/ExportSource.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

namespace testsupport {

// A grid as the export writers see it, held in memory: rows of texts (header rows first),
// a default style and per-cell overrides, column widths in pixels, the key columns.
class MemoryExportSource : public grid::ExportSource {
public:
    MemoryExportSource() = default;
    MemoryExportSource(const QList<QStringList> &rows, int fixedRows = 1);

    void setRows(const QList<QStringList> &rows, int fixedRows = 1);
    void setStyle(int row, int column, const grid::CellStyle &style);
    void setColumnWidth(int column, int pixels);
    void setKeyColumns(const QList<int> &columns) { m_keys = columns; }

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override;
    int fixedRowCount() const override { return m_fixedRows; }
    QString text(int row, int column) const override;
    grid::CellStyle style(int row, int column) const override;
    int columnWidth(int column) const override;
    QList<int> keyColumns() const override { return m_keys; }

private:
    QList<QStringList> m_rows;
    int m_fixedRows = 1;
    QHash<QPair<int, int>, grid::CellStyle> m_styles;
    QHash<int, int> m_widths;
    QList<int> m_keys;
};

// A small grade table with umlauts, a character outside Latin-1, numbers of several shapes,
// markup characters, an empty cell and a multi-line cell; row 1 is red on yellow in bold.
MemoryExportSource sampleGradeSource();

} // namespace testsupport
