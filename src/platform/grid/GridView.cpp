/*
 * GridView, GridDelegate and FilterHeader are the widgets inside a Grid. Each keeps a pointer back
 * to the grid and reads its model, current cell, hooks and flags directly. Mouse, key and tooltip
 * input on the view is turned from a shown row into a real row through realRowOfShown before it
 * reaches the grid's checks, signals or row moves. The delegate paints each cell from the look the
 * grid builds and edits it with a line editor; on commit it runs the grid's validation hook and
 * leaves m_lastEntryRefused set for the view's closeEditor to consume. More than one GridView may
 * exist, and only the one that is the grid's m_view reports current-cell changes and fits the
 * scroll ranges.
 */
#include "platform/grid/GridView.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace grid {

namespace {

// Hints break their lines with CR (as the stored remarks do); a tooltip needs LF.
QString tooltipText(QString hint)
{
    // CRLF pairs go first so each becomes one LF: "a\r\nb" gives "a\nb", while replacing lone CRs
    // first would give "a\n\nb".
    hint.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    hint.replace(u'\r', u'\n');
    return hint;
}

} // namespace

// --- GridView ------------------------------------------------------------------------------

GridView::GridView(Grid *grid) : QTableView(grid), m_grid(grid) {}

// Only a real edit request passes through canEdit here: one with a trigger, on a cell without a
// check box and without a persistent editor. A refusal returns false before the base class can
// open an editor; any other request goes straight to the base class.
bool GridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && trigger != QAbstractItemView::NoEditTriggers &&
        !(index.flags() & Qt::ItemIsUserCheckable) && !isPersistentEditorOpen(index)) {
        // The index row is the shown row, and canEdit takes the real row.
        const int row = m_grid->m_model->realRowOfShown(index.row());
        if (!m_grid->canEdit(index.column(), row))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The base class scrolls first, and this only corrects the result. It does so only on the main
    // view while the frozen view shows, and only for columns right of the fixed ones, since the
    // frozen view draws those itself.
    QTableView::scrollTo(index, hint);
    // A cell must not end up under the fixed columns laid over the left edge.
    QTableView *frozen = m_grid->m_frozen;
    if (this != m_grid->m_view || !frozen->isVisible() || !index.isValid() ||
        index.column() < m_grid->fixedColumns())
        return;
    const QRect r = visualRect(index);
    // With a frozen width of 120 and a cell left edge of 80, the value drops by 40, so the cell
    // starts at 120.
    if (r.left() < frozen->width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozen->width() - r.left()));
}

