/*
 * Sets up the class routes: deleting classes together with their dependent records, adding
 * students to classes, and creating a class from a single JSON item. Before the routes are set,
 * the seed's class blocks are merged into the top-level collections and then erased, so the
 * handlers see a single list per collection. Every handler checks Demo::caller first, parses the
 * body, and does all of its lookups and writes inside one store.with call. recordWithId does the
 * existence checks, and collection gives arrays that are ready to be written to.
 */
#include "DemoHandlers.h"

#include <algorithm>

namespace {

// Read-only lookup. It returns nullptr when the collection is missing or not an array, or when id
// is not an integer, so a string "3" or a null id never matches. Otherwise it returns the first
// record whose idKey equals id.
const Json *recordWithId(const Json &data, const char *collection, const char *idKey, const Json &id)
{
    const auto found = data.find(collection);
    if (found == data.end() || !found->is_array() || !id.is_number_integer())
        return nullptr;
    for (const Json &record : *found) {
        if (record.value(idKey, Json()) == id)
            return &record;
    }
    return nullptr;
}

// Same contract as the other handlers' helper: a missing or non-array entry becomes an empty array
// that callers can push to.
Json &collection(Json &data, const char *name)
{
    Json &list = data[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// The seed's blocks of the class pages ("classCreation": more students, a branch without
// students and a second teacher; "classEditing": the classes that show the list's and the
// editor's odd cases), kept apart so other areas' seed additions do not meet these.
void mergeSeedBlocks(DemoStore &store)
{
    // For each block, every array under it is appended to the top-level collection of the same
    // name. For example, classCreation {"Students":[a,b]} adds a and b to Students. Entries that
    // are not arrays are skipped.
    store.with([](Json &data) {
        for (const char *blockName : {"classCreation", "classEditing"}) {
            // The block is copied, so the appends to data and the erase below do not touch what is
            // being iterated. A missing block reads as an empty object.
            const Json block = data.value(blockName, Json::object());
            for (const auto &[name, records] : block.items()) {
                if (!records.is_array())
                    continue;
                Json &target = collection(data, name.c_str());
                for (const Json &record : records)
                    target.push_back(record);
            }
            // Once a block is erased, calling this again finds nothing and merges nothing.
            data.erase(blockName);
        }
        // The 0 only gives the lambda a return value; nothing here reads it.
        return 0;
    });
}

// Returns the body as JSON, or null when request.json() throws. The callers' is_object checks then
// reject a malformed body like any other bad shape.
Json parsedBody(const FakeRequest &request)
{
    try {
        return request.json();
    } catch (const std::exception &) {
        return Json();
    }
}

// Keeps the records of `name` whose `key` is not among `ids`.
void removeWhere(Json &data, const char *name, const char *key, const Json &ids)
{
    // The kept records go into a new array that replaces the collection. A record without the key
    // reads as null and is kept unless ids contains null. For example, ids [2,5] over records with
    // classId 1, 2 and 3 keeps 1 and 3.
    Json kept = Json::array();
    for (const Json &record : collection(data, name)) {
        if (std::find(ids.begin(), ids.end(), record.value(key, Json())) == ids.end())
            kept.push_back(record);
    }
    data[name] = kept;
}

} // namespace

// A new class arrives whole: the class itself, its students and its weekly times, stored as
// the generic resources keep them so the class list shows them. A class deleted takes its
// students, times and files with it; a student is a member of a class once.
void registerClassHandlers(FakeServer &server, DemoStore &store)
{
    // The seed records are merged here, before any of these routes can be called.
    mergeSeedBlocks(store);

    server.on("DELETE", "/api/Classes/delete", [&store](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json body = parsedBody(request);
        // A body that is not an object, or that lacks "classIds", yields null and gets a 400.
        const Json ids = body.is_object() ? body.value("classIds", Json()) : Json();
        if (!ids.is_array())
            return FakeResponse::json({{"message", "شناسه‌ها فرستاده نشده‌اند."}}, 400);
        return store.with([&](Json &data) {
            const std::size_t before = collection(data, "Classes").size();
            removeWhere(data, "Classes", "classId", ids);
            // Success requires at least one class to have been removed. When no class matched, the
            // child collections are left untouched.
            if (collection(data, "Classes").size() == before)
                return Demo::result(false, "کلاس پیدا نشد");
            // Child records are removed by the same ids, matched on their own classId.
            for (const char *child : {"ClassStudents", "ClassTimes", "ClassFiles"})
                removeWhere(data, child, "classId", ids);
            return Demo::result(true, "کلاس حذف شد");
        });
    });

    server.on("POST", "/api/ClassStudents/add", [&store](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json body = parsedBody(request);
        const Json items = body.is_object() ? body.value("items", Json()) : Json();
        if (!items.is_array() || items.empty())
            return FakeResponse::json({{"message", "درخواست نامعتبر است."}}, 400);
        return store.with([&](Json &data) {
            Json &members = collection(data, "ClassStudents");
            // This first pass validates every item before anything is written, so one bad item
            // rejects the whole request and nothing is added. Each class and student must exist
            // with an integer id, and the pair must not already be a member.
            for (const Json &item : items) {
                if (!item.is_object() || !recordWithId(data, "Classes", "classId", item.value("classId", Json())))
                    return Demo::result(false, "کلاس پیدا نشد");
                if (!recordWithId(data, "Students", "studentId", item.value("studentId", Json())))
                    return Demo::result(false, "دانش آموز پیدا نشد");
                for (const Json &member : members) {
                    if (member.value("classId", Json()) == item.value("classId", Json()) &&
                        member.value("studentId", Json()) == item.value("studentId", Json()))
                        return Demo::result(false, "این دانش آموز عضو کلاس است");
                }
            }
            // One timestamp is shared by every record created in this request.
            const std::string now = DemoStore::now();
            Json created = Json::array();
            for (const Json &item : items) {
                // nextId is called again after each push, so it sees the records already added in
                // this loop.
                Json record = {{"classStudentId", DemoStore::nextId(members, "classStudentId")},
                               {"classId", item.value("classId", Json())},
                               {"studentId", item.value("studentId", Json())}};
                // The score fields are copied from the item, with an empty string for any that is
                // absent.
                for (const char *score : {"mark", "final", "quiz", "homework", "activity"})
                    record[score] = item.value(score, "");
                record["createDate"] = now;
                record["updateDate"] = now;
                members.push_back(record);
                created.push_back(record);
            }
            // The response carries every created membership, in the items' order.
            return Demo::result(true, "دانش آموز به کلاس اضافه شد", created);
        });
    });

    server.on("POST", "/api/Classes/add", [&store](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        Json body;
        // Unlike parsedBody, a parse error here is answered with a 400 directly.
        try {
            body = request.json();
        } catch (const std::exception &) {
            return FakeResponse::json({{"message", "درخواست نامعتبر است."}}, 400);
        }
        const Json items = body.is_object() ? body.value("items", Json()) : Json();
        // Exactly one item is accepted, and it must be an object.
        if (!items.is_array() || items.size() != 1 || !items[0].is_object())
            return FakeResponse::json({{"message", "درخواست نامعتبر است."}}, 400);
        const Json item = items[0];
        return store.with([&](Json &data) {
            // The request uses PascalCase keys for the referenced ids; the stored record uses
            // camelCase ones.
            const Json branchId = item.value("InstituteBranchId", Json());
            if (!recordWithId(data, "InstituteBranches", "instituteBranchId", branchId))
                return Demo::result(false, "شعبه پیدا نشد");
            if (!recordWithId(data, "Levels", "levelId", item.value("LevelId", Json())))
                return Demo::result(false, "مقطع پیدا نشد");
            if (!recordWithId(data, "Employees", "employeeId", item.value("EmployeeId", Json())))
                return Demo::result(false, "استاد پیدا نشد");
            const Json name = item.value("name", Json());
            // The name must be a non-empty string; a number or null is rejected.
            if (!name.is_string() || name.get<std::string>().empty())
                return Demo::result(false, "نام کلاس فرستاده نشده است");
            // Names must be unique within a branch. The comparison is exact JSON equality, so
            // names that differ only in case both pass.
            for (const Json &existing : collection(data, "Classes")) {
                if (existing.value("instituteBranchId", Json()) == branchId && existing.value("name", Json()) == name)
                    return Demo::result(false, "کلاسی با این نام در این شعبه وجود دارد");
            }

            Json &classes = collection(data, "Classes");
            const qint64 classId = DemoStore::nextId(classes, "classId");
            const std::string now = DemoStore::now();
            // classStatus defaults to 0, and the two dates default to empty strings.
            Json record = {{"classId", classId},
                           {"instituteBranchId", branchId},
                           {"levelId", item.value("LevelId", Json())},
                           {"name", name},
                           {"employeeId", item.value("EmployeeId", Json())},
                           {"classStatus", item.value("classStatus", 0)},
                           {"startDate", item.value("startDate", "")},
                           {"endDate", item.value("endDate", "")},
                           {"createDate", now},
                           {"updateDate", now}};
            classes.push_back(record);

            Json &members = collection(data, "ClassStudents");
            // An absent studentIds list adds nobody. Each id is stored as given, with every score
            // field empty.
            for (const Json &studentId : item.value("studentIds", Json::array())) {
                members.push_back({{"classStudentId", DemoStore::nextId(members, "classStudentId")},
                                   {"classId", classId},
                                   {"studentId", studentId},
                                   {"mark", ""},
                                   {"final", ""},
                                   {"quiz", ""},
                                   {"homework", ""},
                                   {"activity", ""},
                                   {"createDate", now},
                                   {"updateDate", now}});
            }
            Json &times = collection(data, "ClassTimes");
            // Weekly time entries that are not objects are skipped. Missing day or time fields are
            // stored as empty strings.
            for (const Json &time : item.value("classTimeItems", Json::array())) {
                if (!time.is_object())
                    continue;
                times.push_back({{"classTimeId", DemoStore::nextId(times, "classTimeId")},
                                 {"classId", classId},
                                 {"day", time.value("day", "")},
                                 {"fromTime", time.value("fromTime", "")},
                                 {"toTime", time.value("toTime", "")},
                                 {"createDate", now},
                                 {"updateDate", now}});
            }
            // The response carries only the class record, not the members or times created with
            // it.
            return Demo::result(true, "کلاس ثبت شد", record);
        });
    });
}
