#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A date-time as the server writes it: microseconds (QDateTime keeps milliseconds only) and
// whether it is UTC or local wall-clock time. Local values keep their wall-clock fields, so a
// text read and written again comes back unchanged.
class Instant
{
public:
    Instant() = default;

    // ISO 8601: a date alone, or date and time joined by "T" or a blank, optional seconds and
    // fraction, optional "Z" or offset. A text with a zone is held as UTC, one without as local.
    static std::optional<Instant> parseIso(const QString &text);
    static Instant fromDateTime(const QDateTime &dateTime);
    // The current local time, from the client's clock.
    static Instant now();

    // 2024-05-01T10:20:30.000, three more digits when there are microseconds, "Z" for UTC.
    QString toIso() const;
    QDateTime toDateTime() const;

    bool isUtc() const { return _utc; }
    // Microseconds since 1970-01-01T00:00 of the held clock (UTC or local wall clock).
    qint64 micros() const { return _micros; }

    bool operator==(const Instant &) const = default;

private:
    Instant(qint64 micros, bool utc) : _micros(micros), _utc(utc) {}

    qint64 _micros = 0;
    bool _utc = false;
};
