#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/SearchFooter.h"
#include "platform/os/Locale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <numeric>
#include <memory>
#include <set>
#include <vector>

namespace grid {

namespace {

// Widths of texts in one font, each distinct text measured once. Row numbers, IDs and texts
// with numbers in them come by the ten thousand, and most of them differ from others only in
// their digits: where the font gives every digit the same advance and kerns no digit
// differently from another, with each other or with the characters around them, such texts
// are equally wide, and one text of each shape is measured for all of them. Characters that
// may join, combine or change direction leave a text to its own measurement, as does a font
// whose digits differ.
class FontWidths {
public:
    explicit FontWidths(const QFont &font) : m_font(font), m_metrics(font), m_exact(font) {}

    const QFont &font() const { return m_font; }
    // The height a row needs for a line of text in this font.
    int lineHeight() const { return m_metrics.height() + 4; }

    int width(const QString &text)
    {
        // Once shapes answer for texts with digits, such a text (mostly seen once: a row
        // number, an ID) goes to its shape straight away.
        const bool known = shapesKnown();
        if (known && knownShapeOf(text, m_shape))
            return shapeWidth(text);
        const size_t hash = GridModel::TextFits::hashOf(text);
        if (const qsizetype known = m_widths.find(text, hash); known >= 0)
            return m_widths.at(known).width;
        // A text of a known shape is not kept by itself: its shape answers for it again.
        if (!known && shapeOf(text, m_shape))
            return shapeWidth(text);
        const int width = m_metrics.horizontalAdvance(text);
        m_widths.at(m_widths.findOrAdd(text, hash)).width = width;
        return width;
    }

private:
    // Whether shapes answer for texts with digits: enough of them seen, and the font's digits
    // alike.
    bool shapesKnown() const { return m_digitTexts >= DigitTextsBeforeShapes && m_digitsAlike == 1; }

    // The width of text, whose shape stands in m_shape.
    int shapeWidth(const QString &text)
    {
        int &width = m_shapes.at(m_shapes.findOrAdd(m_shape, GridModel::TextFits::hashOf(m_shape))).width;
        if (width < 0)
            width = m_metrics.horizontalAdvance(text);
        return width;
    }

    // A few texts with digits are measured as they are: checking the font costs about as much
    // as measuring a hundred texts.
    static constexpr int DigitTextsBeforeShapes = 128;

    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    static std::array<qint8, 0x250> filled(qint8 value)
    {
        std::array<qint8, 0x250> a;
        a.fill(value);
        return a;
    }

    // Latin text that the shaping leaves to single characters and their pairs: no control
    // characters, no combining marks, no right-to-left or complex scripts, no surrogates, no
    // soft hyphen.
    static bool plain(char16_t c)
    {
        return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F && c != 0xAD);
    }

    qreal advance(const QString &text) { return m_exact.horizontalAdvance(text); }

    // The text with each digit written as 0, when that keeps its width in this font.
    bool shapeOf(const QString &text, QString &shape)
    {
        bool digits = false;
        for (QChar c : text) {
            if (isDigit(c.unicode())) {
                digits = true;
            } else if (!plain(c.unicode())) {
                return false;
            }
        }
        if (!digits || ++m_digitTexts <= DigitTextsBeforeShapes || !digitsAlike())
            return false;
        // Written in place: the buffer is kept from text to text.
        const qsizetype n = text.size();
        shape.resize(n);
        QChar *out = shape.data();
        const QChar *in = text.constData();
        for (qsizetype i = 0; i < n; ++i) {
            out[i] = in[i];
            if (!isDigit(in[i].unicode()))
                continue;
            if (i > 0 && !isDigit(in[i - 1].unicode()) && !neighbourAlike(in[i - 1], true))
                return false;
            if (i + 1 < n && !isDigit(in[i + 1].unicode()) && !neighbourAlike(in[i + 1], false))
                return false;
            out[i] = u'0';
        }
        return true;
    }

    // As shapeOf, once the font's digits are known to be alike: in one pass over the text.
    bool knownShapeOf(const QString &text, QString &shape)
    {
        const qsizetype n = text.size();
        shape.resize(n);
        QChar *out = shape.data();
        const QChar *in = text.constData();
        bool digits = false;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = in[i].unicode();
            if (!isDigit(c)) {
                if (!plain(c))
                    return false;
                out[i] = in[i];
                continue;
            }
            digits = true;
            if (i > 0) {
                const char16_t b = in[i - 1].unicode();
                if (!isDigit(b) && (!plain(b) || !neighbourAlike(in[i - 1], true)))
                    return false;
            }
            if (i + 1 < n) {
                const char16_t a = in[i + 1].unicode();
                if (!isDigit(a) && (!plain(a) || !neighbourAlike(in[i + 1], false)))
                    return false;
            }
            out[i] = u'0';
        }
        return digits;
    }

    // Every digit as wide as every other, alone and in every pair of digits.
    bool digitsAlike()
    {
        if (m_digitsAlike < 0) {
            m_digitsAlike = 1;
            const qreal one = advance(QStringLiteral("0"));
            const qreal two = advance(QStringLiteral("00"));
            for (char16_t a = u'0'; a <= u'9' && m_digitsAlike; ++a) {
                if (advance(QString(QChar(a))) != one)
                    m_digitsAlike = 0;
                for (char16_t b = u'0'; b <= u'9' && m_digitsAlike; ++b)
                    if (advance(QString(QChar(a)) + QChar(b)) != two)
                        m_digitsAlike = 0;
            }
        }
        return m_digitsAlike == 1;
    }

    // Whether a character before (or after) a digit pairs with every digit alike.
    bool neighbourAlike(QChar c, bool before)
    {
        // Only plain characters come here.
        qint8 &known = (before ? m_before : m_after)[c.unicode()];
        if (known >= 0)
            return known == 1;
        auto pair = [&](char16_t d) {
            return advance(before ? QString(c) + QChar(d) : QString(QChar(d)) + c);
        };
        const qreal first = pair(u'0');
        bool alike = true;
        for (char16_t d = u'1'; d <= u'9' && alike; ++d)
            alike = pair(d) == first;
        known = alike ? 1 : 0;
        return alike;
    }

