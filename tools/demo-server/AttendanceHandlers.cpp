/*
 * Serves one class's attendance roster for a session date and saves marks for it. Both handlers
 * use the same route pattern, whose captured number is the class id, and both need a signed-in
 * caller from Demo::caller before they touch the store. The GET builds one row per class member
 * from ClassStudents and Students. It fills each row's status, late minutes and note from that
 * date's Attendance row, and counts the student's absences over every date. The PUT checks every
 * item first, then inserts or overwrites one Attendance row per class, student and date, all
 * inside a single store.with call.
 */
#include <QDate>
#include <QRegularExpression>

#include <set>

#include "DemoHandlers.h"

// One class's roster on one session date, and its save. Marks live in the seed's
// "Attendance" collection: one row per class, student and date.
namespace {

// The statuses a save may store. "Unmarked" is only what the roster shows for a student who has no
// row, so a PUT cannot send it. The set is a function-local static, built on the first call.
const std::set<std::string> &savedStatuses()
{
    static const std::set<std::string> statuses = {"Present", "Absent", "Late"};
    return statuses;
}

// The 400 answer with a message body, used for every validation refusal in this file.
FakeResponse badRequest(const std::string &message)
{
    return FakeResponse::json({{"message", message}}, 400);
}

// A real calendar date written year-MM-dd.
bool isSessionDate(const Json &value)
{
    // Null, numbers and other non-string values fail here, so the get<std::string> below never
    // sees a wrong type.
    if (!value.is_string())
        return false;
    const QString text = QString::fromStdString(value.get<std::string>());
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // The pattern fixes the shape and QDate rejects impossible days. For example, "2024-02-30"
    // matches the pattern, but QDate finds it invalid, so the check fails.
    return form.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

// Returns a pointer into data, valid only while data is not changed. It gives nullptr when Classes
// is missing, is not an array, or has no record whose classId equals the id as a JSON value.
const Json *classWithId(const Json &data, qint64 classId)
{
    const auto classes = data.find("Classes");
    if (classes == data.end() || !classes->is_array())
        return nullptr;
    for (const Json &record : *classes) {
        if (record.value("classId", Json()) == Json(classId))
            return &record;
    }
    return nullptr;
}

// The class's students in the order they joined it.
QList<Json> membersOf(const Json &data, qint64 classId)
{
    // Rows follow the order of the ClassStudents links, not the order of Students.
    QList<Json> members;
    for (const Json &member : data.value("ClassStudents", Json::array())) {
        if (member.value("classId", Json()) != Json(classId))
            continue;
        Json student = Json::object();
        // The scan does not stop at the first match, so when two Students share an id the last one
        // supplies the names. A link with no matching student still gives a row, with empty names.
        for (const Json &candidate : data.value("Students", Json::array())) {
            if (candidate.value("studentId", Json()) == member.value("studentId", Json()))
                student = candidate;
        }
        // The row holds only the id and the names; the GET handler adds the status fields.
        const Json row = {{"studentId", member.value("studentId", Json())},
                          {"name", student.value("name", "")},
                          {"lastName", student.value("lastName", "")}};
        members.append(row);
    }
    return members;
}

// A stored mark matches when class, student and date all compare equal as JSON values. The date is
// compared as the whole string, so "2024-01-05" and "2024-01-05T10:00:00" count as different
// marks.
bool sameMark(const Json &mark, qint64 classId, const Json &studentId, const Json &date)
{
    return mark.value("classId", Json()) == Json(classId) && mark.value("studentId", Json()) == studentId &&
           mark.value("sessionDate", Json()) == date;
}

// The class's teacher and the institute administrator mark attendance; others only read it.
bool mayMark(const Json &user, const Json &classRecord)
{
    // An Admin passes for any class that is found. A Teacher passes only when their employeeId
    // equals the class's.
    if (user.value("role", Json()) == "Admin")
        return true;
    return user.value("role", Json()) == "Teacher" &&
           user.value("employeeId", Json()) == classRecord.value("employeeId", Json());
}

} // namespace

void registerAttendanceHandlers(FakeServer &server, DemoStore &store)
{
    // The pattern captures the class id's digits, which both handlers read back as
    // captures.value(0).
    const QRegularExpression session(QStringLiteral("/api/attendance/classes/([0-9]+)/session"));

    server.onMatch("GET", session, [&store](const FakeRequest &request) {
        // Reading needs only a signed-in caller; any role may see the roster.
        if (!Demo::caller(request, store))
            return Demo::expired();
        // The pattern admits digits only. A number too large for qint64 makes toLongLong return 0,
        // which is then looked up like any other id.
        const qint64 classId = request.captures.value(0).toLongLong();
        const Json date = request.queryValue(QStringLiteral("sessionDate")).toStdString();
        if (!isSessionDate(date))
            return badRequest("تاریخ جلسه معتبر نیست.");
        // The class is looked up before the members, so an unknown class gives a 404 even though
        // its roster would be empty anyway.
        return store.with([&](Json &data) {
            if (!classWithId(data, classId))
                return FakeResponse::json({{"message", "کلاس پیدا نشد."}}, 404);
            const Json marks = data.value("Attendance", Json::array());
            Json items = Json::array();
            // Each row is taken by value, so the fields added below do not change the list that
            // membersOf built.
            for (Json row : membersOf(data, classId)) {
                const Json studentId = row["studentId"];
                // These defaults stay for a student with no mark on the requested date.
                row["status"] = "Unmarked";
                row["lateMinutes"] = nullptr;
                row["note"] = nullptr;
                // The count covers every date of this class, including the requested one. For
                // example, absent on three earlier dates and present today gives status Present
                // and absentCount 3.
                int absences = 0;
                for (const Json &mark : marks) {
                    if (mark.value("classId", Json()) != Json(classId) || mark.value("studentId", Json()) != studentId)
                        continue;
                    if (mark.value("status", Json()) == "Absent")
                        ++absences;
                    // If several rows share this date, the last one in stored order supplies the
                    // fields.
                    if (mark.value("sessionDate", Json()) == date) {
                        row["status"] = mark.value("status", Json("Unmarked"));
                        row["lateMinutes"] = mark.value("lateMinutes", Json());
                        row["note"] = mark.value("note", Json());
                    }
                }
                row["absentCount"] = absences;
                items.push_back(std::move(row));
            }
            return FakeResponse::json({{"items", items}});
        });
    });

    server.onMatch("PUT", session, [&store](const FakeRequest &request) {
        // The user is kept here because mayMark needs its role and employeeId.
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        const qint64 classId = request.captures.value(0).toLongLong();
        Json body;
        try {
            body = request.json();
        } catch (const std::exception &) {
            return badRequest("درخواست نامعتبر است.");
        }
        // value() is only read from an object, because on any other JSON type it would throw
        // instead of returning the default.
        if (!body.is_object() || !isSessionDate(body.value("sessionDate", Json())))
            return badRequest("تاریخ جلسه معتبر نیست.");
        const Json date = body["sessionDate"];
        // A missing or non-array items list is refused. An empty array passes, stores nothing and
        // still reports success.
        const Json items = body.value("items", Json());
        if (!items.is_array())
            return badRequest("فهرست حضور و غیاب فرستاده نشده است.");
        // Inside the store, a missing class gives 404, then a caller who may not mark gives 403,
        // and only then are the items checked.
        return store.with([&](Json &data) {
            const Json *classRecord = classWithId(data, classId);
            if (!classRecord)
                return FakeResponse::json({{"message", "کلاس پیدا نشد."}}, 404);
            if (!mayMark(*user, *classRecord))
                return FakeResponse::json({{"message", "ثبت حضور و غیاب این کلاس با استاد آن است."}}, 403);
            // Membership comes from ClassStudents alone and is computed once for all items.
            const QList<Json> members = membersOf(data, classId);
            // Everything is checked before anything is stored: a bad row changes nothing.
            for (const Json &item : items) {
                if (!item.is_object())
                    return badRequest("ردیف حضور و غیاب معتبر نیست.");
                const Json studentId = item.value("studentId", Json());
                const bool member = std::any_of(members.begin(), members.end(), [&](const Json &m) {
                    // The id must be a JSON integer, so "5" sent as a string is refused even when
                    // student 5 is in the class.
                    return studentId.is_number_integer() && m.value("studentId", Json()) == studentId;
                });
                if (!member)
                    return badRequest("هنرجو در این کلاس نیست.");
                const Json status = item.value("status", Json());
                if (!status.is_string() || !savedStatuses().count(status.get<std::string>()))
                    return badRequest("وضعیت حضور معتبر نیست.");
                const Json minutes = item.value("lateMinutes", Json());
                // Late needs whole minutes from 1 to 1440, the minutes in one day. Present and
                // Absent must omit lateMinutes or send null, so Present with 0 is refused.
                if (status == "Late") {
                    if (!minutes.is_number_integer() || minutes.get<qint64>() < 1 || minutes.get<qint64>() > 1440)
                        return badRequest("دقیقه تأخیر باید بین ۱ تا ۱۴۴۰ باشد.");
                } else if (!minutes.is_null()) {
                    return badRequest("دقیقه تأخیر فقط برای تأخیر فرستاده می‌شود.");
                }
            }
            // operator[] creates the key when it is missing, and a non-array value is replaced by
            // an empty array before any push.
            Json &marks = data["Attendance"];
            if (!marks.is_array())
                marks = Json::array();
            // The second pass reads item["studentId"] and item["status"] without checks, because
            // the first pass proved both exist on every item.
            for (const Json &item : items) {
                const Json studentId = item["studentId"];
                // The note is stored as sent, without any check; a missing note is stored as null.
                Json mark = {{"classId", classId},
                             {"studentId", studentId},
                             {"sessionDate", date},
                             {"status", item["status"]},
                             {"lateMinutes", item.value("lateMinutes", Json())},
                             {"note", item.value("note", Json())}};
                bool replaced = false;
                // Every stored row with the same class, student and date is overwritten, not just
                // the first. A row is appended only when none matched. Two items for the same
                // student in one request leave the second one's values, because the first is
                // appended and the second then replaces it.
                for (Json &existing : marks) {
                    if (sameMark(existing, classId, studentId, date)) {
                        existing = mark;
                        replaced = true;
                    }
                }
                if (!replaced)
                    marks.push_back(std::move(mark));
            }
            // The success answer through Demo::result carries no data field.
            return Demo::result(true, "حضور و غیاب ثبت شد");
        });
    });
}
