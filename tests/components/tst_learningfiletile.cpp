/*
 * Tests LearningFileTile, a row for one course file that on tap downloads the file from the server
 * and hands it to the system launcher. init points the app's server address at a FakeServer and
 * roots private temporary files in a fresh QTemporaryDir. It also gives the app an access token
 * and installs a TestLauncher that records the files it is asked to open. Each test shows one tile
 * on its own page, taps it, and then reads the fake server's requests, the launcher's record, the
 * app's toasts and the navigator's top page. The cases cover which paths may be fetched, how
 * refusals and failures become toast text, sign-out on an expired session, progress, the time
 * limit, ring repainting, and a tile deleted mid-download.
 */
#include <QtTest>

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/LearningFileTile.h"
#include "FakeServer.h"
#include "Message/CircularProgress.h"
#include "Platform/PrivateFiles.h"
#include "Server/Addresses.h"
#include "TestApp.h"
#include "TuningScope.h"
#include "TestLauncher.h"

// Lets FakeResponse and Json travel as QTest data columns.
Q_DECLARE_METATYPE(FakeResponse)
Q_DECLARE_METATYPE(Json)

namespace {

const QString CoursePath = QStringLiteral("/api/portal/courses/12/files/7/download");

// Builds the JSON the tile receives. A null fileName leaves the key out, so the tile must cope
// without a name.
LearningFileEntry entry(const QString &path, Json fileName = "notes.pdf")
{
    LearningFileEntry file = {{"title", "جزوه"},
                              {"description", "فصل اول"},
                              {"createDate", "2024-03-20T09:00:00"},
                              {"file", path.toStdString()},
                              {"instituteBranchCourseFileId", 7}};
    if (!fileName.is_null())
        file["fileName"] = fileName;
    return file;
}

using namespace std::chrono_literals;

// A course file that the server sends in parts, as the test lets it.
const QByteArray HeldBody(64 * 1024, 'p');

// The paint events one widget gets.
struct PaintCount : QObject {
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    // Counts without consuming: returning false lets every event, paints included, still reach the
    // widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

class LearningFileTileTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;
    std::unique_ptr<QTemporaryDir> folder;
    TestLauncher *launcher = nullptr;

    LearningFileTile *show(LearningFileEntry file)
    {
        // The page is named Course so tests can check that a failure leaves the navigator on it;
        // the tile becomes the page's child through the layout.
        auto *page = new QWidget;
        page->setObjectName("Course");
        auto *layout = new QVBoxLayout(page);
        auto *tile = new LearningFileTile(std::move(file));
        layout->addWidget(tile);
        // The stretch keeps the tile at its own height at the top instead of filling the page.
        layout->addStretch(1);
        app->setPage(page);
        return tile;
    }
    static void tap(LearningFileTile *tile)
    {
        // Clicks mid-width, 10 pixels from the top, on the row itself rather than its download
        // button; the row starts a download too.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 10));
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        // Every request the tile makes is sent to the fake server's base URL.
        Addresses::setBaseUrlForTests(server->baseUrl());
        folder = std::make_unique<QTemporaryDir>();
        // Downloaded files land under the temporary directory, which is deleted in cleanup.
        PrivateFiles::setTemporaryRootForTests(folder->path());
        app = std::make_unique<TestApp>();
        app->credentials().values[AccessTokenKey] = "tok";
        // Tests later read what the tile asked this launcher to open and set whether opening
        // succeeds.
        launcher = TestLauncher::install();
    }
    void cleanup()
    {
        // The app goes first, before the server and folder it was using.
        app.reset();
        server.reset();
        folder.reset();
    }

    void onlyTheServersDownloadPathsAreFetched_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("course file") << CoursePath << true;
        QTest::newRow("class file") << "/api/portal/classes/3/files/44/download" << true;
        QTest::newRow("task file") << "/api/learning/classes/3/tasks/9/download" << true;
        // Only a relative path of the exact shape under the listed areas, ending in /download,
        // passes. Upper case, a host, a protocol-relative path, non-ASCII digits, dot segments, a
        // query, a trailing newline, another area or an empty string all fail.
        QTest::newRow("no verb") << "/api/portal/courses/12/files/7" << false;
        QTest::newRow("upper case") << "/API/portal/courses/12/files/7/download" << false;
        QTest::newRow("with a host") << "http://evil.example/api/portal/courses/12/files/7/download" << false;
        QTest::newRow("protocol-relative") << "//evil.example/api/portal/courses/12/files/7/download" << false;
        QTest::newRow("persian digits") << "/api/portal/courses/۱۲/files/7/download" << false;
        QTest::newRow("dot segments") << "/api/portal/courses/12/files/../../../x/download" << false;
        QTest::newRow("query") << CoursePath + "?x=1" << false;
        QTest::newRow("trailing newline") << CoursePath + "\n" << false;
        QTest::newRow("other area") << "/api/learning/courses/3/tasks/9/download" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyTheServersDownloadPathsAreFetched()
    {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QCOMPARE(LearningFileTile::isDownloadPath(path), allowed);
        // Allowed paths stop here; their downloads are covered by the tests below.
        if (allowed)
            return;
        LearningFileTile *tile = show(entry(path));
        tap(tile);
        // A refused path shows one error toast and never starts a download.
        QTRY_COMPARE(app->errorToasts(), QStringList{"آدرس فایل معتبر نیست؛ نسخه جدید سرور باید نصب شود."});
        QVERIFY(!tile->downloading());
        // Waiting for network work to settle before counting makes the zero mean no request was
        // sent, not one still in flight.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->allRequests().size(), 0);
    }

