// A class's exercise files: added and updated as multipart forms, downloaded by the portal's
// route. The bytes live in memory in "ClassFileContents" ({classFileId, content in base64}),
// apart from the records, so the lists never carry them.

#include "DemoHandlers.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char *Files = "ClassFiles";
const char *Contents = "ClassFileContents";

// Returns the named collection, first replacing a missing or non-array value with an empty array.
// Callers can then iterate it and push_back without checks, and since the reference points into
// data, their writes land in the store.
Json &collection(Json &data, const char *name)
{
    Json &list = data[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Scans the list and returns a pointer to the first record whose idKey equals id, or nullptr when
// none does. A record without the key reads as null and never matches.
Json *findById(Json &list, const char *idKey, qint64 id)
{
    for (Json &record : list)
        if (record.value(idKey, Json()) == Json(id))
            return &record;
    return nullptr;
}

// Returns the named form part's content as UTF-8 with surrounding whitespace trimmed. An absent
// part gives an empty string, so a field read through toLongLong or toInt comes out as 0.
QString partText(const FakeRequest &request, const QString &name)
{
    const FakePart *part = request.part(name);
    return part ? QString::fromUtf8(part->content).trimmed() : QString();
}

// Where the server says it keeps a file: only the name's last segment, made harmless.
std::string storedPath(qint64 classId, const FakePart &part)
{
    // fileName() drops every directory segment, so "../a/b c.pdf" becomes "b c.pdf". A part sent
    // without a file name is called "file".
    QString name = QFileInfo(part.fileName.value_or(QStringLiteral("file"))).fileName();
    // Every character other than word characters, dot and hyphen becomes an underscore, so "b
    // c.pdf" turns into "b_c.pdf".
    name.replace(QRegularExpression(QStringLiteral("[^\\w.\\-]")), QStringLiteral("_"));
    // An empty supplied name, or one ending in a slash, leaves fileName() empty. The fallback
    // keeps the path from ending in "/".
    if (name.isEmpty())
        name = QStringLiteral("file");
    // For example, class 7 and "b_c.pdf" give "uploads/class-files/7/b_c.pdf". Only this path goes
    // on the record; the bytes go to the contents collection.
    return QStringLiteral("uploads/class-files/%1/%2").arg(classId).arg(name).toStdString();
}

// Upserts one file's bytes. An existing content record for fileId has its base64 overwritten,
// otherwise a new one is appended, so this function leaves at most one content record per file.
void keepContent(Json &data, qint64 fileId, const QByteArray &bytes)
{
    Json &contents = collection(data, Contents);
    if (Json *found = findById(contents, "classFileId", fileId)) {
        (*found)["content"] = bytes.toBase64().toStdString();
        return;
    }
    contents.push_back({{"classFileId", fileId}, {"content", bytes.toBase64().toStdString()}});
}

// The title and the file part are checked before the store is entered, and then the class must
// exist. The new record and its bytes are written inside the same store.with call.
FakeResponse addFile(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const QString title = partText(request, QStringLiteral("Items[0].Title"));
    if (title.isEmpty())
        return Demo::result(false, "نام تمرین فرستاده نشده است.");
    const FakePart *part = request.part(QStringLiteral("Items[0].File"));
    if (!part)
        return Demo::result(false, "فایل تمرین فرستاده نشده است.");
    // A missing or non-numeric ClassId reads as 0, which fails the class lookup unless a class has
    // id 0.
    const qint64 classId = partText(request, QStringLiteral("Items[0].ClassId")).toLongLong();
    return store.with([&](Json &data) {
        if (!findById(collection(data, "Classes"), "classId", classId))
            return Demo::result(false, "کلاس پیدا نشد");
        Json &files = collection(data, Files);
        // This id is also the key of the file's content record.
        const qint64 id = DemoStore::nextId(files, "classFileId");
        // classFileType is 1 only when the form sends 1; any other value, or none, stores 0.
        Json file = {
            {"classFileId", id},
            {"classId", classId},
            {"file", storedPath(classId, *part)},
            {"classFileType", partText(request, QStringLiteral("Items[0].ClassFileType")).toInt() == 1 ? 1 : 0},
            {"title", title.toStdString()},
            {"description", partText(request, QStringLiteral("Items[0].Description")).toStdString()},
            {"createDate", DemoStore::now()},
            {"updateDate", DemoStore::now()}};
        files.push_back(file);
        keepContent(data, id, part->content);
        // The response carries the record, with its stored path but never the bytes.
        return Demo::result(true, "تمرین ثبت شد", file);
    });
}

FakeResponse updateFile(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const QString title = partText(request, QStringLiteral("Items[0].Title"));
    if (title.isEmpty())
        return Demo::result(false, "نام تمرین فرستاده نشده است.");
    const bool changeFile = partText(request, QStringLiteral("Items[0].ChangeFile")) == QLatin1String("true");
    const FakePart *part = request.part(QStringLiteral("Items[0].File"));
    // Both mismatches are rejected: ChangeFile "true" with no file part, and a file part without
    // ChangeFile "true". Any ChangeFile text other than exactly "true" counts as false.
    if (changeFile != (part != nullptr))
        return Demo::result(false, "فایل و ChangeFile با هم نمی‌خوانند.");
    const qint64 id = partText(request, QStringLiteral("Items[0].ClassFileId")).toLongLong();
    return store.with([&](Json &data) {
        Json *file = findById(collection(data, Files), "classFileId", id);
        if (!file)
            return Demo::result(false, "تمرین پیدا نشد");
        // The record's own classId is kept, so the form cannot move a file to another class. It
        // also chooses the folder of a replacement path.
        const qint64 classId = file->value("classId", qint64(0));
        (*file)["classFileType"] = partText(request, QStringLiteral("Items[0].ClassFileType")).toInt() == 1 ? 1 : 0;
        (*file)["title"] = title.toStdString();
        (*file)["description"] = partText(request, QStringLiteral("Items[0].Description")).toStdString();
        (*file)["updateDate"] = DemoStore::now();
        // Without a new part, the old path and bytes stay as they were. With one, both are
        // replaced, the bytes through keepContent's overwrite.
        if (part) {
            (*file)["file"] = storedPath(classId, *part);
            keepContent(data, id, part->content);
        }
        return Demo::result(true, "تمرین ویرایش شد", *file);
    });
}

FakeResponse download(const FakeRequest &request, DemoStore &store)
{
    if (!Demo::caller(request, store))
        return Demo::expired();
    const qint64 classId = request.captures.value(0).toLongLong();
    const qint64 fileId = request.captures.value(1).toLongLong();
    return store.with([&](Json &data) {
        const Json *file = findById(collection(data, Files), "classFileId", fileId);
        const Json *content = findById(collection(data, Contents), "classFileId", fileId);
        // The class id in the URL must match the record's classId. A file id requested under
        // another class's URL therefore gets the same 404 as a missing file, and so does a record
        // with no content record.
        if (!file || file->value("classId", Json()) != Json(classId) || !content)
            return FakeResponse::json({{"message", "فایل پیدا نشد"}}, 404);
        // A content record without a "content" key decodes to an empty body.
        return FakeResponse::bytes(QByteArray::fromBase64(QByteArray::fromStdString(content->value("content", ""))));
    });
}

} // namespace

void registerClassFileHandlers(FakeServer &server, DemoStore &store)
{
    // In place of the generic JSON add and update of the resource: files travel with the record.
    server.on("POST", QStringLiteral("/api/ClassFiles/add"),
              [&store](const FakeRequest &request) { return addFile(request, store); });
    server.on("PUT", QStringLiteral("/api/ClassFiles/update"),
              [&store](const FakeRequest &request) { return updateFile(request, store); });
    // \A and \z anchor the whole path, and both ids must be digits only; captures 0 and 1 are
    // these two groups.
    server.onMatch("GET",
                   QRegularExpression(QStringLiteral("\\A/api/portal/classes/([0-9]+)/files/([0-9]+)/download\\z")),
                   [&store](const FakeRequest &request) { return download(request, store); });
}
