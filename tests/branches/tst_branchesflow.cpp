/*
 * Walks the branch screens end to end. The first test presses the hub card and the side menu and
 * checks which page lands on top and with which institute id. The second runs the pages against
 * handlers backed by a DemoStore, so each saved change is read back through the next list load and
 * through store.signIn. Helpers read the top page from the navigator, type into line edits and
 * pick entries from an employee card's popup menu. The steps must run in order, since each acts on
 * the page the previous one left on top.
 */
#include "BranchesFixture.h"

#include <QFile>
#include <QMenu>

#include "Activity/AddInstituteBranchPage.h"
#include "Activity/BranchEmployeesPage.h"
#include "Activity/ShowAllBranchesPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Activity/DesktopHomeFrame.h"
#include "DemoHandlers.h"

namespace {
// Reads the seed file named by DEMO_SEED_FILE; if it cannot be opened, the store is given an empty
// object.
Json demoSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

QWidget *top(BranchesEnvironment &env)
{
    return env.app->navigator()->topPage();
}

// setText alone does not emit textEdited, which Qt sends only for user edits, so the signal is
// raised by hand for code that listens for edits.
void typeLine(QWidget *page, const char *name, const QString &text)
{
    auto *edit = findNamed<QLineEdit>(page, name);
    // A failed QVERIFY2 here returns from this helper only; the message names the missing field.
    QVERIFY2(edit, name);
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

// Opens the card's menu, waits until the QMenu named employeeMenu is visible, and triggers the
// action whose data equals value, such as "edit" or "delete"; a value with no matching action
// fails the test.
void pickFromMenu(QWidget *page, QWidget *card, const QString &value)
{
    findButton(card, "employeeMenuButton")->click();
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = page->findChild<QMenu *>("employeeMenu")) && menu->isVisible());
    for (QAction *action : menu->actions()) {
        if (action->data().toString() == value) {
            action->trigger();
            menu->close();
            return;
        }
    }
    QFAIL("no such menu entry");
}
} // namespace

class BranchesFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hubCardAndSideMenuOpenTheBranchPages()
    {
        // This test sizes the window to 1200 by 900 and waits below for the hub's side menu to be
        // visible.
        BranchesEnvironment env(QSize(1200, 900));
        // An empty array answers the list load that the branches page starts.
        env.server->on("GET", "/api/InstituteBranches/filter", FakeResponse::json(Json::array()));
        auto *hub = new ShowMenuListPage(12);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("branchesCard"), "addButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddInstituteBranchPage"));
        // The hub's institute id 12 is passed on to the add page.
        QCOMPARE(static_cast<AddInstituteBranchPage *>(top(env))->instituteId, 12);
        // Closing with true returns to the hub, whose side menu is used next.
        env.app->navigator()->close(top(env), true);
        QTRY_COMPARE(top(env), hub);

        QWidget *menu = hub->findChild<DesktopHomeFrame *>()->sideMenu();
        QTRY_VERIFY(menu->isVisible());
        findButton(menu, "menuBranches")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllBranchesPage"));
        QCOMPARE(static_cast<ShowAllBranchesPage *>(top(env))->instituteId, 12);
    }

    // An institute administrator on the demo server, from the hub to a branch's staff and back.
    void branchAndStaffFromTheHub()
    {
        BranchesEnvironment env;
        DemoStore store(demoSeed());
        registerAuthHandlers(*env.server, store);
        registerResourceHandlers(*env.server, store);
        registerHubHandlers(*env.server, store);
        registerBranchHandlers(*env.server, store);
        // The first seeded account's user gets a token issued by the store, so the handlers accept
        // the app's requests as that administrator.
        const Json admin = store.accounts().at(0)["user"];
        env.app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(admin))}};
        // Marks the app as signed in for institute 1, the same id the hub is given.
        env.app->preferences().values = {{"isLogin", "true"}, {"instituteId", "1"}};

        auto *hub = new ShowMenuListPage(1);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("branchesCard"), "viewButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllBranchesPage"));
        auto *branches = static_cast<ShowAllBranchesPage *>(top(env));
        // The three seeded branches, each shown with the list's name prefix.
        QTRY_COMPARE(cardTexts(branches, "branchName"), (QStringList{"شعبه مرکزی", "شعبه غرب", "شعبه شمال"}));
        QCOMPARE(findNamed<QLabel>(listBody(branches)->card(0), "teachersCount")->text(), QStringLiteral("۲ استاد"));
        QCOMPARE(findNamed<QLabel>(listBody(branches)->card(0), "studentsCount")->text(), QStringLiteral("۴ هنرجو"));

        // Add a branch, then rename it.
        findButton(branches, "addBranchButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddInstituteBranchPage"));
        QWidget *form = top(env);
        typeInto(form, "branchNameField", QStringLiteral("شرق"));
        typeInto(form, "branchAddressField", QStringLiteral("تهران"));
        typeInto(form, "branchPhoneField", QStringLiteral("021"));
        typeInto(form, "branchPostalCodeField", QStringLiteral("11"));
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(top(env), branches);
        // Waits for the fourth card and for loading to end before reading the last title.
        QTRY_COMPARE(cardTexts(branches, "branchName").size(), 4);
        QTRY_VERIFY(!branches->isLoading());
        // The card shows the typed name with the prefix added.
        QCOMPARE(cardTexts(branches, "branchName").last(), QStringLiteral("شعبه شرق"));

        // Card index 3 is the branch just added.
        findButton(listBody(branches)->card(3), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditInstituteBranchPage"));
        form = top(env);
        // The edit form starts from the address saved a moment ago.
        QCOMPARE(findField(form, "branchAddressField")->text(), QStringLiteral("تهران"));
        typeInto(form, "branchNameField", QStringLiteral("شرق نو"));
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(top(env), branches);
        QTRY_COMPARE(cardTexts(branches, "branchName").value(3), QStringLiteral("شعبه شرق نو"));

        // Its staff: empty; create an account, edit it, delete it.
        findButton(listBody(branches)->card(3), "employeesButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("BranchEmployeesPage"));
        auto *staff = static_cast<BranchEmployeesPage *>(top(env));
        // The new branch has no staff yet.
        QTRY_COMPARE(listBody(staff)->shown(), ListBody::Shown::Empty);
        findButton(staff, "addEmployeeButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddBranchEmployeePage"));
        form = top(env);
        // These fields are looked up as QLineEdit by name, so typeLine is used here.
        typeLine(form, "firstNameField", QStringLiteral("نگار"));
        typeLine(form, "lastNameField", QStringLiteral("حسینی"));
        typeLine(form, "userNameField", QStringLiteral("negar2"));
        typeLine(form, "passwordField", QStringLiteral("secret1"));
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(top(env), staff);
        QTRY_COMPARE(cardTexts(staff, "employeeTitle"), QStringList{"نگار حسینی"});
        // The store accepts the typed user name and password, so the account was created with
        // them.
        QVERIFY(store.signIn("negar2", "secret1"));

        pickFromMenu(staff, listBody(staff)->card(0), QStringLiteral("edit"));
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditEmployeePage"));
        form = top(env);
        typeInto(form, "employeeLastNameField", QStringLiteral("کریمی"));
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(top(env), staff);
        QTRY_COMPARE(cardTexts(staff, "employeeTitle"), QStringList{"نگار کریمی"});
        // A blank password kept the old one.
        QVERIFY(store.signIn("negar2", "secret1"));

        // Deleting through the card's menu asks for confirmation in an overlay first.
        pickFromMenu(staff, listBody(staff)->card(0), QStringLiteral("delete"));
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(listBody(staff)->shown(), ListBody::Shown::Empty);

        // Back on the list; a branch with classes stays, the new one goes.
        env.app->navigator()->maybePop();
        QTRY_COMPARE(top(env), branches);
        // Card 0 is a seeded branch. Its delete is refused with one error toast, and the list
        // keeps its cards.
        findButton(listBody(branches)->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(env.app->errorToasts().size(), 1);
        QTRY_VERIFY(!branches->isLoading());
        findButton(listBody(branches)->card(3), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(cardTexts(branches, "branchName"), (QStringList{"شعبه مرکزی", "شعبه غرب", "شعبه شمال"}));
        // Still one error toast: the second delete went through, and the list is back to the three
        // seeded names.
        QCOMPARE(env.app->errorToasts().size(), 1);
    }
};

QTEST_MAIN(BranchesFlowTest)
#include "tst_branchesflow.moc"