    QFont m_font;
    QFontMetrics m_metrics;
    QFontMetricsF m_exact;
    // Widths by text and by shape, in the fits' own tables.
    GridModel::TextFits m_widths;
    GridModel::TextFits m_shapes;
    QString m_shape;
    // Per plain character: -1 not known yet, else whether it pairs with every digit alike.
    std::array<qint8, 0x250> m_before = filled(-1);
    std::array<qint8, 0x250> m_after = filled(-1);
    int m_digitTexts = 0;
    int m_digitsAlike = -1;
};

// A column's fits by stored text (the model's table) and the text it looked at last: sorted
// rows repeat a class, a subject or a kind row after row, and such a text is not even looked up.
struct StoredTextFits {
    GridModel::TextFits *fits = nullptr;
    qsizetype last = -1; // the entry of the text looked at last
    int lastValue = -1;  // the width or height found for it

    // Whether text is a copy of the one looked at last, as a column's repeated texts mostly
    // are: known by its data alone. Texts are not compared here: most texts that differ from
    // the last one are new to the table, and the lookup that follows reads them once.
    bool isLast(const QString &text) const
    {
        if (last < 0)
            return false;
        const QString &kept = fits->textAt(last);
        return text.constData() == kept.constData() && text.size() == kept.size();
    }

    // The entry of text, added when new. A column's cells mostly share the characters of a
    // few texts: entries found lately are kept by where their characters are held, so such a
    // text is found without reading it. An entry's text holds its characters, so while the
    // table lasts no other text can be held there.
    qsizetype entryOf(const QString &text)
    {
        if (const qsizetype known = recentEntryOf(text); known >= 0)
            return known;
        const qsizetype before = fits->size();
        const qsizetype entry = fits->findOrAdd(text, GridModel::TextFits::hashOf(text));
        recentSlot(text) = {text.constData(), text.size(), entry};
        if (!seenOnce && ++lookups <= SeenOnceProbe) {
            if (fits->size() > before)
                ++added;
            seenOnce = lookups == SeenOnceProbe && added >= SeenOnceProbe * 9 / 10;
        }
        return entry;
    }
    // The entry of text when it was found lately, else -1; adds nothing.
    qsizetype recentEntryOf(const QString &text) const
    {
        const Recent &r = recentSlot(text);
        return r.data == text.constData() && r.size == text.size() ? r.entry : -1;
    }

    // Set once the first SeenOnceProbe texts a fit looked up in the table were nearly all new
    // to it (names, row numbers): the column's texts are mostly seen once, and a text that adds
    // no height to its row then goes without an entry, which would cost more to make than the
    // text costs to measure.
    static constexpr int SeenOnceProbe = 1024;
    bool seenOnce = false;

private:
    struct Recent {
        const QChar *data = nullptr;
        qsizetype size = -1;
        qsizetype entry = -1;
    };
    static size_t recentIndex(const QString &text)
    {
        return size_t((quint64(quintptr(text.constData())) * 0x9E3779B97F4A7C15ull) >> 58);
    }
    const Recent &recentSlot(const QString &text) const { return recent[recentIndex(text)]; }
    Recent &recentSlot(const QString &text) { return recent[recentIndex(text)]; }
    std::array<Recent, 64> recent{};
    int lookups = 0, added = 0; // of this fit's first SeenOnceProbe lookups in the table
};

// The model's tables of the given columns, indexed by column. All are made before any is held,
// so none of them moves while they are used.
std::vector<StoredTextFits> storedTextFits(GridModel &model, int columnCount, const QList<int> &columns)
{
    std::vector<StoredTextFits> tables(static_cast<size_t>(columnCount));
    for (int column : columns)
        model.textFits(column);
    for (int column : columns)
        tables[size_t(column)].fits = &model.textFits(column);
    return tables;
}

// Keeps a flag set while a mouse button is down on a header, so a width change then is the
// teacher's drag and not the program's sizing.
class HeaderPressWatch : public QObject {
public:
    HeaderPressWatch(bool &flag, QObject *parent) : QObject(parent), m_flag(flag) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_flag = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_flag = false;
        return QObject::eventFilter(watched, event);
    }

private:
    bool &m_flag;
};

} // namespace

// Zoom steps and export writers count in points; a font given in pixels is turned into the
// same size in points.
QFont Grid::pointSized(const QFont &font) const
{
    QFont f = font;
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 72.0 / std::max(1, logicalDpiY()));
    return f;
}

