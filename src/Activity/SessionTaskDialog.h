#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"

class FormDialog;
class InputStyles;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SegmentedChoice;

// The body of the dialog that creates a task of one session date (homework or teaching content,
// with an optional file uploaded in the same request) or changes an existing task's title and
// description. It stands in a FormDialog, which nothing closes while it sends.
class SessionTaskDialog : public QWidget
{
    Q_OBJECT

public:
    // `task` absent: a new task on `sessionDate`.
    SessionTaskDialog(QString basePath, QString sessionDate, std::optional<Json> task);

    // Shows the dialog over the window (a tap outside does not close it); true after a save.
    static QCoro::Task<bool> open(QString basePath, QString sessionDate, std::optional<Json> task);

    QCoro::Task<> pick();

    FormDialog *form() const { return _form; }
    bool isHomework() const { return _homework; }
    std::optional<qreal> progress() const { return _progress; }
    QString pickedName() const { return _picked ? _picked->name : QString(); }

    static inline const QString HomeworkText = QStringLiteral("تکلیف");
    static inline const QString ContentText = QStringLiteral("محتوای آموزشی");
    static inline const QString TitleLabel = QStringLiteral("عنوان");
    static inline const QString DescriptionLabel = QStringLiteral("توضیحات");
    static inline const QString TitleMissingText = QStringLiteral("عنوان را وارد کنید.");
    static inline const QString PickText = QStringLiteral("انتخاب فایل • اختیاری");
    static inline const QString FileSizeText = QStringLiteral("فایل باید غیرخالی و حداکثر ۵۰ مگابایت باشد.");
    static inline const QString PickFailedText = QStringLiteral("انتخاب فایل انجام نشد.");
    static inline const QString SendingText = QStringLiteral("در حال ارسال...");
    static inline const QString SaveFailedText = QStringLiteral("ارسال کامل نشد؛ دوباره تلاش کنید.");
    static constexpr qint64 MaxFileBytes = 50LL * 1024 * 1024;
    static constexpr int TitleLimit = 200;
    static constexpr int DescriptionLimit = 4000;
    static constexpr int ContentWidth = 540;

    // The type a file part carries: from its name's extension, else octet-stream.
    static QByteArray contentTypeOf(const QString &fileName);

private:
    struct Picked {
        QString name;
        QByteArray bytes;
    };

    void refresh();
    void setProgress(qint64 sent, qint64 total);
    std::optional<QString> check() const;
    QCoro::Task<> send();

    const QString _basePath;
    const QString _sessionDate;
    const std::optional<Json> _task;
    bool _homework = true;
    std::optional<Picked> _picked;
    std::optional<qreal> _progress;

    FormDialog *_form;
    SegmentedChoice *_kind = nullptr;
    InputStyles *_title;
    QLabel *_titleCounter;
    QPlainTextEdit *_description;
    QPushButton *_file = nullptr;
    QProgressBar *_progressBar;
    QLabel *_sending;
};
