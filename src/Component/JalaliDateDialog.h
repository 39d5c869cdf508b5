#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ChoiceCard.h"
#include "Platform/JalaliConverter.h"

class QComboBox;
class QPushButton;

// Lets the user pick a Jalali date from three lists (year, month, day). `current` is the date
// the field shows now, in any digits; the answer is "y/MM/dd" in ASCII digits, or nothing when
// the user cancels or taps outside. Shown as an overlay of the navigator and awaited.
QCoro::Task<std::optional<QString>> showJalaliDateDialog(QWidget *context, QString current);

// n in Persian digits.
QString _persian(int n);

// The dialog's content. The selection lives here while the dialog is open.
class JalaliDateDialog : public ChoiceCard::Card
{
    Q_OBJECT

public:
    explicit JalaliDateDialog(const QString &current, QWidget *parent = nullptr);

    int selectedYear() const { return _year; }
    int selectedMonth() const { return _month; }
    int selectedDay() const { return _day; }
    // The selection as the dialog answers it.
    QString selectedText() const;
    // The button that takes the focus when the dialog opens; Enter presses it.
    QPushButton *confirmButton() const { return _confirm; }

    // Where the lists start for a given text: its Jalali date, its ISO date converted, or today.
    static JalaliDate startDate(const QString &current, const JalaliDate &today);
    static JalaliDate today();

    static inline const QString TitleText = QStringLiteral("انتخاب تاریخ شمسی");
    static const QStringList MonthNames;

private:
    void rebuild();
    void choose(QComboBox *list, int *target);

    int _year = 0;
    int _month = 1;
    int _day = 1;
    int _firstYear = 0;
    int _lastYear = 0;
    QComboBox *_years;
    QComboBox *_months;
    QComboBox *_days;
    QPushButton *_confirm;
};
