/*
 * Builds and runs the dialog for one weekly class time. The constructor fills the FormDialog
 * inputs (title, confirm button, check and result callbacks), then lays out a day dropdown and two
 * time buttons and sets itself as the form's body. The choice lives in _day, _fromTime and
 * _toTime: the dropdown callback and _pickTime change them, _refreshTimes mirrors them onto the
 * buttons, _check reads them when confirm is pressed, and the result callback packs them into a
 * ClassTimeChoice.
 */
#include <QCoro/QCoroFuture>

#include "Component/ClassTimeDialog.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ClassForm.h"
#include "Component/ClassFormParts.h"
#include "Component/FormDialog.h"
#include "Component/LabeledDropdown.h"
#include "Component/TimePicker.h"
#include "DateConvert/ClassDates.h"
#include "DateConvert/DateHelper.h"
#include "Message/ShowToastError.h"
#include "Platform/Clock.h"
#include "Platform/PageGuard.h"
#include "Platform/Accessibility.h"

namespace ClassParts = ClassFormParts;

namespace {

// Seconds and milliseconds are dropped so times are shown and compared by the minute: 14:05:37
// becomes 14:05.
QTime classTimeNowToTheMinute()
{
    const QTime now = Clock::now().time();
    return QTime(now.hour(), now.minute());
}

} // namespace

ClassTimeDialog::ClassTimeDialog(Mode mode, QString day, std::optional<QTime> fromTime, std::optional<QTime> toTime,
                                 QWidget *parent)
    : QWidget(parent), _mode(mode), _day(std::move(day)), _fromTime(fromTime), _toTime(toTime)
{
    setObjectName(QStringLiteral("classTimeDialogBody"));
    FormDialog::Inputs inputs = ClassParts::dialogInputs(QStringLiteral("classTimeDialog"), 450,
                                                         QStringLiteral("انصراف"), QStringLiteral("timeDialogCancel"));
    inputs.title = mode == Mode::Add ? ClassForm::AddTimeText : QStringLiteral("ویرایش زمان کلاس");
    inputs.titleIcon = mode == Mode::Add ? QStringLiteral("plus") : QStringLiteral("calendar");
    inputs.saveButton =
        ClassParts::filled(mode == Mode::Add ? QStringLiteral("افزودن") : QStringLiteral("ذخیره تغییرات"));
    inputs.saveButton->setObjectName(QStringLiteral("timeDialogConfirm"));
    inputs.check = [this] { return _check(); };
    // Closed before the page sends anything: a second press finds no dialog and does nothing.
    inputs.result = [this] {
        // An unset time is answered as 00:00. In Edit mode _check lets an unset start through, so
        // a start left unset with an end of 09:00 answers 00:00 to 09:00.
        return QVariant::fromValue(
            ClassTimeChoice{_day, _fromTime.value_or(QTime(0, 0)), _toTime.value_or(QTime(0, 0))});
    };
    _form = new FormDialog(std::move(inputs));
    _form->setFixedWidth(450);

    // A stored day that is none of the seven shows nothing chosen and is sent back as it is.
    auto *dayBox = new LabeledDropdown({ClassForm::DayLabel, QStringLiteral("calendar"), [this](int index) {
                                            // The shown names and the stored day names share one
                                            // index; an index outside the list, such as -1 when
                                            // nothing is chosen, leaves _day unchanged.
                                            if (index >= 0 && index < ClassDates::WeekDays.size())
                                                _day = ClassDates::WeekDays[index];
                                        }});
    dayBox->setObjectName(QStringLiteral("timeDialogDay"));
    dayBox->setItems(ClassDates::ShownWeekDays, int(ClassDates::WeekDays.indexOf(_day)));

    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    _from = ClassParts::outlined(ClassForm::FromTimeText, QStringLiteral("clock"), [this] { _pickTime(true); });
    _from->setObjectName(QStringLiteral("timeDialogFrom"));
    _to = ClassParts::outlined(ClassForm::ToTimeText, QStringLiteral("clock"), [this] { _pickTime(false); });
    _to->setObjectName(QStringLiteral("timeDialogTo"));
    times->addWidget(_from, 1);
    times->addWidget(_to, 1);

    auto *layout = BoxLayouts::column(this, 16);
    layout->addWidget(dayBox);
    layout->addLayout(times);
    // Called before the body is set, so the buttons show any given times from the start instead of
    // the placeholder labels.
    _refreshTimes();
    _form->setBody(this);
}

