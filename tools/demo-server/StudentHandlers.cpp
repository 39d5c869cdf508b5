/*
 * Registers the students endpoints that differ from the generic resource routes: a branch-aware
 * student list, an update that renames one field and can keep the password, and a CSV import. Each
 * handler first resolves the caller with Demo::caller and answers Demo::expired when there is
 * none, then works on the shared seed Json only inside store.with. The list and the import both
 * use branchIdsOfInstitute to limit their work to branches of the caller's institute. The import
 * splits each line with csvFields before checking it row by row.
 */
#include "DemoHandlers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <set>

// What the students screens need beyond the generic resource endpoints: the whole institute's
// students for branch 0, updates that keep the stored spellings, and the CSV import.
namespace {

// One mebibyte, 1024 * 1024 = 1048576 bytes, checked against both the whole request body and the
// file part.
constexpr qsizetype ImportLimit = 1024 * 1024;

// Branches whose instituteId equals the given value by JSON equality; an institute with no
// branches gives an empty array.
Json branchIdsOfInstitute(const Json &data, const Json &instituteId)
{
    Json ids = Json::array();
    for (const Json &branch : data.value("InstituteBranches", Json::array()))
        if (branch.value("instituteId", Json()) == instituteId)
            ids.push_back(branch.value("instituteBranchId", Json()));
    return ids;
}

bool contains(const Json &list, const Json &value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// One CSV line split at commas outside double quotes ("" inside quotes is one quote).
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    // Example: a,"b,""c""",d splits into a, b,"c" and d; fields are not trimmed, and an empty line
    // gives one empty field.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no trailing comma, so it is added after the loop; a line ending in a
    // comma adds an empty final field.
    fields << current;
    return fields;
}

std::string std8(const QString &text)
{
    // Trims surrounding whitespace and yields the UTF-8 bytes that QString::toStdString produces.
    return text.trimmed().toStdString();
}

} // namespace

