/*
 * Serves export writers a table held in memory. Texts come from the row lists, styles from
 * per-cell overrides or from a default that marks the fixed rows, and widths from a per-column map
 * with a fallback. Rows may differ in length: the widest row sets the column count and missing
 * cells read as empty. sampleGradeSource fills one with a fixed six-column sample.
 */
#include "MemoryExportSource.h"

namespace testsupport {

MemoryExportSource::MemoryExportSource(const QList<QStringList> &rows, int fixedRows)
{
    setRows(rows, fixedRows);
}

void MemoryExportSource::setRows(const QList<QStringList> &rows, int fixedRows)
{
    m_rows = rows;
    m_fixedRows = fixedRows;
}

void MemoryExportSource::setStyle(int row, int column, const grid::CellStyle &style)
{
    // insert replaces any earlier style for the same cell.
    m_styles.insert({row, column}, style);
}

void MemoryExportSource::setColumnWidth(int column, int pixels)
{
    m_widths.insert(column, pixels);
}

int MemoryExportSource::columnCount() const
{
    // For rows of 6 and 4 cells the result is 6 columns.
    qsizetype n = 0;
    for (const QStringList &r : m_rows)
        n = std::max(n, r.size());
    return int(n);
}

QString MemoryExportSource::text(int row, int column) const
{
    // at() expects a row below rowCount(); only the column may run past the end of a short row.
    const QStringList &r = m_rows.at(row);
    return column < r.size() ? r.at(column) : QString();
}

grid::CellStyle MemoryExportSource::style(int row, int column) const
{
    // An override replaces the whole default, including the fixed-row shading.
    const auto it = m_styles.constFind({row, column});
    if (it != m_styles.constEnd())
        return *it;
    grid::CellStyle s;
    s.font = QFont(QStringLiteral("Arial"), 10);
    // Rows 0 to fixedRows-1 are grey and bold; with fixedRows 0 no row is.
    if (row < m_fixedRows) {
        s.background = QColor(0xE0, 0xE0, 0xE0);
        s.font.setBold(true);
    }
    return s;
}

int MemoryExportSource::columnWidth(int column) const
{
    // A column without a set width is 80 pixels wide.
    return m_widths.value(column, 80);
}

MemoryExportSource sampleGradeSource()
{
    MemoryExportSource src({
        {"Klasse", "Name", "Fach", "Note", "Punkte", "Bemerkung"},
        {"10a", "Müller, Jürgen", "Deutsch", "2+", "11", "Größe & <Stärke>"},
        {"10a", "Øresund, Ærø", "Mathe", "3", "8,5", "\"zitiert\"; mit Semikolon"},
        {"10b", "Łukasz Żółć", "Englisch", "1", "12,50", ""},
        {"10b", "Weiß, Änne", "Physik", "4-", "007", "erste Zeile\nzweite Zeile"},
    });
    grid::CellStyle red;
    red.font = QFont(QStringLiteral("Arial"), 12);
    red.font.setBold(true);
    red.foreground = QColor(0xC0, 0x00, 0x00);
    red.background = QColor(0xFF, 0xFF, 0x80);
    red.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Row 1 is the first data row, below the single header row.
    for (int c = 0; c < 6; ++c)
        src.setStyle(1, c, red);
    grid::CellStyle wrap;
    wrap.font = QFont(QStringLiteral("Times New Roman"), 9);
    wrap.font.setItalic(true);
    wrap.wordWrap = true;
    // Cell (4,5) holds the two-line remark, so the wrapping style applies there.
    src.setStyle(4, 5, wrap);
    src.setColumnWidth(1, 160);
    src.setColumnWidth(5, 220);
    return src;
}

} // namespace testsupport
