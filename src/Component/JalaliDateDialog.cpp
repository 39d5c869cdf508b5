/*
 * Builds a date picker over the Jalali calendar: three combo boxes for year, month and day inside
 * a scrollable card with confirm and cancel actions. The start comes from the field's current
 * text, read as a Jalali date or as an ISO date converted, and otherwise today. Each list change
 * stores its value and rebuilds the lists, clamping the day to the month's length. The confirm
 * action answers with selectedText, which showJalaliDateDialog returns when the answer is a
 * string.
 */
#include "Component/JalaliDateDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/FontStyles.h"
#include "Component/ChoiceCard.h"
#include "DateConvert/DateHelper.h"
#include "Platform/Clock.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"

namespace {

using Palette::Charcoal;

std::optional<int> integer(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// An ISO 8601 date or date-time; its calendar date as written, or in UTC when it carries a zone.
std::optional<QDate> isoDate(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // A date-only text of exactly ten characters is taken as written; longer texts fall through to
    // date-time parsing.
    if (date.isValid() && text.size() == 10)
        return date;
    // The form with milliseconds is tried first, then the plain ISO form.
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (!dateTime.isValid())
        return std::nullopt;
    // With a zone or offset the date is taken in UTC: 2024-03-05T23:30:00-02:00 gives 2024-03-06.
    if (dateTime.timeSpec() != Qt::LocalTime)
        return dateTime.toUTC().date();
    return dateTime.date();
}

} // namespace

const QStringList JalaliDateDialog::MonthNames = {
    QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"), QStringLiteral("تیر"),
    QStringLiteral("مرداد"),   QStringLiteral("شهریور"),   QStringLiteral("مهر"),   QStringLiteral("آبان"),
    QStringLiteral("آذر"),     QStringLiteral("دی"),       QStringLiteral("بهمن"),  QStringLiteral("اسفند")};

QString _persian(int n)
{
    return Digits::persian(n);
}

JalaliDate JalaliDateDialog::today()
{
    // Today's Gregorian date from Clock is converted; if the conversion gives nothing, the fixed
    // date below is returned.
    const auto today = JalaliConverter::fromGregorian(Clock::now().date());
    return today.value_or(JalaliDate{1404, 1, 1});
}

JalaliDate JalaliDateDialog::startDate(const QString &current, const JalaliDate &today)
{
    // Persian digits become ASCII and surrounding spaces are trimmed before splitting on '/' or
    // '-'.
    const QString text = DateHelper::englishDigits(current).trimmed();
    static const QRegularExpression separators(QStringLiteral("[/\\-]"));
    const QStringList parts = text.split(separators);
    const std::optional<int> first = integer(parts.value(0));
    // Three parts with a first part between 1200 and 1600 are read as a Jalali year, month and
    // day. An invalid one such as 1402/13/01 gives today without trying ISO.
    if (parts.size() == 3 && first && *first >= 1200 && *first <= 1600) {
        const auto month = integer(parts[1]);
        const auto day = integer(parts[2]);
        if (month && day && JalaliConverter::isValid(*first, *month, *day))
            return {*first, *month, *day};
        return today;
    }
    // Other texts are tried as ISO after slashes become dashes: 2024/03/05 has first part 2024,
    // out of range, and becomes 2024-03-05.
    const std::optional<QDate> date = isoDate(QString(text).replace(QLatin1Char('/'), QLatin1Char('-')));
    if (!date)
        return today;
    return JalaliConverter::fromGregorian(*date).value_or(today);
}

JalaliDateDialog::JalaliDateDialog(const QString &current, QWidget *parent) : ChoiceCard::Card(340, parent)
{
    setObjectName(QStringLiteral("jalaliDateDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);

    const JalaliDate now = today();
    const JalaliDate start = startDate(current, now);
    _year = start.year;
    _month = start.month;
    _day = start.day;
    // The year list spans forty years on each side of today, stretched to include the start: today
    // 1403 with start 1350 gives 1350 to 1443.
    _firstYear = std::min(start.year, now.year - 40);
    _lastYear = std::max(now.year + 40, start.year);

    auto *title = new QLabel(TitleText);
    title->setObjectName(QStringLiteral("jalaliTitle"));
    title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    FontStyles().titleBold18(Charcoal).applyTo(title);

    _years = ChoiceCard::choices(QStringLiteral("jalaliYear"));
    _months = ChoiceCard::choices(QStringLiteral("jalaliMonth"));
    _days = ChoiceCard::choices(QStringLiteral("jalaliDay"));

    auto *fields = new QWidget;
    auto *fieldsLayout = BoxLayouts::column(fields, 12);
    const std::pair<QString, QComboBox *> rows[] = {
        {QStringLiteral("سال"), _years}, {QStringLiteral("ماه"), _months}, {QStringLiteral("روز"), _days}};
    for (const auto &[name, box] : rows)
        ChoiceCard::addLabelled(fieldsLayout, name, box);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("jalaliScroll"));
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    fields->setAutoFillBackground(false);
    scroll->setMinimumHeight(60);

    const ChoiceCard::Actions actions =
        ChoiceCard::actions(this, QStringLiteral("jalali"), [this] { return selectedText(); });
    _confirm = actions.confirm;

    auto *layout = BoxLayouts::column(this, 16, {24, 24, 24, 20});
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addLayout(actions.row);

    // Each list writes its own field and then rebuilds all three.
    connect(_years, &QComboBox::currentIndexChanged, this, [this] { choose(_years, &_year); });
    connect(_months, &QComboBox::currentIndexChanged, this, [this] { choose(_months, &_month); });
    connect(_days, &QComboBox::currentIndexChanged, this, [this] { choose(_days, &_day); });
    rebuild();
}

void JalaliDateDialog::choose(QComboBox *list, int *target)
{
    const QVariant value = list->currentData();
    // A list with no current data gives an invalid value, which is ignored.
    if (!value.isValid())
        return;
    *target = value.toInt();
    rebuild();
}

void JalaliDateDialog::rebuild()
{
    // Months 1–6 have 31 days and 7–11 have 30; the twelfth has 30 in a leap year, else 29. Moving
    // from day 31 of month 6 to month 7 sets day 30.
    const int length = _month <= 6 ? 31 : _month <= 11 ? 30 : (JalaliConverter::isLeap(_year) ? 30 : 29);
    _day = std::min(_day, length);

    // Signals are blocked so that setting the indexes below does not call choose and rebuild
    // again.
    const QSignalBlocker blockYears(_years);
    const QSignalBlocker blockMonths(_months);
    const QSignalBlocker blockDays(_days);
    // The year range is fixed after construction, so this list fills once. The day list refills
    // only when the month's length changes, from 31 to 30 for example.
    if (_years->count() != _lastYear - _firstYear + 1) {
        _years->clear();
        for (int year = _firstYear; year <= _lastYear; ++year)
            _years->addItem(_persian(year), year);
    }
    if (_months->count() != 12) {
        _months->clear();
        for (int month = 1; month <= 12; ++month)
            _months->addItem(MonthNames[month - 1], month);
    }
    if (_days->count() != length) {
        _days->clear();
        for (int day = 1; day <= length; ++day)
            _days->addItem(_persian(day), day);
    }
    _years->setCurrentIndex(_years->findData(_year));
    _months->setCurrentIndex(_months->findData(_month));
    _days->setCurrentIndex(_days->findData(_day));
}

QString JalaliDateDialog::selectedText() const
{
    // The year is unpadded and the month and day are padded to two digits: 1402, 3, 5 gives
    // 1402/03/05.
    return QStringLiteral("%1/%2/%3")
        .arg(_year)
        .arg(_month, 2, 10, QLatin1Char('0'))
        .arg(_day, 2, 10, QLatin1Char('0'));
}

QCoro::Task<std::optional<QString>> showJalaliDateDialog(QWidget *context, QString current)
{
    auto *dialog = new JalaliDateDialog(current);
    QPushButton *confirm = dialog->confirmButton();
    const QVariant result = co_await ChoiceCard::show(context, dialog, confirm);
    // Any result other than a string, as on cancel or a tap outside, answers nothing.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result.toString();
}
