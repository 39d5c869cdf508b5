/*
 * Serves a class's session pages from the store's Classes, ClassTimes, ClassStudents, Students,
 * SessionTasks, HomeworkFinals and Attendance collections. Every route goes through forClass,
 * which resolves the caller, finds the class by the path's id and, for writes, requires canEdit,
 * then runs the route's body inside one `with` call. Session dates are derived, not stored: each
 * day between the class's start and end dates that falls on one of its ClassTimes weekdays.
 * Uploaded task files are kept as base64 in the task record and served back by the download route,
 * and final homework scores are mirrored into the roster's homework text.
 */
#include "DemoHandlers.h"

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include "DateConvert/ClassSchedule.h"
#include "DateConvert/DateHelper.h"
#include "ListItem/ClassList.h"

// The learning endpoints of a class's sessions: the overview of its session dates, one date's
// tasks, times, attendance and students, tasks with an uploaded file, their grades, the final
// homework scores and the files' downloads.
namespace {

// Caps the dates sessionDates returns, so a long or mistyped period cannot make the overview
// unbounded; with a session every day, 1000 dates cover roughly two and three quarter years.
constexpr int MaxSessionDates = 1000;

// A collection to change; made empty when the seed has none.
Json &listOf(Json &data, const char *name)
{
    // data[name] adds the key when it is missing, and any non-array value is replaced by an empty
    // array. So only writers call this; readers use rowsOf, which changes nothing.
    Json &list = data[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// A collection to read, left as it is (other areas keep theirs in their own shape).
const Json &rowsOf(const Json &data, const char *name)
{
    // The shared static empty array keeps the returned reference valid when the collection is
    // missing or is not an array, without adding the key to data.
    static const Json none = Json::array();
    const auto found = data.find(name);
    return found != data.end() && found->is_array() ? *found : none;
}

const Json *classOf(Json &data, qint64 classId)
{
    // The pointer points into data, so it is only used inside the same `with` call; forClass
    // copies the record before running a route's body.
    for (const Json &record : rowsOf(data, "Classes"))
        if (record.value("classId", Json()) == classId)
            return &record;
    return nullptr;
}

Json timesOf(Json &data, qint64 classId)
{
    // Copies the matching time rows in seed order; overview and detail each call this again rather
    // than keeping a result.
    Json times = Json::array();
    for (const Json &time : rowsOf(data, "ClassTimes"))
        if (time.value("classId", Json()) == classId)
            times.push_back(time);
    return times;
}

// The class's teacher and the institute administrator may change its sessions; a branch
// administrator only looks.
bool canEdit(const Json &user, const Json &classRecord)
{
    const Json role = user.value("role", Json());
    if (role == "Admin")
        return true;
    // A Teacher must carry the same employeeId as the class record; every other role, and a
    // missing role, gets false.
    return role == "Teacher" && user.value("employeeId", Json()) == classRecord.value("employeeId", Json());
}

std::optional<QDate> dayOf(const Json &text)
{
    // Non-strings and text DateHelper::parseDate rejects both give nothing, and only the date part
    // of a parsed value is kept.
    if (!text.is_string())
        return std::nullopt;
    const std::optional<QDateTime> parsed = DateHelper::parseDate(QString::fromStdString(text.get<std::string>()));
    if (!parsed)
        return std::nullopt;
    return parsed->date();
}

// Every day of the class's period that falls on one of its weekly days.
QList<QDate> sessionDates(const Json &classRecord, const Json &times)
{
    // Collects each time row's weekday number as ClassSchedule::_day returns it; rows whose day
    // gives no value are skipped, and duplicates collapse in the set.
    QSet<int> weekdays;
    for (const Json &time : times)
        if (const auto day = ClassSchedule::_day(QString::fromStdString(time.value("day", std::string()))))
            weekdays.insert(*day);
    const std::optional<QDate> start = dayOf(classRecord.value("startDate", Json()));
    const std::optional<QDate> end = dayOf(classRecord.value("endDate", Json()));
    QList<QDate> dates;
    // A missing or unparseable start or end, or no usable weekday, gives no dates, which overview
    // answers with its schedule message. A start after the end also gives none, because the loop
    // never runs.
    if (!start || !end || weekdays.isEmpty())
        return dates;
    // Walks one day at a time, both ends included. A two-week period whose times fall on weekdays
    // 1 and 3 yields four dates, in ascending order.
    for (QDate day = *start; day <= *end && dates.size() < MaxSessionDates; day = day.addDays(1))
        if (weekdays.contains(day.dayOfWeek()))
            dates.append(day);
    return dates;
}

std::optional<QString> nearestDate(const Json &classRecord, const Json &times)
{
    // A copy with the times attached as "classTimes", because ClassList::fromJson builds from the
    // record alone. Any exception while parsing or finding the nearest date leaves the answer
    // without a default date.
    Json record = classRecord;
    record["classTimes"] = times;
    try {
        if (const std::optional<QDate> nearest = ClassSchedule::nearest(ClassList::fromJson(record)))
            return ClassSchedule::iso(*nearest);
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

Json studentsOf(Json &data, qint64 classId)
{
    Json students = Json::array();
    // Keeps the membership order and stops at the first matching student. A membership whose
    // student is missing is skipped, and the same membership listed twice yields the student
    // twice.
    for (const Json &membership : rowsOf(data, "ClassStudents")) {
        if (membership.value("classId", Json()) != classId)
            continue;
        const Json studentId = membership.value("studentId", Json());
        for (const Json &student : rowsOf(data, "Students")) {
            if (student.value("studentId", Json()) == studentId) {
                students.push_back({{"studentId", studentId},
                                    {"name", student.value("name", std::string())},
                                    {"lastName", student.value("lastName", std::string())}});
                break;
            }
        }
    }
    return students;
}

std::string downloadPath(qint64 classId, const Json &task)
{
    // Class 7 and task 12 give "/api/learning/classes/7/tasks/12/download", which the download
    // route below matches; a task without an id gives 0.
    return "/api/learning/classes/" + std::to_string(classId) + "/tasks/" +
           std::to_string(task.value("sessionTaskId", qint64(0))) + "/download";
}

// A stored task as the client reads it: the file fields only when it has a file.
Json taskAnswer(qint64 classId, const Json &task)
{
    // A task stored without a createDate gets the current time each time it is answered.
    Json answer = {{"sessionTaskId", task.value("sessionTaskId", Json())},
                   {"isHomework", task.value("isHomework", false)},
                   {"title", task.value("title", std::string())},
                   {"description", task.value("description", std::string())},
                   {"createDate", task.value("createDate", DemoStore::now())},
                   {"grades", task.value("grades", Json::array())}};
    // Only the download path and name are sent; the base64 content stays in the store.
    if (task.contains("fileBase64")) {
        answer["file"] = downloadPath(classId, task);
        answer["fileName"] = task.value("fileName", std::string("file"));
    }
    return answer;
}

Json overview(Json &data, const Json &user, const Json &classRecord, qint64 classId)
{
    const Json times = timesOf(data, classId);
    // Date strings come from ClassSchedule::iso, and tasks are matched by plain string equality
    // against them, so a task stored under another date spelling is not counted.
    const QList<QDate> dates = sessionDates(classRecord, times);
    Json items = Json::array();
    for (const QDate &day : dates) {
        const std::string date = ClassSchedule::iso(day).toStdString();
        int homework = 0;
        for (const Json &task : rowsOf(data, "SessionTasks"))
            if (task.value("classId", Json()) == classId && task.value("sessionDate", Json()) == date &&
                task.value("isHomework", false))
                ++homework;
        items.push_back({{"sessionDate", date}, {"homeworkCount", homework}});
    }

    Json summaries = Json::array();
    for (const Json &student : studentsOf(data, classId)) {
        const Json studentId = student["studentId"];
        // When several HomeworkFinals rows match, the last one wins; with none, finalScore stays
        // null.
        Json finalScore = nullptr;
        for (const Json &final : rowsOf(data, "HomeworkFinals"))
            if (final.value("classId", Json()) == classId && final.value("studentId", Json()) == studentId)
                finalScore = final.value("score", Json());
        double sum = 0;
        int graded = 0;
        // Averages every numeric grade of this student over the class's homework tasks, skipping
        // null scores and non-homework tasks.
        for (const Json &task : rowsOf(data, "SessionTasks")) {
            if (task.value("classId", Json()) != classId || !task.value("isHomework", false))
                continue;
            for (const Json &grade : task.value("grades", Json::array()))
                if (grade.value("studentId", Json()) == studentId && grade.value("score", Json()).is_number()) {
                    sum += grade["score"].get<double>();
                    ++graded;
                }
        }
        Json summary = student;
        summary["finalScore"] = finalScore;
        // Rounded to two decimals: grades 15, 18 and 17 sum to 50, 50 / 3 × 100 = 1666.67 rounds
        // to 1667, giving 16.67. With no graded homework the value is null.
        summary["suggestedAverage"] = graded > 0 ? Json(std::round(sum / graded * 100) / 100) : Json(nullptr);
        summaries.push_back(summary);
    }

    // The class start and end dates stay null unless they parse, and defaultSessionDate is only
    // present when a nearest date is found.
    Json answer = {{"items", items},
                   {"studentSummaries", summaries},
                   {"canEdit", canEdit(user, classRecord)},
                   {"classStartDate", nullptr},
                   {"classEndDate", nullptr}};
    if (const std::optional<QDate> start = dayOf(classRecord.value("startDate", Json())))
        answer["classStartDate"] = ClassSchedule::iso(*start).toStdString();
    if (const std::optional<QDate> end = dayOf(classRecord.value("endDate", Json())))
        answer["classEndDate"] = ClassSchedule::iso(*end).toStdString();
    if (const std::optional<QString> nearest = nearestDate(classRecord, times))
        answer["defaultSessionDate"] = nearest->toStdString();
    // classStatus 2 chooses the first message even when dates exist; otherwise the second message
    // is sent only when no session dates could be derived.
    if (classRecord.value("classStatus", 0) == 2)
        answer["scheduleMessage"] = "این کلاس به پایان رسیده است؛ جلسهها فقط برای مرور در دسترساند.";
    else if (dates.isEmpty())
        answer["scheduleMessage"] = "برنامهٔ هفتگی یا بازهٔ تاریخ این کلاس ثبت نشده است.";
    return answer;
}

Json detail(Json &data, qint64 classId, const std::string &date)
{
    Json tasks = Json::array();
    for (const Json &task : rowsOf(data, "SessionTasks"))
        if (task.value("classId", Json()) == classId && task.value("sessionDate", Json()) == date)
            tasks.push_back(taskAnswer(classId, task));
    Json times = Json::array();
    // Times are listed only when the date parses, and only for the slots whose weekday matches
    // that date's.
    if (const std::optional<QDate> day = dayOf(Json(date))) {
        for (const Json &time : timesOf(data, classId))
            if (ClassSchedule::_day(QString::fromStdString(time.value("day", std::string()))) == day->dayOfWeek())
                times.push_back(
                    {{"fromTime", time.value("fromTime", Json())}, {"toTime", time.value("toTime", Json())}});
    }
    // The marks the roster endpoints keep, for this class and date.
    Json attendance = Json::array();
    for (const Json &mark : rowsOf(data, "Attendance")) {
        if (!mark.is_object() || mark.value("classId", Json()) != classId)
            continue;
        const Json markDate = mark.value("sessionDate", Json());
        // Only the first ten characters of a stored date are compared, so a mark saved with a time
        // part still matches the plain session date.
        if (!markDate.is_string() || markDate.get<std::string>().substr(0, 10) != date)
            continue;
        attendance.push_back({{"studentId", mark.value("studentId", Json())},
                              {"status", mark.value("status", Json())},
                              {"lateMinutes", mark.value("lateMinutes", Json())}});
    }
    // The students list is the class roster, so a client can show everyone, including students
    // with no attendance mark.
    return {{"tasks", tasks}, {"times", times}, {"attendance", attendance}, {"students", studentsOf(data, classId)}};
}

Json *taskOf(Json &data, qint64 classId, qint64 taskId)
{
    // Goes through listOf, so a lookup may create an empty SessionTasks. The pointer allows edits
    // and is valid only inside the current `with` call.
    for (Json &task : listOf(data, "SessionTasks"))
        if (task.value("classId", Json()) == classId && task.value("sessionTaskId", Json()) == taskId)
            return &task;
    return nullptr;
}

FakeResponse message(const std::string &text, int status = 200)
{
    return FakeResponse::json({{"message", text}}, status);
}
FakeResponse notFound()
{
    return message("این مورد پیدا نشد.", 404);
}
FakeResponse forbidden()
{
    return message("فقط استاد این کلاس یا مدیر مؤسسه میتواند این کار را انجام دهد.", 403);
}

bool isScore(const Json &score)
{
    // Null is accepted so that a caller can clear a score.
    if (score.is_null())
        return true;
    if (!score.is_number())
        return false;
    const double value = score.get<double>();
    // At most two decimals within 0..20: 17.25 × 100 = 1725 passes, 17.255 × 100 = 1725.5 fails,
    // and the 1e-6 tolerance absorbs floating-point error such as 17.29 × 100.
    return value >= 0 && value <= 20 && std::abs(value * 100 - std::round(value * 100)) < 1e-6;
}

std::optional<Json> jsonBody(const FakeRequest &request)
{
    try {
        // request.json() may throw, so a body that fails to parse and one that is not an object
        // both give nothing; each route then answers with its own 400.
        const Json body = request.json();
        if (body.is_object())
            return body;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// Runs `answer` for a signed-in caller on an existing class: the path's first group is its id.
template <class F> FakeResponse forClass(DemoStore &store, const FakeRequest &request, bool writes, F &&answer)
{
    // The caller is resolved before `with` takes the store's lock.
    const std::optional<Json> user = Demo::caller(request, store);
    if (!user)
        return Demo::expired();
    // The route's regex lets only digits into capture 0, so this reads the class id.
    const qint64 classId = request.captures.value(0).toLongLong();
    return store.with([&](Json &data) {
        const Json *classRecord = classOf(data, classId);
        if (!classRecord)
            return notFound();
        // Reads pass false, so any signed-in user may read any existing class; only writes check
        // the role.
        if (writes && !canEdit(*user, *classRecord))
            return forbidden();
        // A copy, so the body reads a record that its own changes to data cannot affect.
        const Json record = *classRecord;
        return answer(data, *user, record, classId);
    });
}

QRegularExpression route(const char *pattern)
{
    // \A and \z anchor the whole path: route("/tasks/([0-9]+)") matches
    // "/api/learning/classes/7/tasks/12" with captures 7 and 12, and rejects anything after the
    // task id.
    return QRegularExpression(QStringLiteral("\\A/api/learning/classes/([0-9]+)%1\\z").arg(QLatin1String(pattern)));
}

} // namespace

void registerLearningHandlers(FakeServer &server, DemoStore &store)
{
    server.onMatch("GET", route("/sessions"), [&store](const FakeRequest &request) {
        return forClass(store, request, false, [](Json &data, const Json &user, const Json &record, qint64 id) {
            return FakeResponse::json(overview(data, user, record, id));
        });
    });

    server.onMatch("GET", route("/sessions/([^/]+)"), [&store](const FakeRequest &request) {
        // The date is checked inside forClass, so an unknown class answers 404 even when the date
        // is also bad.
        const std::string date = request.captures.value(1).toStdString();
        return forClass(store, request, false, [&](Json &data, const Json &, const Json &, qint64 id) {
            if (!dayOf(Json(date)))
                return message("تاریخ جلسه نامعتبر است.", 400);
            return FakeResponse::json(detail(data, id, date));
        });
    });

    server.onMatch("POST", route("/sessions/([^/]+)/tasks"), [&store](const FakeRequest &request) {
        const std::string date = request.captures.value(1).toStdString();
        return forClass(store, request, true, [&](Json &data, const Json &, const Json &, qint64 id) {
            // Parts of a multipart form. The date is checked before the title, and a title that is
            // only whitespace counts as missing.
            const FakePart *title = request.part(QStringLiteral("title"));
            if (!dayOf(Json(date)))
                return message("تاریخ جلسه نامعتبر است.", 400);
            if (!title || QString::fromUtf8(title->content).trimmed().isEmpty())
                return message("عنوان تکلیف را وارد کنید.", 400);
            const FakePart *description = request.part(QStringLiteral("description"));
            const FakePart *homework = request.part(QStringLiteral("isHomework"));
            Json &tasks = listOf(data, "SessionTasks");
            // One above the largest task id across all classes: with ids 3 and 7 stored, the new
            // task gets 8.
            Json task = {{"sessionTaskId", DemoStore::nextId(tasks, "sessionTaskId")},
                         {"classId", id},
                         {"sessionDate", date},
                         {"isHomework", homework && homework->content == "true"},
                         {"title", title->content.trimmed().toStdString()},
                         {"description", description ? description->content.trimmed().toStdString() : std::string()},
                         {"createDate", DemoStore::now()},
                         {"grades", Json::array()}};
            // The file part is optional. Its name defaults to "file" and an empty content type to
            // application/octet-stream, and the bytes are stored as base64 for the download route.
            if (const FakePart *file = request.part(QStringLiteral("file"))) {
                task["fileName"] = file->fileName.value_or(QStringLiteral("file")).toStdString();
                task["contentType"] = file->contentType.isEmpty() ? std::string("application/octet-stream")
                                                                  : file->contentType.toStdString();
                task["fileBase64"] = file->content.toBase64().toStdString();
            }
            tasks.push_back(task);
            return FakeResponse::json({{"sessionTaskId", task["sessionTaskId"]}, {"message", "ثبت شد."}});
        });
    });

    server.onMatch("PUT", route("/tasks/([0-9]+)"), [&store](const FakeRequest &request) {
        // Parsed before the lock is taken. Because the task is looked up first, an unknown task
        // answers 404 even when the body is invalid.
        const std::optional<Json> body = jsonBody(request);
        const qint64 taskId = request.captures.value(1).toLongLong();
        return forClass(store, request, true, [&](Json &data, const Json &, const Json &, qint64 id) {
            Json *task = taskOf(data, id, taskId);
            if (!task)
                return notFound();
            // The title must be a non-blank string. The description is replaced as well, and
            // becomes empty when the body leaves it out.
            if (!body || !body->value("title", Json()).is_string() ||
                QString::fromStdString((*body)["title"].get<std::string>()).trimmed().isEmpty())
                return message("عنوان تکلیف را وارد کنید.", 400);
            (*task)["title"] = (*body)["title"];
            (*task)["description"] = body->value("description", std::string());
            return message("ویرایش شد.");
        });
    });

    server.onMatch("DELETE", route("/tasks/([0-9]+)"), [&store](const FakeRequest &request) {
        const qint64 taskId = request.captures.value(1).toLongLong();
        return forClass(store, request, true, [&](Json &data, const Json &, const Json &, qint64 id) {
            Json &tasks = listOf(data, "SessionTasks");
            // Returns right after erase, so the invalidated iterator is never advanced.
            for (auto it = tasks.begin(); it != tasks.end(); ++it) {
                if ((*it).value("classId", Json()) == id && (*it).value("sessionTaskId", Json()) == taskId) {
                    tasks.erase(it);
                    return message("حذف شد.");
                }
            }
            return notFound();
        });
    });

    server.onMatch("PUT", route("/tasks/([0-9]+)/grades"), [&store](const FakeRequest &request) {
        const std::optional<Json> body = jsonBody(request);
        const qint64 taskId = request.captures.value(1).toLongLong();
        return forClass(store, request, true, [&](Json &data, const Json &, const Json &, qint64 id) {
            Json *task = taskOf(data, id, taskId);
            if (!task)
                return notFound();
            if (!task->value("isHomework", false))
                return message("فقط تکلیف نمره میگیرد.", 400);
            // A missing body and one without an "items" array get the same 400.
            const Json items = body ? body->value("items", Json()) : Json();
            if (!items.is_array())
                return message("فهرست نمرات را بفرستید.", 400);
            Json grades = Json::array();
            // One bad item rejects the whole request before anything is stored. On success the
            // list replaces every earlier grade, so a student left out loses their grade. Feedback
            // defaults to an empty string, and student ids are not checked against the roster.
            for (const Json &item : items) {
                if (!item.is_object() || !item.value("studentId", Json()).is_number_integer() ||
                    !isScore(item.value("score", Json())))
                    return message("نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار", 400);
                grades.push_back({{"studentId", item["studentId"]},
                                  {"score", item.value("score", Json())},
                                  {"feedback", item.value("feedback", Json(""))}});
            }
            (*task)["grades"] = grades;
            return message("نمرات ثبت شد.");
        });
    });

    server.onMatch("PUT", route("/homework-final"), [&store](const FakeRequest &request) {
        const std::optional<Json> body = jsonBody(request);
        return forClass(store, request, true, [&](Json &data, const Json &, const Json &, qint64 id) {
            // A null score passes isScore, and below it clears the student's final score.
            if (!body || !body->value("studentId", Json()).is_number_integer() ||
                !isScore(body->value("score", Json())))
                return message("نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار", 400);
            const Json studentId = (*body)["studentId"];
            bool inClass = false;
            // The student must be on the class roster, unlike the per-task grades.
            for (const Json &student : studentsOf(data, id))
                inClass = inClass || student["studentId"] == studentId;
            if (!inClass)
                return message("هنرجو در این کلاس پیدا نشد.", 404);
            Json &finals = listOf(data, "HomeworkFinals");
            // Removes the earlier record first, so each class and student keeps at most one final
            // score.
            for (auto it = finals.begin(); it != finals.end(); ++it) {
                if ((*it).value("classId", Json()) == id && (*it).value("studentId", Json()) == studentId) {
                    finals.erase(it);
                    break;
                }
            }
            // After the record is stored, the roster's homework text becomes the score's JSON text
            // (18.5 gives "18.5"), or an empty string when the score is null.
            if (!(*body)["score"].is_null())
                finals.push_back({{"classId", id}, {"studentId", studentId}, {"score", (*body)["score"]}});
            // The class's score sheet shows the final homework grade as its "homework" text.
            for (Json &member : listOf(data, "ClassStudents"))
                if (member.value("classId", Json()) == id && member.value("studentId", Json()) == studentId)
                    member["homework"] = (*body)["score"].is_null() ? std::string() : (*body)["score"].dump();
            return message("نمره ثبت شد.");
        });
    });

    server.onMatch("GET", route("/tasks/([0-9]+)/download"), [&store](const FakeRequest &request) {
        const qint64 taskId = request.captures.value(1).toLongLong();
        return forClass(store, request, false, [&](Json &data, const Json &, const Json &, qint64 id) {
            const Json *task = taskOf(data, id, taskId);
            // Tasks without an uploaded file answer 404, as unknown tasks do.
            if (!task || !task->contains("fileBase64"))
                return notFound();
            // Decodes the stored base64 back to the original bytes and serves them with the stored
            // content type, or application/octet-stream when none was kept.
            const QByteArray bytes =
                QByteArray::fromBase64(QByteArray::fromStdString((*task)["fileBase64"].get<std::string>()));
            return FakeResponse::bytes(
                bytes, 200,
                QByteArray::fromStdString(task->value("contentType", std::string("application/octet-stream"))));
        });
    });
}
