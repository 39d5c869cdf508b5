#pragma once

#include <QString>
#include <QLocale>
#include <QStringList>
#include <QTime>

// The dates and weekly times of a class as its forms hold and send them: dates as Jalali
// "y/MM/dd" texts in ASCII digits, times as "HH:mm", days as Persian weekday names.
namespace ClassDates {

// Saturday first; "سه شنبه" with a plain space, "پنجشنبه" as one word, as the server keeps them.
inline const QStringList WeekDays = {QStringLiteral("شنبه"),    QStringLiteral("یکشنبه"),   QStringLiteral("دوشنبه"),
                                     QStringLiteral("سه شنبه"), QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"),
                                     QStringLiteral("جمعه")};
// The same days as a day list shows them, in Persian spelling; the list still sends WeekDays.
inline const QStringList ShownWeekDays = {
    QStringLiteral("شنبه"),     QStringLiteral("یکشنبه"),  QStringLiteral("دوشنبه"), QStringLiteral("سه\u200Cشنبه"),
    QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"), QStringLiteral("جمعه")};

// year × 10000 + month × 100 + day, for comparing two date texts; 0 unless the text has exactly
// three parts at "/". A part that does not read as a number counts 0; so does one too long to
// be a date (it would overflow the product). 64 bits: a six-digit year does not fit an int.
qint64 _persianDateToNumber(const QString &text);

// The request's form of a time of day: "HH:mm", 24 hours.
QString _timeToString(QTime time);

// Whether the system's clock (its locale's short time format) counts the hours to 23.
bool uses24HourClock(const QLocale &system);
// A time of day as the forms show it: the short en-US form ("6:00 PM"), or, where the system's
// clock counts to 23, the 24-hour form the time dialogs show, in Persian digits ("۱۸:۰۰"); in a
// left-to-right isolate so the Persian around it keeps it in its order.
QString timeLabel(QTime time, const QLocale &system = QLocale::system());
// The 24-hour form in Persian digits, as the time dialogs show a chosen time ("۱۸:۰۵").
QString shownTime(QTime time);

} // namespace ClassDates
