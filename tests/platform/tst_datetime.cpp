/*
 * Checks the day-count conversions os::fromDays and os::toDays, the German text forms of
 * os::Regional and the replaceable source of os::Clock. Day 0 is 30.12.1899 at midnight: the whole
 * part counts days and the fraction is the time of day. Values outside the years 100 to 9999,
 * infinities and NaN convert to an invalid QDateTime.
 */
#include "platform/os/DateTime.h"

#include <QTest>

#include <limits>

class TestDateTime : public QObject {
    Q_OBJECT

private slots:
    void days_data();
    void days();
    void daysOutsideJetsRangeAreNoDate_data();
    void daysOutsideJetsRangeAreNoDate();
    void germanFormats();
    void clockCanBeFixed();
};

void TestDateTime::days_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::newRow("base") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The fraction .5 is twelve hours, so 43496.5 is noon of 31.01.2019.
    QTest::newRow("noon") << 43496.5 << QDateTime(QDate(2019, 1, 31), QTime(12, 0));
    // 14:05:09 is 50709 seconds, so the fraction is 50709/86400. The row compares this exactly in
    // both directions.
    QTest::newRow("seconds") << 43496.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0
                             << QDateTime(QDate(2019, 1, 31), QTime(14, 5, 9));
    // Before the base day the fraction still counts forward from midnight.
    QTest::newRow("before base") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
}

void TestDateTime::days()
{
    QFETCH(double, days);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(os::fromDays(days), dateTime);
    QCOMPARE(os::toDays(dateTime), days);
}

void TestDateTime::daysOutsideJetsRangeAreNoDate_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<bool>("valid");
    // The first two rows are the earliest and latest days still accepted, and the next two lie
    // just outside them.
    QTest::newRow("1 January 100") << -657434.0 << true;
    QTest::newRow("31 December 9999, late") << 2958465.99 << true;
    QTest::newRow("before the year 100") << -657436.0 << false;
    QTest::newRow("after the year 9999") << 2958466.5 << false;
    // A value too large for any integer, minus infinity and NaN also give an invalid date.
    QTest::newRow("beyond any integer") << 1.13291e19 << false;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestDateTime::daysOutsideJetsRangeAreNoDate()
{
    QFETCH(double, days);
    QFETCH(bool, valid);
    const QDateTime d = os::fromDays(days);
    QCOMPARE(d.isValid(), valid);
    // A valid result must fall in one of the two boundary years.
    if (valid)
        QVERIFY(d.date().year() == 100 || d.date().year() == 9999);
}

void TestDateTime::germanFormats()
{
    // Dates are written dd.MM.yyyy and times HH:mm:ss with leading zeros.
    QCOMPARE(os::Regional::formatDate(QDate(2019, 1, 31)), QStringLiteral("31.01.2019"));
    QCOMPARE(os::Regional::formatTime(QTime(14, 5, 9)), QStringLiteral("14:05:09"));
    // formatDateTime leaves out a midnight time, but one second past midnight prints the full
    // time.
    QCOMPARE(os::Regional::formatDateTime(QDateTime(QDate(2019, 1, 31), QTime(0, 0))),
             QStringLiteral("31.01.2019"));
    QCOMPARE(os::Regional::formatDateTime(QDateTime(QDate(2019, 1, 31), QTime(0, 0, 1))),
             QStringLiteral("31.01.2019 00:00:01"));
    // The decimal separator is a comma.
    QCOMPARE(os::Regional::decimalSeparator(), QChar(u','));
    bool ok = false;
    // A two-digit year and a time without seconds are accepted, and ok reports success. An ISO
    // date form is refused through ok.
    QCOMPARE(os::Regional::parseDateTime(QStringLiteral("31.01.19 14:05"), &ok),
             QDateTime(QDate(2019, 1, 31), QTime(14, 5)));
    QVERIFY(ok);
    os::Regional::parseDateTime(QStringLiteral("2019-01-31"), &ok);
    QVERIFY(!ok);
    // Times written on a twelve-hour clock.
    QCOMPARE(os::Regional::parseDateTime(QStringLiteral("31.01.2019 2:05:09 PM"), &ok),
             QDateTime(QDate(2019, 1, 31), QTime(14, 5, 9)));
    QVERIFY(ok);
    // 12 am is hour 0. An hour above 12 with PM is refused, and so is any suffix other than AM or
    // PM.
    QCOMPARE(os::Regional::parseDateTime(QStringLiteral("12:30 am"), &ok).time(), QTime(0, 30));
    QVERIFY(ok);
    os::Regional::parseDateTime(QStringLiteral("13:30 PM"), &ok);
    QVERIFY(!ok);
    os::Regional::parseDateTime(QStringLiteral("10:30 Uhr"), &ok);
    QVERIFY(!ok);
}

void TestDateTime::clockCanBeFixed()
{
    const QDateTime fixed(QDate(2020, 2, 29), QTime(23, 59, 58));
    os::Clock::setSource([fixed] { return fixed; });
    QCOMPARE(os::Clock::now(), fixed);
    // What is stored drops the fraction of a second, also in the last second of a day.
    const QDateTime late(QDate(2020, 2, 29), QTime(23, 59, 59, 999));
    os::Clock::setSource([late] { return late; });
    QCOMPARE(os::fromDays(os::Clock::storedNow()), QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59)));
    // An empty source restores the real clock. The year check only shows that the fixed 2020 is
    // gone.
    os::Clock::setSource({});
    QVERIFY(os::Clock::now().date().year() >= 2024);
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
