/*
 * Provides the program's replaceable clock, the day-number form of stored date-times and the
 * regional date and time formats. formats() reads the default locale once, on first use, into a
 * static Formats that the Regional formatting and parsing functions share. parseDateTime tries a
 * date followed by a time, then a date alone, then a time alone. toDays and fromDays map a
 * QDateTime to days from 1899-12-30 and back, keeping a value on either side of the base on its
 * own calendar day.
 */
#include "platform/os/DateTime.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace os {

namespace {

std::function<QDateTime()> &clockSource()
{
    // Empty until setSource installs a function; now() then falls back to the system clock.
    static std::function<QDateTime()> source;
    return source;
}

const QDate kBaseDate(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

struct Formats {
    QString shortDate;
    QString longTime;
    QChar decimal;
    QChar dateSep;
    QChar timeSep;
    // Positions of day, month and year in the short date, 0..2.
    int dayIndex = 0;
    int monthIndex = 1;
    int yearIndex = 2;
};

// The first character of format that is neither a format letter, a blank nor a quote; for example
// "dd.MM.yyyy" gives '.'.
QChar firstSeparator(const QString &format, const QString &letters, QChar fallback)
{
    for (QChar c : format) {
        if (!letters.contains(c) && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    }
    return fallback;
}

const Formats &formats()
{
    // Initialised once; later changes to the default locale are not seen.
    static const Formats f = [] {
        Formats r;
        const QLocale locale;
        r.shortDate = locale.dateFormat(QLocale::ShortFormat);
        // Two-digit years are ambiguous in a grade file that lives for decades.
        static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
        r.shortDate.replace(shortYear, QStringLiteral("yyyy"));
        r.longTime = locale.timeFormat(QLocale::LongFormat);
        // The zone name makes a time text longer than the column it stands in and means
        // nothing to the teacher.
        static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
        r.longTime.replace(zone, QString());
        r.longTime = r.longTime.trimmed();
        r.decimal = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().front();
        r.dateSep = firstSeparator(r.shortDate, QStringLiteral("dMy"), QLatin1Char('.'));
        r.timeSep = firstSeparator(r.longTime, QStringLiteral("hHmsaApPzt"), QLatin1Char(':'));
        const qsizetype d = r.shortDate.indexOf(QLatin1Char('d'));
        const qsizetype m = r.shortDate.indexOf(QLatin1Char('M'));
        const qsizetype y = r.shortDate.indexOf(QLatin1Char('y'));
        if (d >= 0 && m >= 0 && y >= 0) {
            // Each index counts how many of the other two fields come earlier: "dd.MM.yyyy" gives
            // day 0, month 1, year 2, and "MM/dd/yyyy" gives month 0, day 1, year 2.
            r.dayIndex = (d > m) + (d > y);
            r.monthIndex = (m > d) + (m > y);
            r.yearIndex = (y > d) + (y > m);
        }
        return r;
    }();
    return f;
}

bool parseDate(const QString &text, QDate *date)
{
    const Formats &f = formats();
    // Needs exactly three parts; a text holding a time after the date fails here.
    const QStringList parts = text.split(f.dateSep);
    if (parts.size() != 3)
        return false;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        const QString &p = parts[i];
        const int maxLen = i == f.yearIndex ? 4 : 2;
        if (p.isEmpty() || p.size() > maxLen)
            return false;
        // Only ASCII digits, so signs and blanks are rejected before toInt.
        for (QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        values[i] = p.toInt();
    }
    int year = values[f.yearIndex];
    // A one- or two-digit year below 50 falls in the 2000s, otherwise in the 1900s: "49" gives
    // 2049, "50" gives 1950; a three-digit year stays as written.
    if (parts[f.yearIndex].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    const QDate d(year, values[f.monthIndex], values[f.dayIndex]);
    // QDate rejects days such as 31 February.
    if (!d.isValid())
        return false;
    *date = d;
    return true;
}

bool parseTime(const QString &text, QTime *time)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?(?:\\s*(\\S+))?$"));
    QString t = text;
    // The regional separator becomes ':' so that one pattern serves every locale.
    t.replace(formats().timeSep, QLatin1Char(':'));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return false;
    int hour = m.captured(1).toInt();
    // Twelve-hour clocks write their times with the locale's AM or PM after them.
    const QString suffix = m.captured(4);
    if (!suffix.isEmpty()) {
        const QLocale locale;
        const bool am = suffix.compare(locale.amText(), Qt::CaseInsensitive) == 0 ||
                        suffix.compare(QStringLiteral("AM"), Qt::CaseInsensitive) == 0;
        const bool pm = suffix.compare(locale.pmText(), Qt::CaseInsensitive) == 0 ||
                        suffix.compare(QStringLiteral("PM"), Qt::CaseInsensitive) == 0;
        // With a suffix the hour must be 1..12, and a suffix that is neither AM nor PM rejects the
        // text.
        if ((!am && !pm) || hour < 1 || hour > 12)
            return false;
        // 12 AM gives 0, 12 PM gives 12, 1 PM gives 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QTime r(hour, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    // Without a suffix, QTime's check rejects an hour above 23 or minutes and seconds above 59.
    if (!r.isValid())
        return false;
    *time = r;
    return true;
}

} // namespace

QDateTime Clock::now()
{
    const auto &source = clockSource();
    return source ? source() : QDateTime::currentDateTime();
}

double Clock::storedNow()
{
    QDateTime t = now();
    // Drops the milliseconds rather than rounding them.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return toDays(t);
}

void Clock::setSource(std::function<QDateTime()> source)
{
    clockSource() = std::move(source);
}

double toDays(const QDateTime &dateTime)
{
    // An invalid date-time gives 0, the base date at midnight.
    if (!dateTime.isValid())
        return 0;
    const qint64 days = kBaseDate.daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / double(kMsPerDay);
    // Before the base the fraction is subtracted: 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromDays(double days)
{
    // Jet holds dates from 1 January 100 to 31 December 9999; anything else read from a file
    // (a damaged value, NaN, infinity) is no date.
    if (!(days > -657435.0 && days < 2958466.0))
        return {};
    // trunc goes toward zero and the fraction is taken as a magnitude, so -1.25 gives day -1 at
    // 06:00, undoing toDays.
    const double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    qint64 dayCount = static_cast<qint64>(whole);
    // Rounding can reach a full day, for example 0.9999999999 rounds to 86400000 ms; the value
    // then moves to midnight of the next day away from the base.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        dayCount += days >= 0 ? 1 : -1;
    }
    return QDateTime(kBaseDate.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QString Regional::shortDateFormat()
{
    return formats().shortDate;
}
QString Regional::longTimeFormat()
{
    return formats().longTime;
}
QChar Regional::decimalSeparator()
{
    return formats().decimal;
}
QChar Regional::dateSeparator()
{
    return formats().dateSep;
}
QChar Regional::timeSeparator()
{
    return formats().timeSep;
}

QString Regional::formatDate(QDate date)
{
    return QLocale().toString(date, formats().shortDate);
}

QString Regional::formatTime(QTime time)
{
    return QLocale().toString(time, formats().longTime);
}

QString Regional::formatDateTime(const QDateTime &dateTime)
{
    // Only exact midnight, milliseconds included, leaves the time out.
    if (dateTime.time().msecsSinceStartOfDay() == 0)
        return formatDate(dateTime.date());
    return formatDate(dateTime.date()) + QLatin1Char(' ') + formatTime(dateTime.time());
}

QDateTime Regional::parseDateTime(const QString &text, bool *ok)
{
    *ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate date;
    QTime time;
    // Splits at the first blank; when the left part is a date, the rest must be a time or the
    // whole text fails.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank >= 0 && parseDate(t.left(blank), &date)) {
        if (!parseTime(t.mid(blank + 1).trimmed(), &time))
            return {};
    } else if (parseDate(t, &date)) {
        time = QTime(0, 0);
    } else if (parseTime(t, &time)) {
        // A time alone gets the base date, so toDays of the result is only the day fraction.
        date = kBaseDate;
    } else {
        return {};
    }
    *ok = true;
    return QDateTime(date, time);
}

} // namespace os
