/*
 * Checks Links, which binds buttons to page factories, and how the hub's cards, app bar actions
 * and side menu use it. placeholder wraps makePlaceholderPage as a PageLink, so opened pages can
 * be recognised by name. bind is expected to disable a control with an empty link and leave
 * OpensPage unset. With a filled link it enables the control, sets OpensPage and pushes the page
 * on click, passing the page's closing result to an optional callback unless PageGuard has marked
 * the opener's page gone. The hub tests then open each card's pages and read the ids those pages
 * carry.
 */
#include "AccountsFixture.h"

#include <QPushButton>
#include <QToolButton>

#include "Activity/AddEmployeePage.h"
#include "Activity/AddLevelPage.h"
#include "Activity/Links.h"
#include "Activity/ShowAllClassesPage.h"
#include "Activity/ShowAllLevelsPage.h"
#include "Activity/ShowAllTeachersPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Activity/TeacherBranchPickerPage.h"
#include "Component/ClampedLabel.h"
#include "Component/OpenerMark.h"
#include "Activity/DesktopHomeFrame.h"
#include "Platform/PageGuard.h"

namespace {
Links::PageLink placeholder(const QString &name)
{
    // Captures the name by value so the factory builds a fresh page on each click.
    return [name] { return makePlaceholderPage(name); };
}
} // namespace

