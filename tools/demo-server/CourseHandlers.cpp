// Courses with their learning files: creation as one multipart upload, the portal's view of one
// course, its file downloads, and adding and removing single files. The files' bytes live in
// memory, in the store's "InstituteBranchCourseFiles" (base64 under "content").

#include "DemoHandlers.h"

#include <QRegularExpression>

namespace {

const char *Courses = "InstituteBranchCourses";
const char *Files = "InstituteBranchCourseFiles";

Json &collection(Json &data, const char *name)
{
    Json &list = data[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Const lookup: returns the first record whose idKey equals id, or nullptr. A record without the
// key never matches.
const Json *findById(const Json &list, const char *idKey, qint64 id)
{
    for (const Json &record : list)
        if (record.value(idKey, Json()) == Json(id))
            return &record;
    return nullptr;
}

// Returns the trimmed UTF-8 text of a form part, or an empty string. Numeric fields read from an
// absent part become 0.
QString partText(const FakeRequest &request, const QString &name)
{
    const FakePart *part = request.part(name);
    return part ? QString::fromUtf8(part->content).trimmed() : QString();
}

// A file record as the client lists it: everything but the bytes.
Json withoutContent(Json file)
{
    // Erasing by key removes nothing when the record has no "content".
    file.erase("content");
    return file;
}

// Builds a file record with its bytes inline as base64, appends it to the file collection, and
// returns a copy that still includes the bytes. Callers strip them with withoutContent before
// showing the record.
Json newFile(Json &data, qint64 courseId, const QString &title, const QString &description, const FakePart &part)
{
    Json &files = collection(data, Files);
    Json file = Json::object();
    file["instituteBranchCourseFileId"] = DemoStore::nextId(files, "instituteBranchCourseFileId");
    file["instituteBranchCourseId"] = courseId;
    file["title"] = title.toStdString();
    file["description"] = description.toStdString();
    // The file name is stored as the client sent it, with "file" when the part has none.
    file["fileName"] = part.fileName.value_or(QStringLiteral("file")).toStdString();
    file["content"] = part.content.toBase64().toStdString();
    file["createDate"] = DemoStore::now();
    file["updateDate"] = DemoStore::now();
    files.push_back(file);
    return file;
}

FakeResponse addCourse(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const QString title = partText(request, QStringLiteral("Items[0].Title"));
    if (title.isEmpty())
        return Demo::result(false, "عنوان دوره فرستاده نشده است.");
    return store.with([&](Json &data) {
        Json &courses = collection(data, Courses);
        Json course = Json::object();
        const qint64 id = DemoStore::nextId(courses, "instituteBranchCourseId");
        course["instituteBranchCourseId"] = id;
        course["employeeId"] = partText(request, QStringLiteral("Items[0].EmployeeId")).toLongLong();
        course["instituteBranchId"] = partText(request, QStringLiteral("Items[0].InstituteBranchId")).toLongLong();
        course["title"] = title.toStdString();
        course["description"] = partText(request, QStringLiteral("Items[0].Description")).toStdString();
        course["priceTotal"] = partText(request, QStringLiteral("Items[0].PriceTotal")).toLongLong();
        course["createDate"] = DemoStore::now();
        course["updateDate"] = DemoStore::now();
        courses.push_back(course);
        // File parts are read at indexes 0, 1, 2 and so on, stopping at the first index that has
        // no File part. With parts [0] and [2], only [0] is stored.
        for (int i = 0;; ++i) {
            const QString prefix = QStringLiteral("Items[0].InstituteBranchCourseFiles[%1]").arg(i);
            const FakePart *part = request.part(prefix + QStringLiteral(".File"));
            if (!part)
                break;
            newFile(data, id, partText(request, prefix + QStringLiteral(".Title")),
                    partText(request, prefix + QStringLiteral(".Description")), *part);
        }
        // The response holds the course record alone; the files are not listed in it.
        return Demo::result(true, "دوره ثبت شد", course);
    });
}

FakeResponse deleteCourses(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const Json body = request.json();
    const Json ids = body.is_object() ? body.value("instituteBranchCourseIds", Json()) : Json();
    if (!ids.is_array())
        return FakeResponse::json({{"message", "شناسه‌ها فرستاده نشده‌اند."}}, 400);
    return store.with([&](Json &data) {
        // Both course and file records carry instituteBranchCourseId, so this one predicate picks
        // out the listed courses and their files alike.
        const auto listed = [&ids](const Json &record) {
            return std::find(ids.begin(), ids.end(), record.value("instituteBranchCourseId", Json())) != ids.end();
        };
        Json keptCourses = Json::array();
        qsizetype removed = 0;
        for (const Json &course : collection(data, Courses)) {
            if (listed(course))
                ++removed;
            else
                keptCourses.push_back(course);
        }
        // A course's files go with it.
        Json keptFiles = Json::array();
        for (const Json &file : collection(data, Files))
            if (!listed(file))
                keptFiles.push_back(file);
        data[Courses] = keptCourses;
        data[Files] = keptFiles;
        // The result depends only on whether a course was removed. Files whose course id is listed
        // are dropped in either case.
        return removed > 0 ? Demo::result(true, "با موفقیت حذف شد") : Demo::result(false, "رکورد پیدا نشد");
    });
}

FakeResponse portalCourse(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    // Capture 0 is the digit-only course id from the anchored route.
    const qint64 id = request.captures.value(0).toLongLong();
    return store.with([&](Json &data) {
        const Json *course = findById(collection(data, Courses), "instituteBranchCourseId", id);
        if (!course)
            return FakeResponse::json({{"message", "دوره پیدا نشد"}}, 404);
        Json answer = Json::object();
        answer["title"] = course->value("title", "");
        // teacherName stays null when no employee matches the course's employeeId. Otherwise it is
        // the name and last name joined by a space.
        answer["teacherName"] = nullptr;
        if (const Json *teacher =
                findById(collection(data, "Employees"), "employeeId", course->value("employeeId", qint64(0))))
            answer["teacherName"] = teacher->value("name", "") + " " + teacher->value("lastName", "");
        answer["description"] = course->value("description", "");
        Json files = Json::array();
        for (const Json &file : collection(data, Files)) {
            // Only this course's files are listed, and the bytes are removed from each.
            if (file.value("instituteBranchCourseId", Json()) != Json(id))
                continue;
            Json shown = withoutContent(file);
            const qint64 fileId = file.value("instituteBranchCourseFileId", qint64(0));
            // The "file" field points at the download route, so course 4 with file 9 gives
            // "/api/portal/courses/4/files/9/download".
            shown["file"] =
                "/api/portal/courses/" + std::to_string(id) + "/files/" + std::to_string(fileId) + "/download";
            files.push_back(shown);
        }
        answer["files"] = files;
        return FakeResponse::json(answer);
    });
}

FakeResponse download(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const qint64 courseId = request.captures.value(0).toLongLong();
    const qint64 fileId = request.captures.value(1).toLongLong();
    return store.with([&](Json &data) {
        const Json *file = findById(collection(data, Files), "instituteBranchCourseFileId", fileId);
        // The file must belong to the course named in the URL; a mismatch gets the same 404 as a
        // missing file.
        if (!file || file->value("instituteBranchCourseId", Json()) != Json(courseId))
            return FakeResponse::json({{"message", "فایل پیدا نشد"}}, 404);
        // The bytes are decoded from the record's own base64, and a missing "content" gives an
        // empty body.
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(file->value("content", "")));
        return FakeResponse::bytes(bytes);
    });
}

// The file part is required, and the course must exist. The new file record is built by newFile,
// the same helper course creation uses.
FakeResponse addFile(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const FakePart *part = request.part(QStringLiteral("Items[0].File"));
    const qint64 courseId = partText(request, QStringLiteral("Items[0].InstituteBranchCourseId")).toLongLong();
    if (!part)
        return Demo::result(false, "فایل فرستاده نشده است.");
    return store.with([&](Json &data) {
        if (!findById(collection(data, Courses), "instituteBranchCourseId", courseId))
            return Demo::result(false, "دوره پیدا نشد");
        const Json file = newFile(data, courseId, partText(request, QStringLiteral("Items[0].Title")),
                                  partText(request, QStringLiteral("Items[0].Description")), *part);
        // The returned record has its bytes removed, like the portal listing.
        return Demo::result(true, "فایل ثبت شد", withoutContent(file));
    });
}

FakeResponse deleteFiles(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const Json body = request.json();
    const Json ids = body.is_object() ? body.value("instituteBranchCourseFileIds", Json()) : Json();
    if (!ids.is_array())
        return FakeResponse::json({{"message", "شناسه‌ها فرستاده نشده‌اند."}}, 400);
    return store.with([&](Json &data) {
        Json kept = Json::array();
        qsizetype removed = 0;
        // Files are matched only by their own id. Ids that match nothing are ignored, so the
        // request fails only when none of them matches.
        for (const Json &file : collection(data, Files)) {
            if (std::find(ids.begin(), ids.end(), file.value("instituteBranchCourseFileId", Json())) != ids.end())
                ++removed;
            else
                kept.push_back(file);
        }
        data[Files] = kept;
        return removed > 0 ? Demo::result(true, "فایل حذف شد") : Demo::result(false, "فایل پیدا نشد");
    });
}

} // namespace

void registerCourseHandlers(FakeServer &server, DemoStore &store)
{
    // These replace the plain resource routes of the same paths: courses are created with files.
    server.on("POST", QStringLiteral("/api/InstituteBranchCourses/add"),
              [&store](const FakeRequest &request) { return addCourse(request, store); });
    server.on("DELETE", QStringLiteral("/api/InstituteBranchCourses/delete"),
              [&store](const FakeRequest &request) { return deleteCourses(request, store); });
    // The \z anchor keeps ".../files/9/download" from reaching this handler; only a digit-only
    // course id matches.
    server.onMatch("GET", QRegularExpression(QStringLiteral("\\A/api/portal/courses/([0-9]+)\\z")),
                   [&store](const FakeRequest &request) { return portalCourse(request, store); });
    server.onMatch("GET",
                   QRegularExpression(QStringLiteral("\\A/api/portal/courses/([0-9]+)/files/([0-9]+)/download\\z")),
                   [&store](const FakeRequest &request) { return download(request, store); });
    // Single files are added and deleted through these two routes, apart from the course routes
    // above.
    server.on("POST", QStringLiteral("/api/instituteBranchCourseFiles/add"),
              [&store](const FakeRequest &request) { return addFile(request, store); });
    server.on("DELETE", QStringLiteral("/api/instituteBranchCourseFiles/delete"),
              [&store](const FakeRequest &request) { return deleteFiles(request, store); });
}
