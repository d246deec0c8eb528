// Editing a grid's cells: which cell may be edited, the running edit, and the balloon that
// shows why an entry was refused.

#include "platform/grid/Grid.h"

#include "platform/grid/Balloon.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QLineEdit>

namespace grid {

void Grid::setEditable(bool editable)
{
    m_model->setEditable(editable);
    m_view->viewport()->update();
}

bool Grid::editable() const
{
    return m_model->editable();
}

bool Grid::canEdit(int column, int row) const
{
    if (!editable() || row < fixedRows() || column < fixedColumns() || hasCheckBox(column, row))
        return false;
    return !m_canEdit || m_canEdit(column, row);
}

bool Grid::editCell(int column, int row)
{
    const int shown = m_model->shownIndexOfReal(row);
    if (shown < 0 || !canEdit(column, row))
        return false;
    setCurrentCell(column, row);
    m_view->setFocus();
    const QModelIndex index = m_model->index(shown, column);
    m_view->edit(index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor())) {
        edit->deselect();
        edit->end(false);
        return true;
    }
    return false;
}

bool Grid::isEditing() const
{
    return m_view->editing();
}

bool Grid::commitEdit()
{
    if (!isEditing())
        return true;
    bool taken = false;
    const QMetaObject::Connection c = connect(this, &Grid::cellEdited, this, [&taken] { taken = true; });
    m_view->finishEdit();
    disconnect(c);
    return taken;
}

QWidget *Grid::editor() const
{
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? m_view->indexWidget(index) : nullptr;
}

void Grid::setInvalidEntry(const QString &title, const QString &text)
{
    m_invalidTitle = title;
    m_invalidText = text;
}

void Grid::showBalloon(int column, int row, const QString &title, const QString &text)
{
    const QRect r = cellRect(column, row);
    QPoint anchor;
    if (row < fixedRows())
        anchor = m_header->viewport()->mapToGlobal(r.bottomLeft());
    else
        anchor = m_view->viewport()->mapToGlobal(r.bottomLeft());
    // Most grids never refuse an entry: the balloon is made when it is first needed, so a
    // window of several grids does not build one for each before it can show itself.
    if (!m_balloon) {
        m_balloon = new Balloon(this);
        connect(this, &Grid::currentCellChanged, m_balloon, &Balloon::dismiss);
    }
    m_balloon->showAt(anchor, title, text);
}

void Grid::hideBalloon()
{
    if (m_balloon)
        m_balloon->hide();
}
bool Grid::balloonVisible() const
{
    return m_balloon && m_balloon->isVisible();
}
QString Grid::balloonTitle() const
{
    return m_balloon ? m_balloon->title() : QString();
}
QString Grid::balloonText() const
{
    return m_balloon ? m_balloon->text() : QString();
}

} // namespace grid
