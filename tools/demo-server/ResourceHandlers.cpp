/*
 * Serves generic list, create, update and delete endpoints for each collection of the seed data,
 * under /api/<collection>/<verb>, with each verb spelled the way the client sends it for that
 * resource. registerResourceHandlers walks the static resources() table, and registerResource
 * installs one GET route per filter verb plus one POST, PUT and DELETE route, each holding its own
 * copy of the Resource. Every handler first checks the caller with Demo::caller, then reads or
 * rewrites the shared seed Json only inside store.with. List answers keep the records that pass
 * matches() against the query and enrich each one with related records through decorated().
 */
#include "DemoHandlers.h"

#include <QStringList>

#include <cctype>

namespace {

// One prefixed resource: its collection in the seed, its id key, its delete key and the verbs
// exactly as the client spells them.
struct Resource {
    // Both the path segment after /api/ and the key of the array in the seed data.
    std::string collection;
    // Field holding each record's id; create assigns it, and update and delete match on it.
    std::string idKey;
    // Body key of the id array a DELETE request carries, e.g. employeeIds for Employees.
    std::string deleteKey;
    // Each spelling gets its own GET route, so Employees answers both /api/Employees/filter and
    // /api/Employees/Filter.
    QStringList filterVerbs;
    QString addVerb;
    QString updateVerb;
    QString deleteVerb;
};

// Built once on the first call and kept for the life of the program; registerResource copies each
// entry into its handlers.
const QList<Resource> &resources()
{
    static const QList<Resource> all{
        {"InstituteBranches", "instituteBranchId", "InstituteBranchIds", {"filter"}, "add", "update", "Delete"},
        {"Employees", "employeeId", "employeeIds", {"filter", "Filter"}, "Add", "update", "Delete"},
        {"Levels", "levelId", "levelIds", {"filter"}, "add", "update", "delete"},
        {"Classes", "classId", "classIds", {"filter"}, "add", "update", "delete"},
        {"Students", "studentId", "studentIds", {"Filter"}, "add", "update", "Delete"},
        {"ClassStudents", "classStudentId", "classStudentIds", {"filter"}, "add", "update", "delete"},
        {"ClassTimes", "classTimeId", "classTimeIds", {"filter"}, "add", "update", "delete"},
        {"ClassFiles", "classFileId", "classFileIds", {"filter"}, "add", "update", "delete"},
        {"InstituteBranchCourses",
         "instituteBranchCourseId",
         "instituteBranchCourseIds",
         {"filter"},
         "add",
         "update",
         "delete"},
    };
    return all;
}

// Takes the string by value and lowers it byte by byte; the cast to unsigned char keeps bytes
// above 127 from reaching std::tolower as negative values.
std::string lowered(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Some create requests spell keys in upper camel case; the records keep lower camel case.
Json normalisedKeys(const Json &item)
{
    Json record = Json::object();
    for (const auto &[key, value] : item.items()) {
        std::string name = key;
        // Only the first character is lowered, e.g. "StudentId" becomes "studentId" and "ID"
        // becomes "iD"; an empty key is copied unchanged.
        if (!name.empty())
            name[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
        record[name] = value;
    }
    return record;
}

QString textOf(const Json &value)
{
    // Gives the form a query value is compared in: strings as their text, anything else as its
    // JSON text, so the number 5 becomes "5" and null becomes "null".
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// A query key names a field ("instituteId") or a list of its values ("instituteBranchIds");
// keys that name no field of the record are ignored.
bool matches(const Json &record, const FakeRequest &request)
{
    // Every query key must be satisfied; within one key, any of its repeated values may match.
    for (const auto &[rawKey, ignored] : request.query) {
        Q_UNUSED(ignored);
        const std::string key = lowered(rawKey.toStdString());
        const QStringList wanted = request.queryValues(rawKey);
        for (const auto &[field, value] : record.items()) {
            const std::string name = lowered(field);
            const bool single = name == key;
            // Case is ignored on both sides. Example: instituteBranchIds lowers to
            // institutebranchids, and dropping the final s matches the field instituteBranchId;
            // instituteBranchIds=3&instituteBranchIds=5 then keeps a record whose
            // instituteBranchId is 5, because textOf gives "5".
            const bool plural = key.size() > 1 && key.back() == 's' && name == key.substr(0, key.size() - 1);
            if (!single && !plural)
                continue;
            // The first field the key names whose value is not among the wanted ones rejects the
            // whole record.
            if (!wanted.contains(textOf(value)))
                return false;
        }
    }
    return true;
}

const Json &collectionOf(const Json &data, const std::string &name)
{
    // A missing or non-array collection reads as this shared empty array, so callers can iterate
    // without checks.
    static const Json none = Json::array();
    const auto found = data.find(name);
    return found != data.end() && found->is_array() ? *found : none;
}

const Json *findById(const Json &collection, const std::string &idKey, const Json &id)
{
    for (const Json &record : collection) {
        // Compared as JSON values, so the number 5 and the string "5" are different ids; the first
        // match is returned.
        if (record.value(idKey, Json()) == id)
            return &record;
    }
    return nullptr;
}

// The nested records a class or course list answer carries.
Json decorated(const Json &data, const Resource &resource, Json record)
{
    // Copies the record from another collection whose id equals this record's field of the same
    // name; nothing is added when the field is absent or no record matches.
    const auto attach = [&](const char *key, const char *collection, const char *idKey) {
        const auto id = record.find(idKey);
        if (id == record.end())
            return;
        if (const Json *found = findById(collectionOf(data, collection), idKey, *id))
            record[key] = *found;
    };
    // Sets key to every record of the collection whose parentKey equals this record's, in
    // collection order; the list is empty when none match.
    const auto children = [&](const char *key, const char *collection, const char *parentKey = "classId") {
        Json list = Json::array();
        for (const Json &child : collectionOf(data, collection)) {
            if (child.value(parentKey, Json()) == record[parentKey])
                list.push_back(child);
        }
        record[key] = list;
    };
    if (resource.collection == "Classes") {
        attach("level", "Levels", "levelId");
        attach("employee", "Employees", "employeeId");
        attach("instituteBranch", "InstituteBranches", "instituteBranchId");
        children("classTimes", "ClassTimes");
        children("classStudents", "ClassStudents");
        children("classFiles", "ClassFiles");
        // Runs after children has filled classStudents and writes only into this copy, so each
        // class student carries its Student record while the stored data stays as it was.
        for (Json &student : record["classStudents"]) {
            if (const Json *found =
                    findById(collectionOf(data, "Students"), "studentId", student.value("studentId", Json())))
                student["student"] = *found;
        }
    } else if (resource.collection == "InstituteBranchCourses") {
        attach("employee", "Employees", "employeeId");
        attach("instituteBranch", "InstituteBranches", "instituteBranchId");
        children("instituteBranchCourseFiles", "InstituteBranchCourseFiles", "instituteBranchCourseId");
    } else if (resource.collection == "ClassStudents") {
        attach("student", "Students", "studentId");
    }
    // record was taken by value, so decorating never changes the record stored in data.
    return record;
}

Json itemsOf(const FakeRequest &request)
{
    const Json body = request.json();
    // Throws instead of answering, so a create or update without an items array never reaches
    // store.with.
    if (!body.is_object() || !body.value("items", Json()).is_array())
        throw std::runtime_error("the body has no items list");
    return body["items"];
}

void registerResource(FakeServer &server, DemoStore &store, const Resource &resource)
{
    const QString prefix = QStringLiteral("/api/%1/").arg(QString::fromStdString(resource.collection));

    for (const QString &verb : resource.filterVerbs) {
        // store is captured by reference and must outlive server; resource is copied, so the
        // handler does not depend on the table entry.
        server.on("GET", prefix + verb, [&store, resource](const FakeRequest &request) {
            if (!Demo::caller(request, store))
                return Demo::expired();
            return store.with([&](Json &data) {
                Json list = Json::array();
                // Answers an empty list when the collection is missing, because collectionOf
                // supplies an empty array.
                for (const Json &record : collectionOf(data, resource.collection)) {
                    if (matches(record, request))
                        list.push_back(decorated(data, resource, record));
                }
                return FakeResponse::json(list);
            });
        });
    }

    server.on("POST", prefix + resource.addVerb, [&store, resource](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json items = itemsOf(request);
        return store.with([&](Json &data) {
            Json &collection = data[resource.collection];
            // A create on a collection the seed lacks starts it as an empty array.
            if (!collection.is_array())
                collection = Json::array();
            Json created = Json::array();
            for (const Json &item : items) {
                Json record = normalisedKeys(item);
                // Set after normalising, so an id sent in the body is always overwritten; each
                // record is pushed before the next item asks nextId.
                record[resource.idKey] = DemoStore::nextId(collection, resource.idKey);
                record["createDate"] = DemoStore::now();
                record["updateDate"] = DemoStore::now();
                collection.push_back(record);
                created.push_back(record);
            }
            return Demo::result(true, "با موفقیت ثبت شد", created);
        });
    });

    server.on("PUT", prefix + resource.updateVerb, [&store, resource](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json items = itemsOf(request);
        return store.with([&](Json &data) {
            Json &collection = data[resource.collection];
            Json updated = Json::array();
            for (const Json &item : items) {
                const Json changes = normalisedKeys(item);
                const Json id = changes.value(resource.idKey, Json());
                bool found = false;
                // Every record with the matching id is changed, and every key of the item, the id
                // included, is written over it.
                for (Json &record : collection) {
                    if (record.value(resource.idKey, Json()) != id)
                        continue;
                    for (const auto &[key, value] : changes.items())
                        record[key] = value;
                    record["updateDate"] = DemoStore::now();
                    updated.push_back(record);
                    found = true;
                }
                // Stops at the first item that matches no record; changes from earlier items of
                // the same request are already written into data.
                if (!found)
                    return Demo::result(false, "رکورد پیدا نشد");
            }
            return Demo::result(true, "با موفقیت ویرایش شد", updated);
        });
    });

    server.on("DELETE", prefix + resource.deleteVerb, [&store, resource](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json body = request.json();
        const Json ids = body.is_object() ? body.value(resource.deleteKey, Json()) : Json();
        // Checked before store.with, so a body without the id array gets a 400 answer and leaves
        // the data untouched.
        if (!ids.is_array())
            return FakeResponse::json({{"message", "شناسه‌ها فرستاده نشده‌اند."}}, 400);
        return store.with([&](Json &data) {
            Json &collection = data[resource.collection];
            Json kept = Json::array();
            qsizetype removed = 0;
            for (const Json &record : collection) {
                // Ids are matched by JSON equality, so their type must match the stored id's type.
                const bool gone = std::find(ids.begin(), ids.end(), record.value(resource.idKey, Json())) != ids.end();
                if (gone)
                    ++removed;
                else
                    kept.push_back(record);
            }
            // Rebuilding the array keeps the surviving records in their order; ids that match
            // nothing are ignored, and the answer fails only when no record was removed.
            collection = kept;
            return removed > 0 ? Demo::result(true, "با موفقیت حذف شد") : Demo::result(false, "رکورد پیدا نشد");
        });
    });
}

} // namespace

void registerResourceHandlers(FakeServer &server, DemoStore &store)
{
    for (const Resource &resource : resources())
        registerResource(server, store, resource);
}
