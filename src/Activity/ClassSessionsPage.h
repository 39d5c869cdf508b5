#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "Component/ClassLearning.h"
#include "Platform/Navigator.h"
#include "Server/Json.h"
#include "State/ClassSessionsState.h"

class AppBarWidget;
class ChipRow;
class DateStrip;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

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

    // Loads the overview, keeps or chooses the selected date and loads its detail.
    QCoro::Task<> load() { return _state.load(); }
    // Selects a date and loads its detail; only the newest of overlapping loads is applied.
    QCoro::Task<> select(QString date) { return _state.select(std::move(date)); }
    // After the next frame, scrolls the strip to the selected date.
    void scrollToSelected();
    void setSection(int section);

    // The section actions.
    QCoro::Task<> editTask(std::optional<Json> task);
    QCoro::Task<> grade(Json task);
    QCoro::Task<> editFinal(Json summary);
    QCoro::Task<> deleteTask(Json task);
    QCoro::Task<> openAttendance();

    bool isLoading() const { return _state.isLoading(); }
    // What the sessions know (the overview, the selected date and its detail), as tests read it.
    const ClassSessionsState &state() const { return _state; }
    int section() const { return _section; }
    DateStrip *strip() const { return _strip; }

    // The Persian weekday of a date, "" when it cannot be read.
    static QString dayName(const QString &date);
    // Weekday, "، " and the Jalali date.
    static QString dateLabel(const QString &date);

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
    static inline const QString FinalsNote =
        QStringLiteral("این نمره را استاد به\u200Cصورت مستقل و از ۲۰ ثبت می\u200Cکند.");
    static inline const QString NoFinalText = QStringLiteral("نمره هنوز ثبت نشده");
    static inline const QString FinalTooltip = QStringLiteral("ثبت نمرهٔ پایانی");
    static inline const QString TaskMenuName = QStringLiteral("گزینه‌های تکلیف %1");
    static const QStringList SectionTexts;
    // The least height the section needs under a header that stays in place.
    static constexpr int SectionRoom = 300;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Awaits a dialog that saves; loads the page anew when it saved and the page is still shown.
    QCoro::Task<> _reloadIfSaved(QCoro::Task<bool> dialog);
    void scheduleFit();
    void fitSection();
    // The height of what the section shows at the page's width.
    int sectionContentHeight() const;
    void rebuild();
    void rebuildDetail();
    void rebuildFinals();
    QWidget *sessionHeading(QWidget *parent) const;
    QWidget *taskCard(const Json &task, QWidget *parent);
    QWidget *finalCard(const Json &summary, QWidget *parent);
    void refreshStrip();

    ClassSessionsState _state;
    int _section = 0;

    AppBarWidget *_bar;
    QStackedWidget *_body;
    QScrollArea *_pageScroll;
    bool _fitPending = false;
    QLabel *_errorText;
    QLabel *_range;
    ChipRow *_chips;
    QWidget *_dateArea;
    QPushButton *_nearest;
    DateStrip *_strip;
    QLabel *_scheduleMessageLabel;
    QStackedWidget *_sectionBody;
    QPushButton *_missingDetail;
    QScrollArea *_tasksView;
    QScrollArea *_attendanceView;
    QStackedWidget *_finalsBody;
    QScrollArea *_finalsView;
};
