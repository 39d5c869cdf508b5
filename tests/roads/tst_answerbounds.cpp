#include <QtTest>

#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include "TuningScope.h"
#include "FakeServer.h"
#include "RoadHarness.h"
#include "RoadIdle.h"
#include "TestApp.h"
#include "TestLauncher.h"

#include "Chat/AttachmentTile.h"
#include "Chat/ChatApi.h"
#include "Component/LearningFileTile.h"
#include "Platform/PrivateFiles.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/BranchAdminApi.h"
#include "Server/GetData.h"
#include "Server/LearningApi.h"
#include "Server/VerificationRequest.h"

using namespace std::chrono_literals;

namespace {

const QString Token = QStringLiteral("bounds-token");

// Every answer of these tests is bounded by this many bytes: the roads' own limits are tens of
// MiB, and the reader treats a small limit exactly as a large one.
constexpr qint64 Limit = 64 * 1024;

// Longer than any wait of a bounded answer, shorter than every road's own deadline but the
// verification road's (whose time-out text differs from the bound's anyway).
constexpr int Prompt = 20000;

// Past the 10 MiB where Qt's own guard gives up on so compressible a body by default.
constexpr qint64 PastQtsCheck = 12LL * 1024 * 1024;

// A JSON object of exactly `size` bytes.
QByteArray jsonOfSize(qint64 size)
{
    const QByteArray open = R"({"a":")";
    const QByteArray close = R"("})";
    return open + QByteArray(size - open.size() - close.size(), 'x') + close;
}

// `body` compressed by the test, since the server holds back what it compresses itself until
// the end: a zlib stream less its length prefix, sent whole or with its last byte (of the
// checksum) held back.
FakeResponse deflated(const QByteArray &body, QByteArray type, bool whole)
{
    QByteArray stream = qCompress(body).mid(4);
    const qsizetype sent = stream.size() - (whole ? 0 : 1);
    return FakeResponse::held(std::move(stream), sent, false, std::move(type)).withHeader("Content-Encoding", "deflate");
}

// A body that says it is compressed and is not, half of it sent, then held.
FakeResponse undecodable(QByteArray type)
{
    return FakeResponse::held(QByteArray(4096, '#'), 2048, false, std::move(type)).withHeader("Content-Encoding", "deflate");
}

// A JSON type the server compresses for a client that accepts it (Qt's does), and one it sends
// as it is.
const QByteArray CompressedType = "application/json";
const QByteArray PlainType = "application/hal+json";

// The ways an answer of `body` comes: "announced" with its length; "compressed" announcing
// only the compressed length; "streamed compressed" with no length; "held" keeping its last
// byte back, and so never ending on its own: only a reader that counts as it reads stops it.
FakeResponse answerOf(const QString &kind, QByteArray body)
{
    if (kind == "announced")
        return FakeResponse::bytes(std::move(body), 200, PlainType);
    if (kind == "compressed")
        return FakeResponse::bytes(std::move(body), 200, CompressedType);
    if (kind == "streamed compressed") {
        const qsizetype size = body.size();
        return FakeResponse::held(std::move(body), size, false, CompressedType);
    }
    if (kind == "held") {
        const qsizetype size = body.size();
        return FakeResponse::held(body + 'z', size, false, PlainType);
    }
    return deflated(body, PlainType, false);
}

struct Ending {
    bool done = false;
    QString failure;       // empty on success
    QByteArray body;       // of the branch-admin road's answer
};

// One request of the named road; its failure's text, whatever type each road throws.
QCoro::Task<> askRoad(QString road, QWidget *page, std::shared_ptr<Ending> ending)
{
    try {
        if (road == "main") {
            JsonHttpClient client(Addresses::BaseUrl + "api/x", {});
            const JsonQuery query = Json::object();
            co_await client.sendJsonRequestGet(query, page, false);
        } else if (road == "verification") {
            // Its deadline out of the way: only the answer ends the request, however slow the machine.
            const VerificationRoad verification{10min, "timeout", "connection", "failed"};
            const Json body = Json::object();
            co_await Verification::post(verification, QStringLiteral("api/verify"), body);
        } else if (road == "branch admin") {
            const BranchAdminApi::Answer answer = co_await BranchAdminApi::get(BranchAdminApi::EmployeesPath);
            ending->body = answer.body;
        } else if (road == "learning") {
            co_await LearningApi::request(page, QStringLiteral("GET"), QStringLiteral("/api/learning/x"));
        } else {
            ChatApi api(page);
            co_await api.messages(QStringLiteral("/api/chat/classes/1/messages"));
        }
    } catch (const RequestFailure &e) {
        ending->failure = e.message;
    } catch (const std::exception &e) {
        ending->failure = QStringLiteral("unexpected: ") + QString::fromUtf8(e.what());
    }
    ending->done = true;
}

