/*
 * Enforces a stored-length limit on a plain text edit. It watches the document's contentsChange
 * and cuts back any insertion that pushes the length over the maximum. m_own marks changes made by
 * setText or by the cut itself; those pass unchecked, so the cut does not react to its own
 * removal.
 */
#include "platform/ui/PlainTextLimit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace ui {

namespace {

bool isBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n');
}

} // namespace

PlainTextLimit::PlainTextLimit(QPlainTextEdit &Edit) : QObject(&Edit), m_edit(Edit)
{
    connect(Edit.document(), &QTextDocument::contentsChange, this, &PlainTextLimit::contentsChanged);
}

void PlainTextLimit::setText(const QString &Text)
{
    const bool was = m_own;
    m_own = true;
    m_edit.setPlainText(Text);
    m_own = was;
}

PlainTextLimit *PlainTextLimit::of(QPlainTextEdit &Edit)
{
    // Only a direct child is found, which is what the constructor makes the limit.
    return Edit.findChild<PlainTextLimit *>(QString(), Qt::FindDirectChildrenOnly);
}

void PlainTextLimit::setText(QPlainTextEdit &Edit, const QString &Text)
{
    if (PlainTextLimit *limit = of(Edit))
        limit->setText(Text);
    else
        Edit.setPlainText(Text);
}

int PlainTextLimit::storedLength(const QString &PlainText)
{
    // Each break adds one to its own count; for example, "ab\ncd" has 5 characters and a stored
    // length of 6.
    int n = int(PlainText.size());
    for (QChar c : PlainText)
        if (isBreak(c))
            ++n;
    return n;
}

int PlainTextLimit::length() const
{
    return storedLength(m_edit.document()->toRawText());
}

void PlainTextLimit::contentsChanged(int Position, int Removed, int Added)
{
    Q_UNUSED(Removed);
    // Removals alone can only shorten the text, so they are never checked.
    if (m_own || m_maximum <= 0 || Added <= 0)
        return;
    int excess = length() - m_maximum;
    if (excess <= 0)
        return;
    // Take back the end of what came in, as far as needed; what stood there before stays.
    QTextDocument *doc = m_edit.document();
    const int end = Position + Added;
    int cut = 0;
    // Characters are taken back from the end of the inserted range, a break giving back two, and
    // never beyond the insertion. With a maximum of 10, a length of 12 and an insertion ending in
    // "\n", cutting the break alone clears the excess.
    while (excess > 0 && cut < Added) {
        excess -= isBreak(doc->characterAt(end - 1 - cut)) ? 2 : 1;
        ++cut;
    }
    m_own = true;
    QTextCursor c(doc);
    c.setPosition(end - cut);
    c.setPosition(end, QTextCursor::KeepAnchor);
    // One step with the insertion for undo.
    c.joinPreviousEditBlock();
    c.removeSelectedText();
    c.endEditBlock();
    m_own = false;
    QApplication::beep();
}

} // namespace ui
