/*
 * Tests the two record helpers: loadRecords with a RecordLoad, and writeRecord with a RecordWrite,
 * each run through a small coroutine that stores its result in a shared struct the test polls. The
 * load tests cover where the list sits in the answer, what an answer without a list does, what
 * goes to the console, and how a newer load supersedes an older one while the in-flight count
 * follows both. The write tests cover how success is judged, which toast appears, the whole result
 * returned, multipart uploads with progress, and a write whose page has gone. pageLines removes
 * the request lines from the captured log so only page output is compared.
 */
#include <QtTest>

#include <memory>

#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"

#include "Component/RecordLoad.h"
#include "Component/RecordWrite.h"
#include "ListItem/LevelList.h"
#include "Server/Addresses.h"

Q_DECLARE_METATYPE(RecordLoad::ListAt)
Q_DECLARE_METATYPE(RecordLoad::NotAList)
Q_DECLARE_METATYPE(RecordWrite::JudgedBy)
Q_DECLARE_METATYPE(RecordWrite::SuccessToast)

namespace {
// Load failures with a console prefix log this prefix followed by FormatFailure::Text; the detail
// of the failure follows on the next line.
const QString Prefix = QStringLiteral("Load Test Error : ");

// Builds one level record as JSON text with the given id; name is spliced in raw, so it must not
// contain a quote.
QByteArray level(int id, const char *name = "الف")
{
    return QByteArray(R"({"levelId": )") + QByteArray::number(id) + R"(, "instituteId": 3, "name": ")" + name +
           R"(", "createDate": "2024-03-01T10:00:00", "updateDate": "2024-03-01T10:00:00"})";
}

// records stays nullopt when the load answered nothing; done is set only after the co_await
// returns.
struct Loaded {
    bool done = false;
    std::optional<QList<LevelList>> records;
};

// The result struct is shared with the test, so the test can keep polling it whichever side
// finishes first.
QCoro::Task<> runLoad(RecordLoad load, QWidget *page, std::function<void(bool)> onLoading, std::shared_ptr<Loaded> into)
{
    into->records = co_await loadRecords<LevelList>(load, page, onLoading);
    into->done = true;
}

struct Written {
    bool done = false;
    WriteOutcome outcome;
};

QCoro::Task<> runWrite(RecordWrite write, QWidget *page, std::shared_ptr<Written> into)
{
    into->outcome = co_await writeRecord(write, page, {});
    into->done = true;
}

// Lines of the console other than the road's own answer lines.
QStringList pageLines(const LogCapture &log)
{
    QStringList found;
    for (const QString &line : log.lines())
        if (!line.startsWith(QLatin1String("GET ")) && !line.startsWith(QLatin1String("POST ")) &&
            !line.startsWith(QLatin1String("PUT ")))
            found << line;
    return found;
}
} // namespace

class RecordPiecesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;
    QPointer<QWidget> page;

