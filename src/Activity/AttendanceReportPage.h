#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/FontStyles.h"
#include "Component/IconLines.h"
#include "Server/Json.h"

class AppBarWidget;
class ChipRow;
class ExpandableSection;
class ListBody;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// What the report shows of its records under the two filters, from the loaded records alone.
struct AttendanceReportLists {
    // Class id and name, in the order of each class's first record, named by its last.
    QList<QPair<qint64, QString>> classChoices;
    // Indexes into the records, in their order.
    QList<int> classRecords;
    // The days of the class's records, each once, latest first.
    QStringList dateChips;
    QList<int> shownRecords;
};

// The day of a record: its "sessionDate" up to the first "T" ("" when it has none).
QString attendanceRecordDay(const Json &record);

// The loaded records read once per answer: each one's day, the class choices, and each class's
// records and days. A change of filter then only picks from them, so it costs nothing like a
// pass over every record's JSON.
class AttendanceReportIndex
{
public:
    AttendanceReportIndex() = default;
    explicit AttendanceReportIndex(const QList<Json> &items);

    const QList<QPair<qint64, QString>> &classChoices() const { return _choices; }
    bool hasClass(qint64 classId) const { return _classes.contains(classId); }
    // A null class or date filter means all of them.
    AttendanceReportLists lists(std::optional<qint64> selectedClassId, const std::optional<QString> &selectedDate) const;

private:
    struct Group {
        QList<int> records;
        QStringList days; // each once, latest first
    };

    QList<QPair<qint64, QString>> _choices;
    QStringList _days; // by record
    Group _all;
    QHash<qint64, Group> _classes;
};

// A null class or date filter means all of them. A record whose "classId" is no whole number
// stands under no class; a record without a day gives no chip.
AttendanceReportLists attendanceReportLists(const QList<Json> &items, std::optional<qint64> selectedClassId,
                                            const std::optional<QString> &selectedDate);

// An answer read into what the page shows: its three lists, the records' index, the alert lines
// and each class's summary lines. Reading 20,000 records takes longer than a frame, so it runs
// off the UI thread; it holds nothing of the page.
struct AttendanceReport {
    QList<Json> items;
    QList<Json> summaries;
    QList<Json> alerts;
    AttendanceReportIndex index;
    QList<IconLines::Line> alertLines;
    QHash<qint64, QList<IconLines::Line>> summaryLines;

    // Takes the answer's lists apart; a list that is no list, or an element that is no object,
    // throws FormatFailure.
    static AttendanceReport read(Json answer);
};

// The attendance records of every class the account may see, with the students absent more
// than three times and, for a chosen class, each student's totals. Narrowed by class and by
// day on the loaded answer; a record opens its class's sessions on its day.
class AttendanceReportPage : public QWidget
{
    Q_OBJECT

public:
    explicit AttendanceReportPage(QWidget *parent = nullptr);

    QCoro::Task<> load();

    const QList<Json> &items() const { return _items; }
    bool isLoading() const { return _loading; }
    std::optional<QString> error() const { return _error; }
    std::optional<qint64> selectedClassId() const { return _selectedClassId; }
    std::optional<QString> selectedDate() const { return _selectedDate; }

    static inline const QString Path = QStringLiteral("/api/attendance/report");
    static inline const QString Title = QStringLiteral("گزارش حضور و غیاب کلاس\u200Cها");
    static inline const QString LoadFailedText = QStringLiteral("دریافت گزارش انجام نشد.");
    static inline const QString RetrySuffix = QStringLiteral(" • تلاش دوباره");
    static inline const QString AllClassesText = QStringLiteral("همهٔ کلاس\u200Cها");
    static inline const QString AllDatesText = QStringLiteral("همهٔ تاریخ\u200Cها");
    static inline const QString EmptyText = QStringLiteral("هنوز حضور و غیابی ثبت نشده است.");
    static inline const QString SummaryTitle = QStringLiteral("خلاصهٔ هنرجویان این کلاس");
    static inline const QString ClassLabel = QStringLiteral("تفکیک بر اساس کلاس");

private:
    void rebuild();
    void redrawFilters(bool refillClasses);
    QWidget *buildHead();
    QWidget *buildAlerts();
    QWidget *buildRecordCard(const Json &record);
    void chooseClass(int index);
    void chooseChip(int index);
    void openRecord(const Json &record);

    QList<Json> _items;
    QList<Json> _summaries;
    QList<Json> _alerts;
    QHash<qint64, QList<IconLines::Line>> _summaryLines;
    QList<IconLines::Line> _alertLines;
    bool _loading = true;
    std::optional<QString> _error;
    std::optional<qint64> _selectedClassId;
    std::optional<QString> _selectedDate;
    quint64 _loadNumber = 0;
    // Read once per answer (off the UI thread); the lists under the filters, which the cards and
    // chips are built from, once per change of answer or filter.
    AttendanceReportIndex _index;
    AttendanceReportLists _lists;
    FontStyles _fontStyles;

    AppBarWidget *_appBar;
    QStackedWidget *_stack;
    QWidget *_progress;
    QPushButton *_retry;
    ListBody *_records;
    QComboBox *_classes = nullptr;
    ChipRow *_chips = nullptr;
    QLabel *_empty = nullptr;
    ExpandableSection *_summary = nullptr;
    IconLines *_summaryLinesView = nullptr;
};
