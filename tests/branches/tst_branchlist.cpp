/*
 * Tests ShowAllBranchesPage, the list of an institute's branches. openList registers the filter
 * answer before pushing the page, so the load the page starts on opening finds it; titles reads
 * the branchName texts from the cards. The tests cover what each card shows from the answer and
 * how the page shows a failed reload, an empty answer and direction controls inside a name. They
 * also cover how each card's delete, edit and staff buttons reach the server or open other pages.
 * Reloads are counted from the fake server's GET log on FilterPath. waitForRoadsIdle runs before a
 * final count, so a late reload would still be noticed.
 */
#include "BranchesFixture.h"

#include "Activity/AddInstituteBranchPage.h"
#include "Activity/BranchEmployeesPage.h"
#include "Activity/ShowAllBranchesPage.h"
#include "Component/AppBarWidget.h"
#include "Component/EmptyState.h"
#include "Platform/BidiText.h"

namespace {
// Every list load is a GET on this path, so counting requests to it counts loads.
const QString FilterPath = QStringLiteral("/api/InstituteBranches/filter");

// instituteId defaults to 12, which shows up in the GET query and in the add page opened from the
// list.
ShowAllBranchesPage *openList(BranchesEnvironment &env, const Json &branches, int instituteId = 12)
{
    env.server->on("GET", FilterPath, FakeResponse::json(branches));
    return env.push(new ShowAllBranchesPage(instituteId));
}

QStringList titles(QWidget *page)
{
    return cardTexts(page, "branchName");
}
} // namespace

class BranchListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A name carrying its own direction controls reorders nothing beside it: on its card and
    // in its delete question it stands in an isolate; what is sent keeps the name as it is.
    void aNameWithDirectionControlsStaysInItsIsolate()
    {
        BranchesEnvironment env;
        // The name starts with U+202E, the right-to-left override of the Unicode bidirectional
        // algorithm.
        const QString hostile = QStringLiteral("\u202Eغرب");
        env.server->on("DELETE", "/api/InstituteBranches/Delete", FakeResponse::json(Json::object()));
        auto *page = openList(env, Json::array({branchJson(5, hostile)}));
        QTRY_COMPARE(titles(page).size(), 1);
        // Isolated, and its override does nothing inside the isolate either.
        const QString isolated = QChar(0x2068) + QStringLiteral("\u2060غرب") + QChar(0x2069);
        QCOMPARE(findNamed<ClampedLabel>(listBody(page)->card(0), "branchName")->text(),
                 QStringLiteral("شعبه ") + isolated);
        findButton(listBody(page)->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        // The delete question carries the same isolated form of the name.
        QCOMPARE(env.app->navigator()->topOverlay()->findChild<QLabel *>("confirmMessage")->text(),
                 QStringLiteral("آیا از حذف ") + isolated + QStringLiteral(" مطمئن هستید؟"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/InstituteBranches/Delete").size(), 1);
        // An empty object answers the delete; the page must still leave loading.
        QTRY_VERIFY(!page->isLoading());
    }

    void loadsTheInstitutesBranchesWithTheirCounts()
    {
        BranchesEnvironment env;
        // Markup in a name is kept as characters: the expected title below still has the tags.
        Json full = branchJson(7, "<b>مرکزی</b>");
        const Json dated = {{"createDate", "2024-01-01T00:00:00"}, {"updateDate", "2024-01-01T00:00:00"}};
        // Counters come from array lengths: 3 courses, 2 employees shown as teachers, no classes
        // and 12 students, all written in Persian digits.
        full["instituteBranchCourses"] = Json::array({dated, dated, dated});
        full["employees"] = Json::array({dated, dated});
        full["classes"] = Json::array();
        full["students"] = Json::array();
        for (int i = 0; i < 12; ++i)
            full["students"].push_back(Json{{"studentId", i + 1}});
        auto *page = openList(env, Json::array({full, branchJson(3, "غرب")}));
        QTRY_COMPARE(titles(page), (QStringList{"شعبه <b>مرکزی</b>", "شعبه غرب"}));

        const QList<FakeRequest> gets = requestsTo(*env.server, "GET", FilterPath);
        QCOMPARE(gets.size(), 1);
        // The null branch ids are left out; both keys begin with a capital.
        QCOMPARE(gets[0].rawQuery, QStringLiteral("InstituteId=12"));
        // Every list load sends an Authorization header with the bearer token, here tok-1.
        QCOMPARE(gets[0].header("Authorization"), QByteArray("Bearer tok-1"));

        QWidget *first = listBody(page)->card(0);
        QCOMPARE(findNamed<QLabel>(first, "coursesCount")->text(), QStringLiteral("۳ دوره"));
        QCOMPARE(findNamed<QLabel>(first, "teachersCount")->text(), QStringLiteral("۲ استاد"));
        QCOMPARE(findNamed<QLabel>(first, "classesCount")->text(), QStringLiteral("۰ کلاس"));
        QCOMPARE(findNamed<QLabel>(first, "studentsCount")->text(), QStringLiteral("۱۲ هنرجو"));
        // Plain text format keeps any markup in a count label from being rendered.
        QCOMPARE(findNamed<QLabel>(first, "studentsCount")->textFormat(), Qt::PlainText);
        // Without nested lists every counter shows 0.
        QWidget *second = listBody(page)->card(1);
        for (const char *name : {"coursesCount", "teachersCount", "classesCount", "studentsCount"})
            QVERIFY2(findNamed<QLabel>(second, name)->text().startsWith(QStringLiteral("۰ ")), name);

        // Left to right: edit, staff (twice as wide), delete.
        auto *edit = findButton(first, "editButton");
        auto *staff = findButton(first, "employeesButton");
        auto *remove = findButton(first, "deleteButton");
        // Waits for layout, so that positions and widths are real before they are compared.
        QTRY_VERIFY(edit->width() > 0);
        QVERIFY(edit->x() < staff->x() && staff->x() < remove->x());
        // Integer arithmetic: with an edit button 80 wide, the staff button must be wider than
        // 120.
        QVERIFY(staff->width() > edit->width() * 3 / 2);
        QCOMPARE(staff->text(), QStringLiteral("کارمندان"));

        auto *bar = page->findChild<AppBarWidget *>();
        QCOMPARE(bar->inputs().title, QStringLiteral("وسک موسسه"));
        // The app bar gets a title and a refresh callback; calling it sends a second GET and
        // leaves the cards shown without error toasts.
        QVERIFY(bar->inputs().onRefresh);
        bar->inputs().onRefresh();
        QTRY_COMPARE(requestsTo(*env.server, "GET", FilterPath).size(), 2);
        QTRY_COMPARE(listBody(page)->shown(), ListBody::Shown::Cards);
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    void emptyAnswerShowsTheEmptyState()
    {
        BranchesEnvironment env;
        auto *page = openList(env, Json::array());
        QTRY_COMPARE(listBody(page)->shown(), ListBody::Shown::Empty);
        auto *empty = page->findChild<EmptyState *>();
        // The title holds U+200C, the zero-width non-joiner used inside Persian words, so the
        // compared text must contain that character.
        QCOMPARE(empty->findChild<QLabel *>("emptyTitle")->text(), QString::fromUtf8("هنوز شعبه\u200Cای ثبت نشده"));
        QCOMPARE(empty->findChild<QLabel *>("emptySubtitle")->text(),
                 QStringLiteral("برای شروع، اولین شعبه موسسه را اضافه کنید."));
        // The add button stays reachable over the empty state.
        QVERIFY(findButton(page, "addBranchButton")->isVisible());
        // No refresh over the empty state.
        QVERIFY(!page->findChild<AppBarWidget *>()->inputs().onRefresh);
        // The empty state's own action opens the add form for the same institute.
        findButton(empty, "emptyAction")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddInstituteBranchPage"));
        QCOMPARE(static_cast<AddInstituteBranchPage *>(env.app->navigator()->topPage())->instituteId, 12);
    }

    void failedReloadKeepsTheCards_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // An object where an array is expected and an array with an incomplete element both give
        // the FormatFailure text; a 500 gives the server's message.
        QTest::newRow("an object") << 200 << QByteArray(R"({"items": []})") << QString::fromUtf8(FormatFailure::Text);
        QTest::newRow("a bad element") << 200 << QByteArray(R"([{"instituteBranchId": 1}])")
                                       << QString::fromUtf8(FormatFailure::Text);
        QTest::newRow("refused") << 500 << QByteArray(R"({"message": "خطای سرور"})") << QStringLiteral("خطای سرور");
    }

    void failedReloadKeepsTheCards()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        BranchesEnvironment env;
        auto *page = openList(env, Json::array({branchJson(1, "الف"), branchJson(2, "ب")}));
        QTRY_COMPARE(titles(page).size(), 2);
        // Registering the route again makes the next load fail in the row's way.
        env.server->on("GET", FilterPath, FakeResponse::text(body, status, "application/json"));
        // The failed load prints a debug line beginning with "errorr = "; declaring it keeps QTest
        // from printing it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^errorr = "));
        // Called directly, instead of through the app bar, to run a single reload.
        page->_loadInstituteBranches();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QTRY_COMPARE(listBody(page)->shown(), ListBody::Shown::Cards);
        // Both old cards remain after the failure.
        QCOMPARE(titles(page), (QStringList{"شعبه الف", "شعبه ب"}));
    }

    void deleteOutcomes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("successToast");
        QTest::addColumn<QString>("errorToast");
        QTest::addColumn<bool>("reloads");
        // Only a boolean true reloads. A refusal without a message gets the generic delete toast,
        // the string "true" counts as a refusal and shows its message, and a 500 shows the
        // server's message.
        QTest::newRow("deleted") << QByteArray(R"({"isSuccess": true})") << 200 << QStringLiteral("شعبه حذف شد")
                                 << QString() << true;
        QTest::newRow("refused without message")
            << QByteArray(R"({"isSuccess": false})") << 200 << QString() << QStringLiteral("خطا در حذف شعبه") << false;
        QTest::newRow("true as text") << QByteArray(R"({"isSuccess": "true", "message": "کلاس دارد"})") << 200
                                      << QString() << QStringLiteral("کلاس دارد") << false;
        QTest::newRow("server error") << QByteArray(R"({"message": "خطای سرور"})") << 500 << QString()
                                      << QStringLiteral("خطای سرور") << false;
    }

    void deleteOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, successToast);
        QFETCH(QString, errorToast);
        QFETCH(bool, reloads);
        BranchesEnvironment env;
        env.server->on("DELETE", "/api/InstituteBranches/Delete",
                       FakeResponse::text(answer, status, "application/json"));
        // Card 0's name carries markup, which must appear unrendered in the question.
        auto *page = openList(env, Json::array({branchJson(4, "<i>الف</i>"), branchJson(8, "ب")}));
        QTRY_COMPARE(titles(page).size(), 2);

        findButton(listBody(page)->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        QWidget *dialog = env.app->navigator()->topOverlay();
        QCOMPARE(dialog->findChild<QLabel *>("confirmTitle")->text(), QStringLiteral("حذف شعبه"));
        // withoutIsolates drops the isolate marks, so the question can be compared as plain words.
        QCOMPARE(BidiText::withoutIsolates(dialog->findChild<QLabel *>("confirmMessage")->text()),
                 QStringLiteral("آیا از حذف <i>الف</i> مطمئن هستید؟"));
        QCOMPARE(overlayButton(*env.app, "confirmCancel")->text(), QStringLiteral("انصراف"));
        overlayButton(*env.app, "confirmAccept")->click();

        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/InstituteBranches/Delete").size(), 1);
        // The body lists card 0's id 4 under InstituteBranchIds, with a capital I.
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/InstituteBranches/Delete")[0].json(),
                 Json::parse(R"({"InstituteBranchIds": [4]})"));
        if (!successToast.isEmpty())
            QTRY_COMPARE(env.app->successToasts(), QStringList{successToast});
        else
            QTRY_COMPARE(env.app->errorToasts(), QStringList{errorToast});
        // The GET count is first waited for, then checked again after idle, so no reload arrives
        // late.
        QTRY_COMPARE(requestsTo(*env.server, "GET", FilterPath).size(), reloads ? 2 : 1);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(requestsTo(*env.server, "GET", FilterPath).size(), reloads ? 2 : 1);
        // At most one error toast, and none after a success.
        QCOMPARE(env.app->errorToasts().size(), errorToast.isEmpty() ? 0 : 1);
    }

    void cancelledDeleteSendsNothing()
    {
        BranchesEnvironment env;
        auto *page = openList(env, Json::array({branchJson(4, "الف")}));
        QTRY_COMPARE(titles(page).size(), 1);
        // With one card, the page-wide search finds that card's delete button.
        findButton(page, "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        overlayButton(*env.app, "confirmCancel")->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        QVERIFY(waitForRoadsIdle());
        QVERIFY(requestsTo(*env.server, "DELETE", "/api/InstituteBranches/Delete").isEmpty());
    }

    // Only a form that closed with true reloads the list.
    void formsReloadOnTrueOnly_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("saved");
        QTest::newRow("add saved") << "addBranchButton"
                                   << "AddInstituteBranchPage" << true;
        QTest::newRow("add left") << "addBranchButton"
                                  << "AddInstituteBranchPage" << false;
        QTest::newRow("edit saved") << "editButton"
                                    << "EditInstituteBranchPage" << true;
        QTest::newRow("edit left") << "editButton"
                                   << "EditInstituteBranchPage" << false;
    }

    void formsReloadOnTrueOnly()
    {
        QFETCH(QString, button);
        QFETCH(QString, form);
        QFETCH(bool, saved);
        BranchesEnvironment env;
        auto *page = openList(env, Json::array({branchJson(4, "الف")}));
        QTRY_COMPARE(titles(page).size(), 1);
        // findButton takes a C string, hence the Latin-1 conversion of the column.
        findButton(page, button.toLatin1().constData())->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), form);
        QWidget *opened = env.app->navigator()->topPage();
        // The edit form receives the card's branch, id 4.
        if (form == QLatin1String("EditInstituteBranchPage"))
            QCOMPARE(static_cast<EditInstituteBranchPage *>(opened)->branch.instituteBranchId, 4);
        // Closing with true stands for a saved form; maybePop leaves without a result.
        if (saved)
            env.app->navigator()->close(opened, true);
        else
            env.app->navigator()->maybePop();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        QTRY_COMPARE(requestsTo(*env.server, "GET", FilterPath).size(), saved ? 2 : 1);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(requestsTo(*env.server, "GET", FilterPath).size(), saved ? 2 : 1);
    }

    void staffButtonOpensTheBranchsStaffWithoutReloadOnReturn()
    {
        BranchesEnvironment env;
        // The staff page loads its list from this route; an empty array is enough here.
        env.server->on("GET", "/api/branch-admin/employees", FakeResponse::json(Json::array()));
        auto *page = openList(env, Json::array({branchJson(4, "الف"), branchJson(9, "ب")}));
        QTRY_COMPARE(titles(page).size(), 2);
        findButton(listBody(page)->card(1), "employeesButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("BranchEmployeesPage"));
        auto *staff = static_cast<BranchEmployeesPage *>(env.app->navigator()->topPage());
        // The second card's id 9 and its bare name, without the list's prefix, are handed to the
        // staff page.
        QCOMPARE(staff->branchId, 9);
        QCOMPARE(staff->branchName, QStringLiteral("ب"));
        env.app->navigator()->maybePop();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        QVERIFY(waitForRoadsIdle());
        // Returning from the staff page does not reload the list, so there is still a single GET.
        QCOMPARE(requestsTo(*env.server, "GET", FilterPath).size(), 1);
    }
};

QTEST_MAIN(BranchListTest)
#include "tst_branchlist.moc"