Grid::Grid(QWidget *parent) : QWidget(parent)
{
    m_model = new GridModel(this);
    m_view = new GridView(this);
    m_header = new FilterHeader(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(this));
    m_view->verticalHeader()->hide();
    m_view->setWordWrap(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    m_header->setSectionsMovable(false);
    m_header->setMinimumSectionSize(0); // stored layouts may hold narrow columns; they come back as stored
    m_model->setHeaderText([this](int column) { return look(column, 0, Purpose::Screen).text; });

    // Fixed columns stay on screen: a second view over the same model and selection shows
    // them above the main view's left edge and scrolls with it only vertically.
    m_frozen = new GridView(this);
    m_frozenHeader = new FilterHeader(this);
    m_frozen->setHorizontalHeader(m_frozenHeader);
    m_frozen->setModel(m_model);
    m_frozen->setSelectionModel(m_view->selectionModel());
    // A delegate of its own: a view takes every commit and close its delegate announces, and an
    // editor the main view opened must not be handed to this one, which never opens any.
    m_frozen->setItemDelegate(new GridDelegate(this));
    m_frozen->verticalHeader()->hide();
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setMouseTracking(true);
    m_frozenHeader->setMinimumSectionSize(0);
    m_frozen->setParent(m_view);
    m_frozen->hide();
    connect(m_frozenHeader, &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < fixedColumns()) {
            m_frozen->setColumnWidth(logical, size);
            placeFrozen();
        }
        if (m_userSizing)
            emit columnResized(logical, size);
    });
    // A fixed column is sized on the frozen view's header; the main view follows it.
    connect(m_frozenHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_userSizing && logical < fixedColumns() && m_header->sectionSize(logical) != size)
            m_view->setColumnWidth(logical, size);
    });
    // Only a width the teacher drags is announced: a mouse button held on either header.
    auto *sizing = new HeaderPressWatch(m_userSizing, this);
    m_header->viewport()->installEventFilter(sizing);
    m_frozenHeader->viewport()->installEventFilter(sizing);
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) {
                m_rowsFittedAt = -1;
                m_frozen->setRowHeight(row, size);
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_rowsFittedAt = -1; });
    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::syncFrozen);
    connect(m_frozen, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        emit cellClicked(index.column(), m_model->realRowOfShown(index.row()));
    });
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit cellDoubleClicked(index.column(), m_model->realRowOfShown(index.row()));
    });

    m_footer = new SearchFooter(this);
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    m_baseFont = pointSized(font());
    applyZoomFont();

    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::restoreCurrent);
    connect(m_model, &GridModel::checkBoxToggled, this, &Grid::checkBoxToggled);
    connect(m_header, &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    connect(m_header, &QHeaderView::sectionMoved, this, &Grid::onSectionMoved);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        emit cellClicked(index.column(), m_model->realRowOfShown(index.row()));
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit cellDoubleClicked(index.column(), m_model->realRowOfShown(index.row()));
    });
    connect(m_footer, &SearchFooter::findNext, this, [this] { findNext(true); });
    connect(m_footer, &SearchFooter::findPrevious, this, [this] { findNext(false); });
    connect(m_footer, &SearchFooter::searchChanged, this, [this] {
        m_view->viewport()->update();
        const int n = m_footer->searchText().isEmpty() ? -1 : matchCount();
        m_footer->setResult(0, n);
    });
    connect(m_footer, &SearchFooter::closeRequested, this, [this] { showSearch(false); });
}

Grid::~Grid() = default;

// --- structure -----------------------------------------------------------------------------

int Grid::columnCount() const
{
    return m_model->columns();
}

void Grid::setColumnCount(int count)
{
    const int old = m_model->columns();
    m_model->setColumns(count);
    for (int c = old; c < count; ++c)
        m_view->setColumnWidth(c, m_header->defaultSectionSize());
}

int Grid::rowCount() const
{
    return m_model->rows();
}
void Grid::setRowCount(int count)
{
    m_model->setRows(count);
}
int Grid::fixedRows() const
{
    return m_model->fixedRows();
}

void Grid::setFixedRows(int count)
{
    m_model->setFixedRows(count);
    m_header->setVisible(m_model->fixedRows() > 0);
    syncFrozen();
}

int Grid::fixedColumns() const
{
    return m_model->fixedColumns();
}

void Grid::setFixedColumns(int count)
{
    m_model->setFixedColumns(std::max(0, count));
    syncFrozen();
    m_view->viewport()->update();
}

void Grid::setColumnResizable(int column, bool resizable)
{
    if (resizable)
        m_fixedWidths.remove(column);
    else
        m_fixedWidths.insert(column);
    applyResizeModes();
}

void Grid::applyResizeModes()
{
    // The header forgets its section modes when the model is reset.
    for (int c = 0; c < columnCount(); ++c) {
        const auto mode = m_fixedWidths.contains(c) ? QHeaderView::Fixed : QHeaderView::Interactive;
        if (m_header->count() > c && m_header->sectionResizeMode(c) != mode)
            m_header->setSectionResizeMode(c, mode);
        if (m_frozenHeader->count() > c && m_frozenHeader->sectionResizeMode(c) != mode)
            m_frozenHeader->setSectionResizeMode(c, mode);
    }
}

void Grid::syncFrozen()
{
    if (!m_fixedWidths.isEmpty())
        applyResizeModes();
    const int fixed = std::min(fixedColumns(), columnCount());
    if (fixed <= 0 || m_model->updating()) {
        m_frozen->hide();
        m_view->updateGeometries();
        return;
    }
    m_frozenHeader->setVisible(fixedRows() > 0);
    m_frozenHeader->setFixedHeight(m_header->height());
    m_frozen->setFont(m_view->font());
    m_frozenHeader->setFont(m_header->font());
    m_frozen->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < columnCount(); ++c) {
        const bool hidden = c >= fixed || m_view->isColumnHidden(c);
        m_frozen->setColumnHidden(c, hidden);
        if (!hidden)
            m_frozen->setColumnWidth(c, m_header->sectionSize(c));
    }
    for (int r = 0; r < m_model->shownCount(); ++r)
        if (m_frozen->rowHeight(r) != m_view->rowHeight(r))
            m_frozen->setRowHeight(r, m_view->rowHeight(r));
    m_frozen->setSelectionBehavior(m_view->selectionBehavior());
    m_frozen->setSelectionMode(m_view->selectionMode());
    placeFrozen();
    m_frozen->show();
    m_frozen->raise();
    m_view->updateGeometries();
}

void Grid::placeFrozen()
{
    int width = 0;
    for (int c = 0; c < std::min(fixedColumns(), columnCount()); ++c)
        if (!m_view->isColumnHidden(c))
            width += m_header->sectionSize(c);
    const int frame = m_view->frameWidth();
    const int headerH = m_header->isVisible() ? m_header->height() : 0;
    m_frozen->setGeometry(frame, frame, width, m_view->viewport()->height() + headerH);
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

void Grid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_frozen->isVisible())
        placeFrozen();
}

void Grid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncFrozen();
}

void Grid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The grid takes its window's font as the font of zoom step 0.
    if (event->type() == QEvent::FontChange) {
        m_baseFont = pointSized(font());
        applyZoomFont();
        syncFrozen();
    }
}

QTableView *Grid::fixedColumnView() const
{
    return m_frozen;
}

QString Grid::sortState() const
{
    if (m_sortKeys.isEmpty())
        return QStringLiteral("u-1");
    return QString(m_sortKeys.first().ascending ? u'u' : u'd') + QString::number(m_sortKeys.first().column);
}

