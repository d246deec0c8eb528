/*
 * Finds and replaces text in a grid's cells. cellsInOrder lists the cells to visit from the
 * direction, the scope and the fixed-cells option, and matches and replaced turn the search text
 * and the options into one literal-text expression. replaceNext goes on from the cell after the
 * current one and handles the first match, while replaceAll walks the whole list; both can ask for
 * confirmation at each match. ask sends notices and questions through the message hook when it is
 * set, or else through message boxes. m_foundOnce tells "no more matches" from "not found" and is
 * cleared whenever the search text changes.
 */
#include "platform/grid/ReplaceDialog.h"

#include "platform/grid/Grid.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <set>

namespace grid {

ReplaceDialog::ReplaceDialog(Grid &grid, const ReplaceTexts &texts, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_texts(texts)
{
    setWindowTitle(texts.caption);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_search = new QLineEdit(this);
    m_replace = new QLineEdit(this);
    form->addRow(texts.search, m_search);
    form->addRow(texts.replace, m_replace);
    layout->addLayout(form);

    auto *groups = new QHBoxLayout;
    auto *dirBox = new QGroupBox(texts.direction, this);
    auto *dirLayout = new QVBoxLayout(dirBox);
    // The four direction buttons are indexed by TopDown, BottomUp, LeftRight and RightLeft, so
    // texts.directions needs four entries; the scope buttons likewise need four.
    for (int i = 0; i < 4; ++i) {
        m_directions[i] = new QRadioButton(texts.directions[i], dirBox);
        dirLayout->addWidget(m_directions[i]);
    }
    m_directions[TopDown]->setChecked(true);
    auto *scopeBox = new QGroupBox(texts.scope, this);
    auto *scopeLayout = new QVBoxLayout(scopeBox);
    for (int i = 0; i < 4; ++i) {
        m_scopes[i] = new QRadioButton(texts.scopes[i], scopeBox);
        scopeLayout->addWidget(m_scopes[i]);
    }
    m_scopes[AllCells]->setChecked(true);
    groups->addWidget(dirBox);
    groups->addWidget(scopeBox);
    layout->addLayout(groups);

    auto *optBox = new QGroupBox(texts.options, this);
    auto *optLayout = new QVBoxLayout(optBox);
    for (int i = 0; i < 6; ++i) {
        m_options[i] = new QCheckBox(texts.optionTexts[i], optBox);
        optLayout->addWidget(m_options[i]);
    }
    layout->addWidget(optBox);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(texts.ok, QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(texts.cancel, QDialogButtonBox::RejectRole);
    m_all = buttons->addButton(texts.replaceAll, QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    m_ok->setDefault(true);

    connect(m_ok, &QPushButton::clicked, this, [this] { replaceNext(); });
    connect(m_all, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_foundOnce = false; });
}

// Returns the hook's answer when a hook is set. A plain notice returns 0. A question returns Yes
// or No, and any other button counts as Cancel.
int ReplaceDialog::ask(const QString &text, bool question)
{
    if (m_message)
        return m_message(text, question);
    if (!question) {
        QMessageBox::information(this, windowTitle(), text);
        return 0;
    }
    const auto b = QMessageBox::question(this, windowTitle(), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return b == QMessageBox::Yes ? Yes : (b == QMessageBox::No ? No : Cancel);
}

QList<ReplaceDialog::Pos> ReplaceDialog::cellsInOrder() const
{
    const bool fixedToo = m_options[FixedCells]->isChecked();
    QList<int> rows; // display rows
    // The loop runs over display rows, each mapped to its real row through realRow; fixed rows and
    // fixed columns are skipped unless FixedCells is checked.
    for (int d = fixedToo ? 0 : m_grid.fixedRows(); d < m_grid.shownRowCount(); ++d)
        rows << d;
    QList<int> cols;
    for (int c : m_grid.visibleColumns())
        if (fixedToo || c >= m_grid.fixedColumns())
            cols << c;
    std::set<std::pair<int, int>> selected;
    for (const QPoint &p : m_grid.selectedCells())
        selected.insert({p.x(), p.y()});

    // The scopes compare a real row with the grid's current row, and look up selected cells by
    // (column, row).
    auto inScope = [&](int column, int row) {
        if (m_scopes[CurrentRow]->isChecked())
            return row == m_grid.currentRow();
        if (m_scopes[CurrentColumn]->isChecked())
            return column == m_grid.currentColumn();
        if (m_scopes[SelectedCells]->isChecked())
            return selected.count({column, row}) > 0;
        return true;
    };
    QList<Pos> out;
    const bool byColumns = m_directions[LeftRight]->isChecked() || m_directions[RightLeft]->isChecked();
    // Left-right and right-left walk column by column; the other directions walk row by row. For
    // two rows and two columns, top-down gives (c0,r0), (c1,r0), (c0,r1), (c1,r1), and bottom-up
    // is that order reversed.
    if (byColumns) {
        for (int c : cols)
            for (int d : rows)
                if (inScope(c, m_grid.realRow(d)))
                    out.append({c, m_grid.realRow(d)});
    } else {
        for (int d : rows)
            for (int c : cols)
                if (inScope(c, m_grid.realRow(d)))
                    out.append({c, m_grid.realRow(d)});
    }
    if (m_directions[BottomUp]->isChecked() || m_directions[RightLeft]->isChecked())
        std::reverse(out.begin(), out.end());
    return out;
}

namespace {

QRegularExpression needleExpression(const QString &needle, bool caseSensitive, bool wholeWords, bool atStart)
{
    // Escaping makes the search text literal; with whole words, "a.b" becomes "\ba\.b\b". The
    // caret ties a match to the start of the cell text. Unicode properties let word boundaries and
    // case folding cover non-ASCII letters.
    QString pattern = QRegularExpression::escape(needle);
    if (wholeWords)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    if (atStart)
        pattern = QStringLiteral("^") + pattern;
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!caseSensitive)
        re.setPatternOptions(re.patternOptions() | QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

bool ReplaceDialog::matches(const QString &text) const
{
    const QString needle = m_search->text();
    // An empty search text never matches, so nothing can be replaced.
    if (needle.isEmpty())
        return false;
    return needleExpression(needle, m_options[MatchCase]->isChecked(), m_options[WholeWords]->isChecked(),
                            m_options[AtStart]->isChecked())
        .match(text)
        .hasMatch();
}

QString ReplaceDialog::replaced(const QString &text) const
{
    const QRegularExpression re =
        needleExpression(m_search->text(), m_options[MatchCase]->isChecked(),
                         m_options[WholeWords]->isChecked(), m_options[AtStart]->isChecked());
    // The replacement is taken literally, whatever characters it holds.
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += m_replace->text();
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

bool ReplaceDialog::replaceNext()
{
    const QList<Pos> cells = cellsInOrder();
    // Start after the current cell in the walking order.
    qsizetype start = 0;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells[i].column == m_grid.currentColumn() && cells[i].row == m_grid.currentRow()) {
            start = i + 1;
            break;
        }
    // There is no wrap-around: the walk ends at the list's end.
    for (qsizetype i = start; i < cells.size(); ++i) {
        const Pos &p = cells[i];
        const QString text = m_grid.cell(p.column, p.row);
        if (!matches(text))
            continue;
        m_foundOnce = true;
        // The cursor moves to a match only below the fixed rows.
        if (p.row >= m_grid.fixedRows())
            m_grid.setCurrentCell(p.column, p.row);
        if (m_options[Confirm]->isChecked()) {
            const int answer = ask(m_texts.confirm, true);
            // Cancel returns false. No returns true with the cell unchanged, so the next call goes
            // on past the cursor.
            if (answer == Cancel)
                return false;
            if (answer != Yes)
                return true;
        }
        m_grid.setCell(p.column, p.row, replaced(text));
        return true;
    }
    // The notice is "no more" once anything has matched since the search text last changed, and
    // "not found" otherwise.
    ask(m_foundOnce ? m_texts.noMore : m_texts.notFound, false);
    return false;
}

int ReplaceDialog::replaceAll()
{
    int changed = 0;
    bool any = false;
    // Walks the whole list from its start, whatever the current cell. In confirm mode, Cancel
    // stops the walk and No skips the cell. The notice appears only when nothing matched, and the
    // return value counts the cells changed.
    for (const Pos &p : cellsInOrder()) {
        const QString text = m_grid.cell(p.column, p.row);
        if (!matches(text))
            continue;
        any = true;
        if (m_options[Confirm]->isChecked()) {
            if (p.row >= m_grid.fixedRows())
                m_grid.setCurrentCell(p.column, p.row);
            const int answer = ask(m_texts.confirm, true);
            if (answer == Cancel)
                break;
            if (answer != Yes)
                continue;
        }
        m_grid.setCell(p.column, p.row, replaced(text));
        ++changed;
    }
    if (!any)
        ask(m_texts.notFound, false);
    return changed;
}

} // namespace grid
