#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "Server/Json.h"

// One record of the attendance report: a student's mark in one session of a class, read once
// from its JSON object into the texts the report shows and filters by.
struct AttendanceRecord {
    // A whole number, else none: such a record stands under no class.
    std::optional<qint64> classId;
    QString className;
    QString studentName;
    // As the server wrote it; none when absent or null.
    std::optional<QString> sessionDate;
    // The date up to its first "T" ("" without a date): compared whole, so "2024-5-1" never
    // also matches the 10th to the 19th.
    QString day;
    QString status;
    std::optional<QString> lateMinutes;

    // The texts a report's records repeat (a class's name, a student's, a day), each made once
    // and shared: 20,000 records name a few dozen classes and a few hundred days.
    class Texts
    {
    public:
        QString text(const Json &value);
        QString dayOf(const QString &sessionDate);

    private:
        std::unordered_map<std::string, QString> _texts;
        QHash<QString, QString> _days;
    };

    // The members a record is read from, in the order of MemberNames.
    enum Member { ClassId, ClassName, StudentName, SessionDate, Status, LateMinutes, MemberCount };
    static constexpr std::array<const char *, MemberCount> MemberNames = {"classId",     "className", "studentName",
                                                                          "sessionDate", "status",    "lateMinutes"};
    using Members = std::array<const Json *, MemberCount>;

    // Every value reads as the learning pages read it (LearningRead): nothing the server sends
    // throws here. A member that is absent is null.
    static AttendanceRecord fromMembers(const Members &members, Texts &texts);
    static AttendanceRecord fromJson(const Json &record, Texts &texts);
    static AttendanceRecord fromJson(const Json &record);
};
// Moved in memory as it is when a list of 20,000 grows, not copied text by text.
Q_DECLARE_TYPEINFO(AttendanceRecord, Q_RELOCATABLE_TYPE);
