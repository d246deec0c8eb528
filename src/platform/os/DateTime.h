#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace os {

// The program's clock. Everything that stamps a time reads it here, so tests can fix "now".
class Clock {
public:
    static QDateTime now();
    // Now as the program stores it in a grade file: days (toDays) to the whole second, as
    // Access's own Now() has it. A fraction of a second is rounded to different seconds by
    // different readers of the file.
    static double storedNow();
    // Replaces the clock; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
};

// Date-time values as stored in grade files and records: days since 1899-12-30 in local
// time, the time of day as the fraction (for days before the base the fraction still counts
// forward from midnight, as Jet stores them). fromDays gives an invalid QDateTime for a value
// outside the years 100 to 9999 that Jet holds, or one that is no number.
double toDays(const QDateTime &dateTime);
QDateTime fromDays(double days);

// The regional date, time and number formats, read once from the application's default
// locale (German, set at start) the first time they are needed. The short date always shows
// a four-digit year.
class Regional {
public:
    static QString shortDateFormat();
    static QString longTimeFormat();
    static QChar decimalSeparator();
    static QChar dateSeparator();
    static QChar timeSeparator();

    static QString formatDate(QDate date);
    static QString formatTime(QTime time);
    // Short date, a blank and the long time; the time is left out when it is exactly midnight.
    static QString formatDateTime(const QDateTime &dateTime);

    // Reads a date, a time, or a date and a time in the regional order and separators. Day and
    // month take one or two digits, the year two or four, the seconds are optional.
    static QDateTime parseDateTime(const QString &text, bool *ok);
};

} // namespace os
