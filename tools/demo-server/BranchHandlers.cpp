/*
 * Serves branch, employee and branch-link endpoints over the store's InstituteBranches,
 * InstituteBranchEmployees, Employees and accounts collections. Each handler gets its caller
 * through Demo::caller, then reads or changes the data inside one store.with call. listOf and
 * mutableListOf give a read-only or a writable view of a collection that may be missing. Creating
 * staff writes three linked records: an employee with blank password and salt, a branch link, and
 * an accounts entry that holds the password and a nested user object. Updates and deletes later
 * walk those same collections, and the accounts entries are matched by userName.
 */
#include "DemoHandlers.h"

#include <algorithm>

// Branches with what they hold, their staff accounts and the branch-administrator endpoints.
// Staff belongs to branches through the "InstituteBranchEmployees" links; passwords live with
// the sign-in accounts only, never in a record that an answer carries.
namespace {

// A missing or non-array collection reads as a static empty array. The returned reference points
// into data and is valid only until data changes.
const Json &listOf(const Json &data, const char *name)
{
    static const Json none = Json::array();
    const auto found = data.find(name);
    return found != data.end() && found->is_array() ? *found : none;
}

// Creates the key, or replaces a non-array value with an empty array, so callers can iterate and
// push_back; the old non-array value is lost.
Json &mutableListOf(Json &data, const char *name)
{
    Json &list = data[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// The employee is taken by value, so the stored record is untouched. The two fields are set to ""
// rather than removed, so the keys stay in the answer.
Json withoutSecrets(Json employee)
{
    employee["password"] = "";
    employee["salt"] = "";
    return employee;
}

// The branch with what the client counts on its card.
Json decoratedBranch(const Json &data, Json branch)
{
    const Json id = branch.value("instituteBranchId", Json());
    // Copies every record of a collection whose instituteBranchId equals this branch's id as a
    // JSON value.
    const auto ofBranch = [&](const char *collection) {
        Json list = Json::array();
        for (const Json &record : listOf(data, collection)) {
            if (record.value("instituteBranchId", Json()) == id)
                list.push_back(record);
        }
        return list;
    };
    Json employees = Json::array();
    // Staff is found through the links, giving one entry per matching link and employee; a link to
    // a missing employee adds nothing.
    for (const Json &link : listOf(data, "InstituteBranchEmployees")) {
        if (link.value("instituteBranchId", Json()) != id)
            continue;
        for (const Json &employee : listOf(data, "Employees")) {
            if (employee.value("employeeId", Json()) == link.value("employeeId", Json()))
                employees.push_back(withoutSecrets(employee));
        }
    }
    branch["employees"] = employees;
    branch["students"] = ofBranch("Students");
    branch["classes"] = ofBranch("Classes");
    branch["instituteBranchCourses"] = ofBranch("InstituteBranchCourses");
    return branch;
}

// The query value of `key` in any letter case ("InstituteId" or "instituteId").
QStringList queryValuesOf(const FakeRequest &request, const QString &key)
{
    // Every matching value is kept, so InstituteBranchIds=1&InstituteBranchIds=2 yields both.
    QStringList values;
    for (const auto &[name, value] : request.query) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QString textOf(const Json &value)
{
    // Strings are taken as they are and other values are dumped, so both 12 and "12" become the
    // text "12" that query values are compared with.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

bool hasText(const Json &body, const char *key)
{
    // A missing key, a non-string value or whitespace alone all fail; "  " trims to empty.
    const auto found = body.find(key);
    return found != body.end() && found->is_string() &&
           !QString::fromStdString(found->get<std::string>()).trimmed().isEmpty();
}

// Defaults to 400; the own-branch check passes 403.
FakeResponse refused(const char *message, int status = 400)
{
    return FakeResponse::json({{"message", message}}, status);
}

// Looks in both accounts and Employees with an exact, case-sensitive comparison. An account's
// userName that is missing or not a string is taken as "".
bool userNameTaken(const Json &data, const std::string &userName)
{
    for (const Json &account : listOf(data, "accounts")) {
        if (account.value("userName", "") == userName)
            return true;
    }
    for (const Json &employee : listOf(data, "Employees")) {
        if (employee.value("userName", "") == userName)
            return true;
    }
    return false;
}

// Creates a staff account of one branch: the employee, its link and a sign-in account.
FakeResponse createStaff(DemoStore &store, const FakeRequest &request, bool ownBranchesOnly)
{
    const std::optional<Json> user = Demo::caller(request, store);
    if (!user)
        return Demo::expired();
    Json body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return refused("درخواست نامعتبر است.");
    }
    // code, mobile and codemeli are optional. The password length is measured in std::string
    // bytes, so a non-ASCII character counts more than once toward the minimum of 6.
    if (!body.is_object() || !body.value("instituteBranchId", Json()).is_number_integer() || !hasText(body, "name") ||
        !hasText(body, "lastName") || !hasText(body, "userName") || !body.value("password", Json()).is_string() ||
        body["password"].get<std::string>().size() < 6)
        return refused("نام، نام خانوادگی، نام کاربری و رمز عبور لازم است.");
    return store.with([&](Json &data) {
        const Json branchId = body["instituteBranchId"];
        const Json instituteId = user->value("instituteId", Json());
        // The branch must exist and belong to the caller's institute; otherwise the answer is a
        // 400, not a 403.
        bool branchFound = false;
        for (const Json &branch : listOf(data, "InstituteBranches")) {
            if (branch.value("instituteBranchId", Json()) == branchId &&
                branch.value("instituteId", Json()) == instituteId)
                branchFound = true;
        }
        if (!branchFound)
            return refused("شعبه پیدا نشد.");
        // Only the branch-admin/employees route sets this. The branch must then be listed in the
        // caller's branchIds, or the request gets a 403.
        if (ownBranchesOnly) {
            const Json own = user->value("branchIds", Json::array());
            if (!own.is_array() || std::find(own.begin(), own.end(), branchId) == own.end())
                return refused("اجازه افزودن کارمند به این شعبه را ندارید.", 403);
        }
        const std::string userName = body["userName"].get<std::string>();
        // The name check comes after the branch checks, so an unknown branch is reported first.
        if (userNameTaken(data, userName))
            return refused("این نام کاربری قبلاً ثبت شده است.");

        Json &employees = mutableListOf(data, "Employees");
        const qint64 employeeId = DemoStore::nextId(employees, "employeeId");
        // The stored employee keeps password and salt blank; the real password goes only to the
        // accounts entry below. A missing code defaults to 1.
        Json employee = {{"employeeId", employeeId},
                         {"instituteId", instituteId},
                         {"code", body.value("code", Json(1))},
                         {"name", body["name"]},
                         {"lastName", body["lastName"]},
                         {"userName", userName},
                         {"password", ""},
                         {"mobile", body.value("mobile", Json(""))},
                         {"salt", ""},
                         {"codemeli", body.value("codemeli", Json(""))},
                         {"typeEmployee", 1},
                         {"createDate", DemoStore::now()},
                         {"updateDate", DemoStore::now()}};
        employees.push_back(employee);
        Json &links = mutableListOf(data, "InstituteBranchEmployees");
        links.push_back({{"instituteBranchEmployeeId", DemoStore::nextId(links, "instituteBranchEmployeeId")},
                         {"instituteBranchId", branchId},
                         {"employeeId", employeeId}});
        // The nested user holds role BranchAdmin and branchIds set to this one branch, the fields
        // the handlers here read from a caller.
        mutableListOf(data, "accounts")
            .push_back({{"userName", userName},
                        {"password", body["password"]},
                        {"role", "branch administrator"},
                        {"user",
                         {{"instituteId", instituteId},
                          {"employeeId", employeeId},
                          {"name", body["name"]},
                          {"lastName", body["lastName"]},
                          {"role", "BranchAdmin"},
                          {"typeEmployee", 1},
                          {"branchIds", Json::array({branchId})}}}});
        // The answer carries the new employee with blank secrets.
        return Demo::result(true, "کارمند ثبت شد", withoutSecrets(employee));
    });
}

// The records of `collection` that belong to one employee.
Json ofEmployee(const Json &data, const char *collection, const Json &employeeId)
{
    Json list = Json::array();
    for (const Json &record : listOf(data, collection)) {
        if (record.value("employeeId", Json()) == employeeId)
            list.push_back(record);
    }
    return list;
}

bool existsIn(const Json &data, const char *collection, const char *idKey, const Json &id, const Json &instituteId)
{
    // Both the id and the instituteId must match, so a record of another institute counts as
    // absent.
    const Json &list = listOf(data, collection);
    return std::any_of(list.begin(), list.end(), [&](const Json &record) {
        return record.value(idKey, Json()) == id && record.value("instituteId", Json()) == instituteId;
    });
}

// Links an employee to a branch once, and lets the employee's sign-in account know the branch.
void linkEmployee(Json &data, const Json &branchId, const Json &employeeId)
{
    Json &links = mutableListOf(data, "InstituteBranchEmployees");
    // The link check makes the function idempotent: a second call for the same pair returns here,
    // so branchIds never gets the branch twice through this path.
    const bool linked = std::any_of(links.begin(), links.end(), [&](const Json &link) {
        return link.value("instituteBranchId", Json()) == branchId && link.value("employeeId", Json()) == employeeId;
    });
    if (linked)
        return;
    links.push_back({{"instituteBranchEmployeeId", DemoStore::nextId(links, "instituteBranchEmployeeId")},
                     {"instituteBranchId", branchId},
                     {"employeeId", employeeId}});
    // Every account whose nested user has this employeeId gets the branch appended. A branchIds
    // value that is not an array is reset first.
    for (Json &account : mutableListOf(data, "accounts")) {
        Json &user = account["user"];
        if (!user.is_object() || user.value("employeeId", Json()) != employeeId)
            continue;
        if (!user.value("branchIds", Json()).is_array())
            user["branchIds"] = Json::array();
        user["branchIds"].push_back(branchId);
    }
}

// Creates teachers of the caller's institute, each with a sign-in account. A branch
// administrator's teacher joins the administrator's branches here; an institute administrator
// links them afterwards.
FakeResponse addEmployees(DemoStore &store, const FakeRequest &request)
{
    const std::optional<Json> user = Demo::caller(request, store);
    if (!user)
        return Demo::expired();
    Json body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return refused("درخواست نامعتبر است.");
    }
    // A body that is not an object gives null items, which the next check refuses.
    const Json items = body.is_object() ? body.value("items", Json()) : Json();
    if (!items.is_array() || items.empty())
        return refused("درخواست نامعتبر است.");
    // All items are shape-checked before the store is touched. Unlike createStaff, there is no
    // non-blank or minimum-length check here.
    for (const Json &item : items) {
        if (!item.is_object())
            return refused("درخواست نامعتبر است.");
        for (const char *key : {"name", "lastName", "userName", "password"}) {
            if (!item.value(key, Json()).is_string())
                return refused("نام، نام خانوادگی، نام کاربری و رمز عبور لازم است.");
        }
    }
    return store.with([&](Json &data) {
        const Json instituteId = user->value("instituteId", Json());
        // Only a BranchAdmin's branchIds are kept; for any other role, own is null and no links
        // are made.
        const Json own = user->value("role", Json()) == "BranchAdmin" ? user->value("branchIds", Json()) : Json();
        // Every userName is checked before anything is created, so one taken name creates nothing.
        // That case is answered as isSuccess false through Demo::result, not as a 400.
        for (const Json &item : items) {
            if (userNameTaken(data, item["userName"].get<std::string>()))
                return Demo::result(false, "این نام کاربری قبلاً ثبت شده است.");
        }
        Json created = Json::array();
        for (const Json &item : items) {
            Json &employees = mutableListOf(data, "Employees");
            const qint64 employeeId = DemoStore::nextId(employees, "employeeId");
            // A typeEmployee that is missing or not an integer becomes 0.
            const Json type = item.value("typeEmployee", Json(0)).is_number_integer() ? item["typeEmployee"] : Json(0);
            Json employee = {{"employeeId", employeeId},
                             {"instituteId", instituteId},
                             {"code", item.value("code", Json(1))},
                             {"name", item["name"]},
                             {"lastName", item["lastName"]},
                             {"userName", item["userName"]},
                             {"password", ""},
                             {"mobile", item.value("mobile", Json("")).is_string() ? item["mobile"] : Json("")},
                             {"salt", ""},
                             // The request spells it "codeMeli"; the record keeps "codemeli".
                             {"codemeli", item.value("codeMeli", Json("")).is_string() ? item["codeMeli"] : Json("")},
                             {"typeEmployee", type},
                             {"createDate", DemoStore::now()},
                             {"updateDate", DemoStore::now()}};
            employees.push_back(employee);
            // The account's nested user starts with no branches; linkEmployee fills them below.
            mutableListOf(data, "accounts")
                .push_back({{"userName", item["userName"]},
                            {"password", item["password"]},
                            {"role", "teacher"},
                            {"user",
                             {{"instituteId", instituteId},
                              {"employeeId", employeeId},
                              {"name", item["name"]},
                              {"lastName", item["lastName"]},
                              {"role", "Teacher"},
                              {"typeEmployee", type},
                              {"branchIds", Json::array()}}}});
            // Linking runs after the account push, so linkEmployee finds the new account and adds
            // each branch to its branchIds.
            if (own.is_array()) {
                for (const Json &branchId : own)
                    linkEmployee(data, branchId, Json(employeeId));
            }
            created.push_back(withoutSecrets(employee));
        }
        return Demo::result(true, "کارمند ثبت شد", created);
    });
}

} // namespace

void registerBranchHandlers(FakeServer &server, DemoStore &store)
{
    // The institute's branches, each with its staff, students, classes and courses.
    server.on("GET", "/api/InstituteBranches/filter", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        // Both filters are optional; with neither, every stored branch is returned.
        const QStringList institutes = queryValuesOf(request, QStringLiteral("InstituteId"));
        const QStringList ids = queryValuesOf(request, QStringLiteral("InstituteBranchIds"));
        return store.with([&](Json &data) {
            Json list = Json::array();
            for (const Json &branch : listOf(data, "InstituteBranches")) {
                // Filters compare as text through textOf, so the query value "3" matches a stored
                // id 3.
                if (!institutes.isEmpty() && !institutes.contains(textOf(branch.value("instituteId", Json()))))
                    continue;
                if (!ids.isEmpty() && !ids.contains(textOf(branch.value("instituteBranchId", Json()))))
                    continue;
                list.push_back(decoratedBranch(data, branch));
            }
            return FakeResponse::json(list);
        });
    });

    // A branch that still has classes or students stays.
    server.on("DELETE", "/api/InstituteBranches/Delete", [&store](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json body = request.json();
        // Unlike the query filters, the body key must be spelled exactly InstituteBranchIds.
        const Json ids = body.is_object() ? body.value("InstituteBranchIds", Json()) : Json();
        if (!ids.is_array())
            return refused("شناسه‌ها فرستاده نشده‌اند.");
        return store.with([&](Json &data) {
            const auto inUse = [&](const char *collection, const Json &id) {
                const Json &list = listOf(data, collection);
                return std::any_of(list.begin(), list.end(),
                                   [&](const Json &record) { return record.value("instituteBranchId", Json()) == id; });
            };
            // All ids are checked first, so one branch still holding classes or students refuses
            // the whole request.
            for (const Json &id : ids) {
                if (inUse("Classes", id) || inUse("Students", id))
                    return Demo::result(false,
                                        "این شعبه کلاس یا هنرجو دارد و حذف نمی‌شود.");
            }
            // Matches by instituteBranchId as a JSON value; the same test is used for both
            // branches and links.
            const auto gone = [&](const Json &record) {
                return std::find(ids.begin(), ids.end(), record.value("instituteBranchId", Json())) != ids.end();
            };
            Json &branches = mutableListOf(data, "InstituteBranches");
            const auto before = branches.size();
            Json kept = Json::array();
            for (const Json &branch : branches) {
                if (!gone(branch))
                    kept.push_back(branch);
            }
            // This refusal happens only when no branch at all matched. When some ids match, those
            // branches are removed and the other ids are ignored.
            if (kept.size() == before)
                return Demo::result(false, "رکورد پیدا نشد");
            branches = kept;
            // The links of the removed branches are dropped too; the list is rebuilt from the kept
            // links.
            Json links = Json::array();
            for (const Json &link : listOf(data, "InstituteBranchEmployees")) {
                if (!gone(link))
                    links.push_back(link);
            }
            data["InstituteBranchEmployees"] = links;
            return Demo::result(true, "با موفقیت حذف شد");
        });
    });

    // One element per staff link of the caller's institute; a branch administrator's own branches only.
    server.on("GET", "/api/branch-admin/employees", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        return store.with([&](Json &data) {
            const Json own = user->value("branchIds", Json());
            // A BranchAdmin with a branchIds array sees its own branches only; every other caller
            // sees all links of the institute.
            const bool ownOnly = user->value("role", Json()) == "BranchAdmin" && own.is_array();
            Json list = Json::array();
            // The list is built per link, so an employee in two branches appears twice, once for
            // each branch.
            for (const Json &link : listOf(data, "InstituteBranchEmployees")) {
                const Json branchId = link.value("instituteBranchId", Json());
                if (ownOnly && std::find(own.begin(), own.end(), branchId) == own.end())
                    continue;
                for (const Json &employee : listOf(data, "Employees")) {
                    // Employees of other institutes are skipped even when a link points to them.
                    if (employee.value("employeeId", Json()) != link.value("employeeId", Json()) ||
                        employee.value("instituteId", Json()) != user->value("instituteId", Json()))
                        continue;
                    list.push_back({{"instituteBranchId", branchId},
                                    {"employeeId", employee.value("employeeId", Json())},
                                    {"name", employee.value("name", Json(""))},
                                    {"lastName", employee.value("lastName", Json(""))},
                                    {"userName", employee.value("userName", Json(""))},
                                    {"mobile", employee.value("mobile", Json(""))},
                                    {"typeEmployee", employee.value("typeEmployee", Json(1))}});
                }
            }
            return FakeResponse::json(list);
        });
    });

