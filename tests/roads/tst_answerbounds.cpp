#include <QtTest>

#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"
#include "TestLauncher.h"

#include "Chat/AttachmentTile.h"
#include "Chat/ChatApi.h"
#include "Chat/MediaPlatformNative.h"
#include "Component/LearningFileTile.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/BranchAdminApi.h"
#include "Server/GetData.h"
#include "Server/LearningApi.h"
#include "Server/VerificationRequest.h"

using namespace std::chrono_literals;

namespace {

const QString Token = QStringLiteral("bounds-token");

// A JSON text of exactly `size` bytes.
QByteArray jsonOfSize(qint64 size)
{
    const QByteArray open = R"({"a":")";
    const QByteArray close = R"("})";
    return open + QByteArray(size - open.size() - close.size(), 'x') + close;
}

// `sent` goes out without a length, then the answer holds its last byte back and never ends:
// only a reader that counts while it reads stops it.
FakeResponse streamed(QByteArray sent, QByteArray contentType)
{
    const qsizetype size = sent.size();
    return FakeResponse::held(sent + 'z', size, false, std::move(contentType));
}

struct Ending {
    bool done = false;
    QString failure; // empty on success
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
            const VerificationRoad verification{10s, "timeout", "connection", "failed"};
            const Json body = Json::object();
            co_await Verification::post(verification, QStringLiteral("api/verify"), body);
        } else if (road == "branch admin") {
            co_await BranchAdminApi::get(BranchAdminApi::EmployeesPath);
        } else if (road == "learning") {
            co_await LearningApi::request(page, QStringLiteral("GET"), QStringLiteral("/api/learning/x"));
        } else {
            ChatApi api(page);
            co_await api.messages(QStringLiteral("/api/chat/classes/1/messages"));
        }
    } catch (const RequestFailure &e) {
        ending->failure = e.message;
    } catch (const RegistrationRequestFailure &e) {
        ending->failure = e.message;
    } catch (const LearningFormatError &e) {
        ending->failure = e.message;
    } catch (const ChatFailure &e) {
        ending->failure = e.message;
    } catch (const std::exception &e) {
        ending->failure = QStringLiteral("unexpected: ") + QString::fromUtf8(e.what());
    }
    ending->done = true;
}

} // namespace

