/*
 * Drives ClassSessionsState for class 7 through the learning request path against a FakeServer,
 * with memory stores holding an access token. Each test registers canned responses, builds the
 * state with a road lambda that forwards to LearningApi::request, then checks signals, flags and
 * the server's request log. Overview loads pick one session date and fetch a detail only for it.
 * Selections, deletes and late answers are judged by counting detail requests and signals. cleanup
 * fails a test that leaves any road running before the server is destroyed.
 */
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

#include "FakeServer.h"
#include "MemoryStores.h"
#include "Platform/BidiText.h"
#include "RoadIdle.h"
#include "Server/Addresses.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"
#include "State/ClassSessionsState.h"

// Lets Json and optional<QString> serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)

// The sessions of class 7 without a screen, on the real learning road to a FakeServer.
class ClassSessionsStateTest : public QObject
{
    Q_OBJECT

    static inline const QString Base = QStringLiteral("/api/learning/classes/7");
    // Replaced in init and destroyed in cleanup, so each test starts with an empty request log and
    // no registered responses.
    std::unique_ptr<FakeServer> server;

    // Every request the state makes goes through this lambda: method and path are moved into
    // LearningApi::request with a null parent.
    static ClassSessionsState::Road road()
    {
        return [](QString method, QString path) {
            return LearningApi::request(nullptr, std::move(method), std::move(path));
        };
    }
    // The true flag and the optional first date go straight to the constructor; the default leaves
    // the state without a starting date.
    std::unique_ptr<ClassSessionsState> made(std::optional<QString> initialDate = std::nullopt)
    {
        return std::make_unique<ClassSessionsState>(7, true, std::move(initialDate), road());
    }
    // One task, with sessionTaskId 3 and the given title, and one student with id 1; the overview
    // test reads that student's name and last name back joined.
    static Json detail(const char *title)
    {
        return {{"tasks", Json::array({{{"sessionTaskId", 3}, {"title", title}}})},
                {"students", Json::array({{{"studentId", 1}, {"name", "سارا"}, {"lastName", "کریمی"}}})}};
    }
    // The dates whose detail was asked for, in order.
    QStringList detailDates() const
    {
        // Detail paths extend the overview path with a slash and a date.
        const QString prefix = Base + QStringLiteral("/sessions/");
        QStringList paths;
        for (const FakeRequest &request : server->requests())
            paths << request.path;
        // The trailing slash in the prefix keeps the bare overview path out of the filter.
        // Stripping the prefix turns "/api/learning/classes/7/sessions/2024-05-04" into
        // "2024-05-04".
        QStringList dates = paths.filter(prefix);
        dates.replaceInStrings(prefix, QString());
        return dates;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once for the whole case; the access token is in the credential store before
        // any request is made.
        const InstalledStores stores = installMemoryStores();
        stores.credentials->values[QStringLiteral("access_token")] = QStringLiteral("t");
    }
    void init()
    {
        server = std::make_unique<FakeServer>();
        // Every request in this test then goes to this test's server.
        Addresses::setBaseUrlForTests(server->baseUrl());
    }
    void cleanup()
    {
        // Names the roads still in flight if any request outlives the test, and only then destroys
        // the server they talk to.
        QVERIFY2(settleRoads(), qPrintable(roadsInFlight()));
        server.reset();
    }

