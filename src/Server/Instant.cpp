
/*
 * Reads ISO 8601 date-time text into microseconds since 1970-01-01 of the held clock and writes it
 * back. readIso only scans characters into fields, checking digit counts and separators. parseIso
 * checks the ranges, turns the date into a Julian day count, shifts a text with an offset to UTC
 * and refuses results outside years 1 to 9999. toIso, toDateTime and now split or build the
 * microsecond count with floor division, so times before 1970 still get a proper day and time of
 * day.
 */
#include <QDate>
#include <QTime>

#include "Platform/Clock.h"
#include "Server/Instant.h"

namespace {

constexpr qint64 MicrosPerSecond = 1000000;
constexpr qint64 MicrosPerDay = 86400 * MicrosPerSecond;
constexpr qint64 EpochJulianDay = 2440588; // 1970-01-01

// Rounds toward negative infinity, where C++ division truncates toward zero: floorDivide(-1, 1000)
// is 0 - 1 = -1, not 0.
qint64 floorDivide(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// QTime holds whole milliseconds only, so any sub-millisecond part must come in through
// extraMicros.
qint64 microsOf(const QDate &date, const QTime &time, qint64 extraMicros)
{
    return (date.toJulianDay() - EpochJulianDay) * MicrosPerDay + qint64(time.msecsSinceStartOfDay()) * 1000 +
           extraMicros;
}

// The fields of an ISO 8601 text: the date, then optionally the time (hours, then minutes and
// seconds, each optional in turn, a fraction after the seconds) and a zone after the time.
struct IsoFields {
    // Parts the text leaves out stay zero, so a date alone reads as midnight.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    qint64 fractionMicros = 0;
    bool hasZone = false;
    // Also null for "Z", which sets hasZone but shifts nothing.
    QChar offsetSign; // null without an offset
    int offsetHours = 0, offsetMinutes = 0;
};

// Read by hand: a pattern match per date made decoding a long list of records slow.
std::optional<IsoFields> readIso(QStringView text)
{
    qsizetype at = 0;
    const qsizetype size = text.size();
    const auto digit = [&](qsizetype i) {
        return i < size && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
    };
    // Reads exactly `count` digits; on failure `at` stays where it was.
    const auto number = [&](int count, int *out) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!digit(at + i))
                return false;
            value = value * 10 + (text[at + i].unicode() - '0');
        }
        at += count;
        *out = value;
        return true;
    };
    const auto skip = [&](char c) {
        if (at < size && text[at] == QLatin1Char(c)) {
            ++at;
            return true;
        }
        return false;
    };
    // A part of two digits after an optional colon, where one may stand; a colon with no
    // digits after it breaks the text.
    enum class Part { absent, read, broken };
    // Hours "10" then ":" with nothing after is broken; "10" alone leaves the minutes absent;
    // "1030" reads minutes 30, the colon being optional.
    const auto optionalPart = [&](int *out) {
        const bool colon = skip(':');
        if (digit(at))
            return number(2, out) ? Part::read : Part::broken;
        return colon ? Part::broken : Part::absent;
    };

    IsoFields fields;
    if (!number(4, &fields.year))
        return std::nullopt;
    // The dashes are optional, so "20240501" reads like "2024-05-01".
    skip('-');
    if (!number(2, &fields.month))
        return std::nullopt;
    skip('-');
    if (!number(2, &fields.day))
        return std::nullopt;
    if (at == size)
        return fields;
    if (text[at] != QLatin1Char('T') && text[at] != QLatin1Char(' '))
        return std::nullopt;
    ++at;
    if (!number(2, &fields.hour))
        return std::nullopt;
    const Part minute = optionalPart(&fields.minute);
    if (minute == Part::broken)
        return std::nullopt;
    if (minute == Part::read) {
        const Part second = optionalPart(&fields.second);
        if (second == Part::broken)
            return std::nullopt;
        // A fraction is taken only after seconds; "10:20.5" leaves the dot unread and fails at the
        // zone check below.
        if (second == Part::read && (skip('.') || skip(','))) {
            if (!digit(at))
                return std::nullopt;
            // Digits beyond the sixth are below a microsecond and dropped.
            int taken = 0;
            qint64 micros = 0;
            while (digit(at)) {
                if (taken < 6) {
                    micros = micros * 10 + (text[at].unicode() - '0');
                    ++taken;
                }
                ++at;
            }
            // Pads to six digits: ".5" gives 5, then five times ten, 500000 microseconds.
            for (; taken < 6; ++taken)
                micros *= 10;
            fields.fractionMicros = micros;
        }
    }
    if (at == size)
        return fields;
    // One blank may stand before the zone, as in "2024-05-01 10:00 +03:30".
    skip(' ');
    if (skip('z') || skip('Z')) {
        fields.hasZone = true;
    } else if (at < size && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        fields.hasZone = true;
        fields.offsetSign = text[at];
        ++at;
        // "+0330" and "+03:30" both read; "+03:" is broken.
        if (!number(2, &fields.offsetHours) || optionalPart(&fields.offsetMinutes) == Part::broken)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone refuses the whole text.
    if (at != size)
        return std::nullopt;
    return fields;
}

} // namespace

