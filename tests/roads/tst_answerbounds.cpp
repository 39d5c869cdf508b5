#include <QtTest>

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#if defined(HAVE_BROTLI_ENCODER)
#include <brotli/encode.h>
#endif
#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#endif

#include "TuningScope.h"
#include "FakeServer.h"
#include "RoadHarness.h"
#include "RoadIdle.h"
#include "TestApp.h"
#include "TestLauncher.h"

#include "Chat/AttachmentTile.h"
#include "Server/ChatApi.h"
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
    return FakeResponse::held(std::move(stream), sent, false, std::move(type))
        .withHeader("Content-Encoding", "deflate");
}

// A body that says it is compressed and is not, half of it sent, then held.
FakeResponse undecodable(QByteArray type)
{
    return FakeResponse::held(QByteArray(4096, '#'), 2048, false, std::move(type))
        .withHeader("Content-Encoding", "deflate");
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
    QString failure; // empty on success
    QByteArray body; // of the branch-admin road's answer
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

// `body` as a quality-11 brotli stream of the given window: so compressible a body that it
// decodes in few, large steps. Kept, since compressing takes longer than sending.
QByteArray brotli(const QByteArray &body, int window)
{
#if defined(HAVE_BROTLI_ENCODER)
    static QHash<QPair<QByteArray, int>, QByteArray> made;
    const auto key = qMakePair(QCryptographicHash::hash(body, QCryptographicHash::Sha1), window);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QByteArray stream(qsizetype(BrotliEncoderMaxCompressedSize(size_t(body.size()))), Qt::Uninitialized);
    size_t size = size_t(stream.size());
    if (!BrotliEncoderCompress(11, window, BROTLI_MODE_GENERIC, size_t(body.size()),
                               reinterpret_cast<const uint8_t *>(body.constData()), &size,
                               reinterpret_cast<uint8_t *>(stream.data())))
        qFatal("brotli could not compress");
    stream.truncate(qsizetype(size));
    made.insert(key, stream);
    return stream;
#else
    Q_UNUSED(body);
    Q_UNUSED(window);
    return {};
#endif
}

// A server that answers every request with the same bytes as they stand, framing and all, then
// ends the connection cleanly or with a reset: the framings a real HTTP server never sends.
class RawServer : public QObject
{
public:
    RawServer(QByteArray answer, bool reset) : _answer(std::move(answer)), _reset(reset)
    {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    _request += socket->readAll();
                    if (!_request.contains("\r\n\r\n") || _answered)
                        return;
                    _answered = true;
                    socket->write(_answer);
                    socket->flush();
                    socket->waitForBytesWritten(5000);
#if defined(Q_OS_UNIX)
                    if (_reset) {
                        const linger abrupt{1, 0};
                        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                    }
#endif
                    socket->close();
                    socket->deleteLater();
                });
            }
        });
    }
    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort());
    }