QFuture<QVariant> ClassTimeDialog::open(Mode mode, QString day, std::optional<QTime> fromTime,
                                        std::optional<QTime> toTime)
{
    auto *dialog = new ClassTimeDialog(mode, std::move(day), fromTime, toTime);
    return dialog->form()->show();
}

QTime ClassTimeDialog::storedTime(const QString &text)
{
    // Static, so the pattern is compiled once. It is unanchored and finds the first h:mm anywhere
    // after the digits are made English: "16:00:00" gives 16:00, "7:5" finds no match, and "25:00"
    // fails the range check; both of those give the time now.
    static const QRegularExpression timePattern(QStringLiteral("([0-9]{1,2}):([0-9]{2})"));
    const auto match = timePattern.match(DateHelper::englishDigits(text));
    if (match.hasMatch()) {
        const int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        if (hour <= 23 && minute <= 59)
            return QTime(hour, minute);
    }
    return classTimeNowToTheMinute();
}

void ClassTimeDialog::_refreshTimes()
{
    // An unset time shows the button's own label as a placeholder.
    _from->setText(_fromTime ? ClassDates::shownTime(*_fromTime) : ClassForm::FromTimeText);
    _to->setText(_toTime ? ClassDates::shownTime(*_toTime) : ClassForm::ToTimeText);
    // The spoken name pairs the label with the time, and has an empty value while the time is
    // unset.
    Accessibility::nameWithValue(_from, ClassForm::FromTimeText,
                                 _fromTime ? ClassDates::shownTime(*_fromTime) : QString());
    Accessibility::nameWithValue(_to, ClassForm::ToTimeText, _toTime ? ClassDates::shownTime(*_toTime) : QString());
}

QCoro::Task<> ClassTimeDialog::_pickTime(bool isStart)
{
    // The guard is taken before awaiting because the dialog can close while the picker is open. A
    // gone dialog or a cancelled picker leaves the stored times as they were.
    const PageGuard guard(this);
    const std::optional<QTime> current = isStart ? _fromTime : _toTime;
    const QTime initial = current ? *current : classTimeNowToTheMinute();
    const std::optional<QTime> picked = co_await showTimePicker(this, initial);
    if (!guard || !picked)
        co_return;
    (isStart ? _fromTime : _toTime) = *picked;
    _refreshTimes();
}

std::optional<QString> ClassTimeDialog::_check()
{
    // The toast already carries the message, so the refusal text is empty; only the optional being
    // present is what refuses.
    const auto refuse = [this](const QString &text) {
        ShowToastError::showUnSuccess(text, this);
        return std::optional<QString>(QString());
    };
    // The presence checks apply only to Add; in Edit mode an unset time counts as 00:00 in the
    // comparison below.
    if (_mode == Mode::Add && !_fromTime)
        return refuse(QStringLiteral("لطفاً ساعت شروع را انتخاب کنید"));
    if (_mode == Mode::Add && !_toTime)
        return refuse(QStringLiteral("لطفاً ساعت پایان را انتخاب کنید"));
    const QTime from = _fromTime.value_or(QTime(0, 0));
    const QTime to = _toTime.value_or(QTime(0, 0));
    // Compares minutes since midnight, and equal times are refused: 10:00 to 10:00 gives 600 >=
    // 600. An end past midnight is refused too: 23:00 to 01:00 gives 1380 >= 60.
    if (from.hour() * 60 + from.minute() >= to.hour() * 60 + to.minute())
        return refuse(QStringLiteral("ساعت پایان باید بعد از ساعت شروع باشد"));
    return std::nullopt;
}
