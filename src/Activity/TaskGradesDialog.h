#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"

class ExpandableSection;
class FormDialog;
class OutlinedTextField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class SearchBox;

// The body of the dialog that grades one homework task for every student of its session date at
// once: a score out of 20 (or none) and a short feedback each, with a search over the names. It
// stands in a FormDialog, which nothing closes while it saves.
class TaskGradesDialog : public QWidget
{
    Q_OBJECT

public:
    TaskGradesDialog(QString basePath, Json task, QList<Json> students);

    static QCoro::Task<bool> open(QString basePath, Json task, QList<Json> students);

    void setSearch(const QString &query);
    FormDialog *form() const { return _form; }

    static inline const QString DefaultTitle = QStringLiteral("نمره\u200Cدهی تکلیف");
    static inline const QString SearchHint = QStringLiteral("جست\u200Cوجوی هنرجو");
    static inline const QString HintText = QStringLiteral("خالی = بدون نمره؛ صفر یک نمرهٔ ثبت\u200Cشده است.");
    static inline const QString NoMatchText = QStringLiteral("هنرجویی پیدا نشد.");
    static inline const QString ScoreLabel = QStringLiteral("نمره");
    static inline const QString FeedbackGiven = QStringLiteral("نظر استاد ثبت شده");
    static inline const QString FeedbackOptional = QStringLiteral("نظر استاد • اختیاری");
    static inline const QString FeedbackHint = QStringLiteral("توضیح کوتاه برای هنرجو");
    static inline const QString SaveText = QStringLiteral("ذخیره نمرات");
    static inline const QString SaveFailedText = QStringLiteral("ثبت نمرات انجام نشد.");
    static constexpr int FeedbackLimit = 1000;
    static constexpr int MaxWidth = 680;

private:
    struct Row {
        qint64 studentId = 0;
        QString name;      // as searched and named in a question
        QString shownName; // as its row shows it
        QWidget *card = nullptr;
        OutlinedTextField *scoreField = nullptr;
        QLineEdit *score = nullptr;
        QPlainTextEdit *feedback = nullptr;
        ExpandableSection *feedbackSection = nullptr;
    };

    void lock(bool saving);
    void refreshCount();
    QWidget *buildCard(Row &row, const Json &grade);
    std::optional<QString> check() const;
    QCoro::Task<> send();

    const QString _basePath;
    const Json _task;
    QList<Row> _rows; // in the order of the session's students
    QString _query;

    FormDialog *_form;
    QLabel *_count;
    SearchBox *_search;
    QScrollArea *_list;
    QLabel *_noMatch;
};