private Q_SLOTS:
    void init()
    {
        // Unlike the learning tests, no token is stored here.
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        page = makePage();
        app->setPage(page);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
    }

    void cleanup()
    {
        app.reset();
        // Cached connections are dropped and one event pass is run, so sockets to the fake server
        // close before the server itself is destroyed.
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        server.reset();
    }

    // Where the list stands, what an answer without it does, and what the console gets.
    void loadOptions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<RecordLoad::ListAt>("listAt");
        QTest::addColumn<RecordLoad::NotAList>("notAList");
        QTest::addColumn<bool>("console");
        QTest::addColumn<int>("records"); // -1: nothing answered
        QTest::addColumn<bool>("toast");
        QTest::addColumn<QString>("detail"); // the console's second line; "" when it has none

        using A = RecordLoad::ListAt;
        using N = RecordLoad::NotAList;
        // A bare array read at Answer yields both records, with no toast and no console line.
        QTest::newRow("bare array") << "[" + level(1) + "," + level(2) + "]" << A::Answer << N::Fails << true << 2
                                    << false << QString();
        QTest::newRow("under items") << R"({"items": [)" + level(1) + "]}" << A::Items << N::Fails << true << 1 << false
                                     << QString();
        // Read at Value, the list under value is taken; the numeric items field beside it is
        // ignored.
        QTest::newRow("under value") << R"({"value": [)" + level(1) + "," + level(2) + R"(], "items": 5})" << A::Value
                                     << N::Fails << true << 2 << false << QString();
        // An object where a list was due under items fails with a toast; the console detail names
        // the path.
        QTest::newRow("items not a list") << QByteArray(R"({"items": {}})") << A::Items << N::Fails << true << -1
                                          << true << QStringLiteral("items: expected a list");
        // A top-level array does not satisfy Items: the same failure as a missing list.
        QTest::newRow("array where items were due") << "[" + level(1) + "]" << A::Items << N::Fails << true << -1
                                                    << true << QStringLiteral("items: expected a list");
        // KeepsQuietly turns an answer with no list into nothing answered, without a toast or a
        // console line.
        QTest::newRow("object kept quietly")
            << QByteArray(R"({"message": "x"})") << A::Answer << N::KeepsQuietly << true << -1 << false << QString();
        // KeepsQuietly covers only a missing list: a bad record inside the list still toasts, and
        // its detail names the record and field.
        QTest::newRow("quiet only about the list")
            << QByteArray(R"({"items": [{"levelId": "x"}]})") << A::Items << N::KeepsQuietly << true << -1 << true
            << QStringLiteral("items[0]: field \"levelId\"");
        // Without a console prefix, a bad record still toasts but writes no console lines.
        QTest::newRow("no console line") << QByteArray(R"([{"levelId": "x"}])") << A::Answer << N::Fails << false << -1
                                         << true << QString();
    }

    void loadOptions()
    {
        QFETCH(QByteArray, body);
        QFETCH(RecordLoad::ListAt, listAt);
        QFETCH(RecordLoad::NotAList, notAList);
        QFETCH(bool, console);
        QFETCH(int, records);
        QFETCH(bool, toast);
        QFETCH(QString, detail);
        server->on("GET", "/api/list", FakeResponse::text(body, 200, "application/json"));
        LogCapture log;
        RecordLoad load;
        load.url = server->url("api/list");
        load.listAt = listAt;
        load.notAList = notAList;
        if (console)
            load.consolePrefix = Prefix;
        auto loaded = std::make_shared<Loaded>();
        runLoad(load, page, {}, loaded);
        QTRY_VERIFY(loaded->done);

        // A records value of -1 in the table stands for nullopt.
        QCOMPARE(loaded->records.has_value(), records >= 0);
        if (records >= 0)
            QCOMPARE(loaded->records->size(), records);
        QCOMPARE(app->errorToasts(), toast ? QStringList{QString::fromUtf8(FormatFailure::Text)} : QStringList{});
        const QStringList lines = pageLines(log);
        const qsizetype first = lines.indexOf(Prefix + QString::fromUtf8(FormatFailure::Text));
        // With no toast or no prefix, the prefixed line must be absent and no page line may carry
        // a detail mentioning "expected".
        if (!toast || !console) {
            QCOMPARE(first, -1);
            for (const QString &line : lines)
                QVERIFY2(!line.contains(QLatin1String("expected")), qPrintable(line));
        } else {
            // Otherwise the detail must be the line right after the prefixed failure line.
            QVERIFY2(first >= 0 && first + 1 < lines.size(), qPrintable(lines.join('\n')));
            QVERIFY2(lines[first + 1].startsWith(detail), qPrintable(lines[first + 1]));
        }
    }

    // An older load's answer, failure or not, never reaches the page once a newer one started;
    // the count of requests in flight follows both.
    void newestLoadWins()
    {
        // The older answer is held until the newer one is in: a delay would race it under load.
        FakeResponse slow = FakeResponse::text(R"([{"levelId": "x"}])", 200, "application/json");
        slow.holdAt = {0};
        server->on("GET", "/api/slow", slow);
        server->on("GET", "/api/fast", FakeResponse::text("[" + level(7) + "]", 200, "application/json"));
        PageLoads loads;
        // The callback forwards each start and end to loads, which keeps the in-flight count.
        const std::function<void(bool)> count = [&loads](bool started) { loads.count(started); };
        LogCapture log;

        RecordLoad first;
        first.url = server->url("api/slow");
        first.consolePrefix = Prefix;
        first.loads = &loads;
        auto older = std::make_shared<Loaded>();
        runLoad(first, page, count, older);
        // The copy keeps the prefix and loads, so only the URL differs between the two loads.
        RecordLoad second = first;
        second.url = server->url("api/fast");
        auto newer = std::make_shared<Loaded>();
        runLoad(second, page, count, newer);
        // Both loads report their start before runLoad returns, so the count is 2 before any
        // answer.
        QCOMPARE(loads.inFlight(), 2);

        QTRY_VERIFY(newer->done);
        QVERIFY(newer->records);
        QCOMPARE(newer->records->at(0).levelId, 7);
        // The older load is still held, so one request remains in flight and the page still shows
        // as loading.
        QCOMPARE(loads.inFlight(), 1);
        QVERIFY(loads.isLoading());

        server->releaseHeld();
        QTRY_VERIFY(older->done);
        // The older body holds a bad record that would otherwise toast and log. Because a newer
        // load started, it yields nothing and shows nothing, and the count drops to 0.
        QVERIFY(!older->records);
        QCOMPARE(loads.inFlight(), 0);
        QVERIFY(app->errorToasts().isEmpty());
        QCOMPARE(pageLines(log), QStringList{});
    }

    // How a write is judged, what it toasts, and what it answers.
    void writeOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<RecordWrite::JudgedBy>("judgedBy");
        QTest::addColumn<RecordWrite::SuccessToast>("successToast");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("successes");
        QTest::addColumn<QStringList>("errors");

        using J = RecordWrite::JudgedBy;
        using T = RecordWrite::SuccessToast;
        // IsSuccess judges by the isSuccess field, and Status by the HTTP status. Text toasts
        // successText. MessageOrText toasts the server's message, or successText when there is
        // none. A refusal toasts the server's message as an error, or fallbackText for an empty
        // answer. A list answer toasts FormatFailure::Text.
        QTest::newRow("success") << 200 << QByteArray(R"({"isSuccess": true, "message": "m"})") << J::IsSuccess
                                 << T::Text << true << QStringList{"ثبت شد"} << QStringList{};
        QTest::newRow("success, its message")
            << 200 << QByteArray(R"({"isSuccess": true, "message": "پیام"})") << J::IsSuccess << T::MessageOrText
            << true << QStringList{"پیام"} << QStringList{};
        QTest::newRow("success, no toast") << 200 << QByteArray(R"({"isSuccess": true})") << J::IsSuccess << T::None
                                           << true << QStringList{} << QStringList{};
        QTest::newRow("refused") << 200 << QByteArray(R"({"isSuccess": false, "message": "تکراری"})") << J::IsSuccess
                                 << T::Text << false << QStringList{} << QStringList{"تکراری"};
        QTest::newRow("empty answer") << 200 << QByteArray() << J::IsSuccess << T::Text << false << QStringList{}
                                      << QStringList{"نشد"};
        QTest::newRow("status: isSuccess unread")
            << 200 << QByteArray(R"({"isSuccess": false, "message": "پیام"})") << J::Status << T::MessageOrText << true
            << QStringList{"پیام"} << QStringList{};
        QTest::newRow("status: empty answer")
            << 200 << QByteArray() << J::Status << T::MessageOrText << true << QStringList{"ثبت شد"} << QStringList{};
        QTest::newRow("status: refused by status") << 500 << QByteArray(R"({"message": "خطای سرور"})") << J::Status
                                                   << T::Text << false << QStringList{} << QStringList{"خطای سرور"};
        QTest::newRow("status: a list is no answer")
            << 200 << QByteArray("[1]") << J::Status << T::Text << false << QStringList{}
            << QStringList{QString::fromUtf8(FormatFailure::Text)};
    }

    void writeOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(RecordWrite::JudgedBy, judgedBy);
        QFETCH(RecordWrite::SuccessToast, successToast);
        QFETCH(bool, done);
        QFETCH(QStringList, successes);
        QFETCH(QStringList, errors);
        server->on("POST", "/api/add", FakeResponse::text(answer, status, "application/json"));
        RecordWrite write;
        write.url = server->url("api/add");
        write.body = ItemsEnvelope::of(Json{{"name", "x"}});
        write.judgedBy = judgedBy;
        write.successToast = successToast;
        write.successText = QStringLiteral("ثبت شد");
        write.fallbackText = QStringLiteral("نشد");
        auto written = std::make_shared<Written>();
        runWrite(write, page, written);
        QTRY_VERIFY(written->done);
        QCOMPARE(written->outcome.done, done);
        // The outcome's bool conversion must agree with its done field.
        QCOMPARE(bool(written->outcome), done);
        QCOMPARE(app->successToasts(), successes);
        QCOMPARE(app->errorToasts(), errors);
    }

    // The whole answer comes back: envelope, payloads, and fields beside them.
    void writeAnswersTheWholeResult()
    {
        // The answer carries the envelope fields, the data and value payloads, and an extra field,
        // so each can be checked separately below.
        server->on(
            "PUT", "/api/update",
            FakeResponse::json(Json::parse(
                R"({"isSuccess": true, "message": "ok", "data": [{"id": 4}], "value": {"code": 9}, "imported": 3})")));
        RecordWrite write;
        write.url = server->url("api/update");
        write.verb = RecordWrite::Verb::Put;
        write.successToast = RecordWrite::SuccessToast::None;
        auto written = std::make_shared<Written>();
        runWrite(write, page, written);
        QTRY_VERIFY(written->done);
        const WriteOutcome &outcome = written->outcome;
        QVERIFY(outcome.done);
        QVERIFY(outcome.result.isSuccess);
        QCOMPARE(outcome.result.message, std::optional<QString>(QStringLiteral("ok")));
        QCOMPARE(outcome.result.data, Json::parse(R"([{"id": 4}])"));
        QCOMPARE(outcome.result.value, Json::parse(R"({"code": 9})"));
        // Fields outside the envelope stay reachable through the raw answer.
        QCOMPARE(outcome.answer["imported"], Json(3));
        QCOMPARE(server->lastRequest().method, QStringLiteral("PUT"));
    }

    // A file goes as a multipart body with the verb asked, and the page follows its upload.
    void multipartWriteReportsProgress()
    {
        // The multipart body has one text field and a 300 KiB file. The server should see two
        // parts, with the file name kept, and the last progress report should show the whole body,
        // framing included, as sent.
        server->on("PUT", "/api/files", FakeResponse::json({{"isSuccess", true}}));
        QList<std::pair<qint64, qint64>> progress;
        RecordWrite write;
        write.url = server->url("api/files");
        write.verb = RecordWrite::Verb::Put;
        write.multipart =
            MultipartBody{{{"Items[0].Title", "عنوان"}},
                          {{"Items[0].File", std::nullopt, QByteArray(300 * 1024, 'z'), QStringLiteral("a.pdf")}}};
        write.successText = QStringLiteral("ذخیره شد");
        write.onUploadProgress = [&progress](qint64 sent, qint64 total) { progress.append({sent, total}); };
        auto written = std::make_shared<Written>();
        runWrite(write, page, written);
        QTRY_VERIFY(written->done);
        QVERIFY(written->outcome.done);
        QCOMPARE(app->successToasts(), QStringList{"ذخیره شد"});
        const FakeRequest request = server->lastRequest();
        QCOMPARE(request.method, QStringLiteral("PUT"));
        QCOMPARE(request.parts.size(), 2);
        QCOMPARE(request.parts[1].fileName, std::optional<QString>(QStringLiteral("a.pdf")));
        QCOMPARE(request.parts[1].content.size(), 300 * 1024);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first, progress.last().second);
        QVERIFY(progress.last().second > 300 * 1024);
    }

    // A write whose page went answers nothing done and shows nothing of its own.
    void writeForAGonePageIsNotDone()
    {
        // Held until the page went: a delay could let it in first on a loaded machine.
        FakeResponse added = FakeResponse::json({{"isSuccess", true}});
        // The write goes from a pushed form page; that page is popped while its answer is held.
        // Even though the answer is a success, the write must come back not done and with no
        // success toast.
        added.holdAt = {0};
        server->on("POST", "/api/add", added);
        RecordWrite write;
        write.url = server->url("api/add");
        write.successText = QStringLiteral("ثبت شد");
        auto written = std::make_shared<Written>();
        auto *form = makePage(QStringLiteral("FormPage"));
        app->navigator()->push(form);
        runWrite(write, form, written);
        QVERIFY(server->waitForRequests(1));
        app->navigator()->pop();
        server->releaseHeld();
        QTRY_VERIFY(written->done);
        QVERIFY(!written->outcome.done);
        QVERIFY(app->successToasts().isEmpty());
    }
};

QTEST_MAIN(RecordPiecesTest)
#include "tst_recordpieces.moc"
