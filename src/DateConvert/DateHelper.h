#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "Server/Json.h"

// Digits and dates as the screens show them: Jalali dates in Persian digits. None of these
// throws; a text that cannot be read gives the stated fallback. The Json overloads take any
// value the server sent (null reads as the empty text, a string as its content, anything
// else as its JSON text).
class DateHelper
{
public:
    // Persian (۰-۹) and Arabic-Indic (٠-٩) digits become ASCII.
    static QString englishDigits(const QString &text);
    // ASCII digits become Persian; other characters stay.
    static QString persianDigits(const QString &text);
    static QString persianDigits(qint64 number);

    // "y/m/d" or "y-m-d" (four-digit year, separators may differ): Jalali when the year is 1200
    // to 1600, else Gregorian with months and days carried over; otherwise ISO 8601. A local
    // date-time (local midnight for a plain date), or nothing.
    static std::optional<QDateTime> parseDate(const QString &text);
    static std::optional<QDateTime> parseDate(const Json &value);

    // Jalali year/MM/dd in Persian digits; the text unchanged when it cannot be read.
    static QString toPersianDate(const QString &text);
    // "ثبت نشده" for null, else toPersianDate of the value's text.
    static QString toPersianDateFromIso(const Json &value);
    static QString toPersianDateFromIso(const std::optional<QString> &value);
    // The first "H:MM" or "HH:MM" of the text as HH:MM in Persian digits; else the text.
    static QString toPersianTime(const QString &text);
    // Jalali date " • " local HH:MM, or toPersianTime of the text when it holds no date.
    static QString timestamp(const QString &text);
    static QString timestamp(const Json &value);

    // The Jalali date of a local date, "year/MM/dd" in Persian digits; empty outside the
    // converter's range.
    static QString persianDateOf(const QDate &date);
};
