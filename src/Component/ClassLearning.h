#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"

class FormDialog;
class OutlinedTextField;

// The rule for a task grade and the final homework score: 0 to 20 with at most two decimals;
// Persian or Arabic-Indic digits, the Persian decimal separator and a slash between two digits
// ("۱/۵") are read as the decimal sign; an empty text means
// no score and is accepted. Answers the error text, or nothing when the text is acceptable.
std::optional<QString> validateScore(const QString &text);
// A text validateScore accepts as it travels: null when empty, else a JSON number (an integer
// when written without a decimal point), never a text.
Json scoreJson(const QString &text);
inline const QString ScoreRuleText = QStringLiteral("نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار");

// The final homework score of one student of one class, for a page outside the sessions page:
// loads the class's sessions overview, checks that the signed-in account may edit and finds the
// student, then shows the final grade dialog. Answers true when a score was saved or cleared,
// false when the dialog was cancelled or `context` went meanwhile. Throws LearningFormatError,
// whose message is meant for the user, when the overview cannot be loaded or read, the account
// may not edit, or the student is not in the class; nothing is shown then.
QCoro::Task<bool> showFinalHomeworkGradeEditor(QWidget *context, int classId, int studentId);

// The body of the dialog that sets, changes or clears one student's final homework score; it
// stands in a FormDialog (the overlay's content), which nothing closes while it saves.
class FinalGradeDialog : public QWidget
{
    Q_OBJECT

public:
    // `summary`: the student's row of the overview's "studentSummaries".
    FinalGradeDialog(QString basePath, Json summary);

    // Shows the dialog over the window (a tap outside does not close it); true after a save.
    static QCoro::Task<bool> open(QString basePath, Json summary);

    FormDialog *form() const { return _form; }

    static inline const QString TitleText = QStringLiteral("نمرهٔ پایانی تکالیف");
    static inline const QString FieldLabel = QStringLiteral("نمرهٔ پایانی از ۲۰");
    static inline const QString NoAverageText =
        QStringLiteral("هنوز تکلیف نمره\u200Cداده\u200Cشده\u200Cای وجود ندارد.");
    static inline const QString NoteText = QStringLiteral("این عدد فقط راهنماست؛ نمرهٔ پایانی را خودتان وارد کنید.");
    static inline const QString ClearText = QStringLiteral("حذف نمره");
    static inline const QString SaveText = QStringLiteral("ثبت نمره");
    static inline const QString EmptyText = QStringLiteral("نمرهٔ پایانی را وارد کنید.");
    static inline const QString SaveFailedText = QStringLiteral("ثبت نمره انجام نشد.");
    static inline const QString NotTeacherText = QStringLiteral("ثبت نمره فقط توسط استاد این کلاس انجام می\u200Cشود.");
    static inline const QString NoStudentText = QStringLiteral("هنرجو در این کلاس پیدا نشد.");
    static constexpr int ContentWidth = 430;

private:
    std::optional<QString> check() const;
    QCoro::Task<> send(bool clear);

    const QString _basePath;
    const Json _summary;
    FormDialog *_form;
    OutlinedTextField *_score;
};