void GridView::updateGeometries()
{
    // The base class sets the ranges first; the loop below can only raise the maximum, never lower
    // it.
    QTableView::updateGeometries();
    if (this != m_grid->m_view)
        return;
    // Scrolled fully to the right, the first column beside the fixed columns laid over the left
    // edge must start at their edge, not under them: the range goes on to the first column
    // start that lets the last column still end inside the viewport.
    const int fixed = std::min(m_grid->fixedColumns(), m_grid->columnCount());
    QScrollBar *bar = horizontalScrollBar();
    // Without fixed columns, or with nothing to scroll, the base range stands.
    if (fixed <= 0 || bar->maximum() <= 0)
        return;
    const QHeaderView *h = horizontalHeader();
    // edge is the width of the visible fixed columns, the strip of the viewport the frozen view
    // covers.
    int edge = 0;
    for (int c = 0; c < fixed; ++c)
        if (!h->isSectionHidden(c))
            edge += h->sectionSize(c);
    // Sections are walked in visual order, skipping fixed and hidden ones. With an edge of 100, a
    // base maximum of 250 and columns starting at 200, 300 and 400, the offsets are 100, 200 and
    // 300. The first one that reaches 250 is 300, so at the new maximum the column at 400 starts
    // right at the edge. If no offset reaches the maximum, it is left unchanged.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical < fixed || h->isSectionHidden(logical))
            continue;
        const int offset = h->sectionPosition(logical) - edge;
        if (offset >= bar->maximum()) {
            bar->setMaximum(offset);
            return;
        }
    }
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Exactly Ctrl+C and Ctrl+V, with no other modifier, go to the grid only while m_clipboard is
    // set; in every other case the keys fall through to the base class.
    if (m_grid->m_clipboard && event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_C) {
            m_grid->copySelection();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_V) {
            m_grid->paste();
            event->accept();
            return;
        }
    }
    // Space toggles a check box of the current cell, as a click on it does.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // currentColumn and currentRow are the grid's stored cell, kept in real rows by
        // currentChanged. Without a check box there, Space falls through to the base class.
        const int col = m_grid->currentColumn();
        const int row = m_grid->currentRow();
        if (m_grid->hasCheckBox(col, row)) {
            m_grid->setChecked(col, row, !m_grid->isChecked(col, row));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    // A right click never reaches the base class, so it changes neither the current cell nor the
    // selection. It is swallowed even off any cell, where no signal is sent.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            emit m_grid->cellRightClicked(index.column(), m_grid->m_model->realRowOfShown(index.row()));
        event->accept();
        return;
    }
    // Drag state is reset on every press, so a start from an earlier press never carries over.
    m_dragFrom = -1;
    m_dragging = false;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A left press on a row the grid will not let the cursor move to is swallowed, so the
        // current cell stays put. moveCursor makes the same check for keys.
        if (index.isValid() && !m_grid->rowChangeAllowed(m_grid->m_model->realRowOfShown(index.row()))) {
            event->accept();
            return;
        }
    }
    // Only the start of a possible drag is recorded here; the base class still gets the press, so
    // the cell is selected as usual.
    if (event->button() == Qt::LeftButton && m_grid->m_rowDragColumn >= 0) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.column() == m_grid->m_rowDragColumn) {
            m_dragFrom = m_grid->m_model->realRowOfShown(index.row());
            m_dragStart = event->position().toPoint();
        }
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom >= 0 && (event->buttons() & Qt::LeftButton)) {
        // The drag begins only once the pointer has moved the platform's start-drag distance,
        // measured as a Manhattan length. Until then, moves go to the base class. Once the drag
        // begins, they no longer do, so the selection stops following the pointer.
        if (!m_dragging && (event->position().toPoint() - m_dragStart).manhattanLength() >=
                               QApplication::startDragDistance()) {
            m_dragging = true;
            viewport()->setCursor(Qt::SizeVerCursor);
        }
        if (m_dragging) {
            event->accept();
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    // The cursor and the drag state are cleared before the move. The event is swallowed whether or
    // not a row moves.
    if (m_dragging) {
        viewport()->unsetCursor();
        m_dragging = false;
        const QModelIndex target = indexAt(event->position().toPoint());
        const int from = m_dragFrom;
        m_dragFrom = -1;
        if (target.isValid()) {
            const int to = m_grid->m_model->realRowOfShown(target.row());
            // The drop must land on a cell in another real row, at or below the fixed rows; rows
            // are never dropped among the fixed rows.
            if (to != from && to >= m_grid->fixedRows()) {
                const int column = m_grid->currentColumn();
                m_grid->moveRow(from, to);
                // The current cell goes to row to, keeping its column, or column 0 when there was
                // none (-1).
                m_grid->setCurrentCell(column < 0 ? 0 : column, to);
                emit m_grid->rowMoved(from, to);
            }
        }
        event->accept();
        return;
    }
    // A release with no drag active only clears a pending start.
    m_dragFrom = -1;
    QTableView::mouseReleaseEvent(event);
}

bool GridView::viewportEvent(QEvent *event)
{
    // The grid-wide hint is the default, and a cell's Hint look replaces it when that is not
    // empty. cellHint is emitted only over a cell. The event is always consumed, so the base class
    // never shows its own tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        QString hint = m_grid->gridHint();
        if (index.isValid()) {
            const int row = m_grid->m_model->realRowOfShown(index.row());
            const CellLook look = m_grid->look(index.column(), row, Purpose::Hint);
            if (!look.hint.isEmpty())
                hint = look.hint;
            emit m_grid->cellHint(index.column(), row, hint);
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tooltipText(hint), viewport());
        return true;
    }
    return QTableView::viewportEvent(event);
}

