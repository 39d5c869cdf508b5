/*
 * Checks the date helpers and the class schedule against fixed inputs: digit conversion, parseDate
 * on Jalali, Gregorian and ISO text, Persian date, time and stamp formatting, day-name lookup,
 * range labels and the nearest-session search. Each data-driven slot pairs a _data function that
 * adds named rows with a slot that fetches its columns by name. main fixes the process time zone
 * at UTC+3:30 before Qt starts, and every local-time expectation depends on that, such as 22:00Z
 * reading as 01:30 on the next day. nearestSession sets the wall clock through a TuningScope, so
 * "today" is each row's own value.
 */
#include <QtTest>

#include <ctime>

#include "TuningScope.h"
#include "DateConvert/ClassSchedule.h"
#include "DateConvert/DateHelper.h"
#include "ListItem/ClassList.h"
#include "Platform/Clock.h"

// Registers Json with Qt's meta-type system.
Q_DECLARE_METATYPE(Json)

namespace {

// Wednesday 15 May 2024, 14:00 local.
QDateTime at(int year, int month, int day)
{
    // Builds 14:00 local time on any given date, in the zone that main sets.
    return QDateTime(QDate(year, month, day), QTime(14, 0), Qt::LocalTime);
}

// Gives every listed day the same 16:00 to 17:30 times. An empty day list leaves classTimes empty,
// which the "no times at all" row relies on.
ClassList classFrom(const QString &start, const QString &end, const QStringList &days)
{
    ClassList item;
    item.startDate = start;
    item.endDate = end;
    for (const QString &day : days) {
        ClassTimeList time;
        time.day = day;
        time.fromTime = QStringLiteral("16:00");
        time.toTime = QStringLiteral("17:30");
        item.classTimes.append(time);
    }
    return item;
}

const QString Tuesday = QStringLiteral("سه شنبه");
const QString Thursday = QStringLiteral("پنجشنبه");
// nearestLabel puts this prefix before an upcoming or same-day session. It contains a zero-width
// non-joiner, so a comparison must match it exactly.
const QString Nearest = QStringLiteral("نزدیک\u200Cترین جلسه: ");
// The prefix for the final session once today is past the end date.
const QString Last = QStringLiteral("آخرین جلسه: ");

} // namespace