void registerStudentHandlers(FakeServer &server, DemoStore &store)
{
    // Branch 0 is the institute administrator's view: every student of the caller's institute.
    server.on("GET", "/api/Students/Filter", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        // A missing or non-numeric instituteBranchId reads as 0, which takes the institute-wide
        // branch below, as does a negative id.
        const int branch = request.queryValue(QStringLiteral("instituteBranchId")).toInt();
        return store.with([&](Json &data) {
            const Json ownBranches = branchIdsOfInstitute(data, user->value("instituteId", Json()));
            Json list = Json::array();
            for (const Json &student : data.value("Students", Json::array())) {
                const Json studentBranch = student.value("instituteBranchId", Json());
                // With a positive branch, only students whose stored branch id is that number
                // pass; otherwise only students in a branch of the caller's institute pass.
                if (branch > 0 ? studentBranch != Json(branch) : !contains(ownBranches, studentBranch))
                    continue;
                Json shown = student;
                // Blanks the password in the copy only; the stored record keeps it.
                shown["password"] = "";
                list.push_back(shown);
            }
            return FakeResponse::json(list);
        });
    });

    // The edit form sends "codeMeli"; the records keep "codemeli". A null password keeps the old one.
    server.on("PUT", "/api/Students/update", [&store](const FakeRequest &request) {
        if (!Demo::caller(request, store))
            return Demo::expired();
        const Json body = request.json();
        // Checked before store.with, so a malformed body gets 400 without touching the data.
        if (!body.is_object() || !body.value("items", Json()).is_array())
            return FakeResponse::json({{"message", "بدنه درخواست نامعتبر است."}}, 400);
        return store.with([&](Json &data) {
            Json &students = data["Students"];
            for (const Json &item : body["items"]) {
                bool found = false;
                for (Json &record : students) {
                    if (record.value("studentId", Json()) != item.value("studentId", Json()))
                        continue;
                    // Unlike the generic update, keys are stored as sent apart from codeMeli, and
                    // any key in the item overwrites the record's, null included, except a null
                    // password.
                    for (const auto &[key, value] : item.items()) {
                        if (key == "password" && value.is_null())
                            continue;
                        record[key == "codeMeli" ? std::string("codemeli") : key] = value;
                    }
                    record["updateDate"] = DemoStore::now();
                    found = true;
                }
                // Stops at the first item with no matching student; earlier items stay changed.
                if (!found)
                    return Demo::result(false, "هنرجو پیدا نشد");
            }
            return Demo::result(true, "با موفقیت ویرایش شد");
        });
    });

    // A CSV of students for one branch: UTF-8 (a BOM is dropped), the header line first.
    server.on("POST", "/api/import/students", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        const FakePart *file = request.part(QStringLiteral("file"));
        const FakePart *branchPart = request.part(QStringLiteral("instituteBranchId"));
        // Size is checked before presence, so an oversized upload gets 413 even when a part is
        // missing.
        if (request.body.size() > ImportLimit || (file && file->content.size() > ImportLimit))
            return FakeResponse::json({{"message", "حجم فایل بیش از حد مجاز است."}}, 413);
        if (!file || !branchPart)
            return FakeResponse::json({{"message", "فایل یا شعبه فرستاده نشده است."}}, 400);
        bool numeric = false;
        const int branchId = QString::fromUtf8(branchPart->content).toInt(&numeric);
        QByteArray bytes = file->content;
        // Drops the UTF-8 byte order mark so it does not become part of the first header name.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Split on line feeds only; the carriage return of a CRLF line is chopped per line below.
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        return store.with([&](Json &data) {
            // The branch must parse as an integer and belong to the caller's institute; this
            // answer sets no status code of its own.
            if (!numeric || !contains(branchIdsOfInstitute(data, user->value("instituteId", Json())), Json(branchId)))
                return FakeResponse::json({{"isSuccess", false}, {"message", "شعبه یافت نشد"}});
            Json &students = data["Students"];
            if (!students.is_array())
                students = Json::array();
            // Seeded with the existing user names, so a row repeating one already stored, or one
            // from an earlier row of the same file, is refused.
            std::set<std::string> userNames;
            for (const Json &student : students)
                userNames.insert(student.value("userName", std::string()));
            QStringList header;
            int imported = 0;
            Json errors = Json::array();
            for (qsizetype index = 0; index < lines.size(); ++index) {
                QString line = lines.at(index);
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                if (line.trimmed().isEmpty())
                    continue;
                const QStringList fields = csvFields(line);
                // The first non-blank line is the header; its trimmed names become the record
                // keys.
                if (header.isEmpty()) {
                    for (const QString &name : fields)
                        header << name.trimmed();
                    continue;
                }
                const int row = int(index) + 1;
                Json record = Json::object();
                // Columns missing at the end of a row become empty strings; fields beyond the
                // header are dropped.
                for (qsizetype column = 0; column < header.size(); ++column)
                    record[header.at(column).toStdString()] =
                        std8(column < fields.size() ? fields.at(column) : QString());
                std::string missing;
                // Only the first empty required field, in this order, is reported; a header
                // lacking one of these columns makes every row fail.
                for (const char *key : {"name", "lastName", "userName", "password"})
                    if (record.value(key, std::string()).empty() && missing.empty())
                        missing = key;
                if (!missing.empty()) {
                    errors.push_back({{"row", row}, {"message", "ستون " + missing + " خالی است"}});
                    continue;
                }
                const std::string userName = record["userName"].get<std::string>();
                // Checked only once the required fields are present, so rows rejected as
                // incomplete do not reserve their user name.
                if (!userNames.insert(userName).second) {
                    errors.push_back({{"row", row}, {"message", "نام کاربری تکراری است"}});
                    continue;
                }
                bool codeOk = false;
                const int code = QString::fromStdString(record.value("code", std::string())).toInt(&codeOk);
                // A missing or non-integer code becomes 1; every other CSV column stays a string.
                record["code"] = codeOk ? code : 1;
                record["studentId"] = DemoStore::nextId(students, "studentId");
                record["instituteBranchId"] = branchId;
                record["createDate"] = DemoStore::now();
                record["updateDate"] = DemoStore::now();
                students.push_back(record);
                ++imported;
            }
            // Rows with errors are skipped while valid rows are still added; the answer counts the
            // imports and lists each rejected row.
            return FakeResponse::json({{"imported", imported}, {"errors", errors}});
        });
    });
}