void GridView::finishEdit()
{
    // Without a running edit or an editor, nothing happens.
    if (!editing())
        return;
    QWidget *editor = m_grid->editor();
    if (!editor)
        return;
    // commitData sends the entry through the delegate's setModelData, which validates it. Closing
    // with NoHint then leaves the cursor on the cell, and the closeEditor below consumes the
    // refusal flag.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class runs first, for every view. The grid's stored cell is updated only for the
    // main view, while sections are not being moved, and only for a valid index.
    QTableView::currentChanged(current, previous);
    // Both the view and the fixed-column view follow one selection; only the view reports.
    if (this != m_grid->m_view || m_grid->m_movingSections || !current.isValid())
        return;
    // The stored cell and the reported rows are real rows; the signal fires only when the column
    // or the real row differs from the stored one.
    const int row = m_grid->m_model->realRowOfShown(current.row());
    const int col = current.column();
    const int oldRow = m_grid->m_curRow;
    const int oldCol = m_grid->m_curColumn;
    m_grid->m_curRow = row;
    m_grid->m_curColumn = col;
    if (row != oldRow || col != oldCol)
        emit m_grid->currentCellChanged(col, row, oldCol, oldRow);
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The base class picks the key target. When the grid refuses the target's real row, the cursor
    // stays on currentIndex.
    const QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    if (target.isValid() && !m_grid->rowChangeAllowed(m_grid->m_model->realRowOfShown(target.row())))
        return currentIndex();
    return target;
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Backtab go on to the next cell only with an entry taken. A refused one stays on
    // its cell with its balloon, as after Return: moving on would leave the balloon speaking of
    // a cell the teacher has left, and the next cell need not be editable at all.
    const bool refused = std::exchange(m_grid->m_lastEntryRefused, false);
    if (refused &&
        (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem))
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

// --- GridDelegate --------------------------------------------------------------------------

GridDelegate::GridDelegate(Grid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// The box side is the cell height minus 4, kept within 6 to 13; a 20-high cell at top 0 gives 13
// at y 3, and an 8-high cell gives 6 at y 1. The box is centred or right-aligned only without
// text; otherwise it sits 3 px from the left. paint and editorEvent both use this rectangle, so
// the drawn box and the clickable one agree.
QRect GridDelegate::checkBoxRect(const QRect &cell, Qt::Alignment alignment, bool hasText)
{
    const int size = std::min(13, std::max(6, cell.height() - 4));
    int x = cell.left() + 3;
    if (!hasText && (alignment & Qt::AlignHCenter))
        x = cell.left() + (cell.width() - size) / 2;
    else if (!hasText && (alignment & Qt::AlignRight))
        x = cell.right() - size - 3;
    return QRect(x, cell.top() + (cell.height() - size) / 2, size, size);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // The look is built with the selected and focused states. A cell matching the search gets a
    // fixed background in place of the look's. The check box and then the icon each push the
    // text's left edge to the right.
    const int row = m_grid->m_model->realRowOfShown(index.row());
    const int col = index.column();
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = m_grid->m_view->currentIndex() == index;
    const CellLook look = m_grid->makeLook(col, row, Purpose::Screen, selected, focused);
    // save and restore keep the font, pen, brush and clip set below from reaching other cells.
    painter->save();
    QColor background = look.style.background;
    const QColor foreground = look.style.foreground;
    if (m_grid->cellMatchesSearch(col, row))
        background = QColor(255, 255, 0);
    painter->fillRect(option.rect, background);

    QRect textRect = option.rect.adjusted(3, 1, -3, -1);
    if (m_grid->hasCheckBox(col, row)) {
        const QRect box = checkBoxRect(option.rect, look.style.alignment, !look.text.isEmpty());
        QStyleOptionButton opt;
        opt.rect = box;
        opt.state =
            QStyle::State_Enabled | (m_grid->isChecked(col, row) ? QStyle::State_On : QStyle::State_Off);
        // The indicator is drawn on white, whatever the cell's background.
        painter->fillRect(box, Qt::white);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, painter);
        textRect.setLeft(box.right() + 4);
    }
    if (!look.icon.isNull()) {
        // The icon side is the cell height minus 2, kept within 4 to 16. Like the check box, it is
        // centred or right-aligned only when the cell has no text.
        const int size = std::min(16, std::max(4, option.rect.height() - 2));
        QRect iconRect(textRect.left(), option.rect.top() + (option.rect.height() - size) / 2, size, size);
        if (look.text.isEmpty() && (look.style.alignment & Qt::AlignHCenter))
            iconRect.moveLeft(option.rect.left() + (option.rect.width() - size) / 2);
        else if (look.text.isEmpty() && (look.style.alignment & Qt::AlignRight))
            iconRect.moveLeft(option.rect.right() - size - 3);
        look.icon.paint(painter, iconRect);
        textRect.setLeft(iconRect.right() + 4);
    }
    if (!look.text.isEmpty()) {
        painter->setFont(look.style.font);
        painter->setPen(foreground);
        int flags = int(look.style.alignment);
        if (look.style.wordWrap || m_grid->wordWrap())
            flags |= Qt::TextWordWrap;
        // The clip keeps wrapped or long text inside its own cell.
        painter->setClipRect(option.rect);
        painter->drawText(textRect, flags, look.text);
    }
    // The dotted focus frame shows only on the current index and only while the main view has
    // focus.
    if (focused && m_grid->m_view->hasFocus()) {
        QPen pen(QColor(0, 0, 0));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // With wrapping on and a column wider than 8, the height is that of the text wrapped to the
    // column width minus the 6 px of side margins paint leaves, plus 4; the width stays the
    // column's. A 100-wide column wraps within 94 px. Otherwise the hint is one line: the text
    // advance plus 6 by the line height plus 4.
    const int row = m_grid->m_model->realRowOfShown(index.row());
    const CellLook look = m_grid->look(index.column(), row, Purpose::Screen);
    const QFontMetrics fm(look.style.font);
    const int width = m_grid->m_view->columnWidth(index.column());
    if ((look.style.wordWrap || m_grid->wordWrap()) && width > 8) {
        const QRect r = fm.boundingRect(QRect(0, 0, width - 6, 100000), Qt::TextWordWrap, look.text);
        return QSize(width, r.height() + 4);
    }
    Q_UNUSED(option);
    return QSize(fm.horizontalAdvance(look.text) + 6, fm.height() + 4);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    // The editor is a frameless line edit aligned as the cell. A maximum length applies only when
    // the hook is set and returns more than 0.
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    const int col = index.column();
    const int row = m_grid->m_model->realRowOfShown(index.row());
    edit->setAlignment(m_grid->look(col, row, Purpose::Screen).style.alignment);
    if (m_grid->m_maxLength) {
        const int most = m_grid->m_maxLength(col, row);
        if (most > 0)
            edit->setMaxLength(most);
    }
    // textEdited fires only for typing, not for setText. The column and real row are captured when
    // the editor is made and passed to the hook and to the signal.
    connect(edit, &QLineEdit::textEdited, m_grid, [this, col, row](const QString &text) {
        if (m_grid->m_editChange)
            m_grid->m_editChange(col, row, text);
        emit m_grid->editorTextChanged(col, row, text);
    });
    return edit;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || edit->property("gridLoaded").toBool())
        return; // the cell changed under a running edit: what the teacher typed stays
    // The loaded text is kept in m_editOld so a refused entry can put it back. The property marks
    // the first load, which the check above relies on.
    const int row = m_grid->m_model->realRowOfShown(index.row());
    const QString text = m_grid->cell(index.column(), row);
    m_grid->m_editOld = text;
    edit->setText(text);
    edit->setProperty("gridLoaded", true);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    // m_validating stops a second commit of the same entry while the hook runs.
    if (!edit || m_validating)
        return;
    const int col = index.column();
    const int row = m_grid->m_model->realRowOfShown(index.row());
    if (row < 0)
        return;
    const QString typed = edit->text();
    QString value = typed;
    bool valid = true;
    // Both flags are cleared before validation so the hook can set m_keepRefused for this entry
    // only.
    m_grid->m_keepRefused = false;
    m_grid->m_lastEntryRefused = false;
    if (m_grid->m_validate) {
        // A validation may open a dialog; the editor losing the focus to it must not validate
        // the same entry a second time.
        m_validating = true;
        valid = m_grid->m_validate(col, row, value);
        m_validating = false;
    }
    if (valid) {
        // value, not typed, is what gets stored; typed is kept apart because it is what a reopened
        // editor shows.
        m_grid->setCell(col, row, value);
        emit m_grid->cellEdited(col, row);
        return;
    }
    // The flag tells the view's closeEditor to keep the cursor on this cell.
    m_grid->m_lastEntryRefused = true;
    if (std::exchange(m_grid->m_keepRefused, false)) {
        // The editor closes after this; it opens again once it is gone, holding what was typed,
        // unless the teacher has begun another entry meanwhile: opening it then would close
        // that editor under the commit its Return has begun.
        QTimer::singleShot(0, m_grid, [grid = QPointer<Grid>(m_grid), col, row, typed] {
            if (!grid || grid->isEditing() || !grid->editCell(col, row))
                return;
            if (auto *again = qobject_cast<QLineEdit *>(grid->editor()))
                again->setText(typed);
        });
        return;
    }
    // Without a kept entry, the editor gets the loaded text back and the cell is not changed. The
    // balloon shows only when a title or a text is set.
    edit->setText(m_grid->m_editOld);
    if (!m_grid->m_invalidText.isEmpty() || !m_grid->m_invalidTitle.isEmpty())
        m_grid->showBalloon(col, row, m_grid->m_invalidTitle, m_grid->m_invalidText);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    // Only releases and double clicks are handled here; presses go on to the base class.
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const int col = index.column();
    const int row = m_grid->m_model->realRowOfShown(index.row());
    if (!m_grid->hasCheckBox(col, row))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const CellLook look = m_grid->look(col, row, Purpose::Screen);
    // The hit area is the painted box grown by 3 px on each side. Only a release toggles the box.
    // A double click inside it is still consumed, so it neither opens an editor nor toggles the
    // box a second time.
    const QRect box =
        checkBoxRect(option.rect, look.style.alignment, !look.text.isEmpty()).adjusted(-3, -3, 3, 3);
    if (!box.contains(mouse->position().toPoint()))
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        m_grid->setChecked(col, row, !m_grid->isChecked(col, row));
    return true;
}

// --- FilterHeader --------------------------------------------------------------------------

FilterHeader::FilterHeader(Grid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    // Section clicks are enabled; highlighting is off, so the header does not follow the
    // selection.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QRect FilterHeader::dropDownRect(int logical) const
{
    // The button is a square of side min(14, height - 2), 2 px from the section's right end and
    // centred vertically, in viewport coordinates. For a 20-high header and a section at 100 with
    // width 80, it is 14 square at x 164, y 3. paintSection and mousePressEvent both use this
    // rectangle.
    const int x = sectionViewportPosition(logical);
    const int w = sectionSize(logical);
    const int size = std::min(14, height() - 2);
    return QRect(x + w - size - 2, (height() - size) / 2, size, size);
}

void FilterHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    // The base label is painted first, and the button on top of it. The button gets a highlight
    // only when this column has a filter and filtering is active.
    QHeaderView::paintSection(painter, rect, logical);
    if (!m_grid->filterDropDowns())
        return;
    painter->save();
    const QRect r = dropDownRect(logical);
    QStyleOption opt;
    opt.rect = r.adjusted(2, 3, -2, -3);
    opt.palette = palette();
    const bool active = m_grid->hasFilter(logical) && m_grid->filterActive();
    if (active)
        painter->fillRect(r, QColor(200, 220, 255));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, painter, this);
    painter->restore();
}