    void rowShowsTheEntryAsPlainText()
    {
        LearningFileTile *tile = show(entry(CoursePath));
        QCOMPARE(tile->findChild<QLabel *>("learningFileTitle")->text(), QStringLiteral("جزوه"));
        // The subtitle is the description, a newline, then createDate shown as a Jalali date in
        // Persian digits.
        QCOMPARE(tile->findChild<QLabel *>("learningFileSubtitle")->text(), QStringLiteral("فصل اول\n۱۴۰۳/۰۱/۰۱"));
        QCOMPARE(tile->findChild<QToolButton *>("learningFileDownload")->toolTip(), QStringLiteral("دانلود و مشاهده"));
        QVERIFY(tile->findChild<QToolButton *>("learningFileDownload")->isVisible());
        QVERIFY(!tile->findChild<CircularProgress *>("learningFileProgress")->isVisible());

        // A null title, markup in the description, a numeric file and no createDate: the title and
        // the date each fall back to a fixed text, and the markup stays literal.
        LearningFileTile *bare = show({{"title", nullptr}, {"description", "<b>bold</b>"}, {"file", 5}});
        QCOMPARE(bare->findChild<QLabel *>("learningFileTitle")->text(), QStringLiteral("فایل آموزشی"));
        QCOMPARE(bare->findChild<QLabel *>("learningFileSubtitle")->text(), QStringLiteral("<b>bold</b>\nثبت نشده"));
        // Plain text format shows server-supplied markup as characters instead of interpreting it.
        for (const char *name : {"learningFileTitle", "learningFileSubtitle"})
            QCOMPARE(bare->findChild<QLabel *>(name)->textFormat(), Qt::PlainText);
    }

    void downloadOpensTheFile()
    {
        const QByteArray bytes("%PDF-1.4 course notes");
        server->on("GET", CoursePath, FakeResponse::bytes(bytes, 200, "application/pdf"));
        LearningFileTile *tile = show(entry(CoursePath));
        QTest::mouseClick(tile->findChild<QToolButton *>("learningFileDownload"), Qt::LeftButton);
        // downloading turns true at once on click, before any answer arrives.
        QVERIFY(tile->downloading());
        tap(tile); // ignored while downloading
        QTRY_VERIFY(!tile->downloading());
        QVERIFY(waitForRoadsIdle());
        // Exactly one request arrives, so the tap during the download started no second one.
        QTRY_COMPARE(server->requests().size(), 1);
        const FakeRequest request = server->requests().first();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        // The request carries the bearer token from the credentials and no body type.
        QVERIFY(!request.hasHeader("Content-Type"));
        QCOMPARE(launcher->launches().size(), 1);
        const QString opened = launcher->launches().first().toLocalFile();
        // The saved file keeps the entry's fileName.
        QVERIFY(opened.endsWith("notes.pdf"));
        QFile file(opened);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QVERIFY(app->toasts().isEmpty());
    }

