/*
 * Drives BranchEmployeesPage against a fake HTTP server to check how the branch staff list is
 * fetched, filtered, shown and acted on. Each test builds a fresh BranchesEnvironment and
 * registers canned answers on env.server before pushing the page, then waits with QTRY_* for the
 * asynchronous work to settle. The helpers openStaff, titles and pickFromMenu wrap the common
 * steps: answering and pushing, reading card titles, and choosing an entry from a card's popup
 * menu. Requests are inspected afterwards through requestsTo, and toasts and navigation through
 * env.app.
 */
#include "BranchesFixture.h"

#include <QMenu>

#include "Activity/AddBranchEmployeePage.h"
#include "Activity/BranchEmployeesPage.h"
#include "Activity/EditEmployeePage.h"
#include "Component/AppBarWidget.h"
#include "Component/EmptyState.h"
#include "Platform/BidiText.h"

namespace {
// Every GET check below counts requests to this path, so a reload shows up as a second entry.
const QString StaffPath = QStringLiteral("/api/branch-admin/employees");

// Registers the answer before pushing because the page starts its GET once pushed; branchId
// defaults to 3, the same value given as staffJson's first argument throughout.
BranchEmployeesPage *openStaff(BranchesEnvironment &env, const Json &answer, int branchId = 3)
{
    env.server->on("GET", StaffPath, FakeResponse::json(answer));
    return env.push(new BranchEmployeesPage(branchId, QStringLiteral("مرکزی")));
}

// Collects the text of each employeeTitle child across the cards in card order; the expected
// titles are name and last name joined by one space.
QStringList titles(QWidget *page)
{
    return cardTexts(page, "employeeTitle");
}

// Opens the card's menu and picks the entry whose value is `value`.
void pickFromMenu(BranchEmployeesPage *page, int card, const QString &value)
{
    // The menu is looked up by object name only after the click and polled until visible, since it
    // may appear after the event loop runs.
    findButton(listBody(page)->card(card), "employeeMenuButton")->click();
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = page->findChild<QMenu *>("employeeMenu")) && menu->isVisible());
    // Entries are matched on QAction::data rather than on their label text.
    for (QAction *action : menu->actions()) {
        if (action->data().toString() == value) {
            action->trigger();
            // Closed explicitly after the trigger so no popup stays open for the steps that
            // follow.
            menu->close();
            return;
        }
    }
    // Reached only when no action's data equals value.
    QFAIL("no such menu entry");
}
} // namespace

class BranchStaffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A stored token, no stored key, and a stored empty token: only the first may yield a Bearer
    // header, so an empty value counts as no token.
    void headersCarryTheTokenOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("token") << "tok-9" << true << QByteArray("Bearer tok-9");
        QTest::newRow("none") << QString() << false << QByteArray();
        QTest::newRow("empty") << QString() << true << QByteArray();
    }

    void headersCarryTheTokenOnlyWhenThereIsOne()
    {
        QFETCH(QString, token);
        QFETCH(bool, stored);
        QFETCH(QByteArray, authorization);
        BranchesEnvironment env;
        // Cleared first so the row alone decides whether an access_token key exists at all.
        env.app->credentials().values.clear();
        if (stored)
            env.app->credentials().values.insert("access_token", token);
        openStaff(env, Json::array());
        // Exactly one GET, and it carries no query string: the branch is not sent to the server,
        // so the filtering checked below happens on the page.
        QTRY_COMPARE(requestsTo(*env.server, "GET", StaffPath).size(), 1);
        const FakeRequest request = requestsTo(*env.server, "GET", StaffPath).first();
        QCOMPARE(request.rawQuery, QString());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Checked apart from the value so an Authorization header with an empty value would still
        // fail the empty-token row.
        QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(request.header("Authorization"), authorization);
    }

    // Each row gives the branch the page is opened with, the raw answer, the titles expected and
    // the branch the page then reports as shown.
    void showsTheBranchsStaffOnly_data()
    {
        QTest::addColumn<int>("openedWith");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("branch");
        // Opened with 0, the page adopts the first element's branch 7; 7.0 still matches as a
        // whole number, while the branch 2 element is dropped.
        QTest::newRow("opened with 0: the first element's branch")
            << 0 << QByteArray(R"([{"instituteBranchId": 7, "employeeId": 1, "name": "الف", "lastName": "ب"},
                                   {"instituteBranchId": 2, "employeeId": 2, "name": "ج", "lastName": "د"},
                                   {"instituteBranchId": 7.0, "employeeId": 3, "name": "ه", "lastName": "و"}])")
            << QStringList{"الف ب", "ه و"} << 7;
        // The text "3" never equals the number 3, and markup in a name stays literal text in the
        // title.
        QTest::newRow("an id as text never matches")
            << 3 << QByteArray(R"([{"instituteBranchId": "3", "employeeId": 1, "name": "الف", "lastName": "ب"},
                                   {"instituteBranchId": 3, "employeeId": 2, "name": "<b>ج</b>", "lastName": "د"}])")
            << QStringList{"<b>ج</b> د"} << 3;
        QTest::newRow("another branch only")
            << 3 << QByteArray(R"([{"instituteBranchId": 4, "employeeId": 1}])") << QStringList{} << 3;
        // The fraction 5.7 is neither adopted nor matched; the page ends on branch 5, the next
        // element's id, and shows only that element.
        QTest::newRow("opened with 0, first id a fraction")
            << 0 << QByteArray(R"([{"instituteBranchId": 5.7, "employeeId": 1, "name": "الف", "lastName": "ب"},
                                   {"instituteBranchId": 5, "employeeId": 2, "name": "ج", "lastName": "د"}])")
            << QStringList{"ج د"} << 5;
        // 1e300 does not fit an int; the page ends on branch 0 and shows only the element whose id
        // is 0.
        QTest::newRow("opened with 0, first id out of range")
            << 0
            << QByteArray(
                   R"([{"instituteBranchId": 1e300, "employeeId": 1}, {"instituteBranchId": 0, "employeeId": 2, "name": "ج", "lastName": "د"}])")
            << QStringList{"ج د"} << 0;
        // An object instead of an array is read as no staff rather than a format failure, so no
        // toast is expected.
        QTest::newRow("an object answer is an empty list") << 3 << QByteArray(R"({"items": []})") << QStringList{} << 3;
    }

    void showsTheBranchsStaffOnly()
    {
        QFETCH(int, openedWith);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, branch);
        BranchesEnvironment env;
        // Served as raw text so the exact number spellings, such as 7.0 and 1e300, reach the page
        // unchanged.
        env.server->on("GET", StaffPath, FakeResponse::text(answer, 200, "application/json"));
        auto *page = env.push(new BranchEmployeesPage(openedWith, QStringLiteral("مرکزی")));
        // Loading is already true right after the push, before any reply can arrive.
        QVERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(titles(page), shown);
        QCOMPARE(page->shownBranchId(), branch);
        // The list body shows its empty view exactly when filtering left no card.
        QCOMPARE(listBody(page)->shown(), shown.isEmpty() ? ListBody::Shown::Empty : ListBody::Shown::Cards);
        QVERIFY(env.app->errorToasts().isEmpty());
        if (shown.isEmpty()) {
            QCOMPARE(page->findChild<EmptyState *>()->findChild<QLabel *>("emptyTitle")->text(),
                     QStringLiteral("هنوز کارمندی برای این شعبه ثبت نشده"));
        } else {
            // Only the first card's subtitle is checked; it must end with a line break followed by
            // the fixed role text.
            const QString subtitle = findNamed<QLabel>(listBody(page)->card(0), "employeeSubtitle")->text();
            QVERIFY(subtitle.endsWith(QStringLiteral("\nادمین شعبه / کارمند")));
        }
        // The refresh stands over the empty view too; the add page gets the branch shown.
        QVERIFY(page->findChild<AppBarWidget *>()->inputs().onRefresh);
        // Pressed in every row, empty ones included: the add page must receive the branch actually
        // shown (7, 5 or 0 when opened with 0), not the id passed in.
        findButton(page, "addEmployeeButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddBranchEmployeePage"));
        QCOMPARE(static_cast<AddBranchEmployeePage *>(env.app->navigator()->topPage())->branchId, branch);
        QCOMPARE(static_cast<AddBranchEmployeePage *>(env.app->navigator()->topPage())->branchName,
                 QStringLiteral("مرکزی"));
    }

    void recordsAreFilledIn()
    {
        BranchesEnvironment env;
        // The second row adds createDate, instituteId, code and a password on top of what
        // staffJson gives.
        Json dated = staffJson(3, 2, "ب");
        dated["createDate"] = "2024-01-02T03:04:05";
        dated["instituteId"] = 44;
        dated["code"] = 9;
        dated["password"] = "secret";
        auto *page = openStaff(env, Json::array({staffJson(3, 1, "الف"), dated}));
        QTRY_COMPARE(page->staff().size(), 2);
        const EmployeeList bare = page->staff().at(0);
        // The signed-in account's institute where the element has none.
        QCOMPARE(bare.instituteId, 12);
        // A missing code becomes 1.
        QCOMPARE(bare.code, 1);
        // A missing createDate becomes the current time, checked within a minute, and updateDate
        // copies it.
        QVERIFY(qAbs(bare.createDate.toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(bare.updateDate, bare.createDate);
        const EmployeeList full = page->staff().at(1);
        QCOMPARE(full.instituteId, 44);
        QCOMPARE(full.code, 9);
        // A password present in the answer is not kept in the record.
        QCOMPARE(full.password, QString());
        // A date without a zone is kept as given and written back with milliseconds.
        QCOMPARE(full.createDate.toIso(), QStringLiteral("2024-01-02T03:04:05.000"));
    }

    // A refusal with and without a message, a non-JSON error page, and three kinds of unusable
    // 200; the last three all toast FormatFailure::Text.
    void failuresKeepTheListAndToastOnce_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("toast");
        QTest::newRow("403 with message") << 403 << QByteArray(R"({"message": "دسترسی ندارید"})")
                                          << QByteArray("application/json") << QStringLiteral("دسترسی ندارید");
        QTest::newRow("403 without message")
            << 403 << QByteArray("{}") << QByteArray("application/json") << QStringLiteral("خطا در دریافت کارمندان");
        QTest::newRow("502 HTML") << 502 << QByteArray("<html><body>Bad Gateway</body></html>")
                                  << QByteArray("text/html") << QStringLiteral("خطا در دریافت کارمندان");
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << QByteArray("text/html")
                                      << QString::fromUtf8(FormatFailure::Text);
        // One bad element spoils the whole answer: the valid first element is not shown on its own
        // and the old card remains.
        QTest::newRow("200 element not an object")
            << 200 << QByteArray(R"([{"instituteBranchId": 3, "employeeId": 1}, 5])") << QByteArray("application/json")
            << QString::fromUtf8(FormatFailure::Text);
        // employeeId as text does not fit the record, so this is a format failure, unlike a text
        // branch id which is only skipped.
        QTest::newRow("200 element that does not fit")
            << 200 << QByteArray(R"([{"instituteBranchId": 3, "employeeId": "x"}])") << QByteArray("application/json")
            << QString::fromUtf8(FormatFailure::Text);
    }

    void failuresKeepTheListAndToastOnce()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, toast);
        BranchesEnvironment env;
        // A good first load fills one card; the failing answer is then registered and a reload
        // forced through _load.
        auto *page = openStaff(env, Json::array({staffJson(3, 1, "الف")}));
        QTRY_COMPARE(titles(page).size(), 1);
        env.server->on("GET", StaffPath, FakeResponse::text(body, status, contentType));
        page->_load();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->isLoading());
        // The card from the earlier load survives the failure.
        QCOMPARE(titles(page), QStringList{"الف احمدی"});
        // Once all traffic settles the count is still one, so nothing adds a second toast later.
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(env.app->errorToasts().size(), 1);
    }

    void refusedConnectionToastsTheConnectionText()
    {
        BranchesEnvironment env;
        // A FakeServer made only to obtain a port and destroyed at the end of the block, leaving a
        // port that refuses connections.
        quint16 closedPort = 0;
        {
            FakeServer gone;
            closedPort = gone.port();
        }
        // Points the client's base URL at the closed port for this test.
        Addresses::setBaseUrlForTests(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
        auto *page = env.push(new BranchEmployeesPage(3, QStringLiteral("مرکزی")));
        // A refused connection toasts JsonHttpClient::ConnectionText, not a server message.
        QTRY_COMPARE(env.app->errorToasts(), QStringList{JsonHttpClient::ConnectionText});
        QTRY_VERIFY(!page->isLoading());
        // Nothing was loaded: the failed state, not the empty one.
        QCOMPARE(listBody(page)->shown(), ListBody::Shown::Failed);
    }

    void unauthorisedSignsOutWithoutAToast()
    {
        BranchesEnvironment env;
        // A 401 on the list must sign out: the token is removed and the whole stack becomes the
        // login page alone, depth 1.
        env.server->on("GET", StaffPath, FakeResponse::json({{"message", "expired"}}, 401));
        env.push(new BranchEmployeesPage(3, QStringLiteral("مرکزی")));
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(env.app->navigator()->depth(), 1);
        QTRY_VERIFY(!env.app->credentials().values.contains("access_token"));
        QVERIFY(waitForRoadsIdle());
        // Checked after traffic settles, so a late error toast would also fail.
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    void branchAdministratorGetsNoMenus()
    {
        BranchesEnvironment env;
        // With isBranchAdmin set to "true" the cards carry no menu button, but adding staff stays
        // visible.
        env.app->preferences().values.insert("isBranchAdmin", "true");
        auto *page = openStaff(env, Json::array({staffJson(3, 1, "الف"), staffJson(3, 2, "ب")}));
        QTRY_COMPARE(titles(page).size(), 2);
        QVERIFY(page->isBranchAdmin());
        for (QWidget *card : listBody(page)->cards())
            QVERIFY(!findButton(card, "employeeMenuButton"));
        QVERIFY(findButton(page, "addEmployeeButton")->isVisible());
    }

    // The edit page gets the card's record; a save there carries the stored institute and reloads.
    void editFromTheMenu()
    {
        BranchesEnvironment env;
        // Registered first so the save made later on the edit page succeeds.
        env.server->on("PUT", "/api/Employees/update", FakeResponse::json({{"isSuccess", true}}));
        auto *page = openStaff(env, Json::array({staffJson(3, 5, "الف")}));
        QTRY_COMPARE(titles(page).size(), 1);
        pickFromMenu(page, 0, QStringLiteral("edit"));
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditEmployeePage"));
        auto *edit = static_cast<EditEmployeePage *>(env.app->navigator()->topPage());
        QCOMPARE(edit->employee.employeeId, 5);
        // The edit form is filled from the card's record: employee 5 shows user name user5.
        QCOMPARE(findField(edit, "employeeUserNameField")->text(), QStringLiteral("user5"));
        findButton(edit, "saveButton")->click();
        // Saving pops back to the list page.
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        const Json sent = requestsTo(*env.server, "PUT", "/api/Employees/update").first().json();
        // The sent instituteId is 12, the signed-in account's institute, since the card's element
        // had none.
        QCOMPARE(sent["items"][0]["instituteId"], Json(12));
        // Coming back after the save triggers a second GET.
        QTRY_COMPARE(requestsTo(*env.server, "GET", StaffPath).size(), 2);
    }

    // Cancelled and escaped send no DELETE; deleted toasts success and reloads; refused, an
    // isSuccess false on HTTP 200, toasts an error and keeps the list without reloading.
    void deleteFromTheMenu_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("successToast");
        QTest::addColumn<QString>("errorToast");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("cancelled") << "confirmCancel" << QByteArray() << QString() << QString() << false;
        QTest::newRow("escaped") << "escape" << QByteArray() << QString() << QString() << false;
        QTest::newRow("deleted") << "confirmAccept" << QByteArray(R"({"isSuccess": true})")
                                 << QStringLiteral("کارمند با موفقیت حذف شد") << QString() << true;
        QTest::newRow("refused") << "confirmAccept" << QByteArray(R"({"isSuccess": false})") << QString()
                                 << QStringLiteral("حذف کارمند انجام نشد") << false;
    }

    void deleteFromTheMenu()
    {
        QFETCH(QString, choice);
        QFETCH(QByteArray, answer);
        QFETCH(QString, successToast);
        QFETCH(QString, errorToast);
        QFETCH(bool, reloads);
        BranchesEnvironment env;
        // The 200 ms delay keeps the delete pending long enough to check the list shows no loading
        // state meanwhile.
        env.server->on("DELETE", "/api/Employees/Delete",
                       FakeResponse::text(answer, 200, "application/json").withDelay(200));
        // The markup in the name checks that the confirm message keeps it as literal text.
        auto *page = openStaff(env, Json::array({staffJson(3, 6, "<i>سارا</i>", "کریمی")}));
        QTRY_COMPARE(titles(page).size(), 1);
        pickFromMenu(page, 0, QStringLiteral("delete"));
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        QWidget *dialog = env.app->navigator()->topOverlay();
        QCOMPARE(dialog->findChild<QLabel *>("confirmTitle")->text(), QStringLiteral("حذف کارمند"));
        // BidiText::withoutIsolates strips the direction isolate marks around the name before
        // comparing.
        QCOMPARE(BidiText::withoutIsolates(dialog->findChild<QLabel *>("confirmMessage")->text()),
                 QStringLiteral("آیا از حذف <i>سارا</i> کریمی مطمئن هستید؟"));
        if (choice == QLatin1String("escape"))
            QTest::keyClick(env.app->window()->focusWidget(), Qt::Key_Escape);
        else
            overlayButton(*env.app, choice.toLatin1().constData())->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        // Any non-accept choice: after all traffic settles, no DELETE was ever sent.
        if (choice != QLatin1String("confirmAccept")) {
            QVERIFY(waitForRoadsIdle());
            QVERIFY(requestsTo(*env.server, "DELETE", "/api/Employees/Delete").isEmpty());
            return;
        }
        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/Employees/Delete").size(), 1);
        // The body lists the ids in an employeeIds array, here the single id 6.
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/Employees/Delete")[0].json(),
                 Json::parse(R"({"employeeIds": [6]})"));
        // No loading indicator for the delete.
        QCOMPARE(listBody(page)->shown(), ListBody::Shown::Cards);
        if (!successToast.isEmpty())
            QTRY_COMPARE(env.app->successToasts(), QStringList{successToast});
        else
            QTRY_COMPARE(env.app->errorToasts(), QStringList{errorToast});
        // Polled first, then checked again after idle, to prove no late extra GET arrives.
        QTRY_COMPARE(requestsTo(*env.server, "GET", StaffPath).size(), reloads ? 2 : 1);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(requestsTo(*env.server, "GET", StaffPath).size(), reloads ? 2 : 1);
    }

    void leavingWhileLoadingShowsNothing()
    {
        BranchesEnvironment env;
        // The 300 ms delayed 500 arrives only after the page has been popped.
        env.server->on("GET", StaffPath, FakeResponse::json({{"message", "x"}}, 500).withDelay(300));
        env.push(new BranchEmployeesPage(3, QStringLiteral("مرکزی")));
        // Waits until the request is in flight before popping, so the pop really happens mid-load.
        QVERIFY(env.server->waitForRequests(1));
        env.app->navigator()->maybePop();
        QVERIFY(waitForRoadsIdle());
        // No toast of any kind, error or success, for a page that has left.
        QVERIFY(env.app->toasts().isEmpty());
    }
};

// QTEST_MAIN builds the application and runs each private slot, every _data slot feeding rows to
// its test.
QTEST_MAIN(BranchStaffTest)
#include "tst_branchstaff.moc"
