/*
 * Drives JsonHttpClient against a local FakeServer and checks what reaches the wire and what comes
 * back. The tests cover headers and the bearer token, how a query object merges into the address's
 * query, JSON and multipart bodies, and the mapping from status and body to failure texts. They
 * also cover deadlines and dropped connections, loading calls, toasts, log lines, redirects and
 * TLS. init builds a fresh TestApp and server for every test, points Addresses at the server,
 * stores the token and waits for RoadPage. Each request runs through start(), and each test waits
 * for outcome->done before it reads the value, the failure kind and text, or the shown flag.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "TuningScope.h"
#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"

#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

using namespace std::chrono_literals;

// This declaration is needed before std::optional<QString> can be used as a QTest data column in
// headers and multipartPut.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// A distinctive token lets logLines search the whole log for it.
const QString Token = QStringLiteral("tok-secret-123");

// Turns a flat key, value, key, value list into pairs to compare with the query the server
// received. The i + 1 < size bound drops an odd last entry, so {"a","1","b"} gives only (a, 1).
QList<std::pair<QString, QString>> pairs(const QStringList &flat)
{
    QList<std::pair<QString, QString>> result;
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        result.append({flat[i], flat[i + 1]});
    return result;
}
} // namespace

class JsonHttpClientTest : public QObject
{
    Q_OBJECT

private:
    // Every member is rebuilt in init, so no test sees another test's app, server or page.
    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;
    QPointer<QWidget> page;
    // Records each call of a client's loading callback in order. A request with showLoading is
    // expected to leave exactly {true, false}.
    QList<bool> loading;

    std::function<void(bool)> recordLoading()
    {
        return [this](bool on) { loading.append(on); };
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        QVERIFY(server->isListening());
        Addresses::setBaseUrlForTests(server->baseUrl());
        app->credentials().values[AccessTokenKey] = Token;
        page = makePage();
        app->setPage(page);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
        // The list lives on the test object across all tests, so it must be emptied for each one.
        loading.clear();
    }

    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void headers_data()
    {
        // A present token must go out as "Bearer <token>". An empty token and a missing key must
        // both leave out the Authorization header entirely.
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("token") << std::optional<QString>(Token) << QByteArray("Bearer " + Token.toUtf8());
        QTest::newRow("empty token") << std::optional<QString>(QString()) << QByteArray();
        QTest::newRow("no token") << std::optional<QString>() << QByteArray();
    }

    void headers()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(QByteArray, authorization);
        if (token)
            app->credentials().values[AccessTokenKey] = *token;
        else
            app->credentials().values.remove(AccessTokenKey);
        // The route matches the address built from Addresses below, so a wrong path would fail the
        // request.
        server->on("GET", "/api/Levels/filter", FakeResponse::json(Json::array()));

        JsonHttpClient client(Addresses::BaseUrl + Addresses::LevelsPath + "filter", recordLoading());
        const auto outcome = start([&] { return client.sendJsonRequestGet(Json::object(), page, true); });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());
        QCOMPARE(*outcome->value, Json::array());

        const FakeRequest request = server->lastRequest();
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(request.header("Authorization"), authorization);
        // A GET sends no body, so it must carry no Content-Type header, only Accept.
        QVERIFY(!request.hasHeader("Content-Type"));
    }

    // The second client sends after the stored token changes. Its header must carry the new value,
    // which shows the token is read per request and not kept by a client.
    void tokenIsReadForEveryRequest()
    {
        server->on("POST", "/api/x", FakeResponse::json(Json::object()));
        JsonHttpClient first(server->url("api/x"), {});
        const auto a = start([&] { return first.sendJsonRequest(Json::object(), page, false); });
        QTRY_VERIFY(a->done);
        app->credentials().values[AccessTokenKey] = QStringLiteral("second");
        JsonHttpClient second(server->url("api/x"), {});
        const auto b = start([&] { return second.sendJsonRequest(Json::object(), page, false); });
        QTRY_VERIFY(b->done);
        QCOMPARE(server->requests().at(0).header("Authorization"), "Bearer " + Token.toUtf8());
        QCOMPARE(server->requests().at(1).header("Authorization"), QByteArray("Bearer second"));
    }

    void queryMerge_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("expected"); // key, value, key, value...

        // Rules these rows pin down: a list repeats its key once per item, and null is skipped
        // while the address's own value is kept. A key in the object replaces the address's own
        // value, and an empty list removes it. Numbers and booleans are written as 1.5 and false,
        // and order follows the address and then the object.
        QTest::newRow("list repeats, null skipped")
            << "api/Classes/filter"
            << QByteArray(R"({"instituteBranchIds": [3, 4], "instituteId": 9, "employeeIds": null})")
            << QStringList{"instituteBranchIds", "3", "instituteBranchIds", "4", "instituteId", "9"};
        QTest::newRow("empty list adds nothing")
            << "api/Classes/filter" << QByteArray(R"({"instituteBranchIds": []})") << QStringList{};
        QTest::newRow("entry replaces the address's own")
            << "api/Classes/filter?instituteId=1" << QByteArray(R"({"instituteId": 2})")
            << QStringList{"instituteId", "2"};
        QTest::newRow("empty list removes the address's own")
            << "api/Classes/filter?a=1&b=2" << QByteArray(R"({"a": []})") << QStringList{"b", "2"};
        QTest::newRow("null keeps the address's own")
            << "api/Classes/filter?a=1" << QByteArray(R"({"a": null, "c": true})")
            << QStringList{"a", "1", "c", "true"};
        QTest::newRow("nothing to merge") << "api/Classes/filter" << QByteArray("{}") << QStringList{};
        // %2B in the address must decode back to "+". This shows that the address's own values are
        // kept as values and are not re-encoded twice.
        QTest::newRow("the address's own, nothing to merge")
            << "api/Classes/filter?a=1&b=%2B" << QByteArray("{}") << QStringList{"a", "1", "b", "+"};
        QTest::newRow("reserved characters, blanks and Persian")
            << "api/Students/Filter" << QByteArray(R"({"q": "a+b&c=d e%", "نام": "علی رضا", "n": 1.5, "f": false})")
            << QStringList{"q", "a+b&c=d e%", "نام", "علی رضا", "n", "1.5", "f", "false"};
    }

    void queryMerge()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, query);
        QFETCH(QStringList, expected);
        // The server route is the address without its query, so "api/Classes/filter?a=1" is routed
        // as "/api/Classes/filter".
        const QString path = "/" + address.section('?', 0, 0);
        server->on("GET", path, FakeResponse::json(Json::object()));

        JsonHttpClient client(Addresses::BaseUrl + address, {});
        const Json queryMap = Json::parse(query.constData());
        const auto outcome = start([&] { return client.sendJsonRequestGet(queryMap, page, false); });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());
        const FakeRequest request = server->lastRequest();
        QCOMPARE(request.path, path);
        QCOMPARE(request.query, pairs(expected));
        // A literal '+' in the raw query would be read as a blank by form decoding. A '+' in a
        // value must therefore go out percent-encoded.
        QVERIFY2(!request.rawQuery.contains('+'), qPrintable(request.rawQuery));
    }

    void jsonVerbs_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("POST") << "POST";
        QTest::newRow("PUT") << "PUT";
        QTest::newRow("DELETE") << "DELETE";
    }

    void jsonVerbs()
    {
        QFETCH(QString, method);
        // Each verb maps to its own client method: sendJsonRequest, sendJsonRequestEdit or
        // sendJsonRequestDelete. All three must send a JSON Content-Type.
        server->on(method, "/api/Levels/op", FakeResponse::json({{"isSuccess", true}, {"message", "ok"}}));
        JsonHttpClient client(Addresses::BaseUrl + Addresses::LevelsPath + "op", {});
        Json record = Json::object();
        record["name"] = "سطح یک";
        record["instituteId"] = 5;
        record["ratio"] = 2.0;
        // DELETE sends DeleteIdsBody with LevelIds and 7, while the others wrap the record with
        // ItemsEnvelope.
        const Json body =
            method == "DELETE" ? DeleteIdsBody::of(DeleteIdsBody::LevelIds, 7) : ItemsEnvelope::of(record);
        const auto outcome = start([&]() -> QCoro::Task<Json> {
            if (method == "POST")
                return client.sendJsonRequest(body, page, false);
            if (method == "PUT")
                return client.sendJsonRequestEdit(body, page, false);
            return client.sendJsonRequestDelete(body, page, false);
        });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());
        QVERIFY(ResultEnvelope::fromJson(*outcome->value).isSuccess);

        const FakeRequest request = server->lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // The expected bytes show that field order is kept, the Persian text goes out as raw
        // UTF-8, and 2.0 stays 2.0 instead of 2.
        const QByteArray expected = method == "DELETE"
                                        ? QByteArray(R"({"levelIds":[7]})")
                                        : QByteArray(R"({"items":[{"name":"سطح یک","instituteId":5,"ratio":2.0}]})");
        QCOMPARE(request.body, expected);
    }

    void resultEnvelope_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // Only a JSON boolean true counts as success, so the text "true" does not. messageOr
        // returns the fallback when the message is missing or empty.
        QTest::newRow("done") << QByteArray(R"({"isSuccess": true, "message": "m"})") << true << "m";
        QTest::newRow("text true is not done") << QByteArray(R"({"isSuccess": "true"})") << false << "fallback";
        QTest::newRow("empty answer") << QByteArray("{}") << false << "fallback";
        QTest::newRow("empty message") << QByteArray(R"({"isSuccess": false, "message": ""})") << false << "fallback";
    }

    void resultEnvelope()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, success);
        QFETCH(QString, message);
        const ResultEnvelope result = ResultEnvelope::fromJson(JsonText::parse(answer));
        QCOMPARE(result.isSuccess, success);
        QCOMPARE(result.messageOr("fallback"), message);
    }

    // An empty 200 body reads as an empty object and not as a failure. Because isSuccess is
    // missing, that object is not a success either.
    void emptyAnswerIsAnEmptyObject()
    {
        server->on("POST", "/api/x", FakeResponse::empty(200));
        JsonHttpClient client(server->url("api/x"), {});
        const auto outcome = start([&] { return client.sendJsonRequest(Json::object(), page, false); });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(*outcome->value, Json::object());
        QVERIFY(!ResultEnvelope::fromJson(*outcome->value).isSuccess);
    }

    void multipart()
    {
        QTemporaryDir dir;
        const QString filePath = dir.filePath(QStringLiteral("گزارش.pdf"));
        {
            QFile file(filePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 body");
        }
        server->on("POST", "/api/InstituteBranchCourses/add", FakeResponse::json({{"isSuccess", true}}));
        JsonHttpClient client(Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + "add", {});
        // There are two text fields and four file entries, but only five parts are expected: the
        // entry with neither a path nor bytes adds no part.
        const TextFields fields{{"Items[0].Title", "عنوان"}, {"Items[0].InstituteId", "3"}};
        // The explicit length of 9 keeps the embedded NUL byte. Without it the bytes would stop at
        // "raw".
        const QList<MultipartFileData> files{
            {"Items[0].File", std::nullopt, QByteArray("raw\0bytes", 9), std::nullopt},
            {"Items[0].Files[1].File", filePath, std::nullopt, std::nullopt},
            {"odd\"name\\x", std::nullopt, QByteArray("q"), QStringLiteral("a\"b\\c\r\nd.txt")},
            {"nothing", std::nullopt, std::nullopt, std::nullopt},
        };
        const auto outcome = start([&] { return client.sendMultipartRequest(page, fields, files, false); });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());

        const FakeRequest request = server->lastRequest();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        const QList<FakePart> parts = request.parts;
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[0].name, QStringLiteral("Items[0].Title"));
        QCOMPARE(parts[0].content, QStringLiteral("عنوان").toUtf8());
        QVERIFY(!parts[0].fileName);
        QCOMPARE(parts[1].name, QStringLiteral("Items[0].InstituteId"));
        QCOMPARE(parts[1].content, QByteArray("3"));

        QCOMPARE(parts[2].name, QStringLiteral("Items[0].File"));
        // Bytes with no file name are sent under the name "file". A path is sent under its own
        // file name, and both go out as octet-stream.
        QCOMPARE(parts[2].fileName, std::optional<QString>(QStringLiteral("file")));
        QCOMPARE(parts[2].content, QByteArray("raw\0bytes", 9));
        QCOMPARE(parts[2].contentType, QByteArray("application/octet-stream"));

        QCOMPARE(parts[3].name, QStringLiteral("Items[0].Files[1].File"));
        QCOMPARE(parts[3].fileName, std::optional<QString>(QStringLiteral("گزارش.pdf")));
        QCOMPARE(parts[3].content, QByteArray("%PDF-1.4 body"));
        QCOMPARE(parts[3].contentType, QByteArray("application/octet-stream"));

        // Escaped on the wire, read back whole; the line break is dropped.
        QCOMPARE(parts[4].name, QStringLiteral("odd\"name\\x"));
        // Quote and backslash survive the escaping, while the CR LF pair is removed from the file
        // name.
        QCOMPARE(parts[4].fileName, std::optional<QString>(QStringLiteral("a\"b\\cd.txt")));
        QVERIFY(!request.body.contains("c\r\nd.txt"));

        // A new boundary for the next request.
        const auto again = start([&] { return client.sendMultipartRequest(page, fields, {}, false); });
        QTRY_VERIFY(again->done);
        // Two requests built by the same client must differ in their multipart boundary.
        QVERIFY(server->lastRequest().header("Content-Type") != request.header("Content-Type"));
    }

    void multipartPut_data()
    {
        QTest::addColumn<std::optional<QString>>("fieldName");
        QTest::addColumn<int>("fileParts");
        // With no field name, the file path is not sent and only the text part goes out. With a
        // field name, the file goes under that name with the file's own name.
        QTest::newRow("keeps the stored file") << std::optional<QString>() << 0;
        QTest::newRow("replaces the file") << std::optional<QString>("Items[0].File") << 1;
    }

    void multipartPut()
    {
        QFETCH(std::optional<QString>, fieldName);
        QFETCH(int, fileParts);
        QTemporaryDir dir;
        const QString filePath = dir.filePath(QStringLiteral("a.png"));
        {
            QFile file(filePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("png");
        }
        server->on("PUT", "/api/ClassFiles/update", FakeResponse::json({{"isSuccess", true}}));
        JsonHttpClient client(Addresses::BaseUrl + Addresses::ClassFilesPath + "update", recordLoading());
        const TextFields fields{{"Items[0].Title", "t"}};
        const std::optional<QString> file = filePath;
        const std::optional<QString> noName;
        const auto outcome =
            start([&] { return client.sendMultipartRequestPut(page, fields, file, fieldName, noName); });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());
        const FakeRequest request = server->lastRequest();
        QCOMPARE(request.method, QStringLiteral("PUT"));
        QCOMPARE(request.parts.size(), 1 + fileParts);
        if (fileParts)
            QCOMPARE(request.parts[1].fileName, std::optional<QString>(QStringLiteral("a.png")));
        // A PUT with the loading callback must call it exactly once on and once off.
        QCOMPARE(loading, (QList<bool>{true, false}));
    }

    void vanishedFileFailsAsSuch()
    {
        // The file path does not exist, so the request must fail before anything is sent.
        JsonHttpClient client(server->url("api/ClassFiles/add"), recordLoading());
        const QList<MultipartFileData> files{
            {"Items[0].File", QStringLiteral("/nonexistent/x.pdf"), std::nullopt, std::nullopt}};
        const auto outcome = start([&] { return client.sendMultipartRequest(page, {}, files, true); });
        QTRY_VERIFY(outcome->done);
        // The unreadable file is reported as RequestFailure with its own text and toasted once.
        // The server must see no request at all, even after every road has gone idle.
        QCOMPARE(outcome->failureKind, QStringLiteral("RequestFailure"));
        QCOMPARE(outcome->failureText, JsonHttpClient::FileUnreadableText);
        QCOMPARE(app->errorToasts(), QStringList{JsonHttpClient::FileUnreadableText});
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 0);
        QCOMPARE(loading, (QList<bool>{true, false}));
    }

    void statusTable_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // "" for success
        QTest::addColumn<bool>("signedOut");

        // The rows show these rules: statuses 200 to 299 succeed and 300 fails. A 401 on a path
        // whose last segment is "login" in any letter case shows the server's message or the
        // wrong-credentials text and keeps the session. Any other 401 signs the user out with the
        // session-expired text. 403 and 413 have texts of their own, and 500 with a title shows
        // that title.
        const QString session = JsonHttpClient::SessionExpiredText;
        QTest::newRow("200") << "api/x" << 200 << QByteArray("{}") << "" << false;
        QTest::newRow("299") << "api/x" << 299 << QByteArray("{}") << "" << false;
        QTest::newRow("300") << "api/x" << 300 << QByteArray() << JsonHttpClient::FailedText << false;
        QTest::newRow("401 sign-in with text")
            << "api/auth/login" << 401 << QByteArray(R"({"message": "کاربر یافت نشد"})") << "کاربر یافت نشد" << false;
        QTest::newRow("401 sign-in without text")
            << "api/auth/login" << 401 << QByteArray() << JsonHttpClient::WrongCredentialsText << false;
        QTest::newRow("401 /Login") << "api/auth/Login" << 401 << QByteArray() << JsonHttpClient::WrongCredentialsText
                                    << false;
        QTest::newRow("401 /LOGIN") << "api/LOGIN" << 401 << QByteArray() << JsonHttpClient::WrongCredentialsText
                                    << false;
        // Here the last segment is "x", not "login", so this is a session expiry.
        QTest::newRow("401 /login/x") << "api/login/x" << 401 << QByteArray() << session << true;
        // Only the path is matched, so "/login" inside the query does not make this a sign-in
        // request.
        QTest::newRow("401 query ending /login") << "api/x?next=/login" << 401 << QByteArray() << session << true;
        QTest::newRow("401 levels") << "api/Levels/filter" << 401 << QByteArray(R"({"message": "m"})") << session
                                    << true;
        QTest::newRow("403 empty") << "api/x" << 403 << QByteArray() << JsonHttpClient::ForbiddenText << false;
        QTest::newRow("413") << "api/x" << 413 << QByteArray("too big") << JsonHttpClient::TooLargeText << false;
        QTest::newRow("502 text") << "api/x" << 502 << QByteArray("Bad gateway") << JsonHttpClient::FailedText << false;
        QTest::newRow("500 server text") << "api/x" << 500 << QByteArray(R"({"title": "T"})") << "T" << false;
    }

    void statusTable()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, signedOut);
        app->preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        app->preferences().values[QStringLiteral("app_update_v1_x")] = QStringLiteral("kept");
        server->on("GET", "/" + address.section('?', 0, 0), FakeResponse::bytes(body, status, "application/json"));

        // Captured when loading turns off, this shows the toast was already shown by then rather
        // than after.
        QStringList toastsWhenLoadingEnded;
        JsonHttpClient client(Addresses::BaseUrl + address, [&](bool on) {
            loading.append(on);
            if (!on)
                toastsWhenLoadingEnded = app->errorToasts();
        });
        const auto outcome = start([&] { return client.sendJsonRequestGet(Json::object(), page, true); });
        QTRY_VERIFY(outcome->done);

        if (message.isEmpty()) {
            QCOMPARE(outcome->failureKind, QString());
            QVERIFY(app->errorToasts().isEmpty());
        } else {
            QCOMPARE(outcome->failureKind, QStringLiteral("RequestFailure"));
            QCOMPARE(outcome->failureText, message);
            QVERIFY(outcome->shown);
            QCOMPARE(app->errorToasts(), QStringList{message});
            QCOMPARE(toastsWhenLoadingEnded, QStringList{message});
        }
        QCOMPARE(loading, (QList<bool>{true, false}));
        // Signing out removes the token and isLogin and leaves LoginPage as the only page. The
        // app_update_v1_x preference must survive the sign-out.
        QCOMPARE(app->credentials().values.contains(AccessTokenKey), !signedOut);
        QCOMPARE(app->preferences().values.contains(QStringLiteral("isLogin")), !signedOut);
        QVERIFY(app->preferences().values.contains(QStringLiteral("app_update_v1_x")));
        if (signedOut) {
            QCOMPARE(app->navigator()->depth(), 1);
            QCOMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        } else {
            QCOMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
        }
    }

    void informationalStatusIsNoSuccess()
    {
        TuningScope tuning;
        // A 1xx status is never a final answer: the request ends as a failure, never a success.
        tuning->roadDeadline = 500ms;
        server->on("GET", "/api/x", FakeResponse::empty(199));
        JsonHttpClient client(server->url("api/x"), {});
        const auto outcome = start([&] { return client.sendJsonRequestGet(Json::object(), page, false); });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QStringLiteral("RequestFailure"));
    }

    void messageTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Rules: value.message is tried first, then message, then title, and a null or a value
        // that is not an object is skipped. A number becomes its text and an empty text is kept. A
        // body that is plain text, an array or invalid UTF-8 falls back to the status's text, and
        // a 401 with no text falls back to the wrong-credentials text.
        QTest::newRow("value.message first")
            << 400 << QByteArray(R"({"value": {"message": "A"}, "message": "B"})") << "A";
        QTest::newRow("value.message null")
            << 400 << QByteArray(R"({"value": {"message": null}, "message": "B"})") << "B";
        QTest::newRow("value not an object") << 400 << QByteArray(R"({"value": "x", "title": "T"})") << "T";
        QTest::newRow("number") << 400 << QByteArray(R"({"message": 5})") << "5";
        QTest::newRow("empty text kept") << 400 << QByteArray(R"({"message": ""})") << "";
        QTest::newRow("message null, title") << 400 << QByteArray(R"({"message": null, "title": "T"})") << "T";
        QTest::newRow("plain text 502") << 502 << QByteArray("oops") << JsonHttpClient::FailedText;
        QTest::newRow("array 502") << 502 << QByteArray("[1]") << JsonHttpClient::FailedText;
        QTest::newRow("empty 403") << 403 << QByteArray() << JsonHttpClient::ForbiddenText;
        QTest::newRow("invalid UTF-8 413")
            << 413 << QByteArray("{\"message\": \"\xff\"}") << JsonHttpClient::TooLargeText;
        QTest::newRow("no text 401") << 401 << QByteArray("{}") << JsonHttpClient::WrongCredentialsText;
    }

    void messageTable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // _message is called directly with only a status and a body, with no address involved.
        QCOMPARE(JsonHttpClient::_message(status, body), message);
    }

    void noAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("deadline") << "never" << JsonHttpClient::TimeoutText;
        QTest::newRow("slow body past the deadline") << "slow" << JsonHttpClient::TimeoutText;
        QTest::newRow("refused") << "refused" << JsonHttpClient::ConnectionText;
        QTest::newRow("closed mid-answer") << "cut" << JsonHttpClient::ConnectionText;
    }

    void noAnswer()
    {
        TuningScope tuning;
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // The 400 ms deadline is shorter than the slow answer's 1500 ms delay, so "slow" times out
        // while its body is still on the way.
        tuning->roadDeadline = 400ms;
        QString address = server->url("api/x");
        if (kind == "never")
            server->on("GET", "/api/x", FakeResponse::never());
        else if (kind == "slow")
            server->on("GET", "/api/x", FakeResponse::json(Json::array()).withDelay(1500));
        else if (kind == "cut")
            server->on("GET", "/api/x", FakeResponse::cutOff());
        else {
            // This server is destroyed when the block ends, so nothing listens at its address any
            // more and the connection is refused.
            auto closed = std::make_unique<FakeServer>();
            address = closed->url("api/x");
        }
        LogCapture log;
        JsonHttpClient client(address, recordLoading());
        const auto outcome = start([&] { return client.sendJsonRequestGet(Json::object(), page, true); });
        // The longer wait covers the deadline plus the time needed to reach the failure.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QCOMPARE(outcome->failureKind, QStringLiteral("RequestFailure"));
        QCOMPARE(outcome->failureText, message);
        QCOMPARE(app->errorToasts(), QStringList{message});
        QCOMPARE(loading, (QList<bool>{true, false}));
        // Each no-answer case logs exactly one failure line. Only a cut-off answer may also have
        // logged its status line.
        QCOMPARE(log.linesStartingWith("Request failed: ").size(), 1);
        // No answer, so no answer line.
        if (kind != "cut")
            QVERIFY(log.linesStartingWith("GET ").isEmpty());
    }

    // Without showLoading the callback is never called, even on failure. The 500 answer is still
    // toasted once and the 200 answer not at all.
    void loadingNeverCalledWithoutShowLoading()
    {
        server->on("GET", "/api/ok", FakeResponse::json(Json::object()));
        server->on("GET", "/api/bad", FakeResponse::empty(500));
        for (const char *path : {"api/ok", "api/bad"}) {
            JsonHttpClient client(server->url(path), recordLoading());
            const auto outcome = start([&] { return client.sendJsonRequestGet(Json::object(), page, false); });
            QTRY_VERIFY(outcome->done);
        }
        QVERIFY(loading.isEmpty());
        QCOMPARE(app->errorToasts(), QStringList{JsonHttpClient::FailedText});
    }

    void toastedOnceWhenThePageShowsItAgain()
    {
        server->on("GET", "/api/x", FakeResponse::empty(403));
        JsonHttpClient client(server->url("api/x"), {});
        const auto outcome =
            start([&]() -> QCoro::Task<Json> { return client.sendJsonRequestGet(Json::object(), page, false); });
        QTRY_VERIFY(outcome->done);
        // The client has already toasted this failure. Showing a copy that carries the same shown
        // flag must add no second toast.
        RequestFailure again(outcome->failureText);
        again.shown = outcome->shown;
        ShowToastError::resetForTests(); // the 2 s repeat filter must not be what hides it
        ShowToastError::showError(again, page);
        QCOMPARE(app->errorToasts().size(), 1);
    }

    void undecodableAnswer_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body");
        // A 2xx body that is an array or a number fails for POST, though GET accepts an array in
        // headers. Invalid UTF-8 and text that is not JSON fail for GET.
        QTest::newRow("POST array") << "POST" << QByteArray("[1, 2]");
        QTest::newRow("POST number") << "POST" << QByteArray("5");
        QTest::newRow("GET invalid UTF-8") << "GET" << QByteArray("[\"\xff\xfe\"]");
        QTest::newRow("GET not JSON") << "GET" << QByteArray("<html>");
    }

    void undecodableAnswer()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        server->on(method, "/api/x", FakeResponse::bytes(body, 200, "application/json"));
        LogCapture log;
        JsonHttpClient client(server->url("api/x"), recordLoading());
        const auto outcome = start([&]() -> QCoro::Task<Json> {
            if (method == "POST")
                return client.sendJsonRequest(Json::object(), page, true);
            return client.sendJsonRequestGet(Json::object(), page, true);
        });
        QTRY_VERIFY(outcome->done);
        // These failures are FormatFailure: they are not toasted and not logged as "Request
        // failed". The answer line is still logged once.
        QCOMPARE(outcome->failureKind, QStringLiteral("FormatFailure"));
        QCOMPARE(outcome->failureText, QString::fromUtf8(FormatFailure::Text));
        QVERIFY(app->errorToasts().isEmpty());
        QVERIFY(log.linesStartingWith("Request failed").isEmpty());
        QCOMPARE(log.linesStartingWith(method + " ").size(), 1);
        QCOMPARE(loading, (QList<bool>{true, false}));
    }

    void logLines()
    {
        // The answer carries a marker field that must never appear in the log.
        server->on("POST", "/api/Levels/add", FakeResponse::json({{"isSuccess", true}, {"secret", "answer-body"}}));
        server->on("POST", "/api/Levels/bad", FakeResponse::json({{"message", "bad"}}, 400));
        LogCapture log;
        for (const char *verb : {"add", "bad"}) {
            JsonHttpClient client(Addresses::BaseUrl + Addresses::LevelsPath + verb, {});
            const Json body = {{"password", "request-body-secret"}};
            const auto outcome = start([&] { return client.sendJsonRequest(body, page, false); });
            QTRY_VERIFY(outcome->done);
        }
        // Each answer logs "METHOD path: status". A failed answer also logs "Request failed: "
        // plus the server's message.
        QCOMPARE(log.linesStartingWith("POST "),
                 (QStringList{"POST /api/Levels/add: 200", "POST /api/Levels/bad: 400"}));
        QCOMPARE(log.linesStartingWith("Request failed: "), QStringList{"Request failed: bad"});
        const QString all = log.lines().join('\n');
        // Neither the token, the Authorization header, the request body nor the answer body may
        // reach the log.
        QVERIFY(!all.contains(Token));
        QVERIFY(!all.contains("Authorization", Qt::CaseInsensitive));
        QVERIFY(!all.contains("request-body-secret"));
        QVERIFY(!all.contains("answer-body"));
    }

    void redirects()
    {
        FakeServer other;
        other.on("GET", "/api/x", FakeResponse::json(Json::object()));
        server->on("GET", "/api/away", FakeResponse::redirect(other.url("api/x")));
        server->on("GET", "/api/here", FakeResponse::redirect(server->url("api/y")));
        server->on("GET", "/api/y", FakeResponse::json({{"followed", true}}));

        // A redirect to another server fails, and the other server must never receive the request.
        JsonHttpClient away(server->url("api/away"), {});
        const auto a = start([&] { return away.sendJsonRequestGet(Json::object(), page, false); });
        QTRY_VERIFY(a->done);
        QCOMPARE(a->failureKind, QStringLiteral("RequestFailure"));
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(other.allRequests().size(), 0);

        // A redirect on the same server is followed, and the token still goes with the followed
        // request.
        JsonHttpClient here(server->url("api/here"), {});
        const auto b = start([&] { return here.sendJsonRequestGet(Json::object(), page, false); });
        QTRY_VERIFY(b->done);
        QCOMPARE(b->failureKind, QString());
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/y"));
        QCOMPARE(server->lastRequest().header("Authorization"), "Bearer " + Token.toUtf8());
    }

    void tls()
    {
        FAKESERVER_SKIP_WITHOUT_TLS();
        FakeServer secure(FakeServer::Transport::Tls);
        QVERIFY(secure.isListening());
        QVERIFY(secure.baseUrl().startsWith("https://127.0.0.1:"));
        secure.on("GET", "/api/x", FakeResponse::json({{"ok", true}}));

        // An unknown certificate is refused, never waved through.
        JsonHttpClient untrusted(secure.url("api/x"), {});
        const auto a = start([&] { return untrusted.sendJsonRequestGet(Json::object(), page, false); });
        QTRY_VERIFY(a->done);
        // A refused certificate is reported with the connection text, and no request reaches the
        // server.
        QCOMPARE(a->failureText, JsonHttpClient::ConnectionText);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(secure.allRequests().size(), 0);

        // Trusted through the TLS configuration (a new server: Qt keeps the refused connection's).
        FakeServer::trustCertificate();
        FakeServer trustedServer(FakeServer::Transport::Tls);
        trustedServer.on("GET", "/api/x", FakeResponse::json({{"ok", true}}));
        JsonHttpClient trusted(trustedServer.url("api/x"), {});
        const auto b = start([&] { return trusted.sendJsonRequestGet(Json::object(), page, false); });
        QTRY_VERIFY(b->done);
        QCOMPARE(b->failureKind, QString());
        QCOMPARE(trustedServer.lastRequest().header("Authorization"), "Bearer " + Token.toUtf8());
    }

    // The delayed answer lets the page be replaced while the request is still open.
    void pageGoneLetsTheRequestFinish()
    {
        server->on("GET", "/api/x", FakeResponse::json(Json::array()).withDelay(200));
        // The loading callback goes through a PageGuard on the page's setEnabled. The request is
        // then free to finish after the page is gone.
        JsonHttpClient client(server->url("api/x"), PageGuard(page).callback(&QWidget::setEnabled));
        const auto outcome = start([&] { return client.sendJsonRequestGet(Json::object(), page, true); });
        auto *next = makePage(QStringLiteral("Next"));
        app->navigator()->pushAndRemoveUntil(next);
        // The page is destroyed by pushAndRemoveUntil before the answer arrives, yet the request
        // must still end in success.
        QTRY_VERIFY(page.isNull());
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());
    }
};

QTEST_MAIN(JsonHttpClientTest)
#include "tst_jsonhttpclient.moc"