    void refusedAnswersToastTheirText_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("toast");
        // Only a JSON object's message is shown, with a number turned into text. A null or missing
        // message, a non-JSON body, an empty body or a JSON array fall back to the general failure
        // text, and a body cut short gets the incomplete text instead.
        QTest::newRow("message") << FakeResponse::json({{"message", "x"}}, 404) << "x";
        QTest::newRow("number message") << FakeResponse::json({{"message", 12}}, 403) << "12";
        QTest::newRow("null message") << FakeResponse::json({{"message", nullptr}}, 403) << "دریافت فایل ممکن نشد.";
        QTest::newRow("no message") << FakeResponse::json({{"title", "t"}}, 400) << "دریافت فایل ممکن نشد.";
        QTest::newRow("html") << FakeResponse::text("<html>down</html>", 500, "text/html") << "دریافت فایل ممکن نشد.";
        QTest::newRow("empty") << FakeResponse::empty(502) << "دریافت فایل ممکن نشد.";
        QTest::newRow("json list") << FakeResponse::json(Json::array({"message"}), 500) << "دریافت فایل ممکن نشد.";
        QTest::newRow("cut off") << FakeResponse::cutOff("%PDF-1.4 cut in the middle")
                                 << "دریافت فایل کامل نشد؛ دوباره تلاش کنید.";
    }
    void refusedAnswersToastTheirText()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, toast);
        server->on("GET", CoursePath, answer);
        LearningFileTile *tile = show(entry(CoursePath));
        tap(tile);
        QTRY_COMPARE(app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!tile->downloading());
        QVERIFY(launcher->launches().isEmpty());
        // A failure leaves the user on the course page.
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("Course"));
    }

    void filesTheClientDoesNotOpenAreRefused_data()
    {
        QTest::addColumn<Json>("fileName");
        QTest::addColumn<bool>("launcherOpens");
        // The first two rows are refused even though the launcher would succeed, so the refusal
        // comes from the name, an executable or none. Only the third row's file reaches the
        // launcher, which then fails.
        QTest::newRow("program") << Json("setup.exe") << true;
        QTest::newRow("no name") << Json(nullptr) << true;
        QTest::newRow("nothing opens it") << Json("notes.pdf") << false;
    }
    void filesTheClientDoesNotOpenAreRefused()
    {
        QFETCH(Json, fileName);
        QFETCH(bool, launcherOpens);
        launcher->setAnswer(launcherOpens);
        server->on("GET", CoursePath, FakeResponse::bytes("MZ", 200));
        LearningFileTile *tile = show(entry(CoursePath, fileName));
        tap(tile);
        QTRY_COMPARE(app->errorToasts(), QStringList{PrivateFiles::NoApplicationText});
        QTRY_VERIFY(!tile->downloading());
        // A type the client does not open is not fetched; a fetched one nothing opens is removed.
        QCOMPARE(server->requests().size(), launcherOpens ? 0 : 1);
        // No downloaded file is left behind in any row.
        QCOMPARE(QDir(PrivateFiles::temporaryFolder()).entryList(QDir::Files), QStringList());
    }

    void expiredSessionSignsOut_data()
    {
        QTest::addColumn<bool>("withToken");
        // A 401 answer and a missing token both sign out to the login page and clear the token;
        // without a token no request is made at all.
        QTest::newRow("401") << true;
        QTest::newRow("no token") << false;
    }
    void expiredSessionSignsOut()
    {
        QFETCH(bool, withToken);
        if (!withToken)
            app->credentials().values.remove(AccessTokenKey);
        server->on("GET", CoursePath, FakeResponse::json({{"message", "expired"}}, 401));
        LearningFileTile *tile = show(entry(CoursePath));
        tap(tile);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QVERIFY(!app->credentials().values.contains(AccessTokenKey));
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requests().size(), withToken ? 1 : 0);
        // The message in the 401 body is not shown as an error toast.
        QVERIFY(!app->errorToasts().contains("expired"));
    }

    void serverDownToastsTheIncompleteText()
    {
        // The base URL is kept while the server itself is destroyed, so the request reaches
        // nothing and fails, which counts as an incomplete download.
        Addresses::setBaseUrlForTests(server->baseUrl());
        server.reset();
        LearningFileTile *tile = show(entry(CoursePath));
        tap(tile);
        QTRY_COMPARE(app->errorToasts(), QStringList{"دریافت فایل کامل نشد؛ دوباره تلاش کنید."});
        QVERIFY(!tile->downloading());
    }

    void progressFollowsTheDownload_data()
    {
        QTest::addColumn<bool>("announceLength");
        QTest::newRow("with a length") << true;
        QTest::newRow("without a length") << false;
    }
    void progressFollowsTheDownload()
    {
        QFETCH(bool, announceLength);
        // A quarter is 16384 bytes. The server sends the first quarter and holds, then after a
        // release sends up to half and holds again.
        const qsizetype quarter = HeldBody.size() / 4;
        server->on("GET", CoursePath,
                   FakeResponse::held(HeldBody, quarter, announceLength, "application/pdf").thenHoldAt(2 * quarter));
        LearningFileTile *tile = show(entry(CoursePath));
        auto *ring = tile->findChild<CircularProgress *>("learningFileProgress");
        QSignalSpy reports(tile, &LearningFileTile::progressReported);
        tap(tile);
        QTRY_VERIFY(ring->isVisible());
        QVERIFY(!tile->findChild<QToolButton *>("learningFileDownload")->isVisible());
        QTRY_VERIFY(!reports.isEmpty());
        QVERIFY(tile->downloading());
        if (announceLength) {
            // With a length the fraction is bytes received over the total: 16384 / 65536 = 0.25.
            QTRY_COMPARE(tile->progress(), std::optional<qreal>(0.25));
            QCOMPARE(ring->value(), 0.25);
            // The next quarter comes right after the first report, then nothing for a while:
            // it still shows.
            server->releaseHeld();
            // After the release 32768 / 65536 = 0.5 must reach the ring even though nothing
            // follows for a while.
            QTRY_COMPARE(tile->progress(), std::optional<qreal>(0.5));
            QCOMPARE(ring->value(), 0.5);
        } else {
            // Without a total the ring keeps turning.
            QVERIFY(!tile->progress());
            // -1 is the ring's value for a fraction it cannot know.
            QCOMPARE(ring->value(), -1.0);
            // This release matches the one in the other branch, so both branches are at the second
            // hold before the final release.
            server->releaseHeld();
        }
        // Releases the rest of the body after the second hold.
        server->releaseHeld();
        QTRY_VERIFY(!tile->downloading());
        QVERIFY(!ring->isVisible());
        QCOMPARE(launcher->launches().size(), 1);
        QFile file(launcher->launches().first().toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), HeldBody);
        QVERIFY(app->toasts().isEmpty());
    }

    void downloadHasATotalDeadline()
    {
        TuningScope tuning;
        // A minute-long stall limit cannot fire within the test, so only the 500 ms limit on the
        // whole download can end the held transfer.
        tuning->fileStall = 60s;
        tuning->fileTotal = 500ms;
        // Half of the file, then nothing: only the whole download's deadline ends it.
        server->on("GET", CoursePath, FakeResponse::held(HeldBody, HeldBody.size() / 2, true, "application/pdf"));
        LearningFileTile *tile = show(entry(CoursePath));
        tap(tile);
        // The wait is long so slow machines still pass; the deadline itself is half a second.
        QTRY_COMPARE_WITH_TIMEOUT(app->errorToasts(), QStringList{LearningFileTile::IncompleteText}, 15000);
        QVERIFY(!tile->downloading());
        QVERIFY(launcher->launches().isEmpty());
    }

    // A ring that shows a known fraction is painted again only when its arc changes, however
    // often the transfer reports and however long a turning ring beside it turns.
    void standingRingIsNotRepainted()
    {
        // Animations are switched on for this test only, and the scope guard switches them back
        // off on any exit, a failed check included.
        CircularProgress::setAnimationsEnabled(true);
        const auto animationsOff = qScopeGuard([] { CircularProgress::setAnimationsEnabled(false); });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *standing = new CircularProgress(&window);
        auto *turning = new CircularProgress(&window);
        layout->addWidget(standing);
        layout->addWidget(turning);
        standing->setValue(0.5);
        PaintCount standingPaints(standing);
        PaintCount turningPaints(turning);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(standingPaints.count >= 1);
        // The count after the window is first exposed is the baseline.
        const int painted = standingPaints.count;
        // Each turning step of the neighbour, and reports of a value that draws the same arc.
        for (int step = 0; step < 10; ++step) {
            const int turned = turningPaints.count;
            // A change of a millionth per step draws the same arc. Each step waits for the
            // neighbour to repaint, so real time passes between reports.
            standing->setValue(0.5 + step * 1e-6);
            QTRY_VERIFY(turningPaints.count > turned);
        }
        QCOMPARE(standingPaints.count, painted);
        standing->setValue(0.75);
        // A change that moves the arc does repaint.
        QTRY_VERIFY(standingPaints.count > painted);
    }

    void tileRemovedMidDownloadShowsNothing()
    {
        server->on("GET", CoursePath, FakeResponse::held(HeldBody, HeldBody.size() / 2));
        LearningFileTile *tile = show(entry(CoursePath));
        QSignalSpy reports(tile, &LearningFileTile::progressReported);
        tap(tile);
        QTRY_VERIFY(!reports.isEmpty());
        QVERIFY(tile->downloading());
        // Deleting the tile while its download is held must lead to no late toast or launch once
        // the rest of the body arrives.
        delete tile;
        server->releaseHeld();
        app->setPage(makePlaceholderPage("Next"));
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("Next"));
        // Lets queued work from the finished transfer run before the checks.
        QCoreApplication::processEvents();
        QVERIFY(app->toasts().isEmpty());
        QVERIFY(launcher->launches().isEmpty());
    }
};

QTEST_MAIN(LearningFileTileTest)
#include "tst_learningfiletile.moc"