bool Grid::setSortState(const QString &state)
{
    if (state.size() < 2 || (state[0] != u'u' && state[0] != u'd'))
        return false;
    bool ok = false;
    const int column = state.mid(1).toInt(&ok);
    if (!ok || column < -1 || column >= columnCount())
        return false;
    if (column >= 0)
        sortByColumn(column, state[0] == u'u');
    return true;
}

void Grid::insertRow(int row)
{
    m_model->insertRowAt(row);
}
void Grid::removeRow(int row)
{
    m_model->removeRowAt(row);
}
void Grid::moveRow(int from, int to)
{
    m_model->moveRowTo(from, to);
}
void Grid::clearCells()
{
    m_model->clearCells();
}
void Grid::beginUpdate()
{
    m_model->beginUpdate();
}
void Grid::endUpdate()
{
    m_model->endUpdate();
}
void Grid::beginCellChanges()
{
    m_model->beginCellChanges();
}
void Grid::endCellChanges()
{
    m_model->endCellChanges();
}

// --- cells ---------------------------------------------------------------------------------

QString Grid::cell(int column, int row) const
{
    return m_model->cell(column, row);
}
const QString &Grid::cellText(int column, int row) const
{
    return m_model->cellText(column, row);
}
void Grid::setCell(int column, int row, const QString &text)
{
    m_model->setCell(column, row, text);
}
void Grid::repaintRow(int row)
{
    m_model->announceRow(row);
}
QString Grid::displayText(int column, int row) const
{
    return look(column, row, Purpose::Screen).text;
}

CellLook Grid::look(int column, int row, Purpose purpose) const
{
    return makeLook(column, row, purpose, false, false);
}

CellLook Grid::makeLook(int column, int row, Purpose purpose, bool selected, bool focused,
                        const QFont *baseFont) const
{
    // Built in one go: the fits ask for a look per distinct text, tens of thousands of them,
    // and a style made with defaults first would set its colours and font twice.
    static const QColor white(Qt::white);
    static const QColor black(Qt::black);
    const bool fixed = row < fixedRows() || column < fixedColumns();
    CellLook l{.column = column,
               .row = row,
               .displayRow = displayRow(row),
               .purpose = purpose,
               .fixed = fixed,
               .focused = focused,
               .selected = selected,
               .text = m_model->cell(column, row),
               .hint = {},
               .icon = {},
               .style = {.background = fixed ? fixedColor() : white,
                         .foreground = black,
                         .font = baseFont ? *baseFont : purpose == Purpose::Export ? m_baseFont : m_view->font(),
                         .alignment = m_alignments.value(column, Qt::AlignLeft) | Qt::AlignVCenter,
                         .wordWrap = m_wordWrap}};
    if (m_rowColor)
        l.style.background = m_rowColor(l.displayRow, l.fixed || focused, l.style.background);
    if (selected && !l.fixed && purpose == Purpose::Screen) {
        l.style.background = selectionColor();
        l.style.foreground = selectionTextColor();
    }
    if (m_callback)
        m_callback(l);
    return l;
}

int Grid::findColumn(const QString &header) const
{
    if (rowCount() == 0)
        return -1;
    for (int c = 0; c < columnCount(); ++c)
        if (cell(c, 0) == header)
            return c;
    return -1;
}

void Grid::addCheckBox(int column, int row, bool checked)
{
    m_model->setCheckBox(column, row, true, checked);
}
void Grid::removeCheckBox(int column, int row)
{
    m_model->setCheckBox(column, row, false);
}
bool Grid::hasCheckBox(int column, int row) const
{
    return m_model->hasCheckBox(column, row);
}
bool Grid::isChecked(int column, int row) const
{
    return m_model->isChecked(column, row);
}
void Grid::setChecked(int column, int row, bool checked)
{
    m_model->setChecked(column, row, checked);
}

// --- rows ----------------------------------------------------------------------------------

int Grid::shownRowCount() const
{
    return fixedRows() + m_model->shownCount();
}

int Grid::realRow(int displayRow) const
{
    if (displayRow < 0)
        return -1;
    if (displayRow < fixedRows())
        return displayRow < rowCount() ? displayRow : -1;
    return m_model->realRowOfShown(displayRow - fixedRows());
}

int Grid::displayRow(int realRow) const
{
    if (realRow < 0 || realRow >= rowCount())
        return -1;
    if (realRow < fixedRows())
        return realRow;
    const int shown = m_model->shownIndexOfReal(realRow);
    return shown < 0 ? -1 : fixedRows() + shown;
}

bool Grid::isRowShown(int row) const
{
    return displayRow(row) >= 0;
}

int Grid::rowHeight(int row) const
{
    if (row < fixedRows())
        return m_header->height();
    const int shown = m_model->shownIndexOfReal(row);
    return shown < 0 ? 0 : m_view->rowHeight(shown);
}

void Grid::setRowHeight(int row, int height)
{
    if (row < fixedRows()) {
        setHeaderHeight(height);
        return;
    }
    const int shown = m_model->shownIndexOfReal(row);
    if (shown >= 0)
        m_view->setRowHeight(shown, height);
}

// --- current cell and selection ------------------------------------------------------------

int Grid::currentColumn() const
{
    return m_curColumn;
}
int Grid::currentRow() const
{
    return m_curRow;
}

void Grid::setCurrentCell(int column, int row)
{
    const int shown = m_model->shownIndexOfReal(row);
    if (shown < 0 || column < 0 || column >= columnCount())
        return;
    const QModelIndex index = m_model->index(shown, column);
    const auto flags = m_view->selectionBehavior() == QAbstractItemView::SelectRows
                           ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                           : QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    m_view->scrollTo(index);
}

bool Grid::rowChangeAllowed(int toRow) const
{
    if (!m_rowChange || toRow == m_curRow)
        return true;
    return m_rowChange(m_curRow, toRow);
}

