// Filters of a grid: the conditions that hide rows, and the drop-down list of a column's
// values that sets one.

#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/os/Locale.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace grid {

void Grid::setMatcher(WildcardMatcher matcher)
{
    m_model->setMatcher(std::move(matcher));
}

// restoreCurrent runs before the header is repainted and before listeners hear filterChanged.
void Grid::applyFilterChange()
{
    restoreCurrent();
    m_header->viewport()->update();
    emit filterChanged();
}

// The condition is appended even when its column already has one. While filtering is off,
// conditions are only stored; they take effect when setFilterActive turns it on.
void Grid::addFilter(const FilterCondition &condition)
{
    QList<FilterCondition> f = m_model->filters();
    f.append(condition);
    m_model->setFilters(f);
    if (filterActive())
        applyFilterChange();
}

// Removes only the first condition for the column, and returns true even when filtering is off and
// nothing visible changes.
bool Grid::removeFilter(int column)
{
    QList<FilterCondition> f = m_model->filters();
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i].column == column) {
            f.removeAt(i);
            m_model->setFilters(f);
            if (filterActive())
                applyFilterChange();
            return true;
        }
    }
    return false;
}

bool Grid::hasFilter(int column) const
{
    for (const FilterCondition &c : m_model->filters())
        if (c.column == column)
            return true;
    return false;
}

void Grid::clearFilters()
{
    m_model->setFilters({});
    if (filterActive())
        applyFilterChange();
}

QList<FilterCondition> Grid::filters() const
{
    return m_model->filters();
}

// Refreshes even when the state does not change.
void Grid::setFilterActive(bool active)
{
    m_model->setFilterActive(active);
    applyFilterChange();
}

bool Grid::filterActive() const
{
    return m_model->filterActive();
}

void Grid::setFilterDropDowns(bool on)
{
    m_dropDowns = on;
    // Turning drop-downs off also closes an open list.
    if (!on && m_popup)
        m_popup->hide();
    m_header->viewport()->update();
}

QWidget *Grid::filterPopup() const
{
    return m_popup;
}

// The list is rebuilt on every opening and the previous popup is deleted. WA_DeleteOnClose is off,
// so a hidden popup stays in m_popup until the next opening.
void Grid::openFilterDropDown(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    delete m_popup;
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose, false);
    popup->setFrameShape(QFrame::Box);
    m_popup = popup;
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *list = new QListWidget(popup);
    list->setObjectName(QStringLiteral("filterList"));
    layout->addWidget(list);

    // The column's values as shown, without repeats, in the column's text order.
    QStringList values;
    {
        QSet<QString> seen;
        // Reads every row after the fixed ones, not only the shown ones, so values hidden by a
        // filter can still be picked.
        for (int r = fixedRows(); r < rowCount(); ++r) {
            const QString t = displayText(column, r).trimmed();
            if (!seen.contains(t)) {
                seen.insert(t);
                values.append(t);
            }
        }
        std::sort(values.begin(), values.end(), os::textCollator());
    }
    QStringList chosen;
    // Conditions without values are ignored; when several match, the last one gives the checks.
    for (const FilterCondition &c : m_model->filters())
        if (c.column == column && !c.values.isEmpty())
            chosen = c.values;

    // Row 0 is the plain, uncheckable "all" item; the values start at row 1.
    list->addItem(m_allText);
    for (const QString &v : values) {
        auto *item = new QListWidgetItem(v, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(v) ? Qt::Checked : Qt::Unchecked);
    }
    connect(list, &QListWidget::itemClicked, this, [this, column, popup](QListWidgetItem *item) {
        // Only the "all" item acts on a click. It drops the column's value conditions, turns
        // filtering on and closes the list.
        if (item->listWidget()->row(item) != 0)
            return;
        QList<FilterCondition> f = m_model->filters();
        f.removeIf([column](const FilterCondition &c) { return c.column == column && !c.values.isEmpty(); });
        m_model->setFilters(f);
        m_model->setFilterActive(true);
        applyFilterChange();
        popup->hide();
    });
    // Connected after the items are filled, so their first check states do not fire it. Each
    // change rebuilds the column's value condition from all checked items, and with none checked
    // the condition is removed.
    connect(list, &QListWidget::itemChanged, this, [this, column, list](QListWidgetItem *) {
        QStringList picked;
        for (int i = 1; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                picked.append(list->item(i)->text());
        QList<FilterCondition> f = m_model->filters();
        f.removeIf([column](const FilterCondition &c) { return c.column == column && !c.values.isEmpty(); });
        if (!picked.isEmpty()) {
            FilterCondition c;
            c.column = column;
            c.values = picked;
            f.append(c);
        }
        m_model->setFilters(f);
        m_model->setFilterActive(true);
        applyFilterChange();
    });

    // The popup sits under the column's header section, as wide as the section but at least 160,
    // and 220 high.
    const int x = m_header->sectionViewportPosition(column);
    popup->resize(std::max(160, m_header->sectionSize(column)), 220);
    popup->move(m_header->viewport()->mapToGlobal(QPoint(x, m_header->height())));
    popup->show();
}

} // namespace grid
