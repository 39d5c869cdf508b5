/*
 * Checks the Jalali converter against fixed dates, its leap rule and month lengths, its bounds on
 * Gregorian input, and a walk over every day of its range. Each data row pairs a Jalali triple
 * with the Gregorian date it should give, and valid rows are also converted back with
 * fromGregorian. The walk steps through Julian day numbers from the first day of MinYear to the
 * last day of MaxYear and checks that each day follows the one before by one calendar step.
 */
#include <QtTest>

#include "Platform/JalaliConverter.h"

using namespace JalaliConverter;

class Jalali : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownDates_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // The gregorian column also gives the expected validity: a null QDate marks a row that
        // isValid and toGregorian must both reject.
        QTest::addColumn<QDate>("gregorian"); // invalid: rejected

        QTest::newRow("1402/05/01") << 1402 << 5 << 1 << QDate(2023, 7, 23);
        // A 30th day of month 12 exists only in a leap year, so 1403/12/30 falls on 2025-03-20
        // while 1402/12/30 and 1404/12/30 are rejected.
        QTest::newRow("1403/12/30, leap") << 1403 << 12 << 30 << QDate(2025, 3, 20);
        QTest::newRow("1402/12/30, common") << 1402 << 12 << 30 << QDate();
        QTest::newRow("1404/12/30, common") << 1404 << 12 << 30 << QDate();
        // Years where the 2820-year rule (and Qt's calendar) say otherwise.
        QTest::newRow("1436/12/30, leap") << 1436 << 12 << 30 << QDate(2058, 3, 20);
        QTest::newRow("1437/12/30, common") << 1437 << 12 << 30 << QDate();
        QTest::newRow("1210/12/30, leap") << 1210 << 12 << 30 << QDate(1832, 3, 20);
        QTest::newRow("1209/12/30, common") << 1209 << 12 << 30 << QDate();
        // These rows mark the two ends of the range; one year beyond either end, -62 or 3178, is
        // rejected even on day 1.
        QTest::newRow("first day -61/01/01") << -61 << 1 << 1 << QDate(560, 3, 20);
        QTest::newRow("3177/01/01") << 3177 << 1 << 1 << QDate(3798, 3, 20);
        QTest::newRow("last day 3177/12/29") << 3177 << 12 << 29 << QDate(3799, 3, 19);
        QTest::newRow("year -62") << -62 << 1 << 1 << QDate();
        QTest::newRow("year 3178") << 3178 << 1 << 1 << QDate();
        QTest::newRow("month 0") << 1402 << 0 << 1 << QDate();
        QTest::newRow("month 13") << 1402 << 13 << 1 << QDate();
        QTest::newRow("day 0") << 1402 << 1 << 0 << QDate();
        QTest::newRow("day 32 of month 1") << 1402 << 1 << 32 << QDate();
        // In 1402, month 6 has 31 days and month 7 has 30, so only the first of these two dates
        // converts.
        QTest::newRow("1402/06/31") << 1402 << 6 << 31 << QDate(2023, 9, 22);
        QTest::newRow("1402/07/31") << 1402 << 7 << 31 << QDate();
    }
    void knownDates()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, gregorian);

        // Validity is checked apart from conversion, and the early return keeps *converted from
        // being read on a rejected row.
        QCOMPARE(isValid(year, month, day), gregorian.isValid());
        const auto converted = toGregorian(year, month, day);
        QCOMPARE(converted.has_value(), gregorian.isValid());
        if (!gregorian.isValid())
            return;
        QCOMPARE(*converted, gregorian);
        // Converting back must give the same triple, which catches a conversion that is right in
        // one direction only.
        QVERIFY(fromGregorian(gregorian) == (JalaliDate{year, month, day}));
    }

    void leapFlagAndMonthLengths()
    {
        QVERIFY(isLeap(1403));
        QVERIFY(!isLeap(1402));
        QVERIFY(isLeap(1210));
        QVERIFY(isLeap(1436));
        QVERIFY(!isLeap(1437));
        // isLeap answers false for 3178, outside the range, and monthLength gives 0 for month 13.
        QVERIFY(!isLeap(3178));
        QCOMPARE(monthLength(1402, 6), 31);
        QCOMPARE(monthLength(1402, 7), 30);
        QCOMPARE(monthLength(1402, 12), 29);
        QCOMPARE(monthLength(1403, 12), 30);
        QCOMPARE(monthLength(1402, 13), 0);
    }

    // fromGregorian is bounded to the converter's years on both sides.
    void gregorianOutsideTheRange()
    {
        // The first two dates are one day before the first day and one day after the last day of
        // the range, so both bounds are exact.
        QVERIFY(!fromGregorian(QDate(560, 3, 19)));
        QVERIFY(!fromGregorian(QDate(3799, 3, 20)));
        QVERIFY(!fromGregorian(QDate(1, 1, 1)));
        QVERIFY(!fromGregorian(QDate()));
    }

    // Every day of the whole range converts there and back, one day after the other, with
    // months and years stepping as the calendar says.
    void everyDayRoundTrips()
    {
        // The last day comes from monthLength, so the walk ends on the true last day whatever
        // MaxYear's leap status.
        const qint64 first = *toJulianDay(MinYear, 1, 1);
        const qint64 last = *toJulianDay(MaxYear, 12, monthLength(MaxYear, 12));
        // Day 0 of month 1 lets the first iteration pass as a nextDay step onto MinYear/1/1.
        JalaliDate previous{MinYear, 1, 0};
        for (qint64 day = first; day <= last; ++day) {
            const auto jalali = fromJulianDay(day);
            QVERIFY(jalali);
            // One of three steps must hold: the next day in the same month, day 1 of the next
            // month after the last day of a month, or 1/1 of the next year after the last day of
            // month 12. Any gap or repeat fails with both dates in the message.
            const bool nextDay =
                jalali->year == previous.year && jalali->month == previous.month && jalali->day == previous.day + 1;
            const bool nextMonth = jalali->year == previous.year && jalali->month == previous.month + 1 &&
                                   jalali->day == 1 && previous.day == monthLength(previous.year, previous.month);
            const bool nextYear = jalali->year == previous.year + 1 && jalali->month == 1 && jalali->day == 1 &&
                                  previous.month == 12 && previous.day == monthLength(previous.year, 12);
            if (!(nextDay || nextMonth || nextYear))
                QFAIL(qPrintable(QStringLiteral("%1/%2/%3 after %4/%5/%6")
                                     .arg(jalali->year)
                                     .arg(jalali->month)
                                     .arg(jalali->day)
                                     .arg(previous.year)
                                     .arg(previous.month)
                                     .arg(previous.day)));
            // Each day must convert back to the very Julian day it came from.
            if (toJulianDay(jalali->year, jalali->month, jalali->day) != day)
                QFAIL("a day does not convert back");
            previous = *jalali;
        }
        QVERIFY(previous == (JalaliDate{MaxYear, 12, 29}));
        // One day past either end must give no date.
        QVERIFY(!fromJulianDay(first - 1));
        QVERIFY(!fromJulianDay(last + 1));
    }
};

QTEST_GUILESS_MAIN(Jalali)
#include "tst_jalali.moc"
