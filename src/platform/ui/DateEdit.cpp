/*
 * Builds a date field from a line edit and a drop-down button, with a calendar in a popup frame
 * that opens under the field. m_days holds the last accepted day count, while days() reads the
 * text afresh on each call. takeText and choose write their result back through setDays and
 * announce it with daysChanged. textOf turns a count into the shown text, so comparing the text
 * with textOf(m_days) tells whether the teacher has typed since. The calendar is seeded from
 * days() only when it opens, so a typed date that parses is where it starts.
 */
#include "platform/ui/DateEdit.h"

#include "platform/os/DateTime.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

DateEdit::DateEdit(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    // The calendar speaks German and starts its weeks on Monday whatever the system says.
    m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    popupLayout->addWidget(m_calendar);

    connect(m_button, &QToolButton::clicked, this, [this] {
        if (calendarVisible())
            hideCalendar();
        else
            showCalendar();
    });
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::choose);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::choose);
    connect(m_edit, &QLineEdit::editingFinished, this, &DateEdit::takeText);
    m_edit->installEventFilter(this);
}

// Zero maps to an empty text. Any other count shows only its date, so a time of day carried in the
// count never appears in the field.
QString DateEdit::textOf(double days)
{
    return days == 0 ? QString() : os::Regional::formatDate(os::fromDays(days).date());
}

double DateEdit::days() const
{
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty())
        return 0;
    // An unchanged text returns the stored count with its time of day intact, instead of
    // re-parsing it to midnight; this is how a value set with a time keeps it until the date is
    // edited.
    if (text == textOf(m_days))
        return m_days;
    bool ok = false;
    const QDateTime parsed = os::Regional::parseDateTime(text, &ok);
    // A failed parse, or a date on day zero (1899-12-30, the same as no date), falls back to the
    // last held value, so text that is no date never becomes a date or an empty value.
    if (!ok || parsed.date() == QDate(1899, 12, 30))
        return m_days;
    // The time of day is dropped: a typed date counts from midnight.
    return os::toDays(QDateTime(parsed.date(), QTime(0, 0)));
}

void DateEdit::setDays(double days)
{
    m_days = days;
    m_edit->setText(textOf(days));
}

bool DateEdit::isReadOnly() const
{
    return m_edit->isReadOnly();
}

void DateEdit::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
    if (readOnly)
        hideCalendar();
}

void DateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    const double current = days();
    // An empty field opens the calendar on today's date.
    const QDate date = current == 0 ? os::Clock::now().date() : os::fromDays(current).date();
    m_calendar->setSelectedDate(date);
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // When the popup would run past the bottom of the screen, it opens above the field
        // instead.
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The max() covers a popup wider than the screen: then right minus width is less than
        // left, so the clamp returns the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

void DateEdit::hideCalendar()
{
    m_popup->hide();
}

bool DateEdit::calendarVisible() const
{
    return m_popup->isVisible();
}

void DateEdit::choose(const QDate &date)
{
    // The popup closes even when the choice is then refused.
    hideCalendar();
    if (isReadOnly() || !date.isValid())
        return;
    setDays(os::toDays(QDateTime(date, QTime(0, 0))));
    m_edit->setFocus();
    emit daysChanged(m_days);
}

void DateEdit::takeText()
{
    const double before = m_days;
    const double now = days();
    // The text is rewritten from the value either way, so text that is no date is undone and a
    // valid date is shown in the standard short form. The signal fires only when the count
    // actually changed.
    setDays(now);
    if (now != before)
        emit daysChanged(now);
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Alt+Down opens the calendar; returning true consumes the key so the line edit never sees
        // it.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
