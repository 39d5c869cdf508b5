#pragma once

#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ChoiceCard.h"

class QComboBox;

// Lets the user pick a time of day (hour and minute), starting at `initial`. Answers the time,
// or nothing when the user cancels or taps outside. Shown as an overlay of the navigator and
// awaited, like showJalaliDateDialog.
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, QTime initial);

// The picker's content; the choice lives here while it is open.
class TimePickerDialog : public ChoiceCard::Card
{
    Q_OBJECT

public:
    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr);

    QTime selectedTime() const;

    static inline const QString HourText = QStringLiteral("ساعت");
    static inline const QString MinuteText = QStringLiteral("دقیقه");

private:
    QComboBox *_hours;
    QComboBox *_minutes;
};
