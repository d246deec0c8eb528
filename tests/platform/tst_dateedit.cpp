// The date field that holds a date or nothing, and the GUID texts of new records.

#include "platform/os/DateTime.h"
#include "platform/os/Guid.h"
#include "platform/ui/DateEdit.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Day count of a date and time as os::toDays gives it. Hour and minute default to 0, so Days(2026,
// 4, 3) is midnight of that day.
double Days(int y, int m, int d, int h = 0, int min = 0)
{
    return os::toDays(QDateTime(QDate(y, m, d), QTime(h, min)));
}

} // namespace

class TestDateEdit : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Every test sees 10.03.2026 09:00 as now. The calendar test relies on this when an empty
        // field opens on that date.
        os::Clock::setSource([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    }
    // An empty source hands os::Clock back to its default, so the next test does not inherit the
    // fixed time.
    void cleanup() { os::Clock::setSource({}); }

    void showsTheShortDateOrNothing_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        // 0.0 is no date and shows an empty text. Day 1 shows 31.12.1899, one day after the base
        // day 0.
        QTest::newRow("no date") << 0.0 << "";
        QTest::newRow("a date") << Days(2026, 4, 3) << "03.04.2026";
        QTest::newRow("day 1") << 1.0 << "31.12.1899";
        // Only the date is shown, yet setDays followed by days() still returns the value with its
        // 08:30 fraction.
        QTest::newRow("with a time") << Days(2026, 4, 3, 8, 30) << "03.04.2026";
    }
    void showsTheShortDateOrNothing()
    {
        QFETCH(double, days);
        QFETCH(QString, text);
        ui::DateEdit e;
        e.setDays(days);
        QCOMPARE(e.lineEdit()->text(), text);
        // Untouched, the value comes back exactly, time of day included.
        QCOMPARE(e.days(), days);
    }

    void typedTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("shownAfter");
        // held is the value set before typing. Texts that are no date keep it, and leaving the
        // field shows it again as 15.01.2026.
        const double held = Days(2026, 1, 15);
        QTest::newRow("a date") << "03.04.2026" << Days(2026, 4, 3) << "03.04.2026";
        QTest::newRow("short form") << "3.4.2026" << Days(2026, 4, 3) << "03.04.2026";
        QTest::newRow("emptied") << "" << 0.0 << "";
        // Blanks only are treated like an emptied field: 0.0 and an empty text.
        QTest::newRow("blanks only") << "   " << 0.0 << "";
        QTest::newRow("no date") << "morgen" << held << "15.01.2026";
        QTest::newRow("impossible day") << "31.02.2026" << held << "15.01.2026";
        QTest::newRow("a time only") << "10:30" << held << "15.01.2026";
    }
    void typedTexts()
    {
        QFETCH(QString, typed);
        QFETCH(double, days);
        QFETCH(QString, shownAfter);
        ui::DateEdit e;
        e.setDays(Days(2026, 1, 15));
        QSignalSpy changed(&e, &ui::DateEdit::daysChanged);
        e.lineEdit()->setText(typed);
        // The value is there while typing, before the field is left.
        QCOMPARE(e.days(), days);
        // Finishing the edit reformats what was typed, so "3.4.2026" becomes "03.04.2026" and an
        // unreadable text is replaced by the held date.
        emit e.lineEdit()->editingFinished();
        QCOMPARE(e.lineEdit()->text(), shownAfter);
        QCOMPARE(e.days(), days);
        // daysChanged fires once only when the value moved off the held 15.01.2026. Rows that keep
        // it expect no signal.
        QCOMPARE(changed.count(), days == Days(2026, 1, 15) ? 0 : 1);
    }

    void calendarDropsDownAndClosesAfterAChoice()
    {
        ui::DateEdit e;
        // The calendar drops down from a shown field, so the field is sized, shown and waited for
        // before the button is clicked.
        e.resize(160, 24);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QSignalSpy changed(&e, &ui::DateEdit::daysChanged);

        // An empty field opens on today.
        e.dropDownButton()->click();
        QVERIFY(e.calendarVisible());
        QCOMPARE(e.calendar()->selectedDate(), QDate(2026, 3, 10));
        QCOMPARE(e.calendar()->firstDayOfWeek(), Qt::Monday);

        e.calendar()->setSelectedDate(QDate(2026, 5, 20));
        // Return is sent to the calendar's inner QTableView, found by type. That key accepts the
        // selected 20.05.2026 and closes the popup.
        auto *view = e.calendar()->findChild<QTableView *>();
        QVERIFY(view);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!e.calendarVisible());
        QCOMPARE(e.days(), Days(2026, 5, 20));
        QCOMPARE(e.lineEdit()->text(), QStringLiteral("20.05.2026"));
        // Choosing a date from the calendar fires daysChanged exactly once.
        QCOMPARE(changed.count(), 1);

        // Alt+Down opens it on the field's date.
        e.lineEdit()->setFocus();
        QTest::keyClick(e.lineEdit(), Qt::Key_Down, Qt::AltModifier);
        QVERIFY(e.calendarVisible());
        QCOMPARE(e.calendar()->selectedDate(), QDate(2026, 5, 20));
        // The calendar is closed here so that no popup is left open when the field is destroyed.
        e.hideCalendar();
    }

    void readOnlyFieldTakesNothing()
    {
        ui::DateEdit e;
        e.setDays(Days(2026, 1, 15));
        e.setReadOnly(true);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // A read-only field disables the drop-down button, and showCalendar opens nothing.
        QVERIFY(!e.dropDownButton()->isEnabled());
        e.showCalendar();
        QVERIFY(!e.calendarVisible());
        e.lineEdit()->setFocus();
        QTest::keyClicks(e.lineEdit(), QStringLiteral("01.01.2030"));
        QCOMPARE(e.days(), Days(2026, 1, 15));
        // Clearing read-only enables the button again.
        e.setReadOnly(false);
        QVERIFY(e.dropDownButton()->isEnabled());
    }

    void newGuidTexts()
    {
        // Upper-case hex digits in groups of 8-4-4-4-12 inside braces: 32 digits, 4 dashes and 2
        // braces make the 38 characters checked below.
        static const QRegularExpression form(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        const QString a = os::newGuidText();
        const QString b = os::newGuidText();
        QCOMPARE(a.size(), 38);
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY2(form.match(b).hasMatch(), qPrintable(b));
        // Two calls in a row must give different texts.
        QVERIFY(a != b);
    }
};

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