// Every opener goes through the link table: a page not built yet is a disabled control that
// opens nothing; a built one pushes its page.
class LinksTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>(); // answers the app bar's poll with 404
        Addresses::setBaseUrlForTests(server->baseUrl());
    }
    void cleanup() { server.reset(); }

    void bindDisablesAnEmptyLinkAndPushesAFilledOne()
    {
        TestApp app;
        auto *root = makePlaceholderPage("Root");
        app.setPage(root);
        auto *none = new QPushButton(root);
        Links::bind(none, {});
        QVERIFY(!none->isEnabled());
        // Only an opener of a page carries the mark the screen tour follows.
        QVERIFY(!none->property(Links::OpensPage).toBool());
        // Links::opener given an empty link must yield nothing that tests true.
        QVERIFY(!Links::opener({}, root));
        // Clicking the disabled button must push nothing, so the depth stays 1.
        none->click();
        QCOMPARE(app.navigator()->depth(), 1);

        auto *some = new QPushButton(root);
        QList<QVariant> results;
        // The callback records each closing result; pop(true) must deliver exactly one true to it.
        Links::bind(some, placeholder("Opened"), [&results](const QVariant &result) { results << result; });
        QVERIFY(some->isEnabled());
        QVERIFY(some->property(Links::OpensPage).toBool());
        some->click();
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Opened"));
        app.navigator()->pop(true);
        QTRY_COMPARE(results, QList<QVariant>{true});
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
    }

    void anOpenerThatWentIsNotTold()
    {
        TestApp app;
        auto *root = makePlaceholderPage("Root");
        app.setPage(root);
        auto *opener = new QPushButton(root);
        int told = 0;
        Links::bind(opener, placeholder("Opened"), [&told](const QVariant &) { ++told; });
        opener->click();
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Opened"));
        // Marking the root gone before the pop means the result must not reach the callback, and
        // later clicks on its opener push nothing.
        PageGuard::markGone(root);
        app.navigator()->pop(true);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
        QCoreApplication::processEvents();
        QCOMPARE(told, 0);
        // A gone opener opens nothing either.
        opener->click();
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void hubCardsFollowTheTable_data()
    {
        QTest::addColumn<bool>("branchAdmin");
        QTest::newRow("institute administrator") << false;
        QTest::newRow("branch administrator") << true;
    }

    void hubCardsFollowTheTable()
    {
        QFETCH(bool, branchAdmin);
        TestApp app(QSize(600, 900));
        auto *hub = new ShowMenuListPage(12, branchAdmin ? 4 : 0, branchAdmin);
        app.setPage(hub);
        // The classes card adds a class and lists the hub's classes.
        QWidget *classes = hub->findChild<QWidget *>("classesCard");
        QVERIFY(classes);
        QVERIFY(findButton(classes, "addButton")->isEnabled());
        QTest::mouseClick(findButton(classes, "viewButton"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ShowAllClassesPage *>(app.navigator()->topPage()));
        const auto *list = qobject_cast<ShowAllClassesPage *>(app.navigator()->topPage());
        // Ids flow from the hub's constructor into the pages it opens: institute 12 every time,
        // branch 4 only for a branch administrator, and employee 0 for the class list.
        QCOMPARE(list->branchId, branchAdmin ? 4 : 0);
        QCOMPARE(list->instituteId, 12);
        QCOMPARE(list->employeeId, 0);
        app.navigator()->pop();
        QTRY_COMPARE(app.navigator()->topPage(), hub);
        // The teachers card: a branch administrator adds straight to the hub's branch, an
        // institute administrator picks the branches first; both see the institute's teachers.
        QWidget *teachers = hub->findChild<QWidget *>("teachersCard");
        QVERIFY(teachers);
        findButton(teachers, "addButton")->click();
        if (branchAdmin) {
            QTRY_VERIFY(qobject_cast<AddEmployeePage *>(app.navigator()->topPage()));
            auto *form = qobject_cast<AddEmployeePage *>(app.navigator()->topPage());
            QCOMPARE(form->instituteId, 12);
            // A branch administrator's form starts with the hub's branch as its only branch and
            // with employee type 0.
            QCOMPARE(form->branchIds, QList<int>{4});
            QCOMPARE(form->typeEmployee, 0);
        } else {
            QTRY_VERIFY(qobject_cast<TeacherBranchPickerPage *>(app.navigator()->topPage()));
            QCOMPARE(qobject_cast<TeacherBranchPickerPage *>(app.navigator()->topPage())->instituteId, 12);
        }
        app.navigator()->pop(true);
        QTRY_COMPARE(app.navigator()->topPage(), hub);
        // A click at (4, 4) on the card body, away from its buttons, must open the teachers list.
        QTest::mouseClick(teachers, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(qobject_cast<ShowAllTeachersPage *>(app.navigator()->topPage()));
        auto *teacherList = qobject_cast<ShowAllTeachersPage *>(app.navigator()->topPage());
        QCOMPARE(teacherList->instituteId, 12);
        QCOMPARE(teacherList->branchId, branchAdmin ? 4 : 0);
        app.navigator()->pop();
        QTRY_COMPARE(app.navigator()->topPage(), hub);

        QWidget *levels = hub->findChild<QWidget *>("levelsCard");
        QTest::mouseClick(findButton(levels, "addButton"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddLevelPage *>(app.navigator()->topPage()));
        QCOMPARE(qobject_cast<AddLevelPage *>(app.navigator()->topPage())->instituteId, 12);
        app.navigator()->pop(true);
        QTRY_COMPARE(app.navigator()->topPage(), hub);
        QTest::mouseClick(levels, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(qobject_cast<ShowAllLevelsPage *>(app.navigator()->topPage()));
        app.navigator()->pop();
        QTRY_COMPARE(app.navigator()->topPage(), hub);
        // The levels card must open its list both from its body and from its view button.
        QTest::mouseClick(findButton(levels, "viewButton"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ShowAllLevelsPage *>(app.navigator()->topPage()));
    }

    void hubAppBarOpensAccountAndNotifications()
    {
        TestApp app;
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);
        // Each app bar action must be shown and enabled and must push its named page; the refresh
        // action stays hidden on the hub.
        const QList<std::pair<const char *, QString>> actions{{"appBarProfile", "AccountCenterPage"},
                                                              {"appBarNotifications", "TeacherNotificationsPage"}};
        for (const auto &[name, page] : actions) {
            auto *action = hub->findChild<QToolButton *>(name);
            QVERIFY2(action && action->isVisible() && action->isEnabled(), name);
            QTest::mouseClick(action, Qt::LeftButton);
            QTRY_COMPARE(topPageName(app.navigator()), page);
            app.navigator()->pop();
            QTRY_COMPARE(app.navigator()->topPage(), hub);
        }
        QVERIFY(!hub->findChild<QToolButton *>("appBarRefresh")->isVisible());
    }

    void sideMenuEntriesWaitForTheirPages()
    {
        TestApp app(QSize(1200, 900));
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);
        auto *menu = hub->findChild<DesktopHomeFrame *>()->sideMenu();
        QTRY_VERIFY(menu->isVisible());
        // At 1200 wide the side menu is shown, and every entry named here must be enabled, which
        // means each has a built page.
        for (const char *name : {"menuBranches", "menuClasses", "menuCourses", "menuAttendance", "menuChats",
                                 "menuNotifications", "menuAccount", "menuSignOut"})
            QVERIFY2(findButton(menu, name)->isEnabled(), name);
        findButton(menu, "menuAccount")->click();
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("AccountCenterPage"));
        // maybePop from the account page returns straight to the hub, with no sign-out
        // confirmation in between.
        app.navigator()->maybePop();
        QTRY_COMPARE(app.navigator()->topPage(), hub);
        findButton(menu, "menuChats")->click();
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("CommunicationCenterPage"));
    }

    void cardTitlesAreCutWithAnEllipsis()
    {
        TestApp app(QSize(600, 900));
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);
        auto *title = hub->findChild<QWidget *>("levelsCard")->findChild<ClampedLabel *>("cardTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("سطح کلاس"));
        // At 40 pixels the title takes at most two lines and the last ends with U+2026; on failure
        // the message joins the lines with | to show where the text was cut.
        const QStringList lines = title->lines(40);
        QVERIFY(lines.size() <= 2);
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.join('|')));
        // With room, the whole title on one line.
        QCOMPARE(title->lines(400), QStringList{QStringLiteral("سطح کلاس")});
    }
};

QTEST_MAIN(LinksTest)
#include "tst_links.moc"