    // Which date the overview leaves selected, and the one detail it then asks for.
    void overviewChoosesTheDate_data()
    {
        // The starting date given to the constructor, the overview body the server returns, and
        // the date expected to end up selected.
        QTest::addColumn<std::optional<QString>>("initial");
        QTest::addColumn<Json>("overview");
        QTest::addColumn<std::optional<QString>>("selected");
        const Json items = Json::array({{{"sessionDate", "2024-05-04"}}, {{"sessionDate", "2024-05-11"}}});
        // 2024-05-11 is listed, so it is kept even though the default is 2024-05-04.
        QTest::newRow("a listed date stays") << std::optional<QString>(QStringLiteral("2024-05-11"))
                                             << Json{{"items", items}, {"defaultSessionDate", "2024-05-04"}}
                                             << std::optional<QString>(QStringLiteral("2024-05-11"));
        // 2023-01-01 is not among the items, so the server's default replaces it.
        QTest::newRow("an unlisted date gives way to the default")
            << std::optional<QString>(QStringLiteral("2023-01-01"))
            << Json{{"items", items}, {"defaultSessionDate", "2024-05-04"}}
            << std::optional<QString>(QStringLiteral("2024-05-04"));
        // With no starting date and no default, the first listed date, 2024-05-04, is chosen.
        QTest::newRow("without a default, the first") << std::optional<QString>() << Json{{"items", items}}
                                                      << std::optional<QString>(QStringLiteral("2024-05-04"));
        // An empty list leaves no date, even with a starting one, and no detail is requested.
        QTest::newRow("no sessions, no date") << std::optional<QString>(QStringLiteral("2024-05-11"))
                                              << Json{{"items", Json::array()}} << std::optional<QString>();
    }
    void overviewChoosesTheDate()
    {
        QFETCH(std::optional<QString>, initial);
        QFETCH(Json, overview);
        QFETCH(std::optional<QString>, selected);
        // Both dates have detail answers, so detailDates shows which one the state chose to ask
        // for.
        server->on("GET", Base + "/sessions", FakeResponse::json(overview));
        server->on("GET", Base + "/sessions/2024-05-04", FakeResponse::json(detail("الف")));
        server->on("GET", Base + "/sessions/2024-05-11", FakeResponse::json(detail("ب")));
        const std::unique_ptr<ClassSessionsState> state = made(initial);
        QSignalSpy loaded(state.get(), &ClassSessionsState::loaded);
        state->load();
        // Loading is already true when load returns, before any answer arrives.
        QVERIFY(state->isLoading());
        // By the time loaded fires, the detail for the chosen date has also finished, as the next
        // two checks show.
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(!state->isLoading());
        QVERIFY(!state->isDetailLoading());
        QCOMPARE(state->sessionDate(), selected);
        // Exactly one detail request for the selected date, or none when nothing is selected.
        QCOMPARE(detailDates(), selected ? QStringList{*selected} : QStringList());
        QCOMPARE(state->detail().has_value(), selected.has_value());
        // studentName joins name and last name with a space; withoutIsolates strips bidi isolate
        // marks before the comparison.
        if (selected)
            QCOMPARE(BidiText::withoutIsolates(state->studentName(Json{{"studentId", 1}})),
                     QStringLiteral("سارا کریمی"));
    }

    void aFailedOverviewIsTheLoadError()
    {
        // items is a string rather than an array, so the overview counts as failed.
        server->on("GET", Base + "/sessions", FakeResponse::json(Json{{"items", "no list"}}));
        const std::unique_ptr<ClassSessionsState> state = made();
        QSignalSpy loaded(state.get(), &ClassSessionsState::loaded);
        state->load();
        QTRY_COMPARE(loaded.size(), 1);
        // The failure surfaces as the fixed OverviewFailedText, and no detail is requested.
        QCOMPARE(state->loadError(), std::optional<QString>(ClassSessionsState::OverviewFailedText));
        QVERIFY(detailDates().isEmpty());
    }

    // Two selections in flight: the first answers last and is dropped.
    void theNewestSelectionWins()
    {
        // The 2024-05-04 answer stays held until releaseHeld, so it can arrive after the newer
        // selection.
        server->on("GET", Base + "/sessions/2024-05-04",
                   FakeResponse::held(JsonText::dump(detail("دیر")), 0, true, "application/json"));
        server->on("GET", Base + "/sessions/2024-05-11", FakeResponse::json(detail("تازه")));
        const std::unique_ptr<ClassSessionsState> state = made();
        QSignalSpy details(state.get(), &ClassSessionsState::detailChanged);
        state->select(QStringLiteral("2024-05-04"));
        // Waiting until the first request reaches the server ensures both selections are in flight
        // together.
        QVERIFY(server->waitForRequests(1));
        state->select(QStringLiteral("2024-05-11"));
        // Only the 2024-05-11 answer yields detailChanged, and detail loading ends while the older
        // request is still held.
        QTRY_COMPARE(details.size(), 1);
        QVERIFY(!state->isDetailLoading());
        // The older answer is released and allowed to finish; the count must stay at one.
        server->releaseHeld();
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(details.size(), 1);
        QCOMPARE(state->sessionDate(), std::optional<QString>(QStringLiteral("2024-05-11")));
        // The task title comes from the newer answer.
        QCOMPARE(LearningRead::textOr(state->detailRows("tasks").value(0), "title"), QStringLiteral("تازه"));
    }

