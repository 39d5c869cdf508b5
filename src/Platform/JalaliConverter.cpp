#include "Platform/JalaliConverter.h"

#include <array>

QString JalaliDate::text() const
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

namespace {

// The algorithm is written in truncating division and remainder (as C++ does them).
constexpr std::array<int, 20> Breaks = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                        1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

struct YearInfo {
    int leap = 0; // years since the last leap year: 0 is a leap year
    int gregorianYear = 0;
    int march = 0; // the March day on which the year begins
};

// Only called with years in range.
YearInfo jalCal(int jy)
{
    const int gy = jy + 621;
    int leapJ = -14;
    int jp = Breaks[0];
    int jump = 0;
    for (std::size_t i = 1; i < Breaks.size(); ++i) {
        const int jm = Breaks[i];
        jump = jm - jp;
        if (jy < jm)
            break;
        leapJ = leapJ + jump / 33 * 8 + jump % 33 / 4;
        jp = jm;
    }
    int n = jy - jp;
    leapJ = leapJ + n / 33 * 8 + (n % 33 + 3) / 4;
    if (jump % 33 == 4 && jump - n == 4)
        leapJ += 1;
    const int leapG = gy / 4 - (gy / 100 + 1) * 3 / 4 - 150;
    const int march = 20 + leapJ - leapG;
    if (jump - n < 6)
        n = n - jump + (jump + 4) / 33 * 33;
    int leap = ((n + 1) % 33 - 1) % 4;
    if (leap == -1)
        leap = 4;
    return {leap, gy, march};
}

qint64 g2d(qint64 gy, qint64 gm, qint64 gd)
{
    qint64 d = (gy + (gm - 8) / 6 + 100100) * 1461 / 4 + (153 * ((gm + 9) % 12) + 2) / 5 + gd - 34840408;
    d = d - (gy + 100100 + (gm - 8) / 6) / 100 * 3 / 4 + 752;
    return d;
}

qint64 gregorianYearOf(qint64 jdn)
{
    qint64 j = 4 * jdn + 139361631;
    j = j + (4 * jdn + 183187720) / 146097 * 3 / 4 * 4 - 3908;
    const qint64 i = j % 1461 / 4 * 5 + 308;
    const qint64 gm = i / 153 % 12 + 1;
    return j / 1461 - 100100 + (8 - gm) / 6;
}

bool yearInRange(int year)
{
    return year >= JalaliConverter::MinYear && year <= JalaliConverter::MaxYear;
}

qint64 startOfYear(int jy)
{
    return g2d(jalCal(jy).gregorianYear, 3, jalCal(jy).march);
}

} // namespace

namespace JalaliConverter {

bool isLeap(int year)
{
    return yearInRange(year) && jalCal(year).leap == 0;
}

int monthLength(int year, int month)
{
    if (!yearInRange(year) || month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeap(year) ? 30 : 29;
}

bool isValid(int year, int month, int day)
{
    return day >= 1 && day <= monthLength(year, month);
}

std::optional<qint64> toJulianDay(int year, int month, int day)
{
    if (!isValid(year, month, day))
        return std::nullopt;
    // Six months of 31 days, then months of 30.
    const qint64 daysBefore = qint64(month - 1) * 31 - qint64(month / 7) * (month - 7);
    return startOfYear(year) + daysBefore + day - 1;
}

std::optional<JalaliDate> fromJulianDay(qint64 julianDay)
{
    static const qint64 first = *toJulianDay(MinYear, 1, 1);
    static const qint64 last = *toJulianDay(MaxYear, 12, monthLength(MaxYear, 12));
    if (julianDay < first || julianDay > last)
        return std::nullopt;

    // The Jalali year starts in March: before that it is the year before. The last months of
    // 3177 fall in a Gregorian year whose own Jalali year is past the table, hence the cap.
    int jy = int(gregorianYearOf(julianDay)) - 621;
    if (jy > MaxYear)
        jy = MaxYear;
    qint64 start = startOfYear(jy);
    if (julianDay < start) {
        --jy;
        start = startOfYear(jy);
    }
    qint64 k = julianDay - start;
    if (k <= 185)
        return JalaliDate{jy, int(1 + k / 31), int(k % 31 + 1)};
    k -= 186;
    return JalaliDate{jy, int(7 + k / 30), int(k % 30 + 1)};
}

std::optional<QDate> toGregorian(int year, int month, int day)
{
    const auto julianDay = toJulianDay(year, month, day);
    if (!julianDay)
        return std::nullopt;
    return QDate::fromJulianDay(*julianDay);
}

std::optional<JalaliDate> fromGregorian(const QDate &date)
{
    if (!date.isValid())
        return std::nullopt;
    return fromJulianDay(date.toJulianDay());
}

} // namespace JalaliConverter