private:
    QTcpServer _server;
    QByteArray _answer;
    bool _reset;
    QByteArray _request;
    bool _answered = false;
};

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
        {"task file", QStringLiteral("/api/learning/classes/3/tasks/9/download"),
         LearningFileTile::TaskFileTooLargeText, LearningFileTile::IncompleteText},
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

    // A tile of the road's file named `fileName` (of the stated `size`, where its record has one), tapped.
    QWidget *tapDownload(const DownloadRoad &road, const QString &fileName, std::optional<qint64> size = std::nullopt)
    {
        if (road.path.startsWith(QLatin1String("/api/chat/"))) {
            AttachmentTile::Inputs inputs;
            inputs.fileName = fileName;
            inputs.contentType = QStringLiteral("application/pdf");
            ChatApi *api = chat.get();
            const QString path = road.path;
            inputs.loader = [api, path, size] { return api->download(path, size); };
            auto *attachment = new AttachmentTile(std::move(inputs), page);
            page->layout()->addWidget(attachment);
            attachment->show();
            attachment->_handleTap();
            return attachment;
        }
        const LearningFileEntry entry = {
            {"title", "تمرین"}, {"file", road.path.toStdString()}, {"fileName", fileName.toStdString()}};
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

        const LogCapture log;
        const auto ending = ask(road);
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
        QCOMPARE(ending->failure, AnswerReader::TooLargeText);
        // The reply it aborted is never read again.
        QCOMPARE(log.linesStartingWith(QStringLiteral("QIODevice::read")), QStringList());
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

    // A compressed answer that decodes past 10 MiB at a high ratio (where Qt's own decoder
    // would give up) is read to the road's limit and refused one byte past it. Cheap, since so
    // compressible a body is a few KiB on the wire and one past the limit is refused before
    // it is read; a body past what is held in memory waits on disk and is read back whole.
    void compressedAnswerPastQtsOwnCheck_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("past");
        for (const char *road : Roads) {
            for (const char *kind : {"compressed", "held compressed"})
                QTest::addRow("%s, %s, past", road, kind)
                    << QString::fromLatin1(road) << QString::fromLatin1(kind) << true;
        }
        // Read whole, without a JSON decoder that would take long under the sanitizers.
        for (const char *kind : {"compressed", "streamed compressed", "announced"})
            QTest::addRow("branch admin, %s, at", kind)
                << QStringLiteral("branch admin") << QString::fromLatin1(kind) << false;
    }
    void compressedAnswerPastQtsOwnCheck()
    {
        TuningScope tuning;
        QFETCH(QString, road);
        QFETCH(QString, kind);
        QFETCH(bool, past);
        for (const qint64 limit :
             {LearningFileTile::FileLimit, LearningFileTile::TaskFileLimit, ChatApi::AttachmentLimit})
            QVERIFY(limit <= AnswerReader::LargestDownload);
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
        QTest::newRow("verification") << "verification"
                                      << "connection";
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
                                       "past Qt's own check, compressed", "stalled", "cut half way", "not decodable"})
                QTest::addRow("%s %s", road.name, answer)
                    << QString::fromLatin1(road.name) << QString::fromLatin1(answer);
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

    // Every byte arrives whatever coding the server picks: brotli at the sizes and windows
    // where a decoder that stops once a read filled its room drops the end (a body between
    // 2^window and 2^(window + 1) that compresses to almost nothing), on the JSON road and on
    // every download road. The client offers exactly what it decodes.
    void brotliBodyArrivesWhole_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("window");
        const std::pair<qint64, int> cases[] = {{4LL * 1024 * 1024 + 1, 22},
                                                {5LL * 1024 * 1024 + 1, 22},
                                                {512 * 1024 + 1, 19},
                                                {16LL * 1024 * 1024 + 7, 22},
                                                {16LL * 1024 * 1024 + 7, 19}};
        for (const char *road : {"branch admin", "task file", "class file", "chat attachment"}) {
            for (const auto &[size, window] : cases)
                QTest::addRow("%s, %lld bytes, window %d", road, size, window)
                    << QString::fromLatin1(road) << size << window;
        }
    }
    void brotliBodyArrivesWhole()
    {
#if !defined(HAVE_BROTLI_ENCODER)
        QSKIP("needs brotli's encoder");
#endif
        TuningScope tuning;
        QFETCH(QString, road);
        QFETCH(qint64, size);
        QFETCH(int, window);
        tuning->answerLimit = 0;
        const QByteArray body = jsonOfSize(size);
        const FakeResponse answer =
            FakeResponse::bytes(brotli(body, window), 200,
                                road == "branch admin" ? PlainType : QByteArray("application/pdf"))
                .withHeader("Content-Encoding", "br");
        server->setFallback([answer](const FakeRequest &) { return answer; });

        if (road == "branch admin") {
            const auto ending = ask(road);
            QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
            QCOMPARE(ending->failure, QString());
            QCOMPARE(ending->body.size(), size);
            QVERIFY(ending->body == body);
        } else {
            const std::unique_ptr<QWidget> tile(tapDownload(downloadRoad(road), QStringLiteral("notes.pdf"), size));
            QTRY_COMPARE_WITH_TIMEOUT(launcher->launches().size(), 1, Prompt);
            QFile file(launcher->launches().first().toLocalFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.size(), size);
            QVERIFY(file.readAll() == body);
            QVERIFY(app->errorToasts().isEmpty());
        }
        QCOMPARE(server->lastRequest().header("Accept-Encoding"), QByteArray("br, gzip, deflate"));
    }

    // A coded body is the answer only once its stream ended, and a coding the client does not
    // decode is never taken for plain bytes.
    void codedBodyNotWholeIsBroken_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("wire");
        const QByteArray body = jsonOfSize(Limit / 2);
        const QByteArray zlib = qCompress(body).mid(4);
        QTest::newRow("deflate cut before its end") << QByteArray("deflate") << zlib.left(zlib.size() - 5);
        QTest::newRow("deflate with bytes after its end") << QByteArray("deflate") << zlib + "tail";
        QTest::newRow("a coding the client does not decode") << QByteArray("compress") << body;