int FilterHeader::probeHeight() const
{
    // The size hint measures every section's label anew after any section changed its width.
    return std::max(height(), sizeHint().height());
}

int FilterHeader::fittedWidth(const QString &text, bool sortIndicator, int sectionHeight) const
{
    // The style tells where a section of ample width puts its label and its arrow; what the
    // label does not get of that width is what any section needs besides its text.
    constexpr int probe = 1000;
    // A probe 1000 wide gives the room the style leaves beside the label. With the label at 4 and
    // right at 988, the label is 985 wide, so 15 is left over; a 60-px text then needs 60 + 15 + 4
    // = 79, or 95 with filter buttons. An invalid label rect leaves nothing over.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.text = text;
    opt.fontMetrics = fontMetrics();
    opt.sortIndicator = sortIndicator ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
    opt.rect = QRect(0, 0, probe, sectionHeight);
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    int start = 0, end = probe;
    if (label.isValid()) {
        start = label.left();
        end = label.right() + 1;
    }
    if (sortIndicator) {
        const QRect arrow = style()->subElementRect(QStyle::SE_HeaderArrow, &opt, this);
        // Only an arrow in the right half of the probe cuts the label's end.
        if (arrow.isValid() && arrow.left() > probe / 2)
            end = std::min(end, arrow.left());
    }
    int width = fontMetrics().horizontalAdvance(text) + probe - (end - start) + 4;
    if (m_grid->filterDropDowns())
        width += 16;
    return width;
}

