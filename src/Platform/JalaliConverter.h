#pragma once

#include <QDate>
#include <QString>

#include <optional>

struct JalaliDate {
    int year = 0;
    int month = 0;
    int day = 0;

    // "year/MM/dd" in ASCII digits.
    QString text() const;

    bool operator==(const JalaliDate &) const = default;
};

// Jalali (Solar Hijri) <-> Gregorian by Borkowski's arithmetic algorithm: the 33-year rule
// adjusted at its table of break years, defined for Jalali years -61 to 3177. Qt's own Jalali
// calendar follows another rule and disagrees in many years, so it is not used.
namespace JalaliConverter {

constexpr int MinYear = -61;
constexpr int MaxYear = 3177;

bool isValid(int year, int month, int day);
// Years outside -61..3177 are not leap (and not valid).
bool isLeap(int year);
// 31 for months 1-6, 30 for 7-11, 30 or 29 for 12; 0 for a month or year out of range.
int monthLength(int year, int month);

// The Gregorian date, or nothing when the Jalali date is not valid.
std::optional<QDate> toGregorian(int year, int month, int day);
// Defined from 560-03-20 (Jalali -61/01/01) through the last day of Jalali 3177 (3799-03-19);
// nothing outside.
std::optional<JalaliDate> fromGregorian(const QDate &date);

// The same on Julian day numbers (QDate::toJulianDay uses the algorithm's numbering).
std::optional<qint64> toJulianDay(int year, int month, int day);
std::optional<JalaliDate> fromJulianDay(qint64 julianDay);

} // namespace JalaliConverter
