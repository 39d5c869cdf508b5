#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "Platform/Navigator.h"
#include "Server/Json.h"

class BusyButton;
class ChipRow;
class ExpandableSection;
class InputStyles;
class OutlinedTextField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;
class SearchBox;
class SegmentedChoice;
class SessionPageAppBar;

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
    static inline const QString NoAverageText = QStringLiteral("هنوز تکلیف نمره\u200Cداده\u200Cشده\u200Cای وجود ندارد.");
    static inline const QString NoteText = QStringLiteral("این عدد فقط راهنماست؛ نمرهٔ پایانی را خودتان وارد کنید.");
    static inline const QString CancelText = QStringLiteral("انصراف");
    static inline const QString ClearText = QStringLiteral("حذف نمره");
    static inline const QString SaveText = QStringLiteral("ثبت نمره");
    static inline const QString EmptyText = QStringLiteral("نمرهٔ پایانی را وارد کنید.");
    static inline const QString SaveFailedText = QStringLiteral("ثبت نمره انجام نشد.");
    static inline const QString NotTeacherText = QStringLiteral("ثبت نمره فقط توسط استاد این کلاس انجام می\u200Cشود.");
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

// ---- The sessions page ------------------------------------------------------------------------

// The strip of a class's session dates: one painted item per date, so a class of any length
// costs one widget. A tap selects an item's date; the mouse drags it as a finger does.
class SessionDateStrip : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit SessionDateStrip(QWidget *parent = nullptr);

    // The session rows ("sessionDate", "homeworkCount") and the selected date.
    void setRows(QList<Json> rows, std::optional<QString> selected);
    void setSelected(std::optional<QString> selected);
    int count() const { return int(_rows.size()); }
    // The three lines of an item: weekday, Jalali date, homework count.
    QStringList lines(int index) const;
    bool isSelected(int index) const;
    // Where an item stands in the viewport now.
    QRect itemRect(int index) const;
    int offset() const;
    int maximumOffset() const;
    // Moves to `offset` (clamped) in 220 ms, easing out.
    void animateTo(int offset);

    static constexpr int ItemWidth = 136;
    static constexpr int Gap = 8;
    static constexpr int StripHeight = 98;
    static constexpr int AnimationMs = 220;

Q_SIGNALS:
    void dateTapped(const QString &date);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    int indexAt(const QPoint &position) const;

    QList<Json> _rows;
    std::optional<QString> _selected;
    QVariantAnimation *_animation;
    int _pressed = -1;
};

// One class's sessions: its date range, the section chips, the nearest session, the strip of
// session dates, and one of three sections: the selected date's tasks and files, its
// attendance, or the students' final homework grades. Everything travels on the learning road.
class ClassSessionsPage : public QWidget
{
    Q_OBJECT

public:
    // Opens the attendance of one date; its future completes when that page closes.
    using AttendanceOpener = std::function<QFuture<QVariant>(QWidget *context, const QString &sessionDate)>;

    ClassSessionsPage(int classId, QString className, bool staffView, std::optional<QString> initialSessionDate,
                      int initialSection, AttendanceOpener onOpenAttendance, QWidget *parent = nullptr);

    const int classId;
    const QString className;
    const bool staffView;
    const std::optional<QString> initialSessionDate;
    const int initialSection;
    const AttendanceOpener onOpenAttendance;

    QString base() const { return learningBasePath(classId); }

    // Loads the overview, keeps or chooses the selected date and loads its detail.
    QCoro::Task<> load();
    // Selects a date and loads its detail; only the newest of overlapping loads is applied.
    QCoro::Task<> select(QString date);
    // After the next frame, scrolls the strip to the selected date.
    void scrollToSelected();
    void setSection(int section);

    // The section actions.
    QCoro::Task<> editTask(std::optional<Json> task);
    QCoro::Task<> grade(Json task);
    QCoro::Task<> editFinal(Json summary);
    QCoro::Task<> deleteTask(Json task);
    QCoro::Task<> openAttendance();

