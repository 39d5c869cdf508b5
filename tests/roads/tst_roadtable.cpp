#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>

#include "Platform/PrivateFiles.h"
#include "TuningScope.h"
#include "Activity/FirstPages.h"
#include "Server/ChatApi.h"
#include "FakeServer.h"
#include "Platform/CredentialStore.h"
#include "Server/AccountSession.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/BranchAdminApi.h"
#include "Server/GetData.h"
#include "Server/LearningApi.h"
#include "Server/LearningDownload.h"
#include "Server/UnreadCount.h"
#include "Server/UpdateCheck.h"
#include "Server/VerificationRequest.h"
#include "TestApp.h"

using namespace std::chrono_literals;
using Kind = RequestFailure::Kind;

// Every road through every way a request can fail, against the same server: what the caller
// gets (the text, the failure's kind) and whether the session ends.
namespace {

const QString ServerText = QStringLiteral("پیام سرور");
constexpr int NoKind = -1;
constexpr auto Stall = 700ms;   // the deadline of a stall row
constexpr auto Ample = 20000ms; // every other row's, out of the way

// What one road's call ended with.
struct Ending {
    bool done = false;
    QString text; // the failure's message; "status N" for an answer the road hands over; "" for none
    int kind = NoKind;
};

// Tokens no log line may carry: each row's session, and the newer one of a late 401.
const QString Token = QStringLiteral("tok-7Hq2-never-logged");
const QString NewerToken = QStringLiteral("tok-9Zx4-never-logged");

// Every line the client logs while the table runs, whatever its category.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;
void keepLine(QtMsgType type, const QMessageLogContext &context, const QString &line)
{
    g_log.append(line);
    if (g_previousHandler)
        g_previousHandler(type, context, line);
}

// A server whose answer never gets past its header: a status line, then one header line that
// grows for as long as the client reads it. Qt shows nothing of a header until it ends, so to
// the client this is a server that says nothing, however many bytes it sends. It sends a little
// every few milliseconds: Qt's network thread reads a header byte by byte, and goes on reading
// what has come even after the request was aborted, before it closes the connection or sends
// any other request (under Wine it reads slower than a few KiB every 5 ms come, and so never
// stopped while they came). It counts the connections it is asked on and those the client has
// closed; `feeding` stops the header.
class EndlessHeaderServer : public QTcpServer
{
public:
    EndlessHeaderServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    ++closed;
                    socket->deleteLater();
                });
                auto *feed = new QTimer(socket);
                feed->setInterval(5);
                connect(feed, &QTimer::timeout, socket, [this, socket] {
                    static const QByteArray piece(256, 'a');
                    if (feeding && socket->state() == QAbstractSocket::ConnectedState &&
                        socket->bytesToWrite() < 4 * piece.size())
                        socket->write(piece);
                });
                connect(socket, &QTcpSocket::readyRead, socket, [socket, feed] {
                    socket->readAll();
                    if (feed->isActive())
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Padding: ");
                    feed->start();
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
    int connections = 0;
    int closed = 0;
    bool feeding = true;
};

QString statusText(int status)
{
    return QStringLiteral("status %1").arg(status);
}

QCoro::Task<> runRoad(QString road, QPointer<QWidget> page, bool stall, bool unwritable, std::shared_ptr<Ending> ending)
{
    const std::chrono::milliseconds deadline = stall ? std::chrono::milliseconds(Stall) : Ample;
    try {
        if (road == "main") {
            JsonHttpClient client(Addresses::BaseUrl + "api/x", {});
            const JsonQuery query = Json::object();
            co_await client.sendJsonRequestGet(query, page, false);
        } else if (road == "learning") {
            co_await LearningApi::request(page, QStringLiteral("GET"), QStringLiteral("/api/learning/x"));
        } else if (road == "chat") {
            ChatApi api(page);
            co_await api.messages(QStringLiteral("/api/chat/classes/1/messages"));
        } else if (road == "branch admin") {
            const BranchAdminApi::Answer answer = co_await BranchAdminApi::get(BranchAdminApi::EmployeesPath);
            ending->text = statusText(answer.status);
        } else if (road == "verification") {
            const VerificationRoad verification{deadline, "timeout", "connection", "failed"};
            const Json body = Json::object();
            co_await Verification::post(verification, QStringLiteral("api/verify"), body);
        } else if (road == "update check") {
            const std::optional<QUrl> url =
                UpdateCheck::address(Addresses::BaseUrl, "institute", "windows", "website", 5);
            const std::optional<Json> answer =
                co_await UpdateCheck::fetch(*url, "institute", "windows", "website", int(deadline.count()));
            ending->text = answer ? QStringLiteral("an answer") : QString();
        } else if (road == "unread poll") {
            const std::optional<int> count = co_await UnreadCount::fetch(deadline);
            ending->text = count ? QString::number(*count) : QString();
        } else if (road == "download") {
            LearningDownload::Order order;
            order.path = QStringLiteral("/api/portal/classes/1/files/2/download");
            order.createFile = [unwritable] {
                if (!unwritable)
                    return PrivateFiles::createFile(QStringLiteral("file.pdf"));
                // A file that takes no byte: its write fails with the system's own (English) reason.
                auto file = std::make_unique<QFile>(PrivateFiles::temporaryFolder() + QStringLiteral("/taken.pdf"));
                if (!file->open(QIODevice::WriteOnly))
                    throw std::runtime_error("no file to make");
                file->close();
                if (!file->open(QIODevice::ReadOnly))
                    throw std::runtime_error("no file to read");
                return file;
            };
            order.limit = 1024LL * 1024 * 1024;
            order.tooLargeText = QStringLiteral("file too large");
            order.connect = deadline;
            order.stall = deadline;
            order.total = Ample;
            const LearningDownload::Outcome outcome = co_await LearningDownload::fetch(page, std::move(order));
            ending->text = outcome.failure.value_or(QString());
        }
    } catch (const RequestFailure &e) {
        ending->text = e.message;
        ending->kind = int(e.kind);
    } catch (const std::exception &e) {
        ending->text = QStringLiteral("unexpected: ") + QString::fromUtf8(e.what());
    }
    ending->done = true;
}

} // namespace

class RoadTableTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QTemporaryDir> folder;

private Q_SLOTS:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(keepLine); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        folder = std::make_unique<QTemporaryDir>();
        PrivateFiles::setTemporaryRootForTests(folder->path());
    }
    void cleanup()
    {
        server.reset();
        folder.reset();
    }

    void everyRoadFailsTheSameWays_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("signsOut");

        const auto row = [](const char *road, const char *failure, const QString &text, int kind, bool signsOut) {
            QTest::addRow("%s, %s", road, failure)
                << QString::fromLatin1(road) << QString::fromLatin1(failure) << text << kind << signsOut;
            // A header that never ends shows the client nothing, as a server that says nothing:
            // it ends the same way, at the same deadline, its request sent once.
            if (failure == QByteArray("stall"))
                QTest::addRow("%s, endless header", road)
                    << QString::fromLatin1(road) << QStringLiteral("endless header") << text << kind << signsOut;
        };
        const int refused = int(Kind::Refused);
        const int noAnswer = int(Kind::NoAnswer);
        const int timedOut = int(Kind::TimedOut);
        const int tooLarge = int(Kind::TooLarge);
        const int expired = int(Kind::SessionExpired);
        const QString tooLargeText = AnswerReader::TooLargeText;

        // The main road: its own texts, the server's message, a sign-out only for its own session.
        row("main", "refused", JsonHttpClient::ConnectionText, noAnswer, false);
        row("main", "reset", JsonHttpClient::ConnectionText, noAnswer, false);
        row("main", "stall", JsonHttpClient::TimeoutText, timedOut, false);
        row("main", "too large", tooLargeText, tooLarge, false);
        row("main", "401", JsonHttpClient::SessionExpiredText, expired, true);
        row("main", "401 of an older session", JsonHttpClient::SessionExpiredText, expired, false);
        row("main", "500 with JSON", ServerText, refused, false);
        row("main", "500 with HTML", JsonHttpClient::FailedText, refused, false);
        row("main", "cut body", JsonHttpClient::ConnectionText, noAnswer, false);

        row("learning", "refused", LearningApi::ConnectionText, noAnswer, false);
        row("learning", "reset", LearningApi::ConnectionText, noAnswer, false);
        row("learning", "stall", LearningApi::ConnectionText, timedOut, false);
        row("learning", "too large", tooLargeText, tooLarge, false);
        row("learning", "401", LearningApi::SessionExpiredText, expired, true);
        row("learning", "401 of an older session", LearningApi::SessionExpiredText, expired, false);
        row("learning", "500 with JSON", ServerText, refused, false);
        row("learning", "500 with HTML", LearningApi::FailedText, refused, false);
        row("learning", "cut body", LearningApi::ConnectionText, noAnswer, false);

        row("chat", "refused", ChatApi::ConnectionText, noAnswer, false);
        row("chat", "reset", ChatApi::ConnectionText, noAnswer, false);
        row("chat", "stall", ChatApi::ConnectionText, timedOut, false);
        row("chat", "too large", tooLargeText, tooLarge, false);
        row("chat", "401", ChatApi::SessionExpiredText, expired, true);
        row("chat", "401 of an older session", ChatApi::SessionExpiredText, expired, false);
        row("chat", "500 with JSON", ServerText, refused, false);
        row("chat", "500 with HTML", ChatApi::NotReceivedText, refused, false);
        row("chat", "cut body", ChatApi::ConnectionText, noAnswer, false);

        // The branch staff road hands every answer to its page, 401 included.
        row("branch admin", "refused", JsonHttpClient::ConnectionText, noAnswer, false);
        row("branch admin", "reset", JsonHttpClient::ConnectionText, noAnswer, false);
        row("branch admin", "stall", JsonHttpClient::TimeoutText, timedOut, false);
        row("branch admin", "too large", tooLargeText, tooLarge, false);
        row("branch admin", "401", statusText(401), NoKind, false);
        row("branch admin", "401 of an older session", statusText(401), NoKind, false);
        row("branch admin", "500 with JSON", statusText(500), NoKind, false);
        row("branch admin", "500 with HTML", statusText(500), NoKind, false);
        row("branch admin", "cut body", JsonHttpClient::ConnectionText, noAnswer, false);

        // No token: a 401 is one more refusal with the server's message.
        row("verification", "refused", "connection", noAnswer, false);
        row("verification", "reset", "connection", noAnswer, false);
        row("verification", "stall", "timeout", timedOut, false);
        row("verification", "too large", tooLargeText, tooLarge, false);
        row("verification", "401", ServerText, refused, false);
        row("verification", "401 of an older session", ServerText, refused, false);
        row("verification", "500 with JSON", ServerText, refused, false);
        row("verification", "500 with HTML", "failed", refused, false);
        row("verification", "cut body", "connection", noAnswer, false);

        // The update check and the unread poll fail silently, and never sign out.
        for (const char *road : {"update check", "unread poll"}) {
            for (const char *failure : {"refused", "reset", "stall", "too large", "401", "401 of an older session",
                                        "500 with JSON", "500 with HTML", "cut body"})
                row(road, failure, QString(), NoKind, false);
        }

        row("download", "refused", LearningDownload::IncompleteText, NoKind, false);
        row("download", "reset", LearningDownload::IncompleteText, NoKind, false);
        row("download", "stall", LearningDownload::IncompleteText, NoKind, false);
        row("download", "too large", QStringLiteral("file too large"), NoKind, false);
        row("download", "401", QString(), NoKind, true);
        row("download", "401 of an older session", QString(), NoKind, false);
        row("download", "500 with JSON", ServerText, NoKind, false);
        row("download", "500 with HTML", LearningDownload::DownloadFailedText, NoKind, false);
        row("download", "cut body", LearningDownload::IncompleteText, NoKind, false);
        row("download", "not writable", QString::fromUtf8(PrivateFiles::WriteFailedText), NoKind, false);
    }
    void everyRoadFailsTheSameWays()
    {
        TuningScope tuning;
        QFETCH(QString, road);
        QFETCH(QString, failure);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, signsOut);

        const bool stall = failure == "stall" || failure == "endless header";
        const std::chrono::milliseconds deadline = stall ? std::chrono::milliseconds(Stall) : Ample;
        tuning->roadDeadline = deadline;
        tuning->verificationDeadline = deadline;
        tuning->chatConnect = deadline;
        tuning->chatSend = deadline;
        tuning->chatRead = deadline;
        tuning->learningConnect = deadline;
        tuning->learningSend = deadline;
        tuning->learningTotal = deadline;

        // Refused: a port where nothing listens. Reset: a listener that drops every
        // connection once its request has come, so that the drop always meets the client at the
        // same point. (Dropped as it is accepted, the connection could end before the client had
        // written: Wine then never tells the client that it connected, and the call waited out
        // its whole deadline.)
        QTcpServer dropper;
        EndlessHeaderServer endless;
        RefusingPort refusing;
        if (failure == "endless header") {
            Addresses::setBaseUrlForTests(endless.baseUrl());
        } else if (failure == "refused") {
            QVERIFY(refusing.isBound());
            Addresses::setBaseUrlForTests(refusing.baseUrl());
        } else if (failure == "reset") {
            QVERIFY(dropper.listen(QHostAddress::LocalHost));
            connect(&dropper, &QTcpServer::newConnection, &dropper, [&dropper] {
                while (QTcpSocket *socket = dropper.nextPendingConnection()) {
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                        socket->abort();
                        socket->deleteLater();
                    });
                }
            });
            Addresses::setBaseUrlForTests(QStringLiteral("http://127.0.0.1:%1/").arg(dropper.serverPort()));
        }

        const QByteArray message = JsonText::dump(Json{{"message", JsonText::toStd(ServerText)}});
        FakeResponse response = FakeResponse::json(Json::object());
        if (stall) {
            response = FakeResponse::never();
        } else if (failure == "too large") {
            tuning->answerLimit = 1024;
            Json items = Json::array();
            for (int i = 0; i < 100; ++i)
                items.push_back(Json{{"classId", i}, {"unreadCount", 1}, {"name", "a name long enough"}});
            response = FakeResponse::json(Json{{"items", items}});
        } else if (failure == "401") {
            response = FakeResponse::bytes(message, 401, "application/json");
        } else if (failure == "401 of an older session") {
            // Held until the user has signed in again.
            response = FakeResponse::held(message, 0, true, "application/json");
            response.status = 401;
        } else if (failure == "500 with JSON") {
            response = FakeResponse::bytes(message, 500, "application/json");
        } else if (failure == "500 with HTML") {
            response =
                FakeResponse::text("<html><body><h1>500 Internal Server Error</h1></body></html>", 500, "text/html");
        } else if (failure == "not writable") {
            response = FakeResponse::bytes(QByteArray(64 * 1024, 'x'), 200, "application/pdf");
        } else if (failure == "cut body") {
            response = FakeResponse::cutOff(R"({"items": [{"classId": 1, "unreadCount": 2}, {"classId": 2}]})");
        }
        server->setFallback([response](const FakeRequest &) { return response; });

        TestApp app;
        app.credentials().values[AccessTokenKey] = Token;
        AccountSession::began();
        app.setPage(makePlaceholderPage("Page"));
        auto ending = std::make_shared<Ending>();
        runRoad(road, app.navigator()->topPage(), stall, failure == "not writable", ending);

        if (failure == "401 of an older session") {
            QTRY_COMPARE(server->allRequests().size(), 1);
            app.credentials().values[AccessTokenKey] = NewerToken;
            AccountSession::began();
            server->releaseHeld();
        }
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, 10000);
        QCOMPARE(ending->text, text);
        QCOMPARE(ending->kind, kind);
        if (failure == "endless header") {
            QVERIFY(waitForRoadsIdle());
            QCOMPARE(endless.connections, 1);
            // The next row's request goes out only once the network thread has read what came
            // and let this one go.
            endless.feeding = false;
            QTRY_COMPARE_WITH_TIMEOUT(endless.closed, 1, 10000);
        }
        QCOMPARE(!app.credentials().values.contains(AccessTokenKey), signsOut);
        if (signsOut)
            QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        else
            QCOMPARE(topPageName(app.navigator()), QStringLiteral("Page"));
    }

    // Run after the table: its rows logged every road's answers and failures.
    void noLogLineCarriesAToken()
    {
        QVERIFY(!g_log.isEmpty());
        for (const QString &line : std::as_const(g_log)) {
            QVERIFY2(!line.contains(Token) && !line.contains(NewerToken), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("never-logged")), qPrintable(line));
        }
    }
};

QTEST_MAIN(RoadTableTest)
#include "tst_roadtable.moc"
