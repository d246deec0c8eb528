// Searching a grid: the search bar under it, the cells that match, and stepping from match
// to match.

#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/SearchFooter.h"

#include <QLineEdit>

namespace grid {

// The footer owns the search text, the match-case choice and the highlight toggle, and every query
// here reads them again, so nothing is cached between calls. A cell matches by its displayed text,
// as a prefix when m_searchAtStart is set or anywhere in the text otherwise. Cells are checked
// over the shown rows in display order and the visible columns in their on-screen order. Showing
// the bar moves focus to its field, and hiding it returns focus to the view. A repaint follows
// either way, so highlights appear or vanish.
void Grid::showSearch(bool show)
{
    m_footer->setVisible(show);
    if (show)
        m_footer->focusSearch();
    else
        m_view->setFocus();
    m_view->viewport()->update();
}

bool Grid::searchVisible() const
{
    return m_footer->isVisible();
}

void Grid::setSearchAlwaysHighlight(bool always)
{
    m_alwaysHighlight = always;
    m_view->viewport()->update();
}

bool Grid::cellMatchesSearch(int column, int row) const
{
    // Highlighting needs the bar open and either the footer's toggle or m_alwaysHighlight; an
    // empty needle matches no cell rather than every cell.
    if (!m_footer->isVisible() || (!m_alwaysHighlight && !m_footer->highlight()))
        return false;
    const QString needle = m_footer->searchText();
    if (needle.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = m_footer->matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString text = displayText(column, row);
    return m_searchAtStart ? text.startsWith(needle, cs) : text.contains(needle, cs);
}

namespace {
// A match is kept by its shown-row index, not its real row, so hits stay in on-screen order.
struct Hit {
    int display;
    int column;
};
} // namespace

int Grid::matchCount() const
{
    const QString needle = m_footer->searchText();
    if (needle.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = m_footer->matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int n = 0;
    const QList<int> cols = visibleColumns();
    // Fixed rows come first among the shown rows, so starting at fixedRows() skips them unless
    // m_searchFixed is set.
    for (int d = m_searchFixed ? 0 : fixedRows(); d < shownRowCount(); ++d) {
        const int row = realRow(d);
        for (int c : cols) {
            const QString text = displayText(c, row);
            if (m_searchAtStart ? text.startsWith(needle, cs) : text.contains(needle, cs))
                ++n;
        }
    }
    return n;
}

bool Grid::findNext(bool forward)
{
    const QString needle = m_footer->searchText();
    if (needle.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = m_footer->matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QList<int> cols = visibleColumns();
    QList<Hit> hits;
    for (int d = m_searchFixed ? 0 : fixedRows(); d < shownRowCount(); ++d) {
        const int row = realRow(d);
        for (int c : cols) {
            const QString text = displayText(c, row);
            if (m_searchAtStart ? text.startsWith(needle, cs) : text.contains(needle, cs))
                hits.append({d, c});
        }
    }
    if (hits.isEmpty()) {
        m_footer->setResult(0, 0);
        return false;
    }
    const int curDisplay = displayRow(m_curRow);
    const int curVisual = int(cols.indexOf(m_curColumn));
    // The current cell counts as passed, so a forward step never lands on it again. For example,
    // from shown row 3, visual column 2, the step takes the first hit after that cell; when there
    // is none, it wraps to hits[0].
    auto before = [&](const Hit &h) {
        const int v = int(cols.indexOf(h.column));
        return h.display < curDisplay || (h.display == curDisplay && v <= curVisual);
    };
    qsizetype pick = -1;
    if (forward) {
        for (qsizetype i = 0; i < hits.size() && pick < 0; ++i)
            if (!before(hits[i]))
                pick = i;
        if (pick < 0)
            pick = 0;
    } else {
        for (qsizetype i = hits.size() - 1; i >= 0 && pick < 0; --i) {
            const Hit &h = hits[i];
            const int v = int(cols.indexOf(h.column));
            // The strict compare skips the current cell going back as well; with no earlier hit,
            // the search wraps to the last one.
            if (h.display < curDisplay || (h.display == curDisplay && v < curVisual))
                pick = i;
        }
        if (pick < 0)
            pick = hits.size() - 1;
    }
    const Hit &h = hits[pick];
    const int row = realRow(h.display);
    if (row >= fixedRows()) {
        setCurrentCell(h.column, row);
    } else {
        m_curRow = row; // a title cell: remembered as the search position only
        m_curColumn = h.column;
    }
    // The footer gets a 1-based place and the total: the third of seven hits reports 3 and 7.
    m_footer->setResult(int(pick) + 1, int(hits.size()));
    return true;
}

} // namespace grid
