/*
 * Reads attendance records from their JSON objects and interns repeated texts in a Texts cache
 * that the caller keeps across a report's records. fromJson looks up every member by name once and
 * hands the pointers to fromMembers. The one-argument form uses a fresh cache, so nothing is
 * shared between such calls.
 */
#include "ListItem/AttendanceRecord.h"

#include "Server/LearningRead.h"

QString AttendanceRecord::Texts::text(const Json &value)
{
    // Values that are not strings are converted on every call and never cached. Only string values
    // are interned, keyed by their raw bytes.
    if (!value.is_string())
        return JsonText::textOf(value);
    const std::string &key = value.get_ref<const std::string &>();
    const auto known = _texts.find(key);
    if (known != _texts.end())
        return known->second;
    return _texts.emplace(key, JsonText::textOf(value)).first->second;
}

QString AttendanceRecord::Texts::dayOf(const QString &sessionDate)
{
    const auto known = _days.constFind(sessionDate);
    if (known != _days.cend())
        return *known;
    // "2024-05-01T08:00:00Z" becomes "2024-05-01"; a date without "T" stays whole.
    const qsizetype cut = sessionDate.indexOf(QLatin1Char('T'));
    QString day = cut < 0 ? sessionDate : sessionDate.left(cut);
    _days.insert(sessionDate, day);
    return day;
}

AttendanceRecord AttendanceRecord::fromMembers(const Members &members, Texts &texts)
{
    const auto present = [&](Member member) -> std::optional<QString> {
        // A null member gives none, so sessionDate and lateMinutes keep absent apart from empty,
        // while the plain texts fall back to "".
        const Json &value = *members[member];
        if (value.is_null())
            return std::nullopt;
        return texts.text(value);
    };
    AttendanceRecord read;
    read.classId = LearningRead::wholeNumber(*members[ClassId]);
    read.className = present(ClassName).value_or(QString());
    read.studentName = present(StudentName).value_or(QString());
    read.sessionDate = present(SessionDate);
    read.day = read.sessionDate ? texts.dayOf(*read.sessionDate) : QString();
    read.status = present(Status).value_or(QString());
    read.lateMinutes = present(LateMinutes);
    return read;
}

AttendanceRecord AttendanceRecord::fromJson(const Json &record, Texts &texts)
{
    Members members;
    for (int member = 0; member < MemberCount; ++member)
        members[member] = &LearningRead::field(record, MemberNames[member]);
    return fromMembers(members, texts);
}

AttendanceRecord AttendanceRecord::fromJson(const Json &record)
{
    Texts texts;
    return fromJson(record, texts);
}
