/*
 * Tests the import page against a FakeServer: loading branches, picking a CSV file, the multipart
 * upload and the toasts the page leaves. ImportEnvironment points the server addresses at a fresh
 * FakeServer, builds a TestApp and installs a TestFilePicker. Each test opens the page through it,
 * with the stored preferences and the branch list the GET returns. The picker hands the page a
 * file written into a temporary folder. uploads() keeps only the recorded requests to the import
 * path, so assertions see the POST alone. Delayed answers let a test watch the busy state between
 * a press and the reply.
 */
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "Activity/ExcelImportPage.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "TestFilePicker.h"
#include "UiHelpers.h"

namespace {
const QString BranchesPath = QStringLiteral("/api/instituteBranches/filter");
const QString ImportPath = QStringLiteral("/api/import/students");
// The header row every test file starts with. The role and busy tests upload it alone, which is a
// file with no student rows.
const QByteArray Header = "name,lastName,userName,password,mobile,codemeli,codePosti,address,code\r\n";

// server is declared first so that, by member order, it is destroyed last. The destructor also
// resets app before server explicitly.
struct ImportEnvironment {
    std::unique_ptr<FakeServer> server = std::make_unique<FakeServer>();
    std::unique_ptr<TestApp> app;
    TestFilePicker *picker = nullptr;
    QTemporaryDir folder;

    ImportEnvironment()
    {
        // Set before the TestApp exists, so every request the app sends goes to this server.
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>(QSize(700, 900));
        picker = TestFilePicker::install();
    }
    ~ImportEnvironment()
    {
        // The app goes first. Then the shared client's connection cache is cleared and pending
        // events run before the server is destroyed, so no kept-alive connection is left pointing
        // at the server.
        app.reset();
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        server.reset();
    }

    ExcelImportPage *open(QMap<QString, QString> preferences, Json branches)
    {
        // The map replaces whatever preferences the app held, so each test states its own
        // institute, role and branch.
        app->preferences().values = std::move(preferences);
        // The branch route has to exist before the page is built, because the page asks for
        // branches as soon as it is created.
        server->on("GET", BranchesPath, FakeResponse::json(std::move(branches)));
        auto *page = new ExcelImportPage;
        app->setPage(page);
        return page;
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A short or failed write stops the whole run rather than testing against a partial file.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file");
        return path;
    }

    QList<FakeRequest> uploads() const
    {
        QList<FakeRequest> found;
        // The branch GET is recorded too, so requests are filtered by path to count only uploads.
        for (const FakeRequest &request : server->requests())
            if (request.path == ImportPath)
                found << request;
        return found;
    }
};

QComboBox *branchField(QWidget *page)
{
    return page->findChild<QComboBox *>("branchField");
}

Json oneBranch()
{
    // The name carries markup so that a test can check the drop-down item stores it word for word.
    return Json::array({{{"instituteBranchId", 4}, {"name", "شعبه <b>مرکزی</b>"}}});
}
} // namespace

class ExcelImportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The back arrow at the bar's end as on the other pages; the title at its start.
    void theBarsBackArrowStandsAtItsEnd()
    {
        ImportEnvironment env;
        auto *page = env.open({{"instituteId", "3"}}, oneBranch());
        auto *back = page->findChild<QAbstractButton *>("backButton");
        auto *title = page->findChild<QLabel *>("importTitle");
        QVERIFY(back && title);
        QTRY_VERIFY(back->isVisible() && title->width() > 0);
        // The back button's centre must lie in the left quarter and the title's right edge past
        // three quarters of the width. In a right-to-left bar the start is on the right, so this
        // places the title at the start and the arrow at the end.
        const int backCentre = back->mapTo(page, back->rect().center()).x();
        QVERIFY(backCentre < page->width() / 4);
        QVERIFY(title->mapTo(page, QPoint(title->width(), 0)).x() > page->width() * 3 / 4);
        // Once the branch load ends, the progress bar is hidden.
        QTRY_VERIFY(!page->findChild<QProgressBar *>("importProgress")->isVisible());
    }

    // The file and the answer, to what was sent and the toast shown.
    void uploads_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("green");
        QTest::addColumn<QString>("toast");
        const QByteArray rows = Header + "سارا,کریمی,sara,secret1,0912,0011111111,,,1\r\n";
        // With a BOM, 12 imported and a three-item errors list give the success toast with 12 and
        // 3 in Persian digits. The BOM is uploaded as it is, because the sent bytes are later
        // compared with the file.
        QTest::newRow("UTF-8 with BOM") << "students.csv" << ("\xEF\xBB\xBF" + rows) << 200
                                        << QByteArray(R"({"imported": 12, "errors": [{}, {}, {}]})") << true << true
                                        << QStringLiteral("تعداد ثبت\u200Cشده: ۱۲ • ردیف\u200Cهای دارای خطا: ۳");
        // A missing errors key counts as zero errors and still gives the success toast.
        QTest::newRow("UTF-8 without BOM, no errors key")
            << "students.csv" << rows << 200 << QByteArray(R"({"imported": 1})") << true << true
            << QStringLiteral("تعداد ثبت\u200Cشده: ۱ • ردیف\u200Cهای دارای خطا: ۰");
        // A Persian name with an upper-case extension is accepted and sent as the part's file
        // name. errors null counts as zero.
        QTest::newRow("Persian file name")
            << "هنرجویان پاییز.CSV" << rows << 200
            << QByteArray(R"({"isSuccess": true, "imported": 2, "errors": null})") << true << true
            << QStringLiteral("تعداد ثبت\u200Cشده: ۲ • ردیف\u200Cهای دارای خطا: ۰");
        // A file over the size limit is refused before sending. The error toast appears, no upload
        // is made and the pick button keeps its default text.
        QTest::newRow("11 MB") << "big.csv" << QByteArray(11 * 1024 * 1024, 'a') << 200 << QByteArray("{}") << false
                               << false << QStringLiteral("حجم فایل بیش از حد مجاز است.");
        // A 413 status after sending gives the same size toast as the local check.
        QTest::newRow("413") << "students.csv" << rows << 413 << QByteArray("{}") << true << false
                             << QStringLiteral("حجم فایل بیش از حد مجاز است.");
        // isSuccess false shows the server's message as the error toast.
        QTest::newRow("refused branch") << "students.csv" << rows << 200
                                        << QByteArray(R"({"isSuccess": false, "message": "شعبه یافت نشد"})") << true
                                        << false << QStringLiteral("شعبه یافت نشد");
        // Success without an imported count is still an error, and the page's generic import
        // failure text is shown.
        QTest::newRow("no imported") << "students.csv" << rows << 200 << QByteArray(R"({"isSuccess": true})") << true
                                     << false << QStringLiteral("خطا در درون\u200Cریزی هنرجویان");
        // Zero imported with rows in error shows the counts as an error toast, not a success
        // toast.
        QTest::newRow("none imported, rows in error")
            << "students.csv" << rows << 200 << QByteArray(R"({"imported": 0, "errors": [{"row": 2}, {"row": 3}]})")
            << true << false << QStringLiteral("تعداد ثبت\u200Cشده: ۰ • ردیف\u200Cهای دارای خطا: ۲");
        // An errors value that is neither a list nor null fails parsing, giving the shared format
        // failure text even though imported is 3.
        QTest::newRow("errors neither list nor null")
            << "students.csv" << rows << 200 << QByteArray(R"({"imported": 3, "errors": "bad"})") << true << false
            << QString::fromUtf8(FormatFailure::Text);
    }

    void uploads()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, sent);
        QFETCH(bool, green);
        QFETCH(QString, toast);
        ImportEnvironment env;
        env.server->on("POST", ImportPath, FakeResponse::text(answer, status, "application/json"));
        auto *page = env.open({{"instituteId", "3"}}, oneBranch());
        // Waits for the branch load to finish. Its request is the first one the server saw and
        // carries the stored institute id as the query.
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(env.server->requests()[0].rawQuery, QStringLiteral("instituteId=3"));
        QVERIFY(branchField(page)->isVisible());
        // No branch is chosen at first, so a branch id exists only after setCurrentIndex(0), which
        // yields branch 4.
        QCOMPARE(branchField(page)->currentIndex(), -1);
        QCOMPARE(branchField(page)->itemText(0), QStringLiteral("شعبه <b>مرکزی</b>"));
        branchField(page)->setCurrentIndex(0);
        QCOMPARE(page->selectedBranchId(), std::optional<int>(4));

        env.picker->setNextFile(env.writeFile(fileName, content));
        findButton(page, "pickButton")->click();
        QTRY_COMPARE(env.picker->picks(), 1);
        // The page asks the picker for csv files only.
        QCOMPARE(env.picker->requests()[0].extensions, QStringList{"csv"});
        // A file the page accepts puts its name on the pick button. A refused file leaves the
        // default label and ends the row after its error toast.
        if (sent)
            QTRY_COMPARE(findButton(page, "pickButton")->text(), fileName);
        if (!sent) {
            QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
            QCOMPARE(findButton(page, "pickButton")->text(), QStringLiteral("انتخاب فایل"));
            return;
        }
        findButton(page, "sendButton")->click();
        if (green)
            QTRY_COMPARE(env.app->successToasts(), QStringList{toast});
        else
            QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // Busy must clear after the answer, whichever toast it produced.
        QTRY_VERIFY(!page->isBusy());

        const QList<FakeRequest> uploads = env.uploads();
        QCOMPARE(uploads.size(), 1);
        // Exactly two parts, in this order: the branch id as the text "4", then the file part
        // carrying the picked name and the unchanged bytes.
        QCOMPARE(uploads[0].parts.size(), 2);
        QCOMPARE(uploads[0].parts[0].name, QStringLiteral("instituteBranchId"));
        QCOMPARE(uploads[0].parts[0].content, QByteArray("4"));
        QCOMPARE(uploads[0].parts[1].name, QStringLiteral("file"));
        QCOMPARE(uploads[0].parts[1].fileName, std::optional<QString>(fileName));
        QCOMPARE(uploads[0].parts[1].content, content);
        // The file and the branch stay for another send.
        QCOMPARE(findButton(page, "pickButton")->text(), fileName);
        QCOMPARE(page->selectedBranchId(), std::optional<int>(4));
    }

    // Who signed in decides the drop-down and the branch; missing either refuses the upload.
    void roles_data()
    {
        // preferences are flat key, value pairs that roles() turns into a map. An empty
        // uploadedBranch means the send must be refused.
        QTest::addColumn<QStringList>("preferences");
        QTest::addColumn<bool>("withBranches");
        QTest::addColumn<bool>("dropDown");
        QTest::addColumn<QString>("uploadedBranch");
        QTest::newRow("branch administrator")
            << QStringList{"isBranchAdmin", "true", "branchId", "4"} << true << false << QStringLiteral("4");
        QTest::newRow("branch administrator without branch")
            << QStringList{"isBranchAdmin", "true"} << true << false << QString();
        // A stored branch of 0 counts as no branch, just as a missing one does.
        QTest::newRow("branch administrator with branch 0")
            << QStringList{"isBranchAdmin", "true", "branchId", "0"} << true << false << QString();
        // A teacher gets the drop-down and uploads the chosen branch 4, not the stored branch 9.
        QTest::newRow("teacher") << QStringList{"isTeacher", "true", "branchId", "9"} << true << true
                                 << QStringLiteral("4");
        // A role that is not branch administrator and an empty branch list leave no drop-down and
        // nothing to choose, so the send is refused.
        QTest::newRow("institute without branches")
            << QStringList{"isBranchAdmin", "false"} << false << false << QString();
    }

    void roles()
    {
        QFETCH(QStringList, preferences);
        QFETCH(bool, withBranches);
        QFETCH(bool, dropDown);
        QFETCH(QString, uploadedBranch);
        ImportEnvironment env;
        env.server->on("POST", ImportPath, FakeResponse::json({{"imported", 1}, {"errors", Json::array()}}));
        QMap<QString, QString> values;
        // Reads two entries at a time. An odd trailing key has no value and is dropped.
        for (qsizetype i = 0; i + 1 < preferences.size(); i += 2)
            values.insert(preferences[i], preferences[i + 1]);
        auto *page = env.open(values, withBranches ? oneBranch() : Json::array());
        QTRY_VERIFY(!page->isBusy());
        // No stored institute: the query has no key.
        QCOMPARE(env.server->requests()[0].rawQuery, QString());
        QCOMPARE(branchField(page)->isVisible(), dropDown);
        if (dropDown)
            branchField(page)->setCurrentIndex(0);
        env.picker->setNextFile(env.writeFile("a.csv", Header));
        findButton(page, "pickButton")->click();
        QTRY_COMPARE(findButton(page, "pickButton")->text(), QStringLiteral("a.csv"));
        findButton(page, "sendButton")->click();
        // A refused send shows a single toast asking for both file and branch. After waiting for
        // idle, no import request was recorded and the page is not busy.
        if (uploadedBranch.isEmpty()) {
            QTRY_COMPARE(env.app->errorToasts(), QStringList{"فایل و شعبه را انتخاب کنید."});
            QVERIFY(waitForRoadsIdle());
            QVERIFY(env.uploads().isEmpty());
            QVERIFY(!page->isBusy());
            return;
        }
        QTRY_COMPARE(env.uploads().size(), 1);
        QCOMPARE(env.uploads()[0].parts[0].content, uploadedBranch.toUtf8());
    }

    void busyWhileBranchesLoadAndOneSendPerPress()
    {
        ImportEnvironment env;
        env.app->preferences().values = {{"instituteId", "3"}};
        // Both answers are delayed by 300 ms so the busy state can be checked while each request
        // is pending.
        env.server->on("GET", BranchesPath, FakeResponse::json(oneBranch()).withDelay(300));
        env.server->on("POST", ImportPath, FakeResponse::json({{"imported", 1}}).withDelay(300));
        auto *page = new ExcelImportPage;
        env.app->setPage(page);
        // Right after setPage the branch request is still pending: the page is busy, the progress
        // bar shows and both buttons are disabled.
        QVERIFY(page->isBusy());
        QVERIFY(page->findChild<QProgressBar *>("importProgress")->isVisible());
        QVERIFY(!findButton(page, "pickButton")->isEnabled());
        QVERIFY(!findButton(page, "sendButton")->isEnabled());
        QTRY_VERIFY(!page->isBusy());
        QVERIFY(!page->findChild<QProgressBar *>("importProgress")->isVisible());
        // The column list reads left to right inside the right-to-left page.
        QCOMPARE(page->findChild<QLabel *>("columnsText")->layoutDirection(), Qt::LeftToRight);

        branchField(page)->setCurrentIndex(0);
        env.picker->setNextFile(env.writeFile("a.csv", Header));
        findButton(page, "pickButton")->click();
        QTRY_COMPARE(findButton(page, "pickButton")->text(), QStringLiteral("a.csv"));
        // Two presses before the answer: one request.
        page->upload();
        page->upload();
        QVERIFY(page->isBusy());
        // While busy the send label shows the processing text. It returns to its normal text once
        // the answer arrives.
        QCOMPARE(page->findChild<QLabel *>("sendLabel")->text(), QStringLiteral("در حال پردازش…"));
        QVERIFY(!findButton(page, "sendButton")->isEnabled());
        QTRY_COMPARE(env.app->successToasts().size(), 1);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(env.uploads().size(), 1);
        QCOMPARE(page->findChild<QLabel *>("sendLabel")->text(), QStringLiteral("ارسال و ثبت هنرجویان"));
    }

    void failedBranchLoadLeavesNoWayToUpload()
    {
        ImportEnvironment env;
        // A branch administrator with a stored branch, but the branch list gives the id as a
        // string, which the page fails to parse.
        env.app->preferences().values = {{"instituteId", "3"}, {"isBranchAdmin", "true"}, {"branchId", "4"}};
        env.server->on("GET", BranchesPath,
                       FakeResponse::json(Json::array({{{"instituteBranchId", "4"}, {"name", "x"}}})));
        auto *page = new ExcelImportPage;
        env.app->setPage(page);
        // The format failure toast is the only toast shown.
        QTRY_COMPARE(env.app->errorToasts(), QStringList{QString::fromUtf8(FormatFailure::Text)});
        QTRY_VERIFY(!page->isBusy());
        // The role is not read after a failure: no branch, no drop-down.
        QVERIFY(!page->isBranchAdmin());
        QVERIFY(!branchField(page)->isVisible());
        QCOMPARE(page->selectedBranchId(), std::nullopt);
    }
};

QTEST_MAIN(ExcelImportTest)
#include "tst_excelimport.moc"
