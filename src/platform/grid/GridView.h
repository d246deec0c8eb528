#pragma once

// The widgets inside a grid: the table view, its painting delegate and the header with the
// filter drop-downs. Only the grid itself uses them.

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace grid {

class Grid;

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(Grid *grid);
    using QTableView::edit;
    bool editing() const { return state() == EditingState; }
    // Ends the running edit the way leaving the cell does: the entry is validated, then the
    // editor closes.
    void finishEdit();
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Public so the grid can fit the scroll range when its fixed columns change.
    void updateGeometries() override;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    Grid *m_grid;
    int m_dragFrom = -1; // real row taken by the mouse to be moved
    QPoint m_dragStart;
    bool m_dragging = false;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Grid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect checkBoxRect(const QRect &cell, Qt::Alignment alignment, bool hasText);

private:
    Grid *m_grid;
    mutable bool m_validating = false;
};

class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterHeader(Grid *grid);
    QRect dropDownRect(int logical) const;
    // The width a section needs to show text whole, beside the filter button where the grid
    // has one and, with sortIndicator, beside the sort arrow. sectionHeight: the height of the
    // header's sections (probeHeight); asking it is costly, so who fits many sections asks once.
    int fittedWidth(const QString &text, bool sortIndicator, int sectionHeight) const;
    int probeHeight() const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    QSize sectionSizeFromContents(int logical) const override;

private:
    Grid *m_grid;
};

} // namespace grid
