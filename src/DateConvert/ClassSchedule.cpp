/*
 * Turns a class's dates and weekly times into Persian labels: a weekday name with a Persian date,
 * the class's date range, and the nearest session day. nearest parses the start and end, maps each
 * class time's day name to an ISO weekday through _day, then looks up to a week forward from the
 * later of today and the start, without passing the end. If that finds nothing, it looks up to a
 * week back from the end, without going before the start. nearestLabel uses it and chooses its
 * prefix by whether the day found is already past. Today comes from Clock::now.
 */
#include "DateConvert/ClassSchedule.h"

#include <QDateTime>
#include <QSet>

#include "DateConvert/DateHelper.h"
#include "ListItem/ClassList.h"
#include "Platform/Clock.h"

namespace {

// By ISO weekday number, Monday first.
const QString &weekdayName(int number)
{
    // Indexed by ISO weekday minus one: 1 gives "دوشنبه" and 6 gives "شنبه", matching
    // QDate::dayOfWeek.
    static const QString names[7] = {
        QStringLiteral("دوشنبه"), QStringLiteral("سه\u200Cشنبه"), QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"),
        QStringLiteral("جمعه"),   QStringLiteral("شنبه"),         QStringLiteral("یکشنبه"),
    };
    return names[(number - 1) % 7];
}

QDateTime midnight(const QDate &date)
{
    // Local start of day, so candidates can be compared as instants with the parsed start and end.
    return date.startOfDay(Qt::LocalTime);
}

} // namespace

QString ClassSchedule::iso(const QDate &date)
{
    // A four-digit year and a two-digit month and day, zero-padded, in the form
    // DateHelper::toPersianDate is given.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString ClassSchedule::weekday(const QDate &date)
{
    if (!date.isValid())
        return {};
    return weekdayName(date.dayOfWeek());
}

QString ClassSchedule::label(const QDate &date)
{
    return weekday(date) + QLatin1Char(' ') + DateHelper::toPersianDate(iso(date));
}

QString ClassSchedule::range(const ClassList &classItem)
{
    const auto start = DateHelper::parseDate(classItem.startDate);
    const auto end = DateHelper::parseDate(classItem.endDate);
    // If either date fails to parse, the range shows a fixed "not set" text.
    if (!start || !end)
        return QStringLiteral("بازهٔ تاریخ کلاس مشخص نشده");
    return QStringLiteral("از ") + label(start->date()) + QStringLiteral(" تا ") + label(end->date());
}

std::optional<int> ClassSchedule::_day(const QString &name)
{
    QString key;
    for (const QChar c : name) {
        if (c.isSpace() || c == QChar(0x200C) || c == QChar(0x200D))
            continue;
        key.append(c == QChar(0x064A) ? QChar(0x06CC) : c);
    }
    static const QHash<QString, int> numbers = {
        {QStringLiteral("شنبه"), 6},   {QStringLiteral("یکشنبه"), 7},   {QStringLiteral("دوشنبه"), 1},
        {QStringLiteral("سهشنبه"), 2}, {QStringLiteral("چهارشنبه"), 3}, {QStringLiteral("پنجشنبه"), 4},
        {QStringLiteral("جمعه"), 5},
    };
    const auto found = numbers.constFind(key);
    if (found == numbers.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QDate> ClassSchedule::nearest(const ClassList &classItem)
{
    const auto start = DateHelper::parseDate(classItem.startDate);
    const auto end = DateHelper::parseDate(classItem.endDate);
    // An end before the start means there is no session to find.
    if (!start || !end || *end < *start)
        return std::nullopt;

    QSet<int> days;
    for (const ClassTimeList &time : classItem.classTimes) {
        if (const auto number = _day(time.day))
            days.insert(*number);
    }
    // If no class time names a recognised day, there is nothing to schedule.
    if (days.isEmpty())
        return std::nullopt;

    // Candidates are local midnights, compared with the start and end as instants.
    const QDateTime today = midnight(Clock::now().date());
    // With Monday as the only class day and today a Wednesday inside the range, from is today, and
    // i = 5 gives the next Monday unless its midnight is after the end.
    const QDate from = today < *start ? start->date() : today.date();
    for (int i = 0; i < 7; ++i) {
        const QDate candidate = from.addDays(i);
        if (midnight(candidate) > *end)
            break;
        if (days.contains(candidate.dayOfWeek()))
            return candidate;
    }
    // This is reached when no class day falls between from and the end, for example when the class
    // has already ended. It returns the last class day in the range, walking back from the end's
    // date.
    for (int j = 0; j < 7; ++j) {
        const QDate candidate = end->date().addDays(-j);
        if (midnight(candidate) < *start)
            break;
        if (days.contains(candidate.dayOfWeek()))
            return candidate;
    }
    return std::nullopt;
}

QString ClassSchedule::nearestLabel(const ClassList &classItem)
{
    const auto date = nearest(classItem);
    if (!date)
        return QStringLiteral("برنامهٔ جلسات هنوز مشخص نشده");
    const QDateTime today = midnight(Clock::now().date());
    // A day before today comes from the backward search, so it is labelled as the last session.
    // Any other day gets NearestPrefix.
    const QString prefix = midnight(*date) < today ? QStringLiteral("آخرین جلسه: ") : NearestPrefix;
    return prefix + label(*date);
}