// What a server may send is bounded on every road: a JSON answer by its size, a download by
// its size and by its stall time, and a failed download leaves no file behind.
class AnswerBoundsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    TestLauncher *launcher = nullptr;
    QPointer<QWidget> page;
    std::unique_ptr<ChatApi> chat;

    QStringList privateFiles() const
    {
        return QDir(MediaPlatformNative::temporaryFolder()).entryList(QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        QVERIFY(server->isListening());
        Addresses::setBaseUrlForTests(server->baseUrl());
        folder = std::make_unique<QTemporaryDir>();
        MediaPlatformNative::setTemporaryRootForTests(folder->path());
        launcher = TestLauncher::install();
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
        LearningFileTile::setStallTimeoutForTests(LearningFileTile::StallTimeout);
        ChatApi::resetTimeouts();
        MediaPlatformNative::setTemporaryRootForTests({});
        folder.reset();
    }

    void jsonAnswerPastItsLimit_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("announced");
        for (const char *road : {"main", "verification", "branch admin", "learning", "chat"}) {
            QTest::addRow("%s, with its length", road) << QString::fromLatin1(road) << true;
            QTest::addRow("%s, streamed", road) << QString::fromLatin1(road) << false;
        }
    }
    void jsonAnswerPastItsLimit()
    {
        QFETCH(QString, road);
        QFETCH(bool, announced);
        QByteArray body = jsonOfSize(AnswerReader::JsonLimit + 1);
        const FakeResponse answer =
            announced ? FakeResponse::bytes(std::move(body), 200, "application/json") : streamed(std::move(body), "application/json");
        server->setFallback([answer](const FakeRequest &) { return answer; });

        auto ending = std::make_shared<Ending>();
        askRoad(road, page, ending);
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, 30000);
        QCOMPARE(ending->failure, AnswerReader::TooLargeText);
    }

    void jsonAnswerAtItsLimitIsRead()
    {
        server->setFallback([](const FakeRequest &) {
            return FakeResponse::bytes(jsonOfSize(AnswerReader::JsonLimit), 200, "application/json");
        });
        auto ending = std::make_shared<Ending>();
        askRoad(QStringLiteral("main"), page, ending);
        QTRY_VERIFY_WITH_TIMEOUT(ending->done, 30000);
        QCOMPARE(ending->failure, QString());
    }

    void downloadBounds_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("failure"); // empty: the whole file opens
        struct Road {
            const char *name;
            QString tooLarge;
            QString broken;
        };
        const Road roads[] = {{"task file", LearningFileTile::TaskFileTooLargeText, LearningFileTile::IncompleteText},
                              {"chat attachment", ChatApi::TooLargeText, ChatApi::ConnectionText}};
        for (const auto &[road, tooLarge, broken] : roads) {
            const QString name = QString::fromLatin1(road);
            QTest::addRow("%s at its limit", road) << name << "at the limit" << QString();
            QTest::addRow("%s past its limit, with its length", road) << name << "past, with its length" << tooLarge;
            QTest::addRow("%s past its limit, streamed", road) << name << "past, streamed" << tooLarge;
            QTest::addRow("%s stalled", road) << name << "stalled" << broken;
            QTest::addRow("%s cut half way", road) << name << "cut" << broken;
        }
    }
    void downloadBounds()
    {
        QFETCH(QString, road);
        QFETCH(QString, answer);
        QFETCH(QString, failure);
        const qint64 limit = road == "task file" ? LearningFileTile::TaskFileLimit : ChatApi::AttachmentLimit;
        const QByteArray type = "application/pdf";
        const QByteArray part(64 * 1024, 'p');
        FakeResponse response;
        if (answer == "at the limit")
            response = FakeResponse::bytes(QByteArray(limit, 'a'), 200, type);
        else if (answer == "past, with its length")
            response = FakeResponse::bytes(QByteArray(limit + 1, 'a'), 200, type);
        else if (answer == "past, streamed")
            response = streamed(QByteArray(limit + 1, 'a'), type);
        else if (answer == "stalled")
            response = FakeResponse::held(part, part.size() / 2, true, type);
        else
            response = FakeResponse::cutOff(part);
        LearningFileTile::setStallTimeoutForTests(300ms);
        ChatApi::setDownloadStallForTests(300ms);
        server->setFallback([response](const FakeRequest &) { return response; });

        QWidget *tile = nullptr;
        if (road == "task file") {
            const LearningFileEntry entry = {{"title", "تمرین"},
                                             {"file", "/api/learning/classes/3/tasks/9/download"},
                                             {"fileName", "notes.pdf"}};
            auto *learning = new LearningFileTile(entry, page);
            page->layout()->addWidget(learning);
            learning->show();
            learning->open();
            tile = learning;
        } else {
            AttachmentTile::Inputs inputs;
            inputs.fileName = QStringLiteral("notes.pdf");
            inputs.contentType = QStringLiteral("application/pdf");
            ChatApi *api = chat.get();
            inputs.loader = [api] { return api->download(QStringLiteral("/api/chat/attachments/9")); };
            auto *attachment = new AttachmentTile(std::move(inputs), page);
            page->layout()->addWidget(attachment);
            attachment->show();
            attachment->_handleTap();
            tile = attachment;
        }

        if (failure.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(launcher->launches().size(), 1, 30000);
            QCOMPARE(QFileInfo(launcher->launches().first().toLocalFile()).size(), limit);
            QVERIFY(app->errorToasts().isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(app->errorToasts(), QStringList{failure}, 30000);
            QVERIFY(launcher->launches().isEmpty());
            // Nothing of a failed download stays on disk.
            QCOMPARE(privateFiles(), QStringList());
        }
        delete tile;
    }
};

QTEST_MAIN(AnswerBoundsTest)
#include "tst_answerbounds.moc"
