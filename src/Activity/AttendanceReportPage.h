#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

#include "Activity/AttendanceReport.h"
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

// The attendance records of every class the account may see, with the students absent more
// than three times and, for a chosen class, each student's totals. Narrowed by class and by
// day on the loaded answer; a record opens its class's sessions on its day.
class AttendanceReportPage : public QWidget
{
    Q_OBJECT

public:
    explicit AttendanceReportPage(QWidget *parent = nullptr);

    QCoro::Task<> load();

    const QList<AttendanceRecord> &items() const { return _items; }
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
    // Said before each date chip's date.
    static inline const QString DateName = QStringLiteral("تاریخ");

private:
    void rebuild();
    void redrawFilters(bool refillClasses);
    // The filters and sections above the records, made once and updated by each load.
    QWidget *buildHead();
    QWidget *buildAlerts();
    void showReport();
    void fillClasses();
    QWidget *buildRecordCard(const AttendanceRecord &record);
    // Shows `record` on a card made for another one.
    bool refillRecordCard(QWidget *card, const AttendanceRecord &record);
    // A date chip's label, made once per day: every change of filter labels all of its chips.
    QString chipText(const QString &day);
    void chooseClass(int index);
    void chooseChip(int index);
    void openRecord(const AttendanceRecord &record);

    QList<AttendanceRecord> _items;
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
    QHash<QString, QString> _chipTexts;

    AppBarWidget *_appBar;
    QStackedWidget *_stack;
    QWidget *_progress;
    QPushButton *_retry;
    ListBody *_records;
    QWidget *_alertsCard = nullptr;
    ExpandableSection *_alertsSection = nullptr;
    IconLines *_alertLinesView = nullptr;
    QComboBox *_classes = nullptr;
    // What _classes holds: the class of each entry (0 for all classes) and the names of the
    // classes, so that a load bringing the same classes leaves the thousands of entries be.
    std::vector<qint64> _classIds;
    QList<QPair<qint64, QString>> _classChoices;
    ChipRow *_chips = nullptr;
    QLabel *_empty = nullptr;
    ExpandableSection *_summary = nullptr;
    IconLines *_summaryLinesView = nullptr;
};
