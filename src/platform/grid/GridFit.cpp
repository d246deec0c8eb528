#include "platform/grid/GridFit.h"

#include "platform/grid/GridModel.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <numeric>

namespace grid {

namespace {

// --- text tables ---------------------------------------------------------------------------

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

// Takes a shown cell's width into its column's widest width and the count of cells at it.
void take(GridModel::ColumnFit &fit, int w)
{
    if (w > fit.widest) {
        fit.widest = w;
        fit.atWidest = 1;
    } else if (w == fit.widest) {
        ++fit.atWidest;
    }
}

} // namespace

// --- column fit ----------------------------------------------------------------------------

struct ColumnFitter::State {
    State(GridModel &model, FitLookOf lookOf, const QFont &gridFont, const QList<int> &columns,
          bool lookFollowsText, quint32 round);

    void measureShownRows();
    int widest(int column);
    int measure(int column, int row, const QString &stored, bool box);
    int widthOf(int column, int row);
    FontWidths &fontWidths(const QFont &font);

    GridModel &m_model;
    const FitLookOf m_lookOf;
    const QList<int> &m_columns;
    const QFont m_viewFont;
    const quint32 m_round;
    const int m_addsNoHeight;
    std::vector<std::unique_ptr<FontWidths>> m_fonts;
    std::vector<StoredTextFits> m_byText; // by column; empty where the look does not follow the text
    // Set by measure: whether it asked for a look (the cell callback may have changed the
    // row's cells), and the entry of the text's fit it found (-1 for none), which the cell
    // keeps for the row fit.
    bool m_looked = false;
    int m_found = -1;
};

ColumnFitter::ColumnFitter(GridModel &model, FitLookOf lookOf, const QFont &gridFont,
                           const QList<int> &columns, bool lookFollowsText, quint32 round)
    : d(std::make_unique<State>(model, std::move(lookOf), gridFont, columns, lookFollowsText, round))
{
}

ColumnFitter::~ColumnFitter() = default;

void ColumnFitter::measureShownRows()
{
    d->measureShownRows();
}

int ColumnFitter::widest(int column)
{
    return d->widest(column);
}

ColumnFitter::State::State(GridModel &model, FitLookOf lookOf, const QFont &gridFont,
                           const QList<int> &columns, bool lookFollowsText, quint32 round)
    : m_model(model), m_lookOf(std::move(lookOf)), m_columns(columns), m_viewFont(gridFont), m_round(round),
      m_addsNoHeight(GridModel::addsNoHeightIn(round))
{
    fontWidths(m_viewFont);
    if (lookFollowsText)
        m_byText = storedTextFits(m_model, m_model.columns(), columns);
}

FontWidths &ColumnFitter::State::fontWidths(const QFont &font)
{
    // Most cells share the view's font or one of a few made from it; a font that shares
    // its data with a known one needs no comparison of its properties.
    for (auto &f : m_fonts)
        if (f->font().isCopyOf(font))
            return *f;
    for (auto &f : m_fonts)
        if (f->font() == font)
            return *f;
    m_fonts.push_back(std::make_unique<FontWidths>(font));
    return *m_fonts.back();
}

// A cell not measured since it last changed: stored is its text, box whether it has a check
// box.
int ColumnFitter::State::measure(int column, int row, const QString &stored, bool box)
{
    StoredTextFits *known = nullptr;
    qsizetype entry = -1;
    QString seenOnce; // the text of a column of texts seen once, while it has no entry
    m_found = -1;
    if (!m_byText.empty() && !box) {
        known = &m_byText[size_t(column)];
        if (known->isLast(stored)) {
            m_found = int(known->last);
            return known->lastValue;
        }
        entry = known->seenOnce ? known->recentEntryOf(stored) : known->entryOf(stored);
        if (entry >= 0) {
            m_found = int(entry);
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
    m_looked = true;
    const FitLook l = m_lookOf(column, row);
    FontWidths &metrics = fontWidths(l.font);
    int w = metrics.width(l.text);
    if (box)
        w += 18;
    if (known) {
        // The row fit that follows would ask for the same look again: its part is
        // taken from the look at hand.
        const int height = l.text.isEmpty() || l.font == m_viewFont ? 0 : metrics.lineHeight();
        if (entry < 0) {
            if (height == 0) {
                m_found = m_addsNoHeight;
                return w;
            }
            entry = known->entryOf(seenOnce);
            m_found = int(entry);
        }
        GridModel::TextFit &fit = known->fits->at(entry);
        fit.width = w;
        fit.height = height;
        fit.round = m_round;
        known->last = entry;
        known->lastValue = w;
    }
    return w;
}

int ColumnFitter::State::widthOf(int column, int row)
{
    int *widths = m_model.measuredWidthsOf(row);
    if (widths[column] >= 0)
        return widths[column];
    const qint8 *boxes = m_model.checkBoxesOf(row);
    const int w = measure(column, row, m_model.cellsOf(row)[column], boxes && boxes[column] >= 0);
    m_model.measuredWidthsOf(row)[column] = w;
    m_model.textEntriesOf(row)[column] = m_found;
    return w;
}

void ColumnFitter::State::measureShownRows()
{
    struct StaleColumn {
        int column;
        GridModel::ColumnFit *fit;
        const StoredTextFits *known; // nullptr where the look does not follow the text
    };
    std::vector<StaleColumn> stale;
    for (int column : m_columns) {
        GridModel::ColumnFit &fit = m_model.columnFit(column);
        if (!fit.valid) {
            fit.widest = -1;
            fit.atWidest = 0;
            fit.pending.clear();
            stale.push_back({column, &fit, m_byText.empty() ? nullptr : &m_byText[size_t(column)]});
        }
    }
    if (stale.empty())
        return;
    // The row's text fit entries follow its widths (textEntriesOf).
    const int columnCount = m_model.columns();
    const int shown = m_model.shownCount();
    for (int s = 0; s < shown; ++s) {
        const int row = m_model.realRowOfShown(s);
        const QString *cells = m_model.cellsOf(row);
        const qint8 *boxes = m_model.checkBoxesOf(row);
        int *widths = m_model.measuredWidthsOf(row);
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
                if (m_looked) {
                    // What the row held may have moved.
                    m_looked = false;
                    cells = m_model.cellsOf(row);
                    boxes = m_model.checkBoxesOf(row);
                    widths = m_model.measuredWidthsOf(row);
                }
                widths[sc.column] = w;
                widths[columnCount + sc.column] = m_found;
            }
            take(*sc.fit, w);
        }
    }
    for (const StaleColumn &sc : stale)
        sc.fit->valid = true;
}

int ColumnFitter::State::widest(int column)
{
    GridModel::ColumnFit &fit = m_model.columnFit(column);
    for (int row : std::as_const(fit.pending)) {
        if (m_model.shownIndexOfReal(row) < 0)
            continue;
        take(fit, widthOf(column, row));
    }
    fit.pending.clear();
    return fit.widest;
}

// --- row fit -------------------------------------------------------------------------------

struct RowFitter::State {
    State(GridModel &model, FitLookOf lookOf, const QFont &gridFont, const QList<int> &shownColumns,
          bool lookFollowsText, quint32 round, int line);

