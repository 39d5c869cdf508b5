#pragma once

#include <QFrame>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "Platform/Navigator.h"
#include "Server/Json.h"

class BusyButton;
class OutlinedTextField;
class QLabel;
class QPushButton;

// The learning endpoints of one class: "/api/learning/classes/" and its id.
QString learningBasePath(qint64 classId);

// The rule for a task grade and the final homework score: 0 to 20 with at most two decimals;
// Persian or Arabic-Indic digits and the Persian decimal separator are read; an empty text means
// no score and is accepted. Answers the error text, or nothing when the text is acceptable.
std::optional<QString> validateScore(const QString &text);
// A text validateScore accepts as it travels: null when empty, else a JSON number (an integer
// when written without a decimal point), never a text.
Json scoreJson(const QString &text);
inline const QString ScoreRuleText = QStringLiteral("نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار");

// The final homework score of one student of one class, for the class hub's scores page: loads
// the class's sessions overview, checks that the signed-in account may edit and finds the
// student, then shows the final grade dialog. Answers true when a score was saved or cleared,
// false when the dialog was cancelled or `context` went meanwhile. Throws LearningFormatError,
// whose message is meant for the user, when the overview cannot be loaded or read, the account
// may not edit, or the student is not in the class; nothing is shown then.
QCoro::Task<bool> showFinalHomeworkGradeEditor(QWidget *context, int classId, int studentId);

// Sets, changes or clears one student's final homework score. While it saves, everything is
// disabled and nothing closes it but its own success.
class FinalGradeDialog : public QFrame, public BackHandler
{
    Q_OBJECT

public:
    // `summary`: the student's row of the overview's "studentSummaries".
    FinalGradeDialog(QString basePath, Json summary, QWidget *parent = nullptr);

    // Shows the dialog over the window (a tap outside does not close it); true after a save.
    static QCoro::Task<bool> open(QString basePath, Json summary);

    QCoro::Task<> save(bool clear = false);

    bool isSaving() const { return _saving; }
    std::optional<QString> errorText() const { return _error; }
    QPushButton *saveButton() const;
    bool handleBackRequest() override { return _saving; }

    static inline const QString TitleText = QStringLiteral("نمرهٔ پایانی تکالیف");
    static inline const QString FieldLabel = QStringLiteral("نمرهٔ پایانی از ۲۰");
    static inline const QString NoAverageText = QStringLiteral("هنوز تکلیف نمرهدادهشدهای وجود ندارد.");
    static inline const QString NoteText = QStringLiteral("این عدد فقط راهنماست؛ نمرهٔ پایانی را خودتان وارد کنید.");
    static inline const QString CancelText = QStringLiteral("انصراف");
    static inline const QString ClearText = QStringLiteral("حذف نمره");
    static inline const QString SaveText = QStringLiteral("ثبت نمره");
    static inline const QString EmptyText = QStringLiteral("نمرهٔ پایانی را وارد کنید.");
    static inline const QString SaveFailedText = QStringLiteral("ثبت نمره انجام نشد.");
    static inline const QString NotTeacherText = QStringLiteral("ثبت نمره فقط توسط استاد این کلاس انجام میشود.");
    static inline const QString NoStudentText = QStringLiteral("هنرجو در این کلاس پیدا نشد.");
    static constexpr int ContentWidth = 430;

private:
    void rebuild();

    const QString _basePath;
    const Json _summary;
    bool _saving = false;
    std::optional<QString> _error;
    OutlinedTextField *_score;
    QLabel *_errorLabel;
    QPushButton *_cancel;
    QPushButton *_clear = nullptr;
    BusyButton *_save;
};