QSize FilterHeader::sectionSizeFromContents(int logical) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    // 16 is the most the filter button takes: its 14-px side plus its 2-px margin.
    if (m_grid->filterDropDowns())
        size.rwidth() += 16;
    return size;
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    // A right click is reported as row 0 and swallowed, so it never counts as a section click.
    if (logical >= 0 && event->button() == Qt::RightButton) {
        emit m_grid->cellRightClicked(logical, 0);
        event->accept();
        return;
    }
    // A left click on the filter button opens the drop-down and is swallowed, so the section's
    // click handling does not run.
    if (logical >= 0 && event->button() == Qt::LeftButton && m_grid->filterDropDowns() &&
        dropDownRect(logical).contains(event->position().toPoint())) {
        m_grid->openFilterDropDown(logical);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

bool FilterHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int logical = logicalIndexAt(help->pos());
        QString hint = m_grid->gridHint();
        // A header section stands for row 0, so a cell look is asked for only when the grid has
        // fixed rows. The event is always consumed.
        if (logical >= 0 && m_grid->fixedRows() > 0) {
            const CellLook look = m_grid->look(logical, 0, Purpose::Hint);
            if (!look.hint.isEmpty())
                hint = look.hint;
            emit m_grid->cellHint(logical, 0, hint);
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tooltipText(hint), viewport());
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

} // namespace grid