void Grid::restoreCurrent()
{
    if (m_model->updating())
        return;
    int row = m_curRow;
    int col = m_curColumn;
    if (m_model->shownCount() == 0)
        return;
    if (m_model->shownIndexOfReal(row) < 0)
        row = m_model->realRowOfShown(0);
    if (col < 0 || col >= columnCount())
        col = std::min(fixedColumns(), columnCount() - 1);
    if (col < 0)
        return;
    const QModelIndex index = m_model->index(m_model->shownIndexOfReal(row), col);
    const bool same = row == m_curRow && col == m_curColumn;
    if (same)
        m_movingSections = true; // no change to report: only the view forgot its index
    const auto flags = m_view->selectionBehavior() == QAbstractItemView::SelectRows
                           ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                           : QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    m_movingSections = false;
    m_curRow = row;
    m_curColumn = col;
}

QList<QPoint> Grid::selectedCells() const
{
    QList<QPoint> cells;
    for (const QModelIndex &i : m_view->selectionModel()->selectedIndexes())
        cells.append(QPoint(i.column(), m_model->realRowOfShown(i.row())));
    std::sort(cells.begin(), cells.end(), [this](const QPoint &a, const QPoint &b) {
        const int da = displayRow(a.y()), db = displayRow(b.y());
        return da != db ? da < db : visualColumn(a.x()) < visualColumn(b.x());
    });
    return cells;
}

void Grid::setHeaderBold(bool bold)
{
    m_headerBold = bold;
    applyZoomFont();
    syncFrozen();
}

QList<int> Grid::selectedRows() const
{
    std::set<int> shown;
    for (const QModelIndex &i : m_view->selectionModel()->selectedIndexes())
        shown.insert(i.row());
    QList<int> rows;
    for (int s : shown)
        rows.append(m_model->realRowOfShown(s));
    return rows;
}

