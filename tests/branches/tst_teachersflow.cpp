/*
 * Runs whole teacher journeys against the demo handlers, which share one DemoStore seeded from
 * DEMO_SEED_FILE, starting from the menu hub page. Each test signs in a seeded account by storing
 * an issued token and login preferences, then works through hub, picker or form, list, edit and
 * delete with real widget clicks. linksOf and store.signIn then read the store directly to check
 * what the server side recorded.
 */
#include "TeachersFixture.h"

#include <QFile>

#include "Activity/EditEmployeePage.h"
#include "Activity/ShowMenuListPage.h"
#include "Component/SearchBox.h"
#include "DemoHandlers.h"

namespace {
Json demoSeed()
{
    // If the seed file cannot be opened, the store starts from an empty object instead of
    // aborting.
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

QWidget *top(BranchesEnvironment &env)
{
    return env.app->navigator()->topPage();
}

// All four handler groups use the same store, so changes made through one are seen by the others.
void registerDemo(FakeServer &server, DemoStore &store)
{
    registerAuthHandlers(server, store);
    registerResourceHandlers(server, store);
    registerHubHandlers(server, store);
    registerBranchHandlers(server, store);
}

// Collects the branch ids linked to one employee, in the store's order.
Json linksOf(DemoStore &store, int employeeId)
{
    return store.with([employeeId](Json &data) {
        Json branches = Json::array();
        for (const Json &link : data["InstituteBranchEmployees"])
            if (link["employeeId"] == employeeId)
                branches.push_back(link["instituteBranchId"]);
        return branches;
    });
}
} // namespace

class TeachersFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An institute administrator on the demo server: a new teacher in two branches through the
    // picker, then found, edited and deleted on the list.
    void instituteAdministratorAddsThroughThePicker()
    {
        BranchesEnvironment env;
        DemoStore store(demoSeed());
        registerDemo(*env.server, store);
        // Account 0 signs in as institute administrator. isBranchAdmin false sends the hub's add
        // button to the picker.
        const Json admin = store.accounts().at(0)["user"];
        env.app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(admin))}};
        env.app->preferences().values = {{"isLogin", "true"}, {"instituteId", "1"}, {"isBranchAdmin", "false"}};

        auto *hub = new ShowMenuListPage(1);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("teachersCard"), "addButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("TeacherBranchPickerPage"));
        auto *picker = static_cast<TeacherBranchPickerPage *>(top(env));
        QTRY_COMPARE(branchTiles(picker).size(), 3);
        QCOMPARE(findNamed<QLabel>(branchTiles(picker)[2], "branchAddress")->text(), QStringLiteral("بدون آدرس"));
        // Ticks row 2, then row 0; the stored links come out in that order, 3 then 1.
        branchCheck(picker, 2)->click();
        branchCheck(picker, 0)->click();
        findButton(picker, "continueButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddEmployeePage"));
        fillTeacherForm(top(env), {"پریسا", "نادری", "09121112233", "0011223344", "parisa", "secret1"});
        findButton(top(env), "saveButton")->click();
        QTRY_COMPARE(top(env), hub);
        QCOMPARE(env.app->successToasts(), QStringList{"کارمند با موفقیت اضافه شد"});
        // The new teacher is employee 33 in the store, linked to both ticked branches, and can
        // sign in with the new credentials.
        QCOMPARE(linksOf(store, 33), Json::array({3, 1}));
        QVERIFY(store.signIn("parisa", "secret1"));

        findButton(hub->findChild<QWidget *>("teachersCard"), "viewButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllTeachersPage"));
        auto *list = static_cast<ShowAllTeachersPage *>(top(env));
        QTRY_COMPARE(cardTexts(list, "teacherName"),
                     (QStringList{"علی رضایی", "زهرا کاظمی", "سارا موسوی", "پریسا نادری"}));
        // The first seeded teacher shows 6 classes and 3 courses.
        QCOMPARE(cardTexts(list, "classesCount").first(), QStringLiteral("۶ کلاس"));
        QCOMPARE(cardTexts(list, "coursesCount").first(), QStringLiteral("۳ دوره"));
        // No employee loaded into the list carries a password.
        for (const EmployeeList &teacher : list->employees())
            QVERIFY(teacher.password.isEmpty());
        // Part of a user name finds that teacher.
        search(list, QStringLiteral("saramou"));
        QCOMPARE(cardTexts(list, "teacherName"), QStringList{"سارا موسوی"});
        search(list, QStringLiteral("پریسا"));
        QCOMPARE(cardTexts(list, "teacherName"), QStringList{"پریسا نادری"});

        findButton(listBody(list)->card(0), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditEmployeePage"));
        // Only the last name changes. After the save the card shows the full new name under the
        // kept search.
        typeInto(top(env), "employeeLastNameField", QStringLiteral("نادری‌پور"));
        findButton(top(env), "saveButton")->click();
        QTRY_COMPARE(top(env), list);
        QTRY_COMPARE(cardTexts(list, "teacherName"), QStringList{"پریسا نادری‌پور"});

        findButton(listBody(list)->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(env.app->successToasts().last(), QStringLiteral("کارمند با موفقیت حذف شد"));
        QTRY_VERIFY(!list->isLoading());
        // Under the kept search the list is now empty, while the three remaining employees stay
        // loaded.
        QCOMPARE(listBody(list)->shown(), ListBody::Shown::Empty);
        QCOMPARE(list->employees().size(), 3);
        // The deleted teacher can no longer sign in.
        QVERIFY(!store.signIn("parisa", "secret1"));
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    // A branch administrator adds straight to the own branch: no link request; the server links.
    void branchAdministratorAddsToTheOwnBranch()
    {
        BranchesEnvironment env;
        DemoStore store(demoSeed());
        registerDemo(*env.server, store);
        // Account 1 is a branch administrator; the preferences give it branch 1.
        const Json branchAdmin = store.accounts().at(1)["user"];
        env.app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(branchAdmin))}};
        env.app->preferences().values = {
            {"isLogin", "true"}, {"instituteId", "1"}, {"isBranchAdmin", "true"}, {"branchId", "1"}};

        // Built with branch 1 and the branch-administrator flag, so add opens the form directly.
        auto *hub = new ShowMenuListPage(1, 1, true);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("teachersCard"), "addButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddEmployeePage"));
        // The form gets the administrator's own branch as its only branch.
        QCOMPARE(static_cast<AddEmployeePage *>(top(env))->branchIds, QList<int>{1});
        // A taken user name is refused and the form stays.
        fillTeacherForm(top(env), {"کاوه", "امینی", "0912", "001", "teacher", "secret1"});
        findButton(top(env), "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"این نام کاربری قبلاً ثبت شده است."});
        QTRY_VERIFY(!static_cast<AddEmployeePage *>(top(env))->isLoading());
        typeInto(top(env), "employeeUserNameField", QStringLiteral("kaveh"));
        findButton(top(env), "saveButton")->click();
        QTRY_COMPARE(top(env), hub);
        // No link request was made, yet the store links the new teacher to branch 1.
        QVERIFY(requestsTo(*env.server, "POST", BranchLinksPath).isEmpty());
        QCOMPARE(linksOf(store, 33), Json::array({1}));

        findButton(hub->findChild<QWidget *>("teachersCard"), "viewButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllTeachersPage"));
        // The list now has four teachers, with the new one last.
        QTRY_COMPARE(cardTexts(top(env), "teacherName").size(), 4);
        QCOMPARE(cardTexts(top(env), "teacherName").last(), QStringLiteral("کاوه امینی"));
    }
};

QTEST_MAIN(TeachersFlowTest)
#include "tst_teachersflow.moc"
