#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#include "Component/IconLines.h"
#include "ListItem/AttendanceRecord.h"
#include "Platform/Palette.h"
#include "Server/Json.h"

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

// The loaded records read once per answer: the class choices, and each class's records and
// days. A change of filter then only picks from them.
class AttendanceReportIndex
{
public:
    AttendanceReportIndex() = default;
    explicit AttendanceReportIndex(const QList<AttendanceRecord> &records);

    const QList<QPair<qint64, QString>> &classChoices() const { return _choices; }
    bool hasClass(qint64 classId) const { return _classes.contains(classId); }
    // A null class or date filter means all of them.
    AttendanceReportLists lists(std::optional<qint64> selectedClassId,
                                const std::optional<QString> &selectedDate) const;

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

// An answer read into what the page shows: its records, the records' index, the alert lines
// and each class's summary lines. Reading 20,000 records takes longer than a frame, so it runs
// off the UI thread; it holds nothing of the page.
struct AttendanceReport {
    QList<AttendanceRecord> items;
    QList<Json> summaries;
    QList<Json> alerts;
    AttendanceReportIndex index;
    QList<IconLines::Line> alertLines;
    QHash<qint64, QList<IconLines::Line>> summaryLines;

    // The answer's body as it arrived. Its records are read as they are met, without a tree of
    // the whole answer (which for 20,000 records is several times their size); a body of any
    // other shape reads as `read(Json)` reads its tree, failures included.
    static AttendanceReport read(const QByteArray &body);
    // Takes the answer's lists apart; an answer that is no object, a list that is no list, or an
    // element that is no object, throws FormatFailure.
    static AttendanceReport read(Json answer);

    // The colour of the absences that call for attention.
    static constexpr QColor AlertColor = Palette::Rust;
};
