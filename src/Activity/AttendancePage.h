#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "Component/RecordLoad.h"
#include "Platform/Navigator.h"
#include "Server/Json.h"

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class ClassList;
class OutlinedTextField;

// The four marks of one student on one session date, as the server spells them.
namespace AttendanceStatus {
inline const QString Unmarked = QStringLiteral("Unmarked");
inline const QString Present = QStringLiteral("Present");
inline const QString Absent = QStringLiteral("Absent");
inline const QString Late = QStringLiteral("Late");
} // namespace AttendanceStatus

// One student of a roster, kept as the server sent it: "studentId" and "note" go back as they
// came.
using AttendanceRosterRow = Json;

// The roster of one class on one session date. The class's teacher marks each student present,
// absent or late and saves the whole roster at once; everyone else reads it. Another date is
// picked from the Jalali date dialog. The page returns no result; while it saves it cannot be
// left, so the opener never reloads before the marks have landed.
class AttendancePage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    AttendancePage(std::shared_ptr<ClassList> classItem, std::optional<QString> sessionDate, bool readOnly,
                   QWidget *parent = nullptr);
    ~AttendancePage() override;

    const std::shared_ptr<const ClassList> classItem;
    // The date to open on, in any form DateHelper::parseDate reads; today when absent or unreadable.
    const std::optional<QString> sessionDate;
    const bool readOnly;

    // The date shown and asked for, year-MM-dd.
    QString dateKey() const;
    bool isLoading() const { return _loads.isLoading(); }
    bool isSaving() const { return _saving; }
    // Whether the rows shown are those of the date shown: only then may they be saved.
    bool rowsMatchDate() const { return _loadedDate && *_loadedDate == _sessionDate; }
    const QList<AttendanceRosterRow> &rows() const { return _rows; }
    QString statusOf(qint64 studentId) const { return _statusByStudent.value(studentId); }
    QString lateTextOf(qint64 studentId) const { return _lateTextByStudent.value(studentId); }
    // The cards of the roster, in roster order.
    QList<QWidget *> cards() const;

    QCoro::Task<> load();
    QCoro::Task<> chooseDate();
    QCoro::Task<> save();
    bool handleBackRequest() override;

    // A row's late minutes as the server takes them (1..1440), or nothing: Persian digits read,
    // blanks around ignored, one sign allowed, nothing else.
    static std::optional<int> lateMinutes(const QString &text);

    static inline const QString Path = QStringLiteral("api/attendance/classes/");
    static inline const QString TitlePrefix = QStringLiteral("حضور و غیاب • ");
    static inline const QString DatePrefix = QStringLiteral("جلسه ");
    static inline const QString ChooseDateText = QStringLiteral("انتخاب تاریخ");
    static inline const QString RosterName = QStringLiteral("فهرست هنرجویان");
    static inline const QString EmptyText = QStringLiteral("هنرجویی در این کلاس ثبت نشده است.");
    static inline const QString WarningTooltip = QStringLiteral("بیش از سه جلسه غیبت");
    static inline const QString AbsencesPrefix = QStringLiteral("غیبت: ");
    static inline const QString UnmarkedLabel = QStringLiteral("ثبت نشده");
    static inline const QString PresentLabel = QStringLiteral("حاضر");
    static inline const QString AbsentLabel = QStringLiteral("غایب");
    static inline const QString LateLabel = QStringLiteral("تأخیر");
    static inline const QString LateSuffix = QStringLiteral(" دقیقه تأخیر");
    static inline const QString UnknownMinutes = QStringLiteral("نامشخص");
    static inline const QString MinutesLabel = QStringLiteral("میزان تأخیر");
    static inline const QString MinutesUnit = QStringLiteral("دقیقه");
    static inline const QString SaveText = QStringLiteral("ثبت حضور و غیاب");
    static inline const QString SavingText = QStringLiteral("در حال ثبت...");
    static inline const QString SavedText = QStringLiteral("حضور و غیاب ثبت شد");
    static inline const QString LoadFailedText = QStringLiteral("فهرست حضور و غیاب دریافت نشد");
    static inline const QString NotAnObjectText = QStringLiteral("پاسخ سرور معتبر نیست");
    static constexpr int MaxLateMinutes = 1440;

private:
    struct Card {
        QWidget *card = nullptr;
        qint64 studentId = 0;
        QList<QAbstractButton *> choices; // Present, Absent, Late; empty when read-only
        OutlinedTextField *late = nullptr;
    };

    void redraw();
    void rebuildRoster();
    QWidget *buildCard(const AttendanceRosterRow &row, Card &card);
    void choose(qint64 studentId, const QString &status);
    void updateCard(const Card &card);
    QString address() const;

    // Session date: only its day is ever used.
    QDate _sessionDate;
    // The day the rows were loaded for; absent until a load succeeded.
    std::optional<QDate> _loadedDate;
    QList<AttendanceRosterRow> _rows;
    QHash<qint64, QString> _statusByStudent;
    QHash<qint64, QString> _lateTextByStudent;
    PageLoads _loads;
    bool _saving = false;

    QStackedWidget *_body;
    QLabel *_dateLabel;
    QAbstractButton *_dateButton;
    QStackedWidget *_roster;
    QWidget *_cardHolder;
    QVBoxLayout *_cardColumn;
    QList<Card> _cards;
    QAbstractButton *_saveButton = nullptr;
    QLabel *_saveIcon = nullptr;
    QWidget *_saveProgress = nullptr;
    QLabel *_saveLabel = nullptr;
};