std::optional<Instant> Instant::parseIso(const QString &text)
{
    const std::optional<IsoFields> read = readIso(text);
    if (!read)
        return std::nullopt;
    const IsoFields &f = *read;
    const int year = f.year;
    const int month = f.month;
    const int day = f.day;
    const QDate date(year, month, day);
    if (year == 0 || !date.isValid())
        return std::nullopt;

    const int hour = f.hour;
    const int minute = f.minute;
    const int second = f.second;
    // Hour 24 and a leap second 60 are refused.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    qint64 micros = microsOf(date, QTime(hour, minute, second), f.fractionMicros);
    const bool hasZone = f.hasZone;
    if (!f.offsetSign.isNull()) {
        const int offsetHours = f.offsetHours;
        const int offsetMinutes = f.offsetMinutes;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // A plus offset is ahead of UTC and is subtracted: "10:00+03:30" is held as 06:30 UTC.
        const qint64 offset = qint64(offsetHours * 60 + offsetMinutes) * 60 * MicrosPerSecond;
        micros += f.offsetSign == QLatin1Char('+') ? -offset : offset;
    }
    // Checked once the offset is applied: what is read must write back as a text that reads.
    static const qint64 first = microsOf(QDate(1, 1, 1), QTime(0, 0), 0);
    static const qint64 last = microsOf(QDate(9999, 12, 31), QTime(0, 0), 0) + MicrosPerDay - 1;
    if (micros < first || micros > last)
        return std::nullopt;
    return Instant(micros, hasZone);
}

Instant Instant::fromDateTime(const QDateTime &dateTime)
{
    // A value tied to UTC or a zone is held as UTC; a local one keeps its wall-clock fields
    // unchanged.
    if (dateTime.timeSpec() == Qt::UTC || dateTime.timeSpec() == Qt::OffsetFromUTC ||
        dateTime.timeSpec() == Qt::TimeZone) {
        const QDateTime utc = dateTime.toUTC();
        return Instant(microsOf(utc.date(), utc.time(), 0), true);
    }
    return Instant(microsOf(dateTime.date(), dateTime.time(), 0), false);
}

Instant Instant::now()
{
    const qint64 epochMicros = Clock::nowMicros();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(floorDivide(epochMicros, 1000), Qt::LocalTime);
    // The milliseconds go to QDateTime and the remainder is added back: 1234567 gives 1234 ms plus
    // 567 microseconds, the remainder staying in 0 to 999 before 1970 as well.
    return Instant(microsOf(local.date(), local.time(), epochMicros - floorDivide(epochMicros, 1000) * 1000), false);
}

QString Instant::toIso() const
{
    // Floor division keeps the time of day non-negative: -1 gives day -1 and 86399999999, that is
    // 1969-12-31T23:59:59.999999.
    const qint64 days = floorDivide(_micros, MicrosPerDay);
    const qint64 inDay = _micros - days * MicrosPerDay;
    const QDate date = QDate::fromJulianDay(EpochJulianDay + days);
    const qint64 seconds = inDay / MicrosPerSecond;
    const qint64 subSecond = inDay % MicrosPerSecond;

    // Milliseconds are always written as three digits, so the text always reads back with a
    // fraction.
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                       .arg(subSecond / 1000, 3, 10, QLatin1Char('0'));
    // 123456 microseconds writes ".123456"; 120000 writes only ".120".
    if (subSecond % 1000 != 0)
        text += QStringLiteral("%1").arg(subSecond % 1000, 3, 10, QLatin1Char('0'));
    // A local value gets no suffix, so parseIso reads it back as local.
    if (_utc)
        text += QLatin1Char('Z');
    return text;
}

QDateTime Instant::toDateTime() const
{
    const qint64 days = floorDivide(_micros, MicrosPerDay);
    const qint64 inDay = _micros - days * MicrosPerDay;
    const QDate date = QDate::fromJulianDay(EpochJulianDay + days);
    // inDay is never negative here, so the division drops the sub-millisecond part.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(inDay / 1000));
    return QDateTime(date, time, _utc ? Qt::UTC : Qt::LocalTime);
}