    bool isLoading() const { return _loading; }
    bool isDetailLoading() const { return _detailLoading; }
    bool canEdit() const { return _canEdit; }
    int section() const { return _section; }
    std::optional<QString> sessionDate() const { return _sessionDate; }
    std::optional<Json> detail() const { return _detail; }
    std::optional<QString> loadError() const { return _loadError; }
    SessionDateStrip *strip() const { return _strip; }

    // The Persian weekday of a date, "" when it cannot be read.
    static QString dayName(const QString &date);
    // Weekday, "، " and the Jalali date.
    static QString dateLabel(const QString &date);
    // One path segment: a real date stays as it is, anything else cannot leave the segment.
    static QString pathSegment(const QString &text);

    static inline const QString OverviewFailedText = QStringLiteral("دریافت جلسه\u200Cها ممکن نشد.");
    static inline const QString ActionFailedText = QStringLiteral("انجام عملیات ممکن نشد.");
    static inline const QString RetryText = QStringLiteral("تلاش دوباره");
    static inline const QString NoScheduleText = QStringLiteral("برنامهٔ جلسات این کلاس هنوز مشخص نشده است.");
    static inline const QString DetailFailedText = QStringLiteral("دریافت جلسه ممکن نشد؛ تلاش دوباره");
    static inline const QString AddTaskText = QStringLiteral("افزودن تکلیف یا فایل این روز");
    static inline const QString NoTasksText = QStringLiteral("هنوز تکلیف یا فایلی برای این روز ثبت نشده است.");
    static inline const QString EditAttendanceText = QStringLiteral("ثبت / ویرایش حضور و غیاب");
    static inline const QString ViewAttendanceText = QStringLiteral("مشاهده حضور و غیاب");
    static inline const QString NoAttendanceText = QStringLiteral("حضور و غیاب این روز هنوز ثبت نشده است.");
    static inline const QString NoStudentsText = QStringLiteral("هنرجویی در این کلاس ثبت نشده است.");
    static inline const QString FinalsHeading = QStringLiteral("نمرهٔ پایانی تکالیف");
    static inline const QString FinalsNote = QStringLiteral("این نمره را استاد به\u200Cصورت مستقل و از ۲۰ ثبت می\u200Cکند.");
    static inline const QString NoFinalText = QStringLiteral("نمره هنوز ثبت نشده");
    static inline const QString FinalTooltip = QStringLiteral("ثبت نمرهٔ پایانی");
    static const QStringList SectionTexts;

private:
    void rebuild();
    void rebuildDetail();
    void rebuildFinals();
    void showError(const std::exception &error);
    QWidget *sessionHeading(QWidget *parent) const;
    QWidget *taskCard(const Json &task, QWidget *parent);
    QWidget *finalCard(const Json &summary, QWidget *parent);
    QString studentName(const Json &row) const;

    QList<Json> _sessions;
    QList<Json> _studentSummaries;
    std::optional<Json> _detail;
    std::optional<QString> _sessionDate;
    std::optional<QString> _loadError;
    std::optional<QString> _defaultSessionDate;
    std::optional<QString> _classStartDate;
    std::optional<QString> _classEndDate;
    std::optional<QString> _scheduleMessage;
    bool _loading = true;
    bool _detailLoading = false;
    bool _canEdit = false;
    quint64 _selectTicket = 0;
    int _section = 0;

    SessionPageAppBar *_bar;
    QStackedWidget *_body;
    QLabel *_errorText;
    QLabel *_range;
    ChipRow *_chips;
    QWidget *_dateArea;
    QPushButton *_nearest;
    SessionDateStrip *_strip;
    QLabel *_scheduleMessageLabel;
    QStackedWidget *_sectionBody;
    QPushButton *_missingDetail;
    QScrollArea *_tasksView;
    QScrollArea *_attendanceView;
    QStackedWidget *_finalsBody;
    QScrollArea *_finalsView;
};

// Creates a task of one session date (homework or teaching content, with an optional file
// uploaded in the same request) or changes an existing task's title and description.
class SessionTaskDialog : public QFrame, public BackHandler
{
    Q_OBJECT

public:
    // `task` absent: a new task on `sessionDate`.
    SessionTaskDialog(QString basePath, QString sessionDate, std::optional<Json> task, QWidget *parent = nullptr);