class Dates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitsBothWays()
    {
        // englishDigits maps both Persian and Arabic-Indic digits and leaves every other
        // character, Latin letters included, unchanged. persianDigits accepts both ints and
        // strings.
        QCOMPARE(DateHelper::englishDigits(QStringLiteral("۱۴۰۲/٠٥/۰۱")), QStringLiteral("1402/05/01"));
        QCOMPARE(DateHelper::englishDigits(QStringLiteral("کد ۱۲ab")), QStringLiteral("کد 12ab"));
        QCOMPARE(DateHelper::persianDigits(2024), QStringLiteral("۲۰۲۴"));
        QCOMPARE(DateHelper::persianDigits(QStringLiteral("v1.0-9")), QStringLiteral("v۱.۰-۹"));
    }

    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        // An invalid QDateTime in a row means parseDate must return nothing.
        QTest::addColumn<QDateTime>("expected"); // invalid: nothing

        // The Jalali date 1402/5/1 is 23 July 2023. The rows after it reach the same day through
        // dashes, mixed separators, Persian or Arabic digits, or surrounding blanks.
        const QDateTime july23 = QDate(2023, 7, 23).startOfDay();
        QTest::newRow("Jalali") << "1402/5/1" << july23;
        QTest::newRow("Jalali with dashes") << "1402-05-01" << july23;
        QTest::newRow("Jalali, mixed separators") << "1402/05-01" << july23;
        QTest::newRow("Persian and Arabic digits") << "۱۴۰۲/٠٥/۰۱" << july23;
        QTest::newRow("blanks around") << "  1402/05/01\t" << july23;
        QTest::newRow("Gregorian") << "2023/07/23" << july23;
        QTest::newRow("Gregorian one-digit month") << "2023-7-23" << july23;
        // Only years 1200 to 1600 are read as Jalali. 1199 and 1601 fall outside that span and are
        // read as Gregorian.
        QTest::newRow("first Jalali year") << "1200/01/01" << QDate(1821, 3, 21).startOfDay();
        QTest::newRow("last Jalali year") << "1600/12/29" << QDate(2222, 3, 20).startOfDay();
        QTest::newRow("1199 is Gregorian") << "1199/12/29" << QDate(1199, 12, 29).startOfDay();
        QTest::newRow("1601 is Gregorian") << "1601/01/01" << QDate(1601, 1, 1).startOfDay();
        // A Gregorian month or day out of range carries instead of failing. For month 99 day 99:
        // month 99 of 2024 is 8 years and 3 months on, March 2032, and day 99 is 98 days after 1
        // March, which is 7 June 2032.
        QTest::newRow("month 13 carries") << "2024/13/01" << QDate(2025, 1, 1).startOfDay();
        QTest::newRow("month 0 carries back") << "2024/00/15" << QDate(2023, 12, 15).startOfDay();
        QTest::newRow("day 0 carries back") << "2024/03/00" << QDate(2024, 2, 29).startOfDay();
        QTest::newRow("30 February, common year") << "2023/02/30" << QDate(2023, 3, 2).startOfDay();
        QTest::newRow("30 February, leap year") << "2024/02/30" << QDate(2024, 3, 1).startOfDay();
        QTest::newRow("month 99 day 99") << "2024/99/99" << QDate(2032, 6, 7).startOfDay();
        // ISO text without a zone is read as local time. With Z, 22:00 UTC plus 3:30 becomes 01:30
        // the next day. An offset of +03:30 equals the fixed zone, so the wall time stays 10:00.
        QTest::newRow("ISO local") << "2024-05-01T10:20:30" << QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30));
        QTest::newRow("ISO UTC, next day in Tehran")
            << "2024-05-01T22:00:00Z" << QDateTime(QDate(2024, 5, 2), QTime(1, 30));
        QTest::newRow("ISO offset") << "2024-05-01T10:00:00+03:30" << QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        QTest::newRow("ISO with Persian digits")
            << "۲۰۲۴-۰۵-۰۱T۱۰:۲۰:۳۰" << QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30));
        // Jalali dates do not carry: 1402 is a common year with 29 days in its last month, month
        // 13 does not exist, and month 7 has 30 days. A time after a Jalali date is rejected too.
        QTest::newRow("1402/12/30, common year") << "1402/12/30" << QDateTime();
        QTest::newRow("Jalali month 13") << "1402/13/01" << QDateTime();
        QTest::newRow("1402/07/31") << "1402/07/31" << QDateTime();
        QTest::newRow("Jalali with a time") << "1402/05/01 10:00" << QDateTime();
        QTest::newRow("three-digit month") << "2024/123/01" << QDateTime();
        QTest::newRow("two-digit year") << "24/05/01" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("words") << "فردا" << QDateTime();
        // Devanagari digits are not converted, so this text stays unparsable.
        QTest::newRow("other digits stay") << "२०२४-०५-०१" << QDateTime();
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = DateHelper::parseDate(text);
        // The presence of a result must match the row's validity, and every result must carry the
        // LocalTime spec.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        }
    }

    void anyValueReadsAsItsText()
    {
        // parseDate on Json reads only text, so null and a number both give nothing.
        QVERIFY(!DateHelper::parseDate(Json(nullptr)));
        QVERIFY(!DateHelper::parseDate(Json(5)));
        QCOMPARE(*DateHelper::parseDate(Json("1402/05/01")), QDate(2023, 7, 23).startOfDay());
        // Null and an empty optional both give the same fixed placeholder, while a number is shown
        // as its digits, 42 here.
        QCOMPARE(DateHelper::toPersianDateFromIso(Json(nullptr)), QStringLiteral("ثبت نشده"));
        QCOMPARE(DateHelper::toPersianDateFromIso(std::optional<QString>()), QStringLiteral("ثبت نشده"));
        // 1 May 2024 is 1403/02/12 in the Jalali calendar.
        QCOMPARE(DateHelper::toPersianDateFromIso(Json("2024-05-01T10:20:30.000")), QStringLiteral("۱۴۰۳/۰۲/۱۲"));
        QCOMPARE(DateHelper::toPersianDateFromIso(Json(42)), QStringLiteral("42"));
        QCOMPARE(DateHelper::timestamp(Json(nullptr)), QString());
    }

    void persianDatesAndTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("stamp");

        // Columns: date from toPersianDate, time from toPersianTime, stamp from timestamp, which
        // joins the date and the time with a bullet. Text with no time returns its input from
        // toPersianTime, and its stamp gets 00:00.
        QTest::newRow("local date-time") << "2024-05-01T10:20:30"
                                         << "۱۴۰۳/۰۲/۱۲"
                                         << "۱۰:۲۰"
                                         << "۱۴۰۳/۰۲/۱۲ • ۱۰:۲۰";
        QTest::newRow("date alone") << "2024-05-01"
                                    << "۱۴۰۳/۰۲/۱۲"
                                    << "2024-05-01"
                                    << "۱۴۰۳/۰۲/۱۲ • ۰۰:۰۰";
        // toPersianTime takes the clock text as written, 22:00, while timestamp converts the zone
        // first, giving the next day at 01:30.
        QTest::newRow("UTC late evening") << "2024-05-01T22:00:00Z"
                                          << "۱۴۰۳/۰۲/۱۳"
                                          << "۲۲:۰۰"
                                          << "۱۴۰۳/۰۲/۱۳ • ۰۱:۳۰";
        QTest::newRow("Jalali text") << "1403/2/12"
                                     << "۱۴۰۳/۰۲/۱۲"
                                     << "1403/2/12"
                                     << "۱۴۰۳/۰۲/۱۲ • ۰۰:۰۰";
        // Without a date, the stamp is the time alone. Seconds are dropped and the hour is padded,
        // so 9:05:33 gives 09:05.
        QTest::newRow("a word before the time") << "ساعت 9:05"
                                                << "ساعت 9:05"
                                                << "۰۹:۰۵"
                                                << "۰۹:۰۵";
        QTest::newRow("seconds dropped") << "9:05:33"
                                         << "9:05:33"
                                         << "۰۹:۰۵"
                                         << "۰۹:۰۵";
        QTest::newRow("Persian digits") << "۱۴:۳۰"
                                        << "۱۴:۳۰"
                                        << "۱۴:۳۰"
                                        << "۱۴:۳۰";
        // Only the last two digits before the colon count, so 123:45 gives 23:45.
        QTest::newRow("three digits before the colon") << "123:45"
                                                       << "123:45"
                                                       << "۲۳:۴۵"
                                                       << "۲۳:۴۵";
        // Text with nothing to read comes back unchanged from all three functions.
        QTest::newRow("nothing to read") << "بدون تاریخ"
                                         << "بدون تاریخ"
                                         << "بدون تاریخ"
                                         << "بدون تاریخ";
        // The 0001/01/01 row skips its stamp check in the slot below.
        QTest::newRow("outside the converter") << "0001/01/01"
                                               << "0001/01/01"
                                               << "0001/01/01"
                                               << "0001/01/01";
    }
    void persianDatesAndTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, stamp);
        QCOMPARE(DateHelper::toPersianDate(text), date);
        QCOMPARE(DateHelper::toPersianTime(text), time);
        // A date outside the converter's years shows no Jalali date: the text stays whole.
        if (text != QLatin1String("0001/01/01"))
            QCOMPARE(DateHelper::timestamp(text), stamp);
    }

    void dayNames_data()
    {
        QTest::addColumn<QString>("name");
        // The numbering runs Monday 1 through Saturday 6, with the remaining name as 7.
        // value_or(0) turns a name that is not found into 0.
        QTest::addColumn<int>("number"); // 0: unknown

        // The two parts match whether they are split by a blank, a non-joiner or a joiner, or
        // written joined. The Arabic yeh form is accepted, and surrounding blanks are trimmed.
        QTest::newRow("with a blank") << "سه شنبه" << 2;
        QTest::newRow("with a non-joiner") << "سه\u200Cشنبه" << 2;
        QTest::newRow("with a joiner") << "سه\u200Dشنبه" << 2;
        QTest::newRow("joined") << "سهشنبه" << 2;
        QTest::newRow("Arabic yeh") << "يکشنبه" << 7;
        QTest::newRow("blanks around") << "  جمعه " << 5;
        QTest::newRow("Saturday") << "شنبه" << 6;
        QTest::newRow("Monday") << "دوشنبه" << 1;
        QTest::newRow("Wednesday") << "چهار شنبه" << 3;
        QTest::newRow("Thursday") << "پنج شنبه" << 4;
        QTest::newRow("Latin") << "Friday" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void dayNames()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QCOMPARE(ClassSchedule::_day(name).value_or(0), number);
    }

    void labelsAndRange()
    {
        // weekday writes the name with a zero-width non-joiner. iso pads the year to four digits,
        // so 987 gives 0987.
        QCOMPARE(ClassSchedule::weekday(QDate(2024, 5, 14)), QStringLiteral("سه\u200Cشنبه"));
        QCOMPARE(ClassSchedule::iso(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
        // label is the weekday followed by the Jalali date in Persian digits.
        QCOMPARE(ClassSchedule::label(QDate(2024, 5, 16)), QStringLiteral("پنجشنبه ۱۴۰۳/۰۲/۲۷"));
        // range accepts a Jalali start and a Gregorian end together. 1403/02/15 is 4 May 2024, and
        // 2024-06-01 is 1403/03/12.
        QCOMPARE(ClassSchedule::range(classFrom("1403/02/15", "2024-06-01", {})),
                 QStringLiteral("از شنبه ۱۴۰۳/۰۲/۱۵ تا شنبه ۱۴۰۳/۰۳/۱۲"));
        // The range does not care about the order of the dates.
        QCOMPARE(ClassSchedule::range(classFrom("2024-06-01", "2024-05-04", {})),
                 QStringLiteral("از شنبه ۱۴۰۳/۰۳/۱۲ تا شنبه ۱۴۰۳/۰۲/۱۵"));
        // A missing start, or a Jalali start that does not exist such as 1402/12/30, gives the
        // fixed text for an unspecified range.
        QCOMPARE(ClassSchedule::range(classFrom("", "2024-06-01", {})), QStringLiteral("بازهٔ تاریخ کلاس مشخص نشده"));
        QCOMPARE(ClassSchedule::range(classFrom("1402/12/30", "2024-06-01", {})),
                 QStringLiteral("بازهٔ تاریخ کلاس مشخص نشده"));
    }

    void nearestSession_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QDateTime>("today");
        // An invalid QDate means nearest must return nothing. The label column is what
        // nearestLabel must give for the same item.
        QTest::addColumn<QDate>("nearest"); // invalid: none
        QTest::addColumn<QString>("label");

        // Saturday 4 May to Saturday 1 June 2024, Tuesdays and Thursdays.
        const QStringList tueThu = {Tuesday, Thursday};
        // Today is Wednesday 15 May, so the next session is Thursday 16 May.
        QTest::newRow("during: the Thursday after")
            << "2024-05-04"
            << "2024-06-01" << tueThu << at(2024, 5, 15) << QDate(2024, 5, 16) << Nearest + "پنجشنبه ۱۴۰۳/۰۲/۲۷";
        // A session on today's own date counts as the nearest one.
        QTest::newRow("during: today is a session day")
            << "2024-05-04"
            << "2024-06-01" << tueThu << at(2024, 5, 14) << QDate(2024, 5, 14) << Nearest + "سه\u200Cشنبه ۱۴۰۳/۰۲/۲۵";
        // Before the period starts, the answer is the first session day on or after the start:
        // Tuesday 7 May.
        QTest::newRow("before: the first from the start")
            << "2024-05-04"
            << "2024-06-01" << tueThu << at(2024, 4, 20) << QDate(2024, 5, 7) << Nearest + "سه\u200Cشنبه ۱۴۰۳/۰۲/۱۸";
        // After the end, the answer is the last session day on or before the end, 1 June, which is
        // Thursday 30 May, under the Last prefix.
        QTest::newRow("after: the last Thursday")
            << "2024-05-04"
            << "2024-06-01" << tueThu << at(2024, 6, 8) << QDate(2024, 5, 30) << Last + "پنجشنبه ۱۴۰۳/۰۳/۱۰";
        // The period ends on Wednesday 29 May, so the last session falls back to Tuesday 28 May.
        QTest::newRow("after, ending on a Wednesday: the last Tuesday")
            << "2024-05-04"
            << "2024-05-29" << tueThu << at(2024, 6, 8) << QDate(2024, 5, 28) << Last + "سه\u200Cشنبه ۱۴۰۳/۰۳/۰۸";
        // When the last session is today, it still takes the Nearest prefix; only a later day
        // switches it to Last.
        QTest::newRow("last session on the end date, today")
            << "2024-05-04"
            << "2024-05-30" << tueThu << at(2024, 5, 30) << QDate(2024, 5, 30) << Nearest + "پنجشنبه ۱۴۰۳/۰۳/۱۰";
        QTest::newRow("last session on the end date, later")
            << "2024-05-04"
            << "2024-05-30" << tueThu << at(2024, 6, 20) << QDate(2024, 5, 30) << Last + "پنجشنبه ۱۴۰۳/۰۳/۱۰";
        // The Jalali dates 1403/02/15 and 1403/03/12 span the same period as 4 May to 1 June and
        // give the same answer.
        QTest::newRow("Jalali dates as the forms send them")
            << "1403/02/15"
            << "1403/03/12" << tueThu << at(2024, 5, 15) << QDate(2024, 5, 16) << Nearest + "پنجشنبه ۱۴۰۳/۰۲/۲۷";
        // Unknown names are skipped. With no known day left there is no session, while one known
        // name among unknown ones is enough.
        QTest::newRow("unknown day names only") << "2024-05-04"
                                                << "2024-06-01" << QStringList{"روز اول", "Monday"} << at(2024, 5, 15)
                                                << QDate() << "برنامهٔ جلسات هنوز مشخص نشده";
        QTest::newRow("one unknown name among known") << "2024-05-04"
                                                      << "2024-06-01" << QStringList{"روز", Thursday} << at(2024, 5, 15)
                                                      << QDate(2024, 5, 16) << Nearest + "پنجشنبه ۱۴۰۳/۰۲/۲۷";
        // Unlike range, the search rejects an end date that comes before the start.
        QTest::newRow("end before start")
            << "2024-06-01"
            << "2024-05-04" << tueThu << at(2024, 5, 15) << QDate() << "برنامهٔ جلسات هنوز مشخص نشده";
        QTest::newRow("no start date") << ""
                                       << "2024-06-01" << tueThu << at(2024, 5, 15) << QDate()
                                       << "برنامهٔ جلسات هنوز مشخص نشده";
        // 4 to 6 May runs from Saturday to Monday, so no Thursday falls inside it.
        QTest::newRow("no session day in a short period")
            << "2024-05-04"
            << "2024-05-06" << QStringList{Thursday} << at(2024, 5, 1) << QDate() << "برنامهٔ جلسات هنوز مشخص نشده";
        QTest::newRow("no times at all") << "2024-05-04"
                                         << "2024-06-01" << QStringList{} << at(2024, 5, 15) << QDate()
                                         << "برنامهٔ جلسات هنوز مشخص نشده";
    }
    void nearestSession()
    {
        TuningScope tuning;
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, days);
        QFETCH(QDateTime, today);
        QFETCH(QDate, nearest);
        QFETCH(QString, label);

        // Makes the schedule read each row's "today" as the current time.
        tuning->wallClock = [today] { return today; };
        const ClassList item = classFrom(start, end, days);
        // nearest returns an optional. value_or(QDate()) turns "none" into the invalid date used
        // in the rows.
        QCOMPARE(ClassSchedule::nearest(item).value_or(QDate()), nearest);
        QCOMPARE(ClassSchedule::nearestLabel(item), label);
    }
};

int main(int argc, char *argv[])
{
    // Dates are local: read them in a fixed zone east of Greenwich, with no summer time
    // (Tehran's, UTC+3:30). Written as a rule, not a zone name: Windows' C runtime knows no
    // zone names and reads only this form (a three-letter name, then the offset west of UTC).
    qputenv("TZ", "IRT-03:30");
    // Makes the C runtime read TZ again now, before Qt first asks for local time.
    tzset();
    QCoreApplication app(argc, argv);
    Dates test;
    // qExec runs every private slot and reads the test options from argv.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dates.moc"
