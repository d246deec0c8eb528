#include "platform/ui/TaskDialog.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int kIconSize = 32;
constexpr int kMinimumWidth = 360;
// The texts are wide enough for a typical path on one line, so a path breaks, if at all, after
// one of its separators and not inside a folder's name.
constexpr int kTextColumns = 60;

constexpr QChar kWordJoiner(0x2060);
constexpr QChar kZeroWidthSpace(0x200B);

// Where the path that begins with the "/" at text[start] ends: at the closing quote when it
// stands in quotes (a doubled quote inside is part of it), else at the next blank.
qsizetype pathEnd(const QString &text, qsizetype start)
{
    const QChar before = start > 0 ? text.at(start - 1) : QChar();
    const bool quoted = before == u'\'' || before == u'"';
    qsizetype end = start;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c == u'\n' || (!quoted && c.isSpace()))
            break;
        if (quoted && c == before) {
            if (end + 1 < text.size() && text.at(end + 1) == before) {
                end += 2;
                continue;
            }
            break;
        }
        ++end;
    }
    return end;
}

// A path breaks only after one of its "/": the label would also break it after a hyphen or
// a blank inside a folder's name. Word joiners hold the path's other characters together, its
// blanks become no-break spaces, and a zero-width space after each "/" lets a line end there.
QString keepPathsTogether(const QString &text)
{
    QString r;
    r.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar before = i > 0 ? text.at(i - 1) : QChar();
        const bool startsWord =
            i == 0 || before.isSpace() || before == u'\'' || before == u'"' || before == u'(';
        if (text.at(i) != u'/' || !startsWord) {
            r += text.at(i++);
            continue;
        }
        const qsizetype end = pathEnd(text, i);
        for (qsizetype k = i; k < end; ++k) {
            // A blank breaks the line whatever joins it; a no-break space looks the same.
            r += text.at(k) == u' ' ? QChar(QChar::Nbsp) : text.at(k);
            if (k + 1 < end)
                r += text.at(k) == u'/' ? kZeroWidthSpace : kWordJoiner;
        }
        i = end;
    }
    return r;
}

// Messages break their lines with CR, CR LF or LF; a label breaks only at LF.
QString displayText(const QString &text)
{
    QString r = text;
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return keepPathsTogether(r);
}

} // namespace