    // Shows the dialog over the window (a tap outside does not close it); true after a save.
    static QCoro::Task<bool> open(QString basePath, QString sessionDate, std::optional<Json> task);

    QCoro::Task<> pick();
    QCoro::Task<> save();

    bool isSaving() const { return _saving; }
    bool isHomework() const { return _homework; }
    std::optional<QString> errorText() const { return _error; }
    std::optional<qreal> progress() const { return _progress; }
    QString pickedName() const { return _picked ? _picked->name : QString(); }
    bool handleBackRequest() override { return _saving; }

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
    static inline const QString CancelText = QStringLiteral("انصراف");
    static inline const QString SaveText = QStringLiteral("ذخیره");
    static constexpr qint64 MaxFileBytes = 50 * 1024 * 1024;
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

    void rebuild();
    void setProgress(qint64 sent, qint64 total);

    const QString _basePath;
    const QString _sessionDate;
    const std::optional<Json> _task;
    bool _homework = true;
    bool _saving = false;
    std::optional<Picked> _picked;
    std::optional<QString> _error;
    std::optional<qreal> _progress;

    SegmentedChoice *_kind = nullptr;
    InputStyles *_title;
    QLabel *_titleCounter;
    QPlainTextEdit *_description;
    QPushButton *_file = nullptr;
    QProgressBar *_progressBar;
    QLabel *_sending;
    QLabel *_errorLabel;
    QPushButton *_cancel;
    BusyButton *_save;
};

// Grades one homework task for every student of its session date at once: a score out of 20
// (or none) and a short feedback each, with a search over the names.
class TaskGradesDialog : public QFrame, public BackHandler
{
    Q_OBJECT

public:
    TaskGradesDialog(QString basePath, Json task, QList<Json> students, QWidget *parent = nullptr);

    static QCoro::Task<bool> open(QString basePath, Json task, QList<Json> students);

    QCoro::Task<> save();
    void setSearch(const QString &query);

    bool isSaving() const { return _saving; }
    std::optional<QString> errorText() const { return _error; }
    bool handleBackRequest() override { return _saving; }
    QSize sizeHint() const override;

    static inline const QString DefaultTitle = QStringLiteral("نمره\u200Cدهی تکلیف");
    static inline const QString SearchHint = QStringLiteral("جست\u200Cوجوی هنرجو");
    static inline const QString HintText = QStringLiteral("خالی = بدون نمره؛ صفر یک نمرهٔ ثبت\u200Cشده است.");
    static inline const QString NoMatchText = QStringLiteral("هنرجویی پیدا نشد.");
    static inline const QString ScoreLabel = QStringLiteral("نمره");
    static inline const QString FeedbackGiven = QStringLiteral("نظر استاد ثبت شده");
    static inline const QString FeedbackOptional = QStringLiteral("نظر استاد • اختیاری");
    static inline const QString FeedbackHint = QStringLiteral("توضیح کوتاه برای هنرجو");
    static inline const QString CancelText = QStringLiteral("انصراف");
    static inline const QString SaveText = QStringLiteral("ذخیره نمرات");
    static inline const QString SaveFailedText = QStringLiteral("ثبت نمرات انجام نشد.");
    static constexpr int FeedbackLimit = 1000;
    static constexpr int MaxWidth = 680;

private:
    struct Row {
        qint64 studentId = 0;
        QString name;
        QWidget *card = nullptr;
        OutlinedTextField *scoreField = nullptr;
        QLineEdit *score = nullptr;
        QPlainTextEdit *feedback = nullptr;
        ExpandableSection *feedbackSection = nullptr;
    };

    void rebuild();
    void refreshCount();
    QWidget *buildCard(Row &row, const Json &grade);

    const QString _basePath;
    const Json _task;
    QList<Row> _rows; // in the order of the session's students
    bool _saving = false;
    std::optional<QString> _error;
    QString _query;

    QLabel *_count;
    SearchBox *_search;
    QScrollArea *_list;
    QLabel *_noMatch;
    QLabel *_errorLabel;
    QPushButton *_cancel;
    BusyButton *_save;
};
