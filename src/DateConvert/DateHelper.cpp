/*
 * Turns server date texts into local QDateTime values and shows them as Jalali dates and HH:MM
 * times in Persian digits. parseDate is the single reader. A four-digit y/m/d goes through
 * JalaliConverter when its year is 1200 to 1600; any other such date goes through a Gregorian day
 * count that carries overflowing months and days. Any other text is tried as ISO 8601.
 * toPersianDate, timestamp and the Json overloads all go through parseDate and persianDateOf, and
 * fall back to the input text or to toPersianTime when reading fails.
 */
#include "DateConvert/DateHelper.h"

#include <QRegularExpression>
#include <QTime>

#include "Platform/Digits.h"
#include "Platform/JalaliConverter.h"
#include "Server/Instant.h"

namespace {

// Rounds toward negative infinity, where C++ division truncates. floorDiv(-1, 12) is -1: a/b is 0,
// the remainder is nonzero and the signs differ, so 1 is taken off. This keeps month 0 in the
// previous year.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Proleptic Gregorian day number with year 0 allowed, so that carried-over dates of any
// four-digit year work.
qint64 gregorianDayNumber(qint64 year, qint64 month, qint64 day)
{
    // Days from civil (H. Hinnant), shifted to Julian day numbers.
    year -= month <= 2;
    const qint64 era = floorDiv(year, 400);
    const qint64 yoe = year - era * 400;
    // Day of the shifted year, counted from March: month 3, day 1 gives (153*0+2)/5 + 0 = 0, and
    // month 1 gives (153*10+2)/5 = 306. February thus ends each shifted year, so its leap day
    // needs no special case.
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the count from 0000-03-01 to 1970-01-01, and 2440588 is the Julian day of
    // 1970-01-01, so the result feeds QDate::fromJulianDay directly.
    return era * 146097 + doe - 719468 + 2440588;
}

std::optional<QDateTime> localMidnight(const QDate &date)
{
    if (!date.isValid())
        return std::nullopt;
    // startOfDay gives the first valid local time where a daylight-saving change skips midnight;
    // an invalid result still counts as unreadable.
    const QDateTime midnight = date.startOfDay(Qt::LocalTime);
    if (!midnight.isValid())
        return std::nullopt;
    return midnight;
}

} // namespace

QString DateHelper::englishDigits(const QString &text)
{
    return Digits::english(text);
}

QString DateHelper::persianDigits(const QString &text)
{
    return Digits::persian(text);
}

QString DateHelper::persianDigits(qint64 number)
{
    return Digits::persian(number);
}

std::optional<QDateTime> DateHelper::parseDate(const QString &value)
{
    const QString text = englishDigits(value).trimmed();
    static const QRegularExpression dayPattern(QStringLiteral("^([0-9]{4})[/-]([0-9]{1,2})[/-]([0-9]{1,2})$"));
    const auto match = dayPattern.match(text);
    if (match.hasMatch()) {
        const int year = match.captured(1).toInt();
        const int month = match.captured(2).toInt();
        const int day = match.captured(3).toInt();
        // A year from 1200 to 1600 is read as Jalali, so 1402/7/1 is converted while 2024/7/1
        // takes the Gregorian path below.
        if (year >= 1200 && year <= 1600) {
            const auto gregorian = JalaliConverter::toGregorian(year, month, day);
            if (!gregorian)
                return std::nullopt;
            return localMidnight(*gregorian);
        }
        // Month 13 is January of the next year, day 0 the last day of the month before.
        const qint64 months = qint64(year) * 12 + (month - 1);
        const qint64 julianDay =
            gregorianDayNumber(floorDiv(months, 12), months - floorDiv(months, 12) * 12 + 1, 1) + (day - 1);
        return localMidnight(QDate::fromJulianDay(julianDay));
    }
    // Full date-times and anything else take this path and are shifted to local time; a y/m/d text
    // never reaches it.
    const auto instant = Instant::parseIso(text);
    if (!instant)
        return std::nullopt;
    const QDateTime local = instant->toDateTime().toLocalTime();
    if (!local.isValid())
        return std::nullopt;
    return local;
}

std::optional<QDateTime> DateHelper::parseDate(const Json &value)
{
    return parseDate(JsonText::textOf(value));
}

QString DateHelper::persianDateOf(const QDate &date)
{
    const auto jalali = JalaliConverter::fromGregorian(date);
    if (!jalali)
        return {};
    return persianDigits(jalali->text());
}

QString DateHelper::toPersianDate(const QString &text)
{
    const auto parsed = parseDate(text);
    if (!parsed)
        return text;
    // An empty Jalali text means the date lies outside the converter's range; the caller gets its
    // input back rather than nothing.
    const QString persian = persianDateOf(parsed->date());
    return persian.isEmpty() ? text : persian;
}

QString DateHelper::toPersianDateFromIso(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("ثبت نشده");
    return toPersianDate(JsonText::textOf(value));
}

QString DateHelper::toPersianDateFromIso(const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("ثبت نشده");
    return toPersianDate(*value);
}

QString DateHelper::toPersianTime(const QString &text)
{
    static const QRegularExpression timePattern(QStringLiteral("([0-9]{1,2}):([0-9]{2})"));
    const auto match = timePattern.match(englishDigits(text));
    if (!match.hasMatch())
        return text;
    // Only the first match is used and the hour is padded: "9:05 تا 10:00" gives ۰۹:۰۵.
    return persianDigits(match.captured(1).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') + match.captured(2));
}

QString DateHelper::timestamp(const QString &text)
{
    // A text with no date in it, such as a bare "14:30", still shows as a time.
    const auto parsed = parseDate(text);
    if (!parsed)
        return toPersianTime(text);
    const QTime time = parsed->time();
    // The date as toPersianDate reads it, without parsing the text a second time.
    QString date = persianDateOf(parsed->date());
    if (date.isEmpty())
        date = text;
    return date + QStringLiteral(" • ") +
           persianDigits(QStringLiteral("%1:%2")
                             .arg(time.hour(), 2, 10, QLatin1Char('0'))
                             .arg(time.minute(), 2, 10, QLatin1Char('0')));
}

QString DateHelper::timestamp(const Json &value)
{
    return timestamp(JsonText::textOf(value));
}