void Grid::selectRow(int row, bool selected)
{
    const int shown = m_model->shownIndexOfReal(row);
    if (shown < 0)
        return;
    const QModelIndex index = m_model->index(shown, 0);
    m_view->selectionModel()->select(
        index,
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void Grid::setRowSelect(bool rows)
{
    m_view->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    m_frozen->setSelectionBehavior(m_view->selectionBehavior());
}

void Grid::setMultiRowSelect(bool multi)
{
    m_view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

void Grid::setActiveRowColor(const QColor &color)
{
    m_activeRowColor = color;
    m_view->viewport()->update();
}

QColor Grid::selectionColor() const
{
    return m_activeRowColor.isValid() ? m_activeRowColor : palette().color(QPalette::Highlight);
}

QColor Grid::selectionTextColor() const
{
    if (m_activeRowColor.isValid())
        return m_activeRowColor.lightness() > 140 ? QColor(Qt::black) : QColor(Qt::white);
    return palette().color(QPalette::HighlightedText);
}

QColor Grid::fixedColor() const
{
    return QColor(240, 240, 240);
}

// --- sorting -------------------------------------------------------------------------------

void Grid::setSortKind(int column, SortKind kind)
{
    m_sortKinds[column] = kind;
}
void Grid::setSortKindRule(SortKindRule rule)
{
    m_sortRule = std::move(rule);
}

SortKind Grid::sortKind(int column) const
{
    if (m_sortRule)
        return m_sortRule(column);
    return m_sortKinds.value(column, SortKind::Text);
}

void Grid::setSortTextRule(SortTextRule rule)
{
    m_sortText = std::move(rule);
}

void Grid::sort(const QList<SortKey> &keys)
{
    sortRows(keys, true);
}

void Grid::sortUnmarked(const QList<SortKey> &keys)
{
    sortRows(keys, false);
}

void Grid::sortRows(const QList<SortKey> &keys, bool marked)
{
    m_sortKeys = keys;
    m_sortMarked = marked && !keys.isEmpty();
    if (keys.isEmpty()) {
        showSortArrow();
        return;
    }
    if (isEditing())
        m_view->setFocus(); // the running edit is committed before the rows move
    const int oldRow = m_curRow;
    std::function<QString(int, int)> textOf;
    if (m_sortText)
        textOf = [this](int column, int row) { return m_sortText(column, cellText(column, row)); };
    const QList<int> order = m_model->sortRows(
        keys, [this](int column) { return sortKind(column); }, textOf);
    const int fixed = fixedRows();
    if (oldRow >= fixed) {
        const int at = int(order.indexOf(oldRow - fixed));
        if (at >= 0)
            m_curRow = fixed + at;
    }
    restoreCurrent();
    showSortArrow();
    emit sorted();
}

void Grid::showSortArrow()
{
    // Both headers carry the arrow: the fixed columns' header shows it on a fixed column, the
    // main one on the others.
    for (QHeaderView *h : {static_cast<QHeaderView *>(m_header), static_cast<QHeaderView *>(m_frozenHeader)}) {
        h->setSortIndicatorShown(m_sortMarked);
        if (m_sortMarked)
            h->setSortIndicator(m_sortKeys.first().column,
                                m_sortKeys.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

int Grid::sortArrowColumn() const
{
    return m_sortMarked ? m_sortKeys.first().column : -1;
}

bool Grid::sortArrowAscending() const
{
    return m_sortMarked && m_sortKeys.first().ascending;
}

void Grid::sortByColumn(int column, bool ascending)
{
    sort({SortKey{column, ascending}});
}
void Grid::setSortKeys(const QList<SortKey> &keys)
{
    m_sortKeys = keys;
    m_sortMarked = false;
    showSortArrow();
}
void Grid::resort()
{
    // Rows that still stand as the last sort left them need no second sort.
    if (m_model->sortedBy(m_sortKeys))
        return;
    sortRows(m_sortKeys, m_sortMarked);
}
void Grid::setSortOnHeaderClick(bool on)
{
    m_sortOnClick = on;
}

void Grid::onHeaderClicked(int section)
{
    emit headerClicked(section);
    if (!m_sortOnClick) {
        // The header turned its arrow on the click by itself; it shows the grid's sort again.
        showSortArrow();
        return;
    }
    bool ascending = true;
    if (m_sortMarked && m_sortKeys.size() == 1 && m_sortKeys.first().column == section)
        ascending = !m_sortKeys.first().ascending;
    sortByColumn(section, ascending);
}

// --- look ----------------------------------------------------------------------------------

void Grid::setCellCallback(CellCallback callback)
{
    m_callback = std::move(callback);
    m_model->forgetMeasuredWidths();
    m_view->viewport()->update();
    m_header->viewport()->update();
}

void Grid::setRowColorRule(RowColorRule rule)
{
    m_rowColor = std::move(rule);
    m_view->viewport()->update();
}

void Grid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    m_alignments[column] = alignment;
}

void Grid::setLookFollowsText(bool follows)
{
    m_lookFollowsText = follows;
    m_model->forgetMeasuredWidths();
}

void Grid::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    m_rowsFittedAt = -1;
    m_view->setWordWrap(wrap);
}

QFont Grid::baseFontForZoom() const
{
    QFont f = m_baseFont;
    const qreal base = m_baseFont.pointSizeF() > 0 ? m_baseFont.pointSizeF() : 9.0;
    f.setPointSizeF(base + m_zoom);
    return f;
}

void Grid::applyZoomFont()
{
    m_model->forgetMeasuredWidths();
    const QFont f = baseFontForZoom();
    m_view->setFont(f);
    QFont hf = f;
    hf.setBold(m_headerBold);
    m_header->setFont(hf);
    m_view->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    m_rowDefaultAsked = m_rowsFittedAt = -1;
}

void Grid::setZoom(int step)
{
    m_zoom = std::clamp(step, 0, 10);
    applyZoomFont();
    syncFrozen();
}

void Grid::autoSizeColumn(int column, int padding)
{
    if (column < 0 || column >= columnCount())
        return;
    fitColumns({column}, padding);
}

void Grid::fitColumns(const QList<int> &columns, int padding)
{
    // Heights taken by an earlier fit are not trusted: the cell callback may answer otherwise
    // since (a changed setting).
    ++m_rowFitRound;
    const QFont viewFont = m_view->font();
    // Columns repeat their texts (grades, classes, subjects): each text is measured once in
    // each font, and where the cell callback's text and font follow the stored text, each
    // stored text of a column is looked at once. A cell's width is kept until the cell
    // changes, and each column keeps its widest width over the rows shown, so fitting again
    // after one edit measures only the changed cell, and after a filter change reads the kept
    // widths of the rows shown once, row by row.
    std::vector<std::unique_ptr<FontWidths>> fonts;
    auto fontWidths = [&](const QFont &font) -> FontWidths & {
        // Most cells share the view's font or one of a few made from it; a font that shares
        // its data with a known one needs no comparison of its properties.
        for (auto &f : fonts)
            if (f->font().isCopyOf(font))
                return *f;
        for (auto &f : fonts)
            if (f->font() == font)
                return *f;
        fonts.push_back(std::make_unique<FontWidths>(font));
        return *fonts.back();
    };
    fontWidths(viewFont);
    std::vector<StoredTextFits> byText;
    if (m_lookFollowsText)
        byText = storedTextFits(*m_model, columnCount(), columns);
    // A cell not measured since it last changed: stored is its text, box whether it has a
    // check box. Sets looked when the cell callback ran, and found to the entry of the text's
    // fit (-1 for none), which the cell keeps for the row fit.
    bool looked = false;
    int found = -1;
    const int addsNoHeight = GridModel::addsNoHeightIn(m_rowFitRound);
    auto measure = [&](int column, int row, const QString &stored, bool box) {
        StoredTextFits *known = nullptr;
        qsizetype entry = -1;
        QString seenOnce; // the text of a column of texts seen once, while it has no entry
        found = -1;
        if (!byText.empty() && !box) {
            known = &byText[size_t(column)];
            if (known->isLast(stored)) {
                found = int(known->last);
                return known->lastValue;
            }
            entry = known->seenOnce ? known->recentEntryOf(stored) : known->entryOf(stored);
            if (entry >= 0) {
                found = int(entry);
                const int width = known->fits->at(entry).width;
                if (width >= 0) {
                    known->last = entry;
                    known->lastValue = width;
                    return width;
                }
            } else {
                seenOnce = stored;
            }
        }
        // The cell callback may change the row's cells: stored is not read after the look.
        looked = true;
        const CellLook l = look(column, row, Purpose::Screen);
        FontWidths &metrics = fontWidths(l.style.font);
        int w = metrics.width(l.text);
        if (box)
            w += 18;
        if (known) {
            // The row fit that follows would ask for the same look again: its part is
            // taken from the look at hand.
            const int height = l.text.isEmpty() || l.style.font == viewFont ? 0 : metrics.lineHeight();
            if (entry < 0) {
                if (height == 0) {
                    found = addsNoHeight;
                    return w;
                }
                entry = known->entryOf(seenOnce);
                found = int(entry);
            }
            GridModel::TextFit &fit = known->fits->at(entry);
            fit.width = w;
            fit.height = height;
            fit.round = m_rowFitRound;
            known->last = entry;
            known->lastValue = w;
        }
        return w;
    };
    auto widthOf = [&](int column, int row) {
        int *widths = m_model->measuredWidthsOf(row);
        if (widths[column] >= 0)
            return widths[column];
        const qint8 *boxes = m_model->checkBoxesOf(row);
        const int w = measure(column, row, m_model->cellsOf(row)[column], boxes && boxes[column] >= 0);
        m_model->measuredWidthsOf(row)[column] = w;
        m_model->textEntriesOf(row)[column] = found;
        return w;
    };
    auto take = [](GridModel::ColumnFit &fit, int w) {
        if (w > fit.widest) {
            fit.widest = w;
            fit.atWidest = 1;
        } else if (w == fit.widest) {
            ++fit.atWidest;
        }
    };

    struct StaleColumn {
        int column;
        GridModel::ColumnFit *fit;
        const StoredTextFits *known; // nullptr where the look does not follow the text
    };
    std::vector<StaleColumn> stale;
    for (int column : columns) {
        GridModel::ColumnFit &fit = m_model->columnFit(column);
        if (!fit.valid) {
            fit.widest = -1;
            fit.atWidest = 0;
            fit.pending.clear();
            stale.push_back({column, &fit, byText.empty() ? nullptr : &byText[size_t(column)]});
        }
    }
    if (!stale.empty()) {
        // The row's text fit entries follow its widths (textEntriesOf).
        const int columnCount = this->columnCount();
        const int shown = m_model->shownCount();
        for (int s = 0; s < shown; ++s) {
            const int row = m_model->realRowOfShown(s);
            const QString *cells = m_model->cellsOf(row);
            const qint8 *boxes = m_model->checkBoxesOf(row);
            int *widths = m_model->measuredWidthsOf(row);
            for (const StaleColumn &sc : stale) {
                int w = widths[sc.column];
                if (w < 0) {
                    const QString &stored = cells[sc.column];
                    const bool box = boxes && boxes[sc.column] >= 0;
                    // Most cells repeat the text of the row before.
                    if (sc.known && !box && sc.known->isLast(stored)) {
                        widths[sc.column] = w = sc.known->lastValue;
                        widths[columnCount + sc.column] = int(sc.known->last);
                        take(*sc.fit, w);
                        continue;
                    }
                    w = measure(sc.column, row, stored, box);
                    if (looked) {
                        // What the row held may have moved.
                        looked = false;
                        cells = m_model->cellsOf(row);
                        boxes = m_model->checkBoxesOf(row);
                        widths = m_model->measuredWidthsOf(row);
                    }
                    widths[sc.column] = w;
                    widths[columnCount + sc.column] = found;
                }
                take(*sc.fit, w);
            }
        }
        for (const StaleColumn &sc : stale)
            sc.fit->valid = true;
    }

    // A view hears of each new width from the header and then lays itself out and repaints
    // from that column on, on a timer that runs after the grid has been painted with the new
    // widths already: the views are told once, here, and the grid is painted once.
    bool resized = false;
    const bool frozen = m_frozen->isVisible();
    // The header's section height does not follow the widths set below.
    const int sectionHeight = fixedRows() > 0 ? m_header->probeHeight() : 0;
    const bool headerQuiet = m_header->blockSignals(true);
    const bool frozenQuiet = m_frozenHeader->blockSignals(true);
    for (int column : columns) {
        GridModel::ColumnFit &fit = m_model->columnFit(column);
        for (int row : std::as_const(fit.pending)) {
            if (m_model->shownIndexOfReal(row) < 0)
                continue;
            take(fit, widthOf(column, row));
        }
        fit.pending.clear();

        int width = 0;
        if (fixedRows() > 0) {
            // Room for the sort arrow in every column a sort can reach: the arrow moves to
            // another column with each sort, and the columns are not fitted again for it.
            width = m_header->fittedWidth(look(column, 0, Purpose::Screen).text,
                                          m_sortOnClick || m_header->isSortIndicatorShown(), sectionHeight);
        }
        if (fit.widest >= 0)
            width = std::max(width, fit.widest + 6);
        if (isColumnHidden(column)) {
            m_view->setColumnWidth(column, width + padding);
            m_hiddenWidths[column] = width + padding;
        } else if (m_header->sectionSize(column) != width + padding) {
            m_view->setColumnWidth(column, width + padding);
            if (column < fixedColumns())
                m_frozen->setColumnWidth(column, width + padding);
            resized = true;
        }
    }
    m_header->blockSignals(headerQuiet);
    m_frozenHeader->blockSignals(frozenQuiet);
    if (!resized)
        return;
    m_view->updateGeometries();
    m_view->viewport()->update();
    if (frozen) {
        m_frozen->updateGeometries();
        m_frozen->viewport()->update();
        placeFrozen();
    }
}

quint64 Grid::rowStamp(int row) const
{
    return m_model->rowStamp(row);
}

void Grid::setStampColumns(const QList<int> &columns)
{
    m_model->setStampColumns(columns);
}

void Grid::forgetMeasuredWidths()
{
    m_model->forgetMeasuredWidths();
}

void Grid::autoSizeColumns(int padding)
{
    QList<int> columns;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            columns << c;
    fitColumns(columns, padding);
}

void Grid::autoSizeRows(int padding)
{
    // Whatever way this fit ends, the heights the column fits took before it are spent.
    struct RoundEnd {
        quint32 &round;
        ~RoundEnd() { ++round; }
    } roundEnd{m_rowFitRound};
    const int addsNoHeight = GridModel::addsNoHeightIn(m_rowFitRound);
    const int line = QFontMetrics(m_view->font()).height() + 4;
    // The header may hold the default at its own minimum and resizes every row to it: it is
    // asked again only for a new height, and the rows are walked only when one may differ.
    if (m_rowDefaultAsked != line + padding) {
        m_view->verticalHeader()->setDefaultSectionSize(line + padding);
        m_rowDefaultAsked = line + padding;
    }
    if (!m_wordWrap) {
        if (m_rowsFittedAt == line + padding && m_tallRows == 0 && !m_model->heightsStale())
            return;
        // A row is as high as the tallest font among its cells that show a text, such as a
        // grade drawn larger than the grid's font. A row's height is kept until one of its
        // cells changes, so only changed rows are measured again.
        // Where the look follows the stored text, each stored text of a column is looked at
        // once, and a text repeated from the row before is not even looked up.
        const QFont viewFont = m_view->font();
        std::vector<std::pair<QFont, int>> fontHeights;
        std::vector<StoredTextFits> heightsByText;
        if (m_lookFollowsText) {
            QList<int> all(columnCount());
            std::iota(all.begin(), all.end(), 0);
            heightsByText = storedTextFits(*m_model, columnCount(), all);
        }
        auto cellHeight = [&](int c, int row) {
            const CellLook l = look(c, row, Purpose::Screen);
            if (l.text.isEmpty() || l.style.font == viewFont)
                return 0;
            // A few fonts at most: a font sharing its data with a known one is found without
            // comparing its properties, let alone writing out its key.
            for (const auto &[font, height] : fontHeights)
                if (font.isCopyOf(l.style.font))
                    return height;
            for (const auto &[font, height] : fontHeights)
                if (font == l.style.font)
                    return height;
            fontHeights.emplace_back(l.style.font, QFontMetrics(l.style.font).height() + 4);
            return fontHeights.back().second;
        };
        const int floor = m_view->verticalHeader()->minimumSectionSize();
        QList<int> shownColumns;
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c))
                shownColumns << c;
        int tall = 0;
        const int shown = m_model->shownCount();
        for (int s = 0; s < shown; ++s) {
            const int row = m_model->realRowOfShown(s);
            int height = m_model->measuredHeight(row);
            if (height < 0) {
                height = line;
                for (int c : std::as_const(shownColumns)) {
                    // Read afresh for each cell: a look may have run since.
                    const QString &stored = m_model->cellsOf(row)[c];
                    if (stored.isEmpty())
                        continue;
                    const qint8 *boxes = m_model->checkBoxesOf(row);
                    if (heightsByText.empty() || (boxes && boxes[c] >= 0)) {
                        height = std::max(height, cellHeight(c, row));
                        continue;
                    }
                    StoredTextFits &known = heightsByText[size_t(c)];
                    if (!known.isLast(stored)) {
                        // The entry the column fit found for the cell, when it still holds
                        // the cell's text, spares looking the text up.
                        qsizetype entry = -1;
                        const int hint = m_model->textEntryOf(c, row);
                        // A text seen once that the column fit of this round found to add
                        // no height has no entry.
                        if (hint == addsNoHeight)
                            continue;
                        if (hint >= 0 && hint < known.fits->size() &&
                            GridModel::TextFits::sameText(known.fits->textAt(hint), stored))
                            entry = hint;
                        if (entry < 0)
                            entry = known.entryOf(stored);
                        GridModel::TextFit fit = known.fits->at(entry);
                        if (fit.height < 0 || fit.round != m_rowFitRound) {
                            fit.height = cellHeight(c, row);
                            fit.round = m_rowFitRound;
                            known.fits->at(entry) = fit;
                        }
                        known.last = entry;
                        known.lastValue = fit.height;
                    }
                    height = std::max(height, known.lastValue);
                }
                m_model->setMeasuredHeight(row, height);
            }
            if (height > line)
                ++tall;
            // The header holds no row below its minimum: a row already there stays as it is.
            const int want = height + padding;
            const int now = m_view->rowHeight(s);
            if (now != want && !(want < floor && now == floor))
                m_view->setRowHeight(s, want);
        }
        m_model->clearHeightsStale();
        m_tallRows = tall;
        m_rowsFittedAt = line + padding;
        return;
    }
    m_view->resizeRowsToContents();
    if (padding)
        for (int s = 0; s < m_model->shownCount(); ++s)
            m_view->setRowHeight(s, m_view->rowHeight(s) + padding);
    syncFrozen();
}

void Grid::autoSizeRow(int row, int padding)
{
    const int shown = row < fixedRows() ? -1 : m_model->shownIndexOfReal(row);
    if (shown < 0)
        return;
    if (m_wordWrap) {
        m_view->resizeRowToContents(shown);
        if (padding)
            m_view->setRowHeight(shown, m_view->rowHeight(shown) + padding);
        return;
    }
    int height = QFontMetrics(m_view->font()).height() + 4;
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const CellLook l = look(c, row, Purpose::Screen);
        if (l.text.isEmpty())
            continue;
        const QRect r = QFontMetrics(l.style.font).boundingRect(QRect(0, 0, 100000, 100000), 0, l.text);
        height = std::max(height, r.height() + 4);
    }
    m_view->setRowHeight(shown, height + padding);
}

// --- geometry ------------------------------------------------------------------------------

QTableView *Grid::view() const
{
    return m_view;
}
QWidget *Grid::headerWidget() const
{
    return m_header;
}

QRect Grid::cellRect(int column, int row) const
{
    if (row < fixedRows())
        return QRect(m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column),
                     m_header->height());
    const int shown = m_model->shownIndexOfReal(row);
    if (shown < 0)
        return {};
    return m_view->visualRect(m_model->index(shown, column));
}

