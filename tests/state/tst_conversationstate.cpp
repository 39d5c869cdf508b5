/*
 * Tests ConversationState for class 5 against a FakeServer through ChatApi, with a
 * TestAudioRecorder in place of the device recorder and private files kept in a temporary folder.
 * init answers the read-mark and members paths for every test, so each test registers only the
 * message answers it needs. cleanup settles roads, then removes the server, timing, recorder
 * factory and file root. The tests cover merging the newest page, filling a gap by paging back
 * with beforeId, sending text and voice takes, a refused microphone, and a state deleted while its
 * requests run.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "FakeServer.h"
#include "MemoryStores.h"
#include "RoadIdle.h"
#include "TestAudioRecorder.h"
#include "TuningScope.h"

#include "ListItem/ChatMessage.h"
#include "Platform/PrivateFiles.h"
#include "Server/Addresses.h"
#include "Server/ChatApi.h"
#include "State/ConversationState.h"

using namespace std::chrono_literals;

namespace {

// Builds a page with ids from to to inclusive, each with text "پیام " plus its id; from greater
// than to gives an empty item list.
Json messages(qint64 from, qint64 to)
{
    Json items = Json::array();
    for (qint64 id = from; id <= to; ++id)
        items.push_back({{"messageId", id}, {"text", "پیام " + std::to_string(id)}});
    return {{"items", items}};
}

} // namespace

// A class conversation (class 5) without a screen, on the real chat road to a FakeServer.
class ConversationStateTest : public QObject
{
    Q_OBJECT

    static inline const QString Messages = QStringLiteral("/api/chat/classes/5/messages");
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    // Setup steers the test recorder, such as whether the microphone is allowed; Log counts its
    // starts and cancels.
    std::shared_ptr<TestAudioRecorder::Setup> recorderSetup;
    std::shared_ptr<TestAudioRecorder::Log> recorderLog;
    // Holds chatRecordTick at 20 ms while the test runs.
    std::optional<TuningScope> timing;

    // Only classId is set; the recorder is created after init has installed the test recorder.
    std::unique_ptr<ConversationState> made()
    {
        ConversationState::Address address;
        address.classId = 5;
        return std::make_unique<ConversationState>(address, std::make_unique<ChatApi>(nullptr),
                                                   AudioRecorder::create());
    }
    QList<qint64> ids(const ConversationState &state) const
    {
        QList<qint64> shown;
        for (const ChatMessage::Message &message : state.messages())
            shown.append(ChatMessage::id(message));
        return shown;
    }
    // Counts requests that match both the method and the exact path.
    int requestsTo(const QString &path, const QByteArray &method) const
    {
        int count = 0;
        for (const FakeRequest &request : server->requests())
            count += request.method == method && request.path == path ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const InstalledStores stores = installMemoryStores();
        // The chat requests find this token under AccessTokenKey.
        stores.credentials->values[AccessTokenKey] = QStringLiteral("chat-token");
    }
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        // The read mark is answered with 204 and the member list is empty for every test.
        server->on("POST", "/api/chat/classes/5/read", FakeResponse::empty(204));
        server->on("GET", "/api/chat/classes/5/members", FakeResponse::json({{"items", Json::array()}}));
        folder = std::make_unique<QTemporaryDir>();
        // Recordings are written under the temporary folder, which cleanup removes.
        PrivateFiles::setTemporaryRootForTests(folder->path());
        recorderSetup = std::make_shared<TestAudioRecorder::Setup>();
        recorderLog = std::make_shared<TestAudioRecorder::Log>();
        TestAudioRecorder::install(recorderSetup, recorderLog);
        timing.emplace();
        (*timing)->chatRecordTick = 20ms;
    }
    void cleanup()
    {
        QVERIFY2(settleRoads(), qPrintable(roadsInFlight()));
        server.reset();
        timing.reset();
        // An empty factory removes the test recorder before the folder goes.
        AudioRecorder::installFactory({});
        PrivateFiles::setTemporaryRootForTests({});
        folder.reset();
    }

    // A load merges the newest page and tells whether its newest end changed; each load marks
    // the class conversation read.
    void loadsMergeTheNewestPage()
    {
        server->on("GET", Messages, FakeResponse::json(messages(1, 3)));
        const std::unique_ptr<ConversationState> state = made();
        QSignalSpy merged(state.get(), &ConversationState::newestMerged);
        state->load();
        QTRY_VERIFY(!state->loadInFlight());
        QCOMPARE(ids(*state), (QList<qint64>{1, 2, 3}));
        QCOMPARE(merged.size(), 1);
        // The second argument of newestMerged is true when the newest end changed.
        QVERIFY(merged.last().at(1).toBool());
        QVERIFY(!state->initialLoading());
        QVERIFY(!state->hasOlder());

        // Reloading the same page changes nothing at the newest end, so the flag is false.
        state->load(true);
        QTRY_VERIFY(!state->loadInFlight());
        QCOMPARE(merged.size(), 2);
        QVERIFY(!merged.last().at(1).toBool());

        // 2 to 4 overlaps what is held and adds 4, giving 1 to 4 with the flag true.
        server->on("GET", Messages, FakeResponse::json(messages(2, 4)));
        state->load(true);
        QTRY_VERIFY(!state->loadInFlight());
        QCOMPARE(ids(*state), (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(merged.last().at(1).toBool());
        // Three loads, three read marks.
        QCOMPARE(requestsTo(QStringLiteral("/api/chat/classes/5/read"), "POST"), 3);
    }

    // A full newest page past everything held stands alone; paging back fills in before it,
    // and a held message wins over an older page's copy.
    void aGapIsFilledByPagingBack()
    {
        server->on("GET", Messages, FakeResponse::json(messages(1, 2)));
        const std::unique_ptr<ConversationState> state = made();
        state->load();
        QTRY_VERIFY(!state->loadInFlight());
        // 301 to 500 is a page of 200 with no overlap with 1 and 2, so only it remains, starting
        // at 301, with older messages still to fetch.
        server->on("GET", Messages, FakeResponse::json(messages(301, 500)));
        state->load(true);
        QTRY_VERIFY(!state->loadInFlight());
        QCOMPARE(state->messages().size(), 200);
        QCOMPARE(ChatMessage::id(state->messages().first()), 301);
        QVERIFY(state->hasOlder());

        Json page = messages(250, 300);
        // The older page is 250 to 300, plus a stale copy of 301.
        page["items"].push_back({{"messageId", 301}, {"text", "نسخهٔ کهنه"}});
        server->on("GET", Messages, FakeResponse::json(page));
        QSignalSpy older(state.get(), &ConversationState::olderMerged);
        state->older();
        QVERIFY(state->loadingOlder());
        QTRY_VERIFY(!state->loadingOlder());
        QCOMPARE(older.size(), 1);
        // Paging back asks for messages before the oldest held id, 301.
        QCOMPARE(server->lastRequest().queryValue(QStringLiteral("beforeId")), QStringLiteral("301"));
        // 51 new messages (250 to 300) plus the 200 held give 251; index 51 is 301, which keeps
        // its held text rather than the stale copy.
        QCOMPARE(state->messages().size(), 251);
        QCOMPARE(ChatMessage::text(state->messages()[51]), QStringLiteral("پیام 301"));
        QVERIFY(!state->hasOlder());
    }

    // A text sent is told, then the conversation loads; a refused one is a failure and loads
    // nothing.
    void sendingAText_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("taken") << 200;
        QTest::newRow("refused") << 500;
    }
    void sendingAText()
    {
        QFETCH(int, status);
        server->on("GET", Messages, FakeResponse::json(messages(1, 1)));
        FakeResponse answer = FakeResponse::json(Json::object());
        // Each row posts the same empty body, but with its own status.
        answer.status = status;
        server->on("POST", Messages, answer);
        const std::unique_ptr<ConversationState> state = made();
        state->load();
        QTRY_VERIFY(!state->loadInFlight());
        QSignalSpy sent(state.get(), &ConversationState::sent);
        QSignalSpy shown(state.get(), &ConversationState::sentShown);
        QSignalSpy failed(state.get(), &ConversationState::failed);
        // Empty text with nothing pending sends nothing, and sending stays false.
        state->send(QString());
        QVERIFY(!state->sending());
        state->send(QStringLiteral("سلام"));
        QVERIFY(state->sending());
        QTRY_VERIFY(!state->sending());
        QCOMPARE(requestsTo(Messages, "POST"), 1);
        // A 200 gives one sent and one sentShown; a 500 gives one failure instead.
        QCOMPARE(sent.size(), status == 200 ? 1 : 0);
        QCOMPARE(shown.size(), sent.size());
        QCOMPARE(failed.size(), 1 - sent.size());
        // Only a successful send reloads, adding a second GET.
        QCOMPARE(requestsTo(Messages, "GET"), status == 200 ? 2 : 1);
        // sent carries true for a text message.
        if (!sent.isEmpty())
            QVERIFY(sent.first().first().toBool());
    }

    // A take becomes the pending file, which is uploaded and then gone; a discarded take
    // leaves nothing behind.
    void aVoiceTakeIsSentAsAFile()
    {
        server->on("GET", Messages, FakeResponse::json(messages(1, 1)));
        server->on("POST", Messages + "/attachment", FakeResponse::json(Json::object()));
        const std::unique_ptr<ConversationState> state = made();
        QSignalSpy pending(state.get(), &ConversationState::pendingChanged);

        // Recording starts asynchronously, so the test waits for it.
        state->startRecording();
        QTRY_VERIFY(state->recording());
        const QString discarded = *state->recordingFile();
        // Passing true discards the take: nothing is pending, its file is removed, and the
        // recorder logs a cancel.
        state->stopRecording(true);
        QTRY_VERIFY(!state->recording());
        QVERIFY(!state->pendingBytes());
        QVERIFY(!QFile::exists(discarded));
        QCOMPARE(recorderLog->cancels, 1);

        state->startRecording();
        QTRY_VERIFY(state->recording());
        // Waits until at least a second of recording has been counted.
        QTRY_VERIFY(state->recordSeconds() >= 1);
        // Stopping normally keeps the take as a pending file named "voice-…"; only this take
        // changed the pending state.
        state->stopRecording();
        QTRY_VERIFY(!state->recorderBusy());
        QVERIFY(state->pendingBytes());
        QVERIFY(state->pendingName()->startsWith(QStringLiteral("voice-")));
        QCOMPARE(pending.size(), 1);

        QSignalSpy sent(state.get(), &ConversationState::sent);
        // Empty text with a pending file sends the file, and sent carries false.
        state->send(QString());
        QTRY_VERIFY(!state->sending());
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent.first().first().toBool());
        QVERIFY(!state->pendingBytes());
        // Two requests follow the upload, so it sits third from the end; it has a single part.
        const FakeRequest upload = server->requests().at(server->requestCount() - 3);
        QCOMPARE(upload.path, Messages + "/attachment");
        QCOMPARE(upload.parts.size(), 1);
    }

    void aRefusedMicrophoneIsAFailure()
    {
        // With the microphone refused, starting fails, points to the microphone settings, and
        // never starts the recorder.
        recorderSetup->permission = false;
        const std::unique_ptr<ConversationState> state = made();
        QSignalSpy failed(state.get(), &ConversationState::failed);
        state->startRecording();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!state->recorderBusy());
        QVERIFY(!state->recording());
        QVERIFY(state->showMicSettings());
        QCOMPARE(recorderLog->starts, 0);
    }

    // A state deleted while its requests run ends them; none of them touches it afterwards.
    void aStateDeletedMidRequestIsLeftAlone()
    {
        // Held messages keep start's requests in flight; the test waits until two have reached the
        // server.
        server->on("GET", Messages, FakeResponse::held(JsonText::dump(messages(1, 3)), 0, true, "application/json"));
        std::unique_ptr<ConversationState> state = made();
        state->start();
        QVERIFY(server->waitForRequests(2));
        // The state is destroyed while its answers are held; after their release, every road must
        // still settle.
        state.reset();
        server->releaseHeld();
        QVERIFY2(settleRoads(), qPrintable(roadsInFlight()));
    }
};

QTEST_GUILESS_MAIN(ConversationStateTest)
#include "tst_conversationstate.moc"