    // The plain create route lets the caller use any branch of their institute.
    server.on("POST", "/api/branch-admin/create",
              [&store](const FakeRequest &request) { return createStaff(store, request, false); });
    // This route also requires the branch to be in the caller's own branchIds.
    server.on("POST", "/api/branch-admin/employees",
              [&store](const FakeRequest &request) { return createStaff(store, request, true); });

    // The institute's employees of one type; with "courseAndClass" each carries its classes
    // and courses. Never a password.
    server.on("GET", "/api/Employees/Filter", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        const QStringList institutes = queryValuesOf(request, QStringLiteral("instituteId"));
        const QStringList types = queryValuesOf(request, QStringLiteral("typeEmployee"));
        // Nesting is on only when some courseAndClass value is exactly "true".
        const bool nested = queryValuesOf(request, QStringLiteral("courseAndClass")).contains(QStringLiteral("true"));
        return store.with([&](Json &data) {
            const Json instituteId = user->value("instituteId", Json());
            Json list = Json::array();
            for (const Json &employee : listOf(data, "Employees")) {
                if (employee.value("instituteId", Json()) != instituteId)
                    continue;
                // The instituteId filter is compared with the caller's institute, not the
                // employee's. A query that names only another institute therefore returns an empty
                // list.
                if (!institutes.isEmpty() && !institutes.contains(textOf(instituteId)))
                    continue;
                // typeEmployee is compared as text, so typeEmployee=1 matches a stored 1.
                if (!types.isEmpty() && !types.contains(textOf(employee.value("typeEmployee", Json()))))
                    continue;
                Json record = withoutSecrets(employee);
                if (nested) {
                    const Json id = employee.value("employeeId", Json());
                    // Classes and courses are matched by this employee's employeeId.
                    record["classes"] = ofEmployee(data, "Classes", id);
                    record["instituteBranchCourses"] = ofEmployee(data, "InstituteBranchCourses", id);
                }
                list.push_back(record);
            }
            return FakeResponse::json(list);
        });
    });

    server.on("POST", "/api/Employees/Add",
              [&store](const FakeRequest &request) { return addEmployees(store, request); });

    // Links employees to branches of the caller's institute; the answer says nothing more.
    server.on("POST", "/api/instituteBranchEmployees/add", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        Json body;
        try {
            body = request.json();
        } catch (const std::exception &) {
            return refused("درخواست نامعتبر است.");
        }
        const Json items = body.is_object() ? body.value("items", Json()) : Json();
        if (!items.is_array())
            return refused("درخواست نامعتبر است.");
        return store.with([&](Json &data) {
            const Json instituteId = user->value("instituteId", Json());
            // Every item is checked before any link is made, so one bad item links nothing. A
            // non-object item reads as null ids and fails here.
            for (const Json &item : items) {
                const Json branchId = item.is_object() ? item.value("instituteBranchId", Json()) : Json();
                const Json employeeId = item.is_object() ? item.value("employeeId", Json()) : Json();
                if (!existsIn(data, "InstituteBranches", "instituteBranchId", branchId, instituteId) ||
                    !existsIn(data, "Employees", "employeeId", employeeId, instituteId))
                    return refused("شعبه یا کارمند پیدا نشد.");
            }
            // Indexing with operator[] is sound here because the first pass proved every item is
            // an object with both ids.
            for (const Json &item : items)
                linkEmployee(data, item["instituteBranchId"], item["employeeId"]);
            // Repeated pairs are accepted, and linkEmployee skips them.
            return FakeResponse::json({{"isSuccess", true}});
        });
    });

    // An update with "password" null keeps the password; a new one goes to the sign-in account.
    server.on("PUT", "/api/Employees/update", [&store](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json body = request.json();
        if (!body.is_object() || !body.value("items", Json()).is_array())
            return refused("درخواست نامعتبر است.");
        return store.with([&](Json &data) {
            Json updated = Json::array();
            // Items are applied in order, and a missing employee returns at that item.
            for (const Json &item : body["items"]) {
                const Json id = item.value("employeeId", Json());
                // The scan keeps the last matching employee.
                Json *record = nullptr;
                for (Json &employee : mutableListOf(data, "Employees")) {
                    if (employee.value("employeeId", Json()) == id)
                        record = &employee;
                }
                if (!record)
                    return Demo::result(false, "کارمند پیدا نشد");
                // The old name is saved before the fields are copied, because the accounts entry
                // is found by it after the record's userName changes.
                const std::string oldUserName = record->value("userName", "");
                // A userName that is missing or not a string keeps the old one.
                const std::string newUserName = item.value("userName", Json(oldUserName)).is_string()
                                                    ? item.value("userName", Json(oldUserName)).get<std::string>()
                                                    : oldUserName;
                if (newUserName != oldUserName && userNameTaken(data, newUserName))
                    return Demo::result(false, "این نام کاربری قبلاً ثبت شده است.");
                // Only these keys are copied, and null values are skipped. password is not among
                // them, so the record's password stays blank.
                for (const char *key : {"name", "lastName", "userName", "typeEmployee", "mobile", "codemeli"}) {
                    if (item.contains(key) && !item[key].is_null())
                        (*record)[key] = item[key];
                }
                (*record)["updateDate"] = DemoStore::now();
                for (Json &account : mutableListOf(data, "accounts")) {
                    if (account.value("userName", "") != oldUserName)
                        continue;
                    account["userName"] = newUserName;
                    // A null or missing password leaves the account's password as it was.
                    if (item.value("password", Json()).is_string())
                        account["password"] = item["password"];
                    // The account's display names are copied from the updated record, so both stay
                    // the same.
                    account["user"]["name"] = record->value("name", Json(""));
                    account["user"]["lastName"] = record->value("lastName", Json(""));
                }
                updated.push_back(withoutSecrets(*record));
            }
            return Demo::result(true, "با موفقیت ویرایش شد", updated);
        });
    });

    // Deleting an employee drops its branch links and its sign-in account.
    server.on("DELETE", "/api/Employees/Delete", [&store](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json body = request.json();
        const Json ids = body.is_object() ? body.value("employeeIds", Json()) : Json();
        if (!ids.is_array())
            return refused("شناسه‌ها فرستاده نشده‌اند.");
        return store.with([&](Json &data) {
            // The same test matches employees and links by employeeId.
            const auto gone = [&](const Json &record) {
                return std::find(ids.begin(), ids.end(), record.value("employeeId", Json())) != ids.end();
            };
            Json kept = Json::array();
            // The removed employees' userNames are collected because their accounts entries are
            // found by userName.
            std::vector<std::string> goneUserNames;
            for (const Json &employee : listOf(data, "Employees")) {
                if (gone(employee))
                    goneUserNames.push_back(employee.value("userName", ""));
                else
                    kept.push_back(employee);
            }
            // This refusal happens only when no id matched an employee; ids that match nothing are
            // otherwise ignored.
            if (goneUserNames.empty())
                return Demo::result(false, "کارمند پیدا نشد");
            data["Employees"] = kept;
            Json links = Json::array();
            for (const Json &link : listOf(data, "InstituteBranchEmployees")) {
                if (!gone(link))
                    links.push_back(link);
            }
            data["InstituteBranchEmployees"] = links;
            Json accounts = Json::array();
            // Every accounts entry whose userName belongs to a removed employee is dropped.
            for (const Json &account : listOf(data, "accounts")) {
                const std::string name = account.value("userName", "");
                if (std::find(goneUserNames.begin(), goneUserNames.end(), name) == goneUserNames.end())
                    accounts.push_back(account);
            }
            data["accounts"] = accounts;
            return Demo::result(true, "کارمند حذف شد");
        });
    });
}