#if defined(HAVE_BROTLI_ENCODER)
        const QByteArray br = brotli(body, 22);
        QTest::newRow("brotli cut before its end") << QByteArray("br") << br.left(br.size() - 1);
#endif
    }
    void codedBodyNotWholeIsBroken()
    {
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, wire);
        const FakeResponse answer = FakeResponse::bytes(wire, 200, PlainType).withHeader("Content-Encoding", coding);
        server->setFallback([answer](const FakeRequest &) { return answer; });
        const auto ending = ask(QStringLiteral("branch admin"));
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, Prompt);
        QCOMPARE(ending->failure, JsonHttpClient::ConnectionText);
    }

    // A download is the file only where something proves it whole: its length, its last chunk,
    // the end of its coding, or the size its record states. Qt takes a reset for a clean end
    // and a chunk size it cannot read for the last chunk, so a body that ends with its
    // connection is taken only at its stated size, and a page is never taken for a file.
    void downloadNotProvenWholeIsRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("opens");
        const QByteArray file(3000, 'f');
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n";
        const QByteArray untilClose = head + "Connection: close\r\n\r\n";
        const QByteArray page = "<html><body>sign in to the network</body></html>";
        for (const char *road : {"task file", "chat attachment"}) {
            const bool stated = road == QByteArray("chat attachment");
            QTest::addRow("%s, ends with its connection", road) << road << untilClose + file << false << stated;
            QTest::addRow("%s, cut by a reset", road) << road << untilClose + file.left(1000) << true << false;
            for (const char *chunkSize : {"ffffffffffffffff", "8000000000000000"})
                QTest::addRow("%s, chunk size %s", road, chunkSize)
                    << road << head + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + "\r\n" + file + "\r\n0\r\n\r\n"
                    << false << false;
            QTest::addRow("%s, an HTML page", road)
                << road
                << "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       QByteArray::number(page.size()) + "\r\n\r\n" + page
                << false << false;
        }
        QTest::newRow("chat attachment, not its stated size")
            << "chat attachment" << head + "Content-Length: 1000\r\n\r\n" + file.left(1000) << false << false;
        QTest::newRow("chat attachment, its stated size")
            << "chat attachment" << head + "Content-Length: 3000\r\n\r\n" + file << false << true;
    }
    void downloadNotProvenWholeIsRefused()
    {
        QFETCH(QString, road);
        QFETCH(QByteArray, wire);
        QFETCH(bool, reset);
        QFETCH(bool, opens);
        RawServer raw(wire, reset);
        Addresses::setBaseUrlForTests(raw.baseUrl());
        const DownloadRoad &download = downloadRoad(road);
        const std::unique_ptr<QWidget> tile(tapDownload(download, QStringLiteral("notes.pdf"), 3000));
        if (opens) {
            QTRY_COMPARE_WITH_TIMEOUT(launcher->launches().size(), 1, Prompt);
            QCOMPARE(QFileInfo(launcher->launches().first().toLocalFile()).size(), 3000);
            QVERIFY(app->errorToasts().isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(app->errorToasts(), QStringList{download.broken}, Prompt);
            QVERIFY(launcher->launches().isEmpty());
            QCOMPARE(privateFiles(), QStringList());
        }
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
