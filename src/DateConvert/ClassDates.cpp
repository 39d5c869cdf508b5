#include "DateConvert/ClassDates.h"
#include "Platform/BidiText.h"
#include "Platform/Digits.h"

#include <QLocale>

namespace ClassDates {

namespace {
// Twelve digits keep year × 10000 well inside 64 bits.
constexpr qsizetype LongestPart = 12;

qint64 part(const QString &text)
{
    if (text.trimmed().size() > LongestPart)
        return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}
} // namespace

qint64 _persianDateToNumber(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return 0;
    return part(parts[0]) * 10000 + part(parts[1]) * 100 + part(parts[2]);
}

QString _timeToString(QTime time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString shownTime(QTime time)
{
    return Digits::persian(_timeToString(time));
}

bool uses24HourClock(const QLocale &system)
{
    // A time format without an AM/PM marker ("a", "ap", "AP") counts the hours to 23. The C
    // locale (no locale set) asks for nothing: the application's own en-US form holds.
    if (system.language() == QLocale::C)
        return false;
    return !system.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

QString timeLabel(QTime time, const QLocale &system)
{
    const QString shown = uses24HourClock(system)
                              ? shownTime(time)
                              : QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QLocale::ShortFormat);
    return BidiText::leftToRight(shown);
}

} // namespace ClassDates
