
/*
 * Turns the branch administrators' staff answer into EmployeeList records. read checks the status
 * and the shape of the answer, settles the branch when the caller passed none, and keeps the
 * elements whose instituteBranchId matches. Each kept element goes through toEmployee, which
 * copies it and fills in what the endpoint leaves out before EmployeeList::fromJson reads it.
 */
#include <cmath>
#include <limits>

#include "ListItem/BranchStaff.h"
#include "Message/RequestFailure.h"
#include "Server/Instant.h"

namespace BranchStaff {

namespace {
// A JSON number as a whole number, a fraction cut off; anything else, or a number outside the
// int range, is 0.
int wholeNumber(const Json &value)
{
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    // Unsigned values are tested first because they can exceed int64. For example, 3000000000 is
    // above INT_MAX and gives 0.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(high) ? int(number) : 0;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= low && number <= high ? int(number) : 0;
    }
    if (value.is_number_float()) {
        // Truncated before the range check, so 2.9 gives 2 and -2.9 gives -2. NaN and infinities
        // fail isfinite and give 0.
        const double number = std::trunc(value.get<double>());
        return std::isfinite(number) && number >= low && number <= high ? int(number) : 0;
    }
    return 0;
}

// Whether the element belongs to `branchId`: a number equal to it; a text never matches.
bool isOfBranch(const Json &element, int branchId)
{
    const auto found = element.find("instituteBranchId");
    if (found == element.end() || !found->is_number())
        return false;
    // A float matches only when it equals the branch exactly, so 7.0 matches branch 7 and 7.5
    // matches none.
    if (found->is_number_float())
        return found->get<double>() == double(branchId);
    // Without branchId >= 0, a branchId of -1 would wrap to 2^64-1 and match that unsigned JSON
    // value.
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>() == std::uint64_t(branchId) && branchId >= 0;
    return found->get<std::int64_t>() == std::int64_t(branchId);
}

bool isAbsentOrNull(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null();
}
} // namespace

EmployeeList toEmployee(const Json &element, int storedInstituteId)
{
    // A new object with every member copied, so the changes below never touch the caller's
    // element.
    Json map = Json::object();
    for (const auto &[key, value] : element.items())
        map[key] = value;
    // The signed-in account's institute, where the endpoint leaves it out: a save must not tell
    // the server institute 0.
    if (isAbsentOrNull(element, "instituteId"))
        map["instituteId"] = storedInstituteId;
    if (isAbsentOrNull(element, "code"))
        map["code"] = 1;
    // Password and salt are blanked whatever the answer held, and the two lists are always
    // emptied.
    map["password"] = "";
    map["salt"] = "";
    if (isAbsentOrNull(element, "codemeli"))
        map["codemeli"] = "";
    // When both dates are missing, both get the same current instant in ISO form.
    const std::string now = JsonText::toStd(Instant::now().toIso());
    if (isAbsentOrNull(element, "createDate"))
        map["createDate"] = now;
    if (isAbsentOrNull(element, "updateDate"))
        map["updateDate"] = now;
    map["instituteBranchCourses"] = Json::array();
    map["classes"] = Json::array();
    return EmployeeList::fromJson(map);
}

QList<EmployeeList> read(const BranchAdminApi::Answer &answer, int &branchId, int storedInstituteId)
{
    // Any status above 299 throws the refusal text; this test never refuses codes below 200.
    if (answer.status > 299)
        throw RequestFailure(BranchAdminApi::refusalText(answer, LoadFailedText));
    const Json decoded = JsonText::parse(answer.body);
    // An answer that parses to anything but an array gives an empty list, not a failure.
    if (!decoded.is_array())
        return {};
    // Every element's shape is checked before any is converted, so a bad element throws before any
    // record is built.
    for (const Json &element : decoded) {
        if (!element.is_object())
            throw FormatFailure("answer: expected a list of objects");
    }
    // branchId is written back through the reference, so the caller keeps the settled branch. A
    // first element without a readable number gives 0, which matches only elements whose branch is
    // 0.
    if (branchId < 1 && !decoded.empty())
        branchId = wholeNumber(decoded.front().value("instituteBranchId", Json()));
    QList<EmployeeList> staff;
    for (const Json &element : decoded) {
        if (isOfBranch(element, branchId))
            staff.append(toEmployee(element, storedInstituteId));
    }
    return staff;
}

} // namespace BranchStaff
