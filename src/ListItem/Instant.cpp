/*
 * Converts between ISO 8601 text, QDateTime, the clock and Instant, which holds a count of
 * microseconds from 1970-01-01 and a flag for whether that count is UTC or local wall-clock time.
 * A text with a zone, or a UTC, offset or zone QDateTime, is moved to UTC and flagged; anything
 * without a zone keeps its wall-clock value unflagged. Every conversion goes through microsOf on
 * the way in and the floorDiv split into day and time-in-day on the way out.
 */
#include "ListItem/Instant.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include "Platform/Clock.h"

namespace {

constexpr qint64 MicrosPerSecond = 1000000;
constexpr qint64 MicrosPerDay = 86400 * MicrosPerSecond;
constexpr qint64 EpochJulianDay = 2440588; // 1970-01-01

// Division that rounds toward negative infinity: floorDiv(-1, 1000) gives 0 - 1 = -1 where C++
// division gives 0, so instants before 1970 still split into a whole day and a non-negative time
// within it.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 times a day's microseconds, plus the time of day in milliseconds scaled to
// microseconds, plus extraMicros: 1970-01-02 00:00:00 gives 86,400,000,000.
qint64 microsOf(const QDate &date, const QTime &time, qint64 extraMicros)
{
    return (date.toJulianDay() - EpochJulianDay) * MicrosPerDay + qint64(time.msecsSinceStartOfDay()) * 1000 +
           extraMicros;
}

} // namespace

// Accepts basic or extended dates, a date alone, a 'T' or space before the time, optional minutes,
// seconds and fraction, then 'Z' or a signed offset; anything else, or any out-of-range part,
// gives nothing.
std::optional<Instant> Instant::parseIso(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-?([0-9]{2})-?([0-9]{2})"
                       "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const QDate date(year, month, day);
    // Year 0000 is refused even where QDate would take it.
    if (year == 0 || !date.isValid())
        return std::nullopt;

    const int hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    const int minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    // Hour 24 and a leap second of 60 are refused.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    // Digits beyond the sixth are below a microsecond and dropped.
    QString fraction = match.captured(7).left(6);
    // Pads to six digits so the fraction reads as microseconds: ".5" becomes "500000", and
    // ".1234567" was cut to "123456".
    while (fraction.size() < 6)
        fraction.append(QLatin1Char('0'));
    const qint64 fractionMicros = fraction.toLongLong();

    qint64 micros = microsOf(date, QTime(hour, minute, second), fractionMicros);
    // Capture 8 is the whole zone, so a bare 'Z' flags the instant as UTC with no offset to apply.
    const bool hasZone = !match.captured(8).isEmpty();
    if (!match.captured(9).isEmpty()) {
        const int offsetHours = match.captured(10).toInt();
        const int offsetMinutes = match.captured(11).isEmpty() ? 0 : match.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        const qint64 offset = (offsetHours * 60 + offsetMinutes) * 60 * MicrosPerSecond;
        // A plus offset means local time is ahead of UTC, so it is subtracted: 12:00+03:30 becomes
        // 08:30 UTC.
        micros += match.captured(9) == QLatin1String("+") ? -offset : offset;
    }
    // Checked once the offset is applied: what is read must write back as a text that reads.
    static const qint64 first = microsOf(QDate(1, 1, 1), QTime(0, 0), 0);
    // The range runs from 0001-01-01T00:00 to 9999-12-31T23:59:59.999999; 0001-01-01T00:00+01:00
    // lands an hour before it and is refused.
    static const qint64 last = microsOf(QDate(9999, 12, 31), QTime(0, 0), 0) + MicrosPerDay - 1;
    if (micros < first || micros > last)
        return std::nullopt;
    return Instant(micros, hasZone);
}

Instant Instant::fromDateTime(const QDateTime &dateTime)
{
    // A time tied to UTC, an offset or a zone is converted to UTC and flagged; a local time keeps
    // its wall clock unflagged.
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
    // floorDiv keeps the sub-millisecond remainder in 0..999 for negative epoch counts too, so it
    // adds cleanly to the local time.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(floorDiv(epochMicros, 1000), Qt::LocalTime);
    return Instant(microsOf(local.date(), local.time(), epochMicros - floorDiv(epochMicros, 1000) * 1000), false);
}

QString Instant::toIso() const
{
    const qint64 days = floorDiv(_micros, MicrosPerDay);
    const qint64 inDay = _micros - days * MicrosPerDay;
    const QDate date = QDate::fromJulianDay(EpochJulianDay + days);
    const qint64 seconds = inDay / MicrosPerSecond;
    const qint64 subSecond = inDay % MicrosPerSecond;

    // The date, time and milliseconds are always written, with microseconds added only when they
    // are not whole: 1,500 microseconds past the epoch in UTC writes
    // "1970-01-01T00:00:00.001500Z".
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                       .arg(subSecond / 1000, 3, 10, QLatin1Char('0'));
    if (subSecond % 1000 != 0)
        text += QStringLiteral("%1").arg(subSecond % 1000, 3, 10, QLatin1Char('0'));
    if (_utc)
        text += QLatin1Char('Z');
    return text;
}

QDateTime Instant::toDateTime() const
{
    const qint64 days = floorDiv(_micros, MicrosPerDay);
    const qint64 inDay = _micros - days * MicrosPerDay;
    const QDate date = QDate::fromJulianDay(EpochJulianDay + days);
    // Microseconds below a millisecond are dropped, since QTime holds no finer unit.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(inDay / 1000));
    return QDateTime(date, time, _utc ? Qt::UTC : Qt::LocalTime);
}