const char *const Roads[] = {"main", "verification", "branch admin", "learning", "chat"};

// The download roads: the learning-file tile (a session task's file, a class's file) and a
// chat attachment; each with its text for a file past its limit and for a broken download.
struct DownloadRoad {
    const char *name;
    QString path;
    QString tooLarge;
    QString broken;
};

const QList<DownloadRoad> &downloadRoads()
{
    static const QList<DownloadRoad> roads = {
        {"task file", QStringLiteral("/api/learning/classes/3/tasks/9/download"), LearningFileTile::TaskFileTooLargeText,
         LearningFileTile::IncompleteText},
        {"class file", QStringLiteral("/api/portal/classes/3/files/9/download"), LearningFileTile::TooLargeText,
         LearningFileTile::IncompleteText},
        {"chat attachment", QStringLiteral("/api/chat/attachments/9"), ChatApi::TooLargeText, ChatApi::ConnectionText},
    };
    return roads;
}

const DownloadRoad &downloadRoad(const QString &name)
{
    for (const DownloadRoad &road : downloadRoads()) {
        if (name == QLatin1String(road.name))
            return road;
    }
    qFatal("no download road %s", qPrintable(name));
}

} // namespace

// What a server may send is bounded on every road: a JSON answer by its size, a download by
// its size and by its stall time, and a failed download leaves no file behind.
class AnswerBoundsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestApp> app;
    // Every answer bounded small, so a test need not send megabytes.
    std::optional<TuningScope> limits;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    TestLauncher *launcher = nullptr;
    QPointer<QWidget> page;
    std::unique_ptr<ChatApi> chat;

    QStringList privateFiles() const
    {
        return QDir(PrivateFiles::temporaryFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    std::shared_ptr<Ending> ask(const QString &road)
    {
        auto ending = std::make_shared<Ending>();
        askRoad(road, page, ending);
        return ending;
    }

    // A tile of the road's file named `fileName`, tapped.
    QWidget *tapDownload(const DownloadRoad &road, const QString &fileName)
    {
        if (road.path.startsWith(QLatin1String("/api/chat/"))) {
            AttachmentTile::Inputs inputs;
            inputs.fileName = fileName;
            inputs.contentType = QStringLiteral("application/pdf");
            ChatApi *api = chat.get();
            const QString path = road.path;
            inputs.loader = [api, path] { return api->download(path); };
            auto *attachment = new AttachmentTile(std::move(inputs), page);
            page->layout()->addWidget(attachment);
            attachment->show();
            attachment->_handleTap();
            return attachment;
        }
        const LearningFileEntry entry = {{"title", "تمرین"}, {"file", road.path.toStdString()}, {"fileName", fileName.toStdString()}};
        auto *learning = new LearningFileTile(entry, page);
        page->layout()->addWidget(learning);
        learning->show();
        learning->open();
        return learning;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        QVERIFY(server->isListening());
        Addresses::setBaseUrlForTests(server->baseUrl());
        folder = std::make_unique<QTemporaryDir>();
        PrivateFiles::setTemporaryRootForTests(folder->path());
        launcher = TestLauncher::install();
        limits.emplace();
        (*limits)->answerLimit = Limit;
        app->credentials().values[AccessTokenKey] = Token;
        app->preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        page = makePage();
        new QVBoxLayout(page);
        app->setPage(page);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
        chat = std::make_unique<ChatApi>(page);
    }
    void cleanup()
    {
        chat.reset();
        app.reset();
        server.reset();
        limits.reset();
        PrivateFiles::setTemporaryRootForTests({});
        folder.reset();
    }

    void jsonAnswerPastItsLimitFailsAtOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kind");
        for (const char *road : Roads) {
            for (const char *kind : {"announced", "compressed", "held", "held compressed"})
                QTest::addRow("%s, %s", road, kind) << QString::fromLatin1(road) << QString::fromLatin1(kind);
        }
    }
    void jsonAnswerPastItsLimitFailsAtOnce()
    {
        QFETCH(QString, road);
        QFETCH(QString, kind);
        const FakeResponse answer = answerOf(kind, jsonOfSize(Limit + 1));
        server->setFallback([answer](const FakeRequest &) { return answer; });

        const auto ending = ask(road);
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
        QCOMPARE(ending->failure, AnswerReader::TooLargeText);
        if (road == "main")
            QTRY_COMPARE(app->errorToasts(), QStringList{AnswerReader::TooLargeText});
    }

    void jsonAnswerAtItsLimitIsRead_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kind");
        for (const char *road : Roads) {
            for (const char *kind : {"announced", "compressed", "streamed compressed"})
                QTest::addRow("%s, %s", road, kind) << QString::fromLatin1(road) << QString::fromLatin1(kind);
        }
    }
    void jsonAnswerAtItsLimitIsRead()
    {
        QFETCH(QString, road);
        QFETCH(QString, kind);
        const FakeResponse answer = answerOf(kind, jsonOfSize(Limit));
        server->setFallback([answer](const FakeRequest &) { return answer; });

        const auto ending = ask(road);
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
        QCOMPARE(ending->failure, QString());
    }

    // Qt refuses on its own a compressed answer that decodes past 10 MiB at a high ratio, and
    // then leaves the reply hanging or hands on whatever it had: the road's limit must be the
    // one that counts, and Qt's guard stays above every limit of the roads. Cheap, since so
    // compressible a body is a few KiB on the wire and one past the limit is refused before
    // it is read; a body past what is held in memory waits on disk and is read back whole.
    void compressedAnswerPastQtsOwnCheck_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("past");
        for (const char *road : Roads) {
            for (const char *kind : {"compressed", "held compressed"})
                QTest::addRow("%s, %s, past", road, kind) << QString::fromLatin1(road) << QString::fromLatin1(kind) << true;
        }
        // Read whole, without a JSON decoder that would take long under the sanitizers.
        for (const char *kind : {"compressed", "streamed compressed", "announced"})
            QTest::addRow("branch admin, %s, at", kind) << QStringLiteral("branch admin") << QString::fromLatin1(kind) << false;
    }
    void compressedAnswerPastQtsOwnCheck()
    {
        TuningScope tuning;
        QFETCH(QString, road);
        QFETCH(QString, kind);
        QFETCH(bool, past);
        tuning->answerLimit = 0;
        QNetworkRequest prepared;
        AnswerReader::prepare(prepared);
        for (const qint64 limit : {AnswerReader::JsonLimit, LearningFileTile::FileLimit, LearningFileTile::TaskFileLimit,
                                   ChatApi::AttachmentLimit}) {
            QVERIFY(limit <= AnswerReader::LargestDownload || limit == AnswerReader::JsonLimit);
            QVERIFY(prepared.decompressedSafetyCheckThreshold() > limit);
        }
        static_assert(PastQtsCheck > AnswerReader::InMemory);

        tuning->answerLimit = PastQtsCheck;
        const qint64 size = PastQtsCheck + (past ? 1 : 0);
        const QByteArray body = jsonOfSize(size);
        const FakeResponse answer = answerOf(kind, body);
        server->setFallback([answer](const FakeRequest &) { return answer; });

        const auto ending = ask(road);
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
        QCOMPARE(ending->failure, past ? AnswerReader::TooLargeText : QString());
        if (!past)
            QVERIFY(ending->body == body);
        // Nothing of the answer waits on disk once it was read or refused.
        QCOMPARE(privateFiles(), QStringList());
    }

    // A body the server compresses itself is read whole at any size, however Qt's decoder
    // splits it.
    void serverCompressedBodyIsReadWhole_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("one past what is held in memory") << AnswerReader::InMemory + 1;
        QTest::newRow("one past a whole MiB") << 5LL * 1024 * 1024 + 1;
        QTest::newRow("a byte short of the limit") << PastQtsCheck - 1;
        QTest::newRow("at the limit") << PastQtsCheck;
    }
    void serverCompressedBodyIsReadWhole()
    {
        TuningScope tuning;
        QFETCH(qint64, size);
        tuning->answerLimit = PastQtsCheck;
        const QByteArray body = jsonOfSize(size);
        const FakeResponse answer = answerOf(QStringLiteral("compressed"), body);
        server->setFallback([answer](const FakeRequest &) { return answer; });

        const auto ending = ask(QStringLiteral("branch admin"));
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
        QCOMPARE(ending->failure, QString());
        QCOMPARE(ending->body.size(), size);
        QVERIFY(ending->body == body);
    }

    // A good status whose body Qt cannot decode is a broken transfer, never the answer.
    void undecodableAnswerIsBroken_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("failure");
        QTest::newRow("main") << "main" << JsonHttpClient::ConnectionText;
        QTest::newRow("verification") << "verification" << "connection";
        QTest::newRow("branch admin") << "branch admin" << JsonHttpClient::ConnectionText;
        QTest::newRow("learning") << "learning" << LearningApi::ConnectionText;
        QTest::newRow("chat") << "chat" << ChatApi::ConnectionText;
    }
    void undecodableAnswerIsBroken()
    {
        QFETCH(QString, road);
        QFETCH(QString, failure);
        server->setFallback([](const FakeRequest &) { return undecodable(PlainType); });
        const auto ending = ask(road);
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
        QCOMPARE(ending->failure, failure);
    }

    void downloadBounds_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("answer");
        for (const DownloadRoad &road : downloadRoads()) {
            for (const char *answer : {"at the limit", "at the limit, streamed", "at the limit, compressed",
                                       "past, announced", "past, held", "past, held compressed",
                                       "past Qt's own check, compressed", "stalled", "cut half way",
                                       "not decodable"})
                QTest::addRow("%s %s", road.name, answer) << QString::fromLatin1(road.name) << QString::fromLatin1(answer);
        }
    }
    void downloadBounds()
    {
        TuningScope tuning;
        QFETCH(QString, road);
        QFETCH(QString, answer);
        const DownloadRoad &download = downloadRoad(road);
        const QByteArray type = "application/pdf";
        QString failure = download.tooLarge; // empty: the whole file opens
        FakeResponse response;
        if (answer == "at the limit") {
            response = FakeResponse::bytes(QByteArray(Limit, 'a'), 200, type);
            failure.clear();
        } else if (answer == "at the limit, streamed") {
            response = FakeResponse::held(QByteArray(Limit, 'a'), Limit, false, type);
            failure.clear();
        } else if (answer == "at the limit, compressed") {
            response = deflated(QByteArray(Limit, 'a'), type, true);
            failure.clear();
        } else if (answer == "past, announced") {
            response = FakeResponse::bytes(QByteArray(Limit + 1, 'a'), 200, type);
        } else if (answer == "past, held") {
            response = FakeResponse::held(QByteArray(Limit + 2, 'a'), Limit + 1, false, type);
        } else if (answer == "past, held compressed") {
            response = deflated(QByteArray(Limit + 1, 'a'), type, false);
        } else if (answer == "past Qt's own check, compressed") {
            // Past the 10 MiB where Qt gives up on so compressible a body: a few KiB on the wire,
            // refused before it is read.
            constexpr qint64 large = 12LL * 1024 * 1024;
            tuning->answerLimit = large;
            response = deflated(QByteArray(large + 1, 'a'), type, true);
        } else if (answer == "stalled") {
            // A quarter of the file, then nothing: it ends after its stall time.
            response = FakeResponse::held(QByteArray(Limit / 2, 's'), Limit / 4, true, type);
            tuning->fileStall = 300ms;
            tuning->chatDownloadStall = 300ms;
            failure = download.broken;
        } else if (answer == "cut half way") {
            response = FakeResponse::cutOff(QByteArray(Limit / 2, 'c'));
            failure = download.broken;
        } else {
            response = undecodable(type);
            failure = download.broken;
        }
        server->setFallback([response](const FakeRequest &) { return response; });

        const std::unique_ptr<QWidget> tile(tapDownload(download, QStringLiteral("notes.pdf")));
        if (failure.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(launcher->launches().size(), 1, Prompt);
            QCOMPARE(QFileInfo(launcher->launches().first().toLocalFile()).size(), Limit);
            QVERIFY(app->errorToasts().isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(app->errorToasts(), QStringList{failure}, Prompt);
            QVERIFY(launcher->launches().isEmpty());
            // Nothing of a failed download stays on disk.
            QCOMPARE(privateFiles(), QStringList());
        }
        QCOMPARE(requestsTo(*server, "GET", download.path).size(), 1);
    }

    void typeNotOpenedIsNotFetched_data()
    {
        QTest::addColumn<QString>("road");
        for (const DownloadRoad &road : downloadRoads())
            QTest::newRow(road.name) << QString::fromLatin1(road.name);
    }
    void typeNotOpenedIsNotFetched()
    {
        QFETCH(QString, road);
        server->setFallback([](const FakeRequest &) { return FakeResponse::bytes("MZ", 200); });
        const std::unique_ptr<QWidget> tile(tapDownload(downloadRoad(road), QStringLiteral("setup.exe")));
        QTRY_COMPARE(app->errorToasts(), QStringList{QString::fromUtf8(PrivateFiles::NoApplicationText)});
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(privateFiles(), QStringList());
    }
};

QTEST_MAIN(AnswerBoundsTest)
#include "tst_answerbounds.moc"