    // A detail of another shape is refused whole, once, as it arrives.
    void aMalformedDetailFails()
    {
        Json malformed = detail("الف");
        // An object under attendance gives the detail a shape the state rejects.
        malformed["attendance"] = Json::object();
        server->on("GET", Base + "/sessions/2024-05-04", FakeResponse::json(malformed));
        const std::unique_ptr<ClassSessionsState> state = made();
        QSignalSpy failed(state.get(), &ClassSessionsState::failed);
        state->select(QStringLiteral("2024-05-04"));
        QTRY_COMPARE(failed.size(), 1);
        // A detail failure reports ActionFailedText, not the overview's text, and leaves no detail
        // behind.
        QCOMPARE(failed.first().first().toString(), ClassSessionsState::ActionFailedText);
        QVERIFY(!state->detail());
        QVERIFY(!state->isDetailLoading());
    }

    void aTaskWithoutAWholeIdIsNotDeleted()
    {
        const std::unique_ptr<ClassSessionsState> state = made();
        QSignalSpy failed(state.get(), &ClassSessionsState::failed);
        // The id is the string "3", not a whole number, so deleteTask fails before sending
        // anything.
        state->deleteTask(Json{{"sessionTaskId", "3"}});
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(waitForRoadsIdle());
        // Checked after all roads are idle, so a late request would still be counted.
        QCOMPARE(server->requestCount(), 0);
        QVERIFY(!state->isDetailLoading());
    }

    void aDeleteLoadsAnew()
    {
        // The delete is answered first, then the reload finds one session date.
        server->on("DELETE", Base + "/tasks/3", FakeResponse::json(Json::object()));
        server->on("GET", Base + "/sessions",
                   FakeResponse::json(Json{{"items", Json::array({{{"sessionDate", "2024-05-04"}}})}}));
        server->on("GET", Base + "/sessions/2024-05-04", FakeResponse::json(detail("الف")));
        const std::unique_ptr<ClassSessionsState> state = made();
        QSignalSpy loaded(state.get(), &ClassSessionsState::loaded);
        state->deleteTask(Json{{"sessionTaskId", 3}});
        // Detail loading is already true when deleteTask returns.
        QVERIFY(state->isDetailLoading());
        QTRY_COMPARE(loaded.size(), 1);
        QTRY_VERIFY(!state->isDetailLoading());
        // The DELETE is the first request sent, and the reload then asks for the detail of the
        // single listed date.
        QCOMPARE(server->requests().first().method, QByteArray("DELETE"));
        QCOMPARE(detailDates(), QStringList{QStringLiteral("2024-05-04")});
    }

    // An answer for a screen that went, or a state deleted meanwhile, changes nothing.
    void anAnswerAfterTheScreenWentIsDropped_data()
    {
        // false only hides the screen; true also destroys the state before the answer is released.
        QTest::addColumn<bool>("deleted");
        QTest::newRow("hidden") << false;
        QTest::newRow("deleted") << true;
    }
    void anAnswerAfterTheScreenWentIsDropped()
    {
        QFETCH(bool, deleted);
        // The overview is held so that its answer arrives after the screen has gone.
        server->on("GET", Base + "/sessions",
                   FakeResponse::held(R"({"items": [{"sessionDate": "2024-05-04"}]})", 0, true, "application/json"));
        std::unique_ptr<ClassSessionsState> state = made();
        bool shown = true;
        // The state asks this predicate whether its screen is still shown; the test flips it
        // through the captured flag.
        state->setShown([&shown] { return shown; });
        QSignalSpy changes(state.get(), &ClassSessionsState::changed);
        state->load();
        QVERIFY(server->waitForRequests(1));
        // The request has already reached the server when the screen goes.
        shown = false;
        if (deleted)
            state.reset();
        server->releaseHeld();
        QVERIFY(waitForRoadsIdle());
        // Only the overview request was made; the late answer led to no detail request.
        QCOMPARE(server->requestCount(), 1);
        if (!deleted) {
            // One change, the state still loading and no sessions: the late answer was not
            // applied.
            QCOMPARE(changes.size(), 1);
            QVERIFY(state->isLoading());
            QVERIFY(state->sessions().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(ClassSessionsStateTest)
#include "tst_classsessionsstate.moc"
