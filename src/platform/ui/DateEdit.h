#pragma once

#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace ui {

// A date field that holds a date or nothing. Its value is a day count since 1899-12-30, 0 for
// no date (the field is then empty). It shows the short date; the teacher types a date, empties
// the field, or picks a day from the calendar that drops down under the field (button, or
// Alt+Down) and closes again after the choice.
class DateEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The value as the field stands, typing included: 0 when empty; a text that is no date
    // gives the last date the field held. A value set with a time of day keeps it until the
    // teacher changes the date.
    double days() const;
    void setDays(double days);

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *dropDownButton() const { return m_button; }
    QCalendarWidget *calendar() const { return m_calendar; }
    void showCalendar();
    void hideCalendar();
    bool calendarVisible() const;

signals:
    // The teacher chose a day in the calendar, or finished typing a date or emptying the field.
    void daysChanged(double days);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeText(); // typing finished: a date or nothing is taken, anything else undone
    void choose(const QDate &date);
    static QString textOf(double days);

    QLineEdit *m_edit;
    QToolButton *m_button;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    double m_days = 0;
};

} // namespace ui