TaskDialog::TaskDialog(QWidget *parent)
    : QDialog(parent), m_iconLabel(new QLabel(this)), m_instructionLabel(new QLabel(this)),
      m_contentLabel(new QLabel(this)), m_detailLabel(new QLabel(this)),
      m_expandButton(new QPushButton(this)), m_commandLinkLayout(new QVBoxLayout),
      m_buttonLayout(new QHBoxLayout)
{
    m_iconLabel->setObjectName(QStringLiteral("icon"));
    m_instructionLabel->setObjectName(QStringLiteral("instruction"));
    m_contentLabel->setObjectName(QStringLiteral("content"));
    m_detailLabel->setObjectName(QStringLiteral("detail"));
    m_expandButton->setObjectName(QStringLiteral("expandButton"));

    QFont bold = m_instructionLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_instructionLabel->setFont(bold);
    for (QLabel *label : {m_instructionLabel, m_contentLabel, m_detailLabel}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_iconLabel->setFixedWidth(kIconSize + 8);
    m_expandButton->setFlat(true);
    m_expandButton->setAutoDefault(false);
    connect(m_expandButton, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_instructionLabel);
    texts->addWidget(m_contentLabel);
    texts->addLayout(m_commandLinkLayout);
    texts->addWidget(m_detailLabel);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(m_iconLabel);
    top->addLayout(texts, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_expandButton);
    bottom->addStretch();
    bottom->addLayout(m_buttonLayout);

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    clear();
}

void TaskDialog::clear()
{
    setWindowTitle(QString());
    setInstruction(QString());
    setContent(QString());
    setExpandedText(QString());
    m_collapsedCaption.clear();
    m_expandedCaption.clear();
    m_icon = Icon::None;
    m_common = {};
    m_custom.clear();
    setOptions({});
    m_defaultResult = 0;
    m_expanded = false;
    m_dirty = true;
}

void TaskDialog::setInstruction(const QString &text)
{
    m_instruction = text;
    m_instructionLabel->setText(displayText(text));
    m_instructionLabel->setVisible(!text.isEmpty());
}

QString TaskDialog::instruction() const
{
    return m_instruction;
}

void TaskDialog::setContent(const QString &text)
{
    m_content = text;
    m_contentLabel->setText(displayText(text));
    m_contentLabel->setVisible(!text.isEmpty());
}

QString TaskDialog::content() const
{
    return m_content;
}

void TaskDialog::setExpandedText(const QString &text)
{
    m_detail = text;
    m_detailLabel->setText(displayText(text));
    updateExpansion();
}

QString TaskDialog::expandedText() const
{
    return m_detail;
}

void TaskDialog::setExpandControlTexts(const QString &collapsed, const QString &expanded)
{
    m_collapsedCaption = collapsed;
    m_expandedCaption = expanded;
    updateExpansion();
}

void TaskDialog::setExpanded(bool expanded)
{
    m_expanded = expanded;
    updateExpansion();
    if (m_options.testFlag(SizeToContent) && isVisible())
        adjustSize();
}

bool TaskDialog::isExpanded() const
{
    return m_expanded;
}

void TaskDialog::setIcon(Icon icon)
{
    m_icon = icon;
    m_dirty = true;
}

TaskDialog::Icon TaskDialog::icon() const
{
    return m_icon;
}

void TaskDialog::setCommonButtons(CommonButtons buttons)
{
    m_common = buttons;
    m_dirty = true;
}

TaskDialog::CommonButtons TaskDialog::commonButtons() const
{
    return m_common;
}

void TaskDialog::addCustomButton(const QString &caption, int result)
{
    m_custom.append({caption, result});
    m_dirty = true;
}

void TaskDialog::setOptions(Options options)
{
    m_options = options;
    m_expanded = options.testFlag(ExpandedByDefault);
    // Window flags are set before the dialog shows; changing them later would hide it.
    if (!isVisible())
        setWindowFlag(Qt::WindowMinimizeButtonHint, options.testFlag(AllowMinimize));
    m_dirty = true;
}

TaskDialog::Options TaskDialog::options() const
{
    return m_options;
}

void TaskDialog::setDefaultResult(int result)
{
    m_defaultResult = result;
    m_dirty = true;
}

int TaskDialog::defaultResult() const
{
    return m_defaultResult;
}

QList<QPushButton *> TaskDialog::buttons() const
{
    const_cast<TaskDialog *>(this)->rebuild();
    return m_buttons;
}

QPushButton *TaskDialog::button(int result) const
{
    for (QPushButton *b : buttons()) {
        if (b->property("result").toInt() == result)
            return b;
    }
    return nullptr;
}

QList<TaskDialog::ButtonSpec> TaskDialog::shownButtons() const
{
    if (!m_custom.isEmpty())
        return m_custom;
    // The common buttons always stand in this order, whatever order they were asked for in.
    static const struct {
        CommonButton flag;
        const char *caption;
        int result;
    } kCommon[] = {
        {OkButton, "OK", ResultOk},
        {YesButton, "Ja", ResultYes},
        {NoButton, "Nein", ResultNo},
        {RetryButton, "Wiederholen", ResultRetry},
        {CancelButton, "Abbrechen", ResultCancel},
        {CloseButton, "Schließen", ResultClose},
    };
    QList<ButtonSpec> specs;
    for (const auto &c : kCommon) {
        if (m_common.testFlag(c.flag))
            specs.append({QString::fromUtf8(c.caption), c.result});
    }
    // A dialog without any button could never be answered.
    if (specs.isEmpty())
        specs.append({QStringLiteral("OK"), ResultOk});
    return specs;
}

void TaskDialog::rebuild()
{
    if (!m_dirty)
        return;
    m_dirty = false;

    qDeleteAll(m_buttons);
    m_buttons.clear();
    const bool commandLinks =
        !m_custom.isEmpty() && (m_options & (UseCommandLinks | UseCommandLinksNoIcon)) != Options{};
    for (const ButtonSpec &spec : shownButtons()) {
        QPushButton *b;
        if (commandLinks) {
            auto *link = new QCommandLinkButton(spec.caption, this);
            if (m_options.testFlag(UseCommandLinksNoIcon))
                link->setIcon(QIcon());
            m_commandLinkLayout->addWidget(link);
            b = link;
        } else {
            b = new QPushButton(spec.caption, this);
            m_buttonLayout->addWidget(b);
        }
        b->setProperty("result", spec.result);
        b->setAutoDefault(true);
        const int result = spec.result;
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        m_buttons.append(b);
    }

    QPushButton *focus = m_buttons.value(0);
    for (QPushButton *b : std::as_const(m_buttons)) {
        if (m_defaultResult != 0 && b->property("result").toInt() == m_defaultResult)
            focus = b;
    }
    if (focus) {
        focus->setDefault(true);
        focus->setFocus();
    }

    QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
    switch (m_icon) {
    case Icon::Warning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case Icon::Error:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case Icon::Information:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case Icon::Question:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case Icon::Application:
    case Icon::None:
        break;
    }
    QIcon icon;
    if (m_icon == Icon::Application)
        icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon)
                                                   : QApplication::windowIcon();
    else if (pixmap != QStyle::SP_CustomBase)
        icon = style()->standardIcon(pixmap, nullptr, this);
    m_iconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize));
    m_iconLabel->setVisible(m_icon != Icon::None);

    layout()->setSizeConstraint(m_options.testFlag(SizeToContent) ? QLayout::SetFixedSize
                                                                  : QLayout::SetDefaultConstraint);
    setMinimumWidth(kMinimumWidth);
    int textWidth = fontMetrics().averageCharWidth() * kTextColumns;
    if (const QScreen *s = screen()) {
        // What the screen leaves beside the icon column, the margins and the window frame.
        const int room = s->availableGeometry().width() * 9 / 10 - m_iconLabel->width() - 60;
        textWidth = std::max(0, std::min(textWidth, room));
    }
    for (QLabel *label : {m_instructionLabel, m_contentLabel, m_detailLabel})
        label->setMinimumWidth(textWidth);
    updateExpansion();
}

void TaskDialog::updateExpansion()
{
    const bool hasDetail = !m_detail.isEmpty();
    m_expandButton->setVisible(hasDetail);
    m_detailLabel->setVisible(hasDetail && m_expanded);
    m_expandButton->setText(m_expanded ? m_expandedCaption : m_collapsedCaption);
}

bool TaskDialog::canCancel() const
{
    if (m_options.testFlag(AllowDialogCancellation))
        return true;
    for (const ButtonSpec &spec : shownButtons()) {
        if (m_custom.isEmpty() && spec.result == ResultCancel)
            return true;
    }
    return false;
}

void TaskDialog::reject()
{
    // Escape and the close box count as Cancel, and only where cancelling is offered.
    if (canCancel())
        done(ResultCancel);
}

void TaskDialog::setVisible(bool visible)
{
    // Buttons and icon are put in place before the window appears, so the default button
    // holds the focus from the first moment.
    if (visible)
        rebuild();
    QDialog::setVisible(visible);
}

} // namespace ui
