/*
 * Builds the attendance report from the stored Attendance rows in one read under store.with.
 * visibleClasses picks the classes the caller's role may see, and studentNames indexes display
 * names once. report then walks the rows in stored order: it emits one item per counted row of a
 * visible class and folds the counts into Totals, keyed by class and student. A second pass in
 * first-seen order turns those totals into summaries, and into alerts for students absent more
 * than three times. The only user is the single GET handler, which runs after Demo::caller
 * confirms a signed-in user.
 */
#include "DemoHandlers.h"

#include <map>
#include <set>
#include <utility>

// The attendance report over the attendance the roster stores: the records of every class the
// caller may see, each student's totals per class, and the students absent more than three
// times in a class.
namespace {

// The classes of the caller: an institute administrator's institute's, a branch
// administrator's branches', a teacher's own.
std::map<qint64, Json> visibleClasses(const Json &data, const Json &user)
{
    // A missing role reads as an empty string, which matches no branch below, so the caller sees
    // no class.
    const std::string role = user.value("role", std::string());
    // The branch ids of the caller's institute. Every role, Admin included, is limited to classes
    // in these branches; a branch without an id counts as 0.
    std::set<qint64> instituteBranches;
    for (const Json &branch : data.value("InstituteBranches", Json::array()))
        if (branch.value("instituteId", Json()) == user.value("instituteId", Json()))
            instituteBranches.insert(branch.value("instituteBranchId", qint64(0)));
    // A BranchAdmin whose branchIds is not an array sees nothing.
    const Json ownBranches = user.value("branchIds", Json::array());
    std::map<qint64, Json> classes;
    for (const Json &item : data.value("Classes", Json::array())) {
        const qint64 branch = item.value("instituteBranchId", qint64(0));
        // A class outside the institute is skipped before any role check. A role other than the
        // three named ones leaves seen false.
        if (!instituteBranches.count(branch))
            continue;
        bool seen = false;
        if (role == "Admin")
            seen = true;
        else if (role == "BranchAdmin")
            seen = ownBranches.is_array() &&
                   std::find(ownBranches.begin(), ownBranches.end(), Json(branch)) != ownBranches.end();
        else if (role == "Teacher")
            seen = item.value("employeeId", Json()) == user.value("employeeId", Json());
        if (seen)
            classes[item.value("classId", qint64(0))] = item;
    }
    return classes;
}

// Each student's shown name by id, read once per report: the first student of an id wins.
std::map<Json, std::string> studentNames(const Json &data)
{
    // The map is keyed by the JSON value itself, so 7 and "7" are different ids and a student
    // without an id sits under null.
    std::map<Json, std::string> names;
    const auto students = data.find("Students");
    if (students == data.end() || !students->is_array())
        return names;
    for (const Json &student : *students) {
        Json id = student.value("studentId", Json());
        // The first student of an id wins: later duplicates are skipped.
        if (names.count(id))
            continue;
        std::string name = student.value("name", std::string());
        const Json lastName = student.value("lastName", Json());
        // The last name is appended after a space only when it is a non-empty string. For example,
        // name "A" with lastName "B" gives "A B", and with lastName "" it gives "A".
        if (lastName.is_string() && !lastName.get_ref<const std::string &>().empty()) {
            name += ' ';
            name += lastName.get_ref<const std::string &>();
        }
        names.emplace(std::move(id), std::move(name));
    }
    return names;
}

std::string studentName(const std::map<Json, std::string> &names, const Json &studentId)
{
    const auto found = names.find(studentId);
    // An unknown id falls back to a fixed prefix plus dump() of the id: 7 adds 7, while "7" adds
    // the quoted text "7".
    return found != names.end() ? found->second : "هنرجوی " + studentId.dump();
}

// The running counts for one class and student.
struct Totals {
    std::string name;
    qint64 absent = 0;
    qint64 late = 0;
    // Kept as a double so fractional minutes add up exactly, as in 5 + 2.5 = 7.5.
    double lateMinutes = 0;
};

Json report(const Json &data, const Json &user)
{
    const std::map<qint64, Json> classes = visibleClasses(data, user);
    Json items = Json::array();
    // In order of each class and student's first record.
    std::vector<std::pair<qint64, Json>> order;
    // The key uses the dumped id text, so 7 and "7" stay separate totals.
    std::map<std::pair<qint64, std::string>, Totals> totals;
    const std::map<Json, std::string> names = studentNames(data);
    // A static empty array gives the reference below something to bind to when Attendance is
    // missing or not an array.
    static const Json none = Json::array();
    const auto attendance = data.find("Attendance");
    const Json &stored = attendance != data.end() && attendance->is_array() ? *attendance : none;
    // An index loop because the position's parity is used below. Skipped rows still count toward
    // the position.
    for (std::size_t position = 0; position < stored.size(); ++position) {
        const Json &row = stored.at(position);
        const qint64 classId = row.value("classId", qint64(0));
        const auto found = classes.find(classId);
        const std::string status = row.value("status", std::string());
        // Rows of classes the caller cannot see, and Unmarked rows, are dropped. A row with no
        // status reads as "" and is still listed, but counts as neither absent nor late.
        if (found == classes.end() || status == "Unmarked")
            continue;
        const Json studentId = row.value("studentId", Json());
        const std::string name = studentName(names, studentId);
        std::string date = row.value("sessionDate", std::string());
        // Some servers send the day with a time: every other record shows that form.
        if (date.size() == 10 && position % 2 == 1)
            date += "T10:00:00";
        items.push_back({{"classId", classId},
                         {"className", found->second.value("name", std::string())},
                         {"studentId", studentId},
                         {"studentName", name},
                         {"sessionDate", date},
                         {"status", status},
                         {"lateMinutes", row.value("lateMinutes", Json())}});
        const auto key = std::make_pair(classId, studentId.dump());
        // A pair seen for the first time is recorded in order, so summaries follow each pair's
        // first row.
        if (!totals.count(key))
            order.emplace_back(classId, studentId);
        // operator[] creates zeroed Totals on first use; the name is rewritten each time with the
        // same lookup result.
        Totals &sum = totals[key];
        sum.name = name;
        if (status == "Absent")
            ++sum.absent;
        if (status == "Late") {
            ++sum.late;
            const Json minutes = row.value("lateMinutes", Json());
            // Non-numeric or missing minutes add nothing, though the row still counts as late.
            if (minutes.is_number())
                sum.lateMinutes += minutes.get<double>();
        }
    }
    Json summaries = Json::array();
    Json alerts = Json::array();
    for (const auto &[classId, studentId] : order) {
        const Totals &sum = totals[{classId, studentId.dump()}];
        // A whole total is sent as an integer and any other total as a double: 12.0 becomes 12,
        // and 7.5 stays 7.5.
        const Json minutes =
            sum.lateMinutes == qint64(sum.lateMinutes) ? Json(qint64(sum.lateMinutes)) : Json(sum.lateMinutes);
        summaries.push_back({{"classId", classId},
                             {"studentId", studentId},
                             {"studentName", sum.name},
                             {"absentCount", sum.absent},
                             {"lateCount", sum.late},
                             {"lateMinutes", minutes}});
        // More than three is strict: four absences raise an alert, three do not.
        if (sum.absent > 3)
            alerts.push_back({{"classId", classId},
                              {"studentId", studentId},
                              {"studentName", sum.name},
                              {"absentCount", sum.absent}});
    }
    return {{"items", items}, {"summaries", summaries}, {"alerts", alerts}};
}

} // namespace

void registerAttendanceReportHandlers(FakeServer &server, DemoStore &store)
{
    server.on("GET", "/api/attendance/report", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        // The whole report is built inside one store.with call, so all its parts come from the
        // same data.
        const Json answer = store.with([&](Json &data) { return report(data, *user); });
        return FakeResponse::json(answer);
    });
}
