#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include "FakeServer.h"
#include "RoadHarness.h"
#include "RoadIdle.h"
#include "TestApp.h"
#include "TestLauncher.h"

#include "Component/LearningFileTile.h"
#include "Platform/PrivateFiles.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/GetData.h"

// Freed memory that the address sanitizer holds back to catch a late use stays resident; held
// back at its default (256 MiB) it would hide what the reader keeps.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}

namespace {

const QString Token = QStringLiteral("memory-token");
const QString ClassFilePath = QStringLiteral("/api/portal/classes/3/files/9/download");

// What the process may hold above its size before the answer, at any moment until it ended.
constexpr qint64 Bound = 64LL * 1024 * 1024;

// The process's resident size now and at its peak since the last reset, in bytes.
qint64 statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Lets the peak start again from now; false where the system does not offer it.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QCoro::Task<> askList(QWidget *page, std::shared_ptr<Outcome> outcome)
{
    try {
        JsonHttpClient client(Addresses::BaseUrl + "api/Students/filter", {});
        const JsonQuery query = Json::object();
        const Json answer = co_await client.sendJsonRequestGet(query, page, false);
        outcome->value = answer;
    } catch (const RequestFailure &e) {
        outcome->failureText = e.message;
    } catch (const std::exception &e) {
        outcome->failureText = QStringLiteral("unexpected: ") + QString::fromUtf8(e.what());
    }
    outcome->done = true;
}

} // namespace

// However large or hostile an answer, the process's memory stays within a bound of its size
// before the answer: a download goes to its file, a JSON body that grows waits on disk and is
// refused at its limit, and a body that decodes to far more than came is refused at the limit
// of what it decodes to. The roads' own limits hold here, not shortened ones.
class AnswerMemoryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    TestLauncher *launcher = nullptr;
    QPointer<QWidget> page;

    QStringList privateFiles() const
    {
        return QDir(PrivateFiles::temporaryFolder()).entryList(QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!resetPeak() || statusField("VmHWM:") < 0)
            QSKIP("the system does not tell this process's peak resident size");
    }
    void init()
    {
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        QVERIFY(server->isListening());
        Addresses::setBaseUrlForTests(server->baseUrl());
        folder = std::make_unique<QTemporaryDir>();
        PrivateFiles::setTemporaryRootForTests(folder->path());
        launcher = TestLauncher::install();
        app->credentials().values[AccessTokenKey] = Token;
        app->preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        page = makePage();
        new QVBoxLayout(page);
        app->setPage(page);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
    }
    void cleanup()
    {
        app.reset();
        server.reset();
        PrivateFiles::setTemporaryRootForTests({});
        folder.reset();
    }

    void residentMemoryStaysBounded_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("failure"); // empty: the answer is taken whole
        QTest::newRow("1 GB file") << "file"
                                   << "1 GB" << QString();
        QTest::newRow("endless list") << "list"
                                      << "endless list" << AnswerReader::TooLargeText;
        QTest::newRow("gzip bomb on a list") << "list"
                                             << "gzip bomb" << AnswerReader::TooLargeText;
        QTest::newRow("gzip bomb on a file") << "file"
                                             << "gzip bomb" << LearningFileTile::TooLargeText;
    }
    void residentMemoryStaysBounded()
    {
        QFETCH(QString, road);
        QFETCH(QString, answer);
        QFETCH(QString, failure);
        constexpr qint64 fileSize = 1000LL * 1000 * 1000;
        FakeResponse response;
        if (answer == "1 GB")
            response = FakeResponse::large(fileSize, "application/pdf");
        else if (answer == "endless list")
            response = FakeResponse::endlessList({{"studentId", 1}, {"name", "دانشجو"}, {"mobile", "09120000000"}});
        else // 10 GiB from about 10 MB
            response = FakeResponse::gzipBomb(10LL * 1024 * 1024 * 1024,
                                              road == "list" ? "application/hal+json" : "application/pdf");
        server->setFallback([response](const FakeRequest &) { return response; });

        QVERIFY(resetPeak());
        const qint64 before = statusField("VmRSS:");
        std::unique_ptr<LearningFileTile> tile;
        auto outcome = std::make_shared<Outcome>();
        if (road == "list") {
            askList(page, outcome);
        } else {
            const LearningFileEntry entry = {
                {"title", "جزوه"}, {"file", ClassFilePath.toStdString()}, {"fileName", "notes.pdf"}};
            tile = std::make_unique<LearningFileTile>(entry, page);
            page->layout()->addWidget(tile.get());
            tile->show();
            tile->open();
        }
        // Only the answer's end ends the wait: its size bound, its limit or its last byte.
        constexpr int Ample = 240000;
        if (road == "list") {
            QTRY_VERIFY_WITH_TIMEOUT(outcome->done, Ample);
            QCOMPARE(outcome->failureText, failure);
        } else if (failure.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(launcher->launches().size(), 1, Ample);
            QCOMPARE(QFileInfo(launcher->launches().first().toLocalFile()).size(), fileSize);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(app->errorToasts(), QStringList{failure}, Ample);
            QVERIFY(launcher->launches().isEmpty());
        }
        QVERIFY2(waitForRoadsIdle(), qPrintable(roadsInFlight()));
        const qint64 peak = statusField("VmHWM:");
        const qint64 after = statusField("VmRSS:");
        qInfo("resident: %lld MB before, %lld MB at the peak, %lld MB after", before >> 20, peak >> 20, after >> 20);
        QVERIFY2(peak - before < Bound,
                 qPrintable(QStringLiteral("%1 MB above the size before").arg((peak - before) >> 20)));
        // Nothing of a refused answer stays on disk.
        if (!failure.isEmpty())
            QCOMPARE(privateFiles(), QStringList());
    }
};

QTEST_MAIN(AnswerMemoryTest)
#include "tst_answermemory.moc"
