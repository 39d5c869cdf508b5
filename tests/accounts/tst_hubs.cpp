/*
 * Checks the administrators' hub page, ShowMenuListPage, and the DesktopHomeFrame around it. It
 * covers which menu cards each role sees, how the cards are laid out in narrow and wide windows,
 * the side menu for each role, and the two ways of signing out. Each test builds its own TestApp;
 * only the FakeServer that the app bar polls is shared, and init recreates it. Sign-out goes
 * through an overlay on the navigator, counted with overlayCount and reached through
 * overlayButton.
 */
#include "AccountsFixture.h"

#include <QLabel>

#include "Activity/ShowMenuListPage.h"
#include "Component/ClampedLabel.h"
#include "Activity/DesktopHomeFrame.h"
#include "Activity/HubFrame.h"
#include "Component/ResponsiveLayout.h"

namespace {
// Collects the titles of visible cards among the grid's direct children, in child order, so the
// expected lists depend on that order; children without a cardTitle label are skipped.
QStringList cardTitles(QWidget *page)
{
    QStringList titles;
    auto *grid = page->findChild<ResponsiveMenuGrid *>();
    for (QObject *child : grid->children()) {
        auto *card = qobject_cast<QWidget *>(child);
        if (card && card->isVisible())
            if (auto *title = card->findChild<ClampedLabel *>("cardTitle"))
                titles.append(title->text());
    }
    return titles;
}
} // namespace

