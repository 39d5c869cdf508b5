/*
 * Builds the hour-and-minute picker card and awaits its answer. Each combo box shows zero-padded
 * Persian digits but stores the plain number as item data, and selectedTime reads that data back.
 * showTimePicker finds the child button named "timePickerConfirm", shows the card through
 * ChoiceCard, and answers a time only when the result is a QTime.
 */
#include "Component/TimePicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ChoiceCard.h"
#include "DateConvert/DateHelper.h"

namespace {

// Items run from 0 to count−1, so `current` is both an index and a value. For value 5, "05" is
// shown in Persian digits and the data stays the int 5.
QComboBox *numbers(const QString &objectName, int count, int current)
{
    QComboBox *box = ChoiceCard::choices(objectName);
    for (int value = 0; value < count; ++value)
        box->addItem(DateHelper::persianDigits(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))), value);
    box->setCurrentIndex(current);
    return box;
}

} // namespace

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : ChoiceCard::Card(300, parent)
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    // An invalid QTime reports -1 for its hour and minute, which would leave both boxes with no
    // current item. Midnight is used instead.
    if (!initial.isValid())
        initial = QTime(0, 0);

    _hours = numbers(QStringLiteral("timePickerHour"), 24, initial.hour());
    _minutes = numbers(QStringLiteral("timePickerMinute"), 60, initial.minute());

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    ChoiceCard::addLabelled(fields, HourText, _hours, 1);
    ChoiceCard::addLabelled(fields, MinuteText, _minutes, 1);

    const ChoiceCard::Actions actions =
        ChoiceCard::actions(this, QStringLiteral("timePicker"), [this] { return QVariant::fromValue(selectedTime()); });

    auto *layout = BoxLayouts::column(this, 16, {24, 24, 24, 20});
    layout->addLayout(fields);
    layout->addLayout(actions.row);
}

QTime TimePickerDialog::selectedTime() const
{
    // Built from the item data rather than the shown text, so the Persian digits never have to be
    // parsed back.
    return QTime(_hours->currentData().toInt(), _minutes->currentData().toInt());
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, QTime initial)
{
    auto *dialog = new TimePickerDialog(initial);
    QPushButton *confirm = dialog->findChild<QPushButton *>(QStringLiteral("timePickerConfirm"));
    const QVariant result = co_await ChoiceCard::show(context, dialog, confirm);
    // A cancel or a tap outside gives a result that is not a QTime, and that maps to nullopt.
    if (result.typeId() != QMetaType::QTime)
        co_return std::nullopt;
    co_return result.toTime();
}
