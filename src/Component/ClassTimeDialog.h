#pragma once

#include <QFuture>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class FormDialog;
class QAbstractButton;

// What the weekly time dialog answers: the day and the two times.
struct ClassTimeChoice {
    QString day;
    QTime fromTime;
    QTime toTime;
};

// The add and the edit dialog of one weekly time of a class: a day and two times of day, the
// body of a FormDialog. Its confirm button checks, and on success closes the dialog and answers
// a ClassTimeChoice; the checks' toasts are shown on the dialog, which stays open.
//
//     const QFuture<QVariant> closed = ClassTimeDialog::open(ClassTimeDialog::Mode::Add, day, {}, {});
class ClassTimeDialog : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };
    ClassTimeDialog(Mode mode, QString day, std::optional<QTime> fromTime, std::optional<QTime> toTime,
                    QWidget *parent = nullptr);

    // Shows the dialog over the window; the future ends with its answer.
    static QFuture<QVariant> open(Mode mode, QString day, std::optional<QTime> fromTime, std::optional<QTime> toTime);
    // A stored time of day: its first hour and minute ("16:00:00" gives 16:00); the time of day
    // now when the text holds none, or an hour above 23 or a minute above 59.
    static QTime storedTime(const QString &text);

    QString day() const { return _day; }
    std::optional<QTime> fromTime() const { return _fromTime; }
    std::optional<QTime> toTime() const { return _toTime; }
    FormDialog *form() const { return _form; }

    // Opens the time picker on the chosen time, or on the time of day now.
    QCoro::Task<> _pickTime(bool isStart);

private:
    // The toast of the first check that fails, and an empty refusal; nothing when all pass.
    std::optional<QString> _check();
    void _refreshTimes();

    const Mode _mode;
    QString _day;
    std::optional<QTime> _fromTime;
    std::optional<QTime> _toTime;
    QAbstractButton *_from = nullptr;
    QAbstractButton *_to = nullptr;
    FormDialog *_form = nullptr;
};