class HubTest : public QObject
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

    void cardsPerRole_data()
    {
        QTest::addColumn<bool>("branchAdmin");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("notifications");
        // The branch administrator's hub differs only by lacking the leading branches card; both
        // roles share the rest in this order.
        const QStringList common{"اساتید", "کلاس\u200Cها", "هنرجویان", "دوره\u200Cها", "سطح کلاس"};
        QTest::newRow("institute administrator")
            << false << (QStringList{"شعبه\u200Cها"} + common) << QStringLiteral("اعلان\u200Cهای مدیر مؤسسه");
        QTest::newRow("branch administrator") << true << common << QStringLiteral("اعلان\u200Cهای مدیر شعبه");
    }

    void cardsPerRole()
    {
        QFETCH(bool, branchAdmin);
        QFETCH(QStringList, titles);
        QFETCH(QString, notifications);
        TestApp app(QSize(600, 900));
        // The second argument is 4 for a branch administrator and 0 otherwise, matching the branch
        // id that tst_links reads from the pages the hub opens.
        auto *hub = new ShowMenuListPage(12, branchAdmin ? 4 : 0, branchAdmin);
        app.setPage(hub);
        QTRY_COMPARE(cardTitles(hub), titles);
        // The bell opens the signed-in account's own notifications, and says whose.
        QAbstractButton *bell = findButton(hub, "appBarNotifications");
        QCOMPARE(bell->accessibleName(), notifications);
        QCOMPARE(bell->toolTip(), notifications);
        // Narrow: one column, the 12-high spacer above the teachers card.
        auto *teachers = hub->findChild<QWidget *>("teachersCard");
        // Example: with a branches card 100 high, the institute administrator's teachers card is
        // expected at y 112 and the branch administrator's at 12.
        QTRY_COMPARE(teachers->y(), branchAdmin ? 12 : hub->findChild<QWidget *>("branchesCard")->height() + 12);
        // At 600 wide the side menu stays hidden.
        QVERIFY(!hub->findChild<DesktopHomeFrame *>()->sideMenu()->isVisible());
    }

    void wideFrameAndGrid_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("cardWidth");
        // Both rows leave 312 pixels of the window for the 224-wide side menu and the frame, and
        // fit two cards with a 20-pixel gap: (588 - 20) / 2 = 284 and (1168 - 20) / 2 = 574.
        QTest::newRow("900") << 900 << 588 << 284;
        QTest::newRow("1480") << 1480 << 1168 << 574;
    }

    void wideFrameAndGrid()
    {
        QFETCH(int, window);
        QFETCH(int, gridWidth);
        QFETCH(int, cardWidth);
        TestApp app(QSize(window, 1000));
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);
        auto *frame = hub->findChild<DesktopHomeFrame *>();
        QTRY_VERIFY(frame->sideMenu()->isVisible());
        QCOMPARE(frame->sideMenu()->width(), 224);
        QCOMPARE(frame->findChild<QLabel *>("sideMenuTitle")->text(), QStringLiteral("مدیریت مؤسسه"));
        QVERIFY(frame->findChild<QLabel *>("frameTitle")->isVisible());
        auto *grid = hub->findChild<ResponsiveMenuGrid *>();
        QTRY_COMPARE(grid->width(), gridWidth);
        auto *branches = hub->findChild<QWidget *>("branchesCard");
        auto *teachers = hub->findChild<QWidget *>("teachersCard");
        QCOMPARE(branches->width(), cardWidth);
        // Two columns, right to left, the spacer dropped: teachers stand left of branches.
        QCOMPARE(teachers->y(), branches->y());
        QVERIFY(teachers->x() < branches->x());
        // The first row starts at the grid's EdgeGap, with no spacer above it.
        QCOMPARE(branches->y(), ResponsiveMenuGrid::EdgeGap);
    }

    void gridColumns_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("tile");
        // 1180 is the narrowest width given three columns. The tile widths match a 20-pixel gap
        // between columns: (1180 - 2 * 20) / 3 = 380 and (1179 - 20) / 2 = 579.5.
        QTest::newRow("1180") << 1180.0 << 3 << 380.0;
        QTest::newRow("1179") << 1179.0 << 2 << 579.5;
    }

    void gridColumns()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, tile);
        QCOMPARE(ResponsiveMenuGrid::columnsFor(width), columns);
        QCOMPARE(ResponsiveMenuGrid::tileWidthFor(width), tile);
    }

    void sideMenuPerRole_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<bool>("branchAdmin");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasBranches");
        QTest::newRow("institute") << false << false << "مدیریت مؤسسه" << true;
        QTest::newRow("branch") << false << true << "مدیریت شعبه" << false;
        QTest::newRow("teacher") << true << false << "پنل استاد" << false;
    }

    void sideMenuPerRole()
    {
        QFETCH(bool, teacher);
        QFETCH(bool, branchAdmin);
        QFETCH(QString, title);
        QFETCH(bool, hasBranches);
        // Builds the frame directly around a bare widget; only the teacher row passes a non-zero
        // value before the two role flags. Branches must appear only for the institute row, and
        // attendance for every row.
        DesktopHomeFrame frame(new QWidget, 1, 0, teacher ? 5 : 0, teacher, branchAdmin);
        QCOMPARE(frame.roleTitle(), title);
        QCOMPARE(frame.findChild<QPushButton *>("menuBranches") != nullptr, hasBranches);
        QVERIFY(frame.findChild<QPushButton *>("menuAttendance"));
    }

    void backAsksBeforeSigningOut()
    {
        TestApp app;
        app.preferences().values = {{"isLogin", "true"}, {"instituteId", "12"}};
        app.credentials().values["access_token"] = "t";
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);
        // maybePop on the hub, the only page, is expected to ask for confirmation instead of
        // leaving.
        app.navigator()->maybePop();
        QTRY_VERIFY(overlayButton(app, "confirmCancel"));
        QCOMPARE(overlayButton(app, "confirmCancel")->text(), HubFrame::StayText);
        // Not closed by a tap outside.
        QWidget *barrier = app.navigator()->findChild<QWidget *>("overlayBarrier");
        // A click at (2, 2) on the barrier falls outside the dialog and must leave the single
        // overlay open.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(app.navigator()->overlayCount(), 1);
        QTest::mouseClick(overlayButton(app, "confirmCancel"), Qt::LeftButton);
        QTRY_COMPARE(app.navigator()->overlayCount(), 0);
        QCOMPARE(app.navigator()->topPage(), hub);
        // Choosing to stay keeps the hub on top and the token in the credentials.
        QVERIFY(app.credentials().values.contains("access_token"));

        // Accepting the second confirmation must clear every credential and leave only the login
        // page on the stack.
        app.navigator()->maybePop();
        QTRY_VERIFY(overlayButton(app, "confirmAccept"));
        QCOMPARE(overlayButton(app, "confirmAccept")->text(), HubFrame::LeaveText);
        QTest::mouseClick(overlayButton(app, "confirmAccept"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(app.credentials().values.isEmpty());
    }

    void sideMenuSignOutClosesOnTapOutside()
    {
        TestApp app(QSize(1200, 900));
        app.credentials().values["access_token"] = "t";
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);
        QPushButton *signOut = hub->findChild<QPushButton *>("menuSignOut");
        QTRY_VERIFY(signOut->isVisible());
        // The side menu's sign-out opens the same confirmation, but unlike the back path a tap on
        // the barrier dismisses it.
        QTest::mouseClick(signOut, Qt::LeftButton);
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);
        QWidget *barrier = app.navigator()->findChild<QWidget *>("overlayBarrier");
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_COMPARE(app.navigator()->overlayCount(), 0);
        QCOMPARE(app.navigator()->topPage(), hub);
        QTest::mouseClick(signOut, Qt::LeftButton);
        QTRY_VERIFY(overlayButton(app, "confirmAccept"));
        QCOMPARE(overlayButton(app, "confirmAccept")->text(), QStringLiteral("خروج"));
        QTest::mouseClick(overlayButton(app, "confirmAccept"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        QVERIFY(app.credentials().values.isEmpty());
    }
};

QTEST_MAIN(HubTest)
#include "tst_hubs.moc"