    int height(int row);
    int cellHeight(int column, int row);

    GridModel &m_model;
    const FitLookOf m_lookOf;
    const QList<int> &m_shownColumns;
    const QFont m_viewFont;
    const quint32 m_round;
    const int m_addsNoHeight;
    const int m_line;
    std::vector<std::pair<QFont, int>> m_fontHeights;
    std::vector<StoredTextFits> m_byText; // by column; empty where the look does not follow the text
};

RowFitter::RowFitter(GridModel &model, FitLookOf lookOf, const QFont &gridFont,
                     const QList<int> &shownColumns, bool lookFollowsText, quint32 round, int line)
    : d(std::make_unique<State>(model, std::move(lookOf), gridFont, shownColumns, lookFollowsText, round,
                                line))
{
}

RowFitter::~RowFitter() = default;

int RowFitter::height(int row)
{
    return d->height(row);
}

RowFitter::State::State(GridModel &model, FitLookOf lookOf, const QFont &gridFont,
                        const QList<int> &shownColumns, bool lookFollowsText, quint32 round, int line)
    : m_model(model), m_lookOf(std::move(lookOf)), m_shownColumns(shownColumns), m_viewFont(gridFont),
      m_round(round), m_addsNoHeight(GridModel::addsNoHeightIn(round)), m_line(line)
{
    if (lookFollowsText) {
        QList<int> all(m_model.columns());
        std::iota(all.begin(), all.end(), 0);
        m_byText = storedTextFits(m_model, m_model.columns(), all);
    }
}

int RowFitter::State::cellHeight(int c, int row)
{
    const FitLook l = m_lookOf(c, row);
    if (l.text.isEmpty() || l.font == m_viewFont)
        return 0;
    // A few fonts at most: a font sharing its data with a known one is found without
    // comparing its properties, let alone writing out its key.
    for (const auto &[font, height] : m_fontHeights)
        if (font.isCopyOf(l.font))
            return height;
    for (const auto &[font, height] : m_fontHeights)
        if (font == l.font)
            return height;
    m_fontHeights.emplace_back(l.font, QFontMetrics(l.font).height() + 4);
    return m_fontHeights.back().second;
}

int RowFitter::State::height(int row)
{
    int height = m_model.measuredHeight(row);
    if (height >= 0)
        return height;
    height = m_line;
    for (int c : m_shownColumns) {
        // Read afresh for each cell: a look may have run since.
        const QString &stored = m_model.cellsOf(row)[c];
        if (stored.isEmpty())
            continue;
        const qint8 *boxes = m_model.checkBoxesOf(row);
        if (m_byText.empty() || (boxes && boxes[c] >= 0)) {
            height = std::max(height, cellHeight(c, row));
            continue;
        }
        StoredTextFits &known = m_byText[size_t(c)];
        if (!known.isLast(stored)) {
            // The entry the column fit found for the cell, when it still holds
            // the cell's text, spares looking the text up.
            qsizetype entry = -1;
            const int hint = m_model.textEntryOf(c, row);
            // A text seen once that the column fit of this round found to add
            // no height has no entry.
            if (hint == m_addsNoHeight)
                continue;
            if (hint >= 0 && hint < known.fits->size() &&
                GridModel::TextFits::sameText(known.fits->textAt(hint), stored))
                entry = hint;
            if (entry < 0)
                entry = known.entryOf(stored);
            GridModel::TextFit fit = known.fits->at(entry);
            if (fit.height < 0 || fit.round != m_round) {
                fit.height = cellHeight(c, row);
                fit.round = m_round;
                known.fits->at(entry) = fit;
            }
            known.last = entry;
            known.lastValue = fit.height;
        }
        height = std::max(height, known.lastValue);
    }
    m_model.setMeasuredHeight(row, height);
    return height;
}

} // namespace grid