// --- export --------------------------------------------------------------------------------

namespace {

class GridExportSource : public ExportSource {
public:
    GridExportSource(const Grid &grid, const QStringList &keyHeaders) : m_grid(grid)
    {
        m_columns = grid.visibleColumns();
        for (const QString &header : keyHeaders) {
            const int shown = int(m_columns.indexOf(grid.findColumn(header)));
            if (shown >= 0)
                m_keys.append(shown);
        }
        for (int d = 0; d < grid.shownRowCount(); ++d)
            m_rows.append(grid.realRow(d));
        m_scale = 1.0;
        const qreal zoomed = grid.view()->font().pointSizeF();
        const qreal base = zoomed - grid.zoom();
        if (zoomed > 0 && base > 0)
            m_scale = base / zoomed;
    }
    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return int(m_columns.size()); }
    int fixedRowCount() const override { return m_grid.fixedRows(); }
    QString text(int row, int column) const override
    {
        return m_grid.look(m_columns.value(column), m_rows.value(row), Purpose::Export).text;
    }
    CellStyle style(int row, int column) const override
    {
        return m_grid.look(m_columns.value(column), m_rows.value(row), Purpose::Export).style;
    }
    int columnWidth(int column) const override
    {
        return int(m_grid.columnWidth(m_columns.value(column)) * m_scale + 0.5);
    }
    QList<int> keyColumns() const override { return m_keys; }

private:
    const Grid &m_grid;
    QList<int> m_columns;
    QList<int> m_keys;
    QList<int> m_rows;
    qreal m_scale;
};

} // namespace

std::unique_ptr<ExportSource> Grid::exportSource(const QStringList &keyHeaders) const
{
    return std::make_unique<GridExportSource>(*this, keyHeaders);
}

} // namespace grid
