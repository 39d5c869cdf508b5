#pragma once

#include <QDate>
#include <QString>

#include <optional>

class ClassList;

// A class's period as a sentence and its nearest session, from its dates and weekly times.
// Never throws.
class ClassSchedule
{
public:
    // "از <label> تا <label>", or "بازهٔ تاریخ کلاس مشخص نشده" when a date cannot be read.
    static QString range(const ClassList &classItem);
    // Weekday name, a blank and the Jalali date in Persian digits.
    static QString label(const QDate &date);
    // year-MM-dd in ASCII digits.
    static QString iso(const QDate &date);
    static QString weekday(const QDate &date);
    // What stands before the nearest session's day wherever a screen names it.
    static inline const QString NearestPrefix = QStringLiteral("نزدیک\u200Cترین جلسه: ");
    // The next session day from today (or from the start) within the period, else the last
    // session day of the period's final week; nothing when the dates or days do not allow one.
    static std::optional<QDate> nearest(const ClassList &classItem);
    static QString nearestLabel(const ClassList &classItem);
    // ISO weekday number (Monday 1) of a Persian day name, however it is spaced or joined.
    static std::optional<int> _day(const QString &name);
};
