/*
 * Pushes each page named in pageRows onto a test app's navigator, one data row at a time, with a
 * fake server answering the GETs that page loads from. It checks the frame those pages share:
 * right-to-left direction, the background, a single app bar as the first layout item with the
 * expected title, and a refresh button that shows once loaded and turns inert while a refresh is
 * pending. It also checks that back either returns to the root page or asks first and stays. route
 * installs a handler per path; the shared hold flag decides whether a handler answers at once or
 * holds the answer until releaseHeld. loadsSent counts the requests that arrived, and init and
 * cleanup give each row a fresh server and flag.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>

#include <atomic>
#include <functional>

#include "Activity/AccountCenterPage.h"
#include "Activity/ChangePasswordPage.h"
#include "Activity/CommunicationCenterPage.h"
#include "Activity/InstituteProfilePage.h"
#include "Activity/LegalDocument.h"
#include "Activity/LegalDocumentPage.h"
#include "Activity/PasswordRecoveryPage.h"
#include "Activity/ShowClassFilesPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Activity/ShowOneInstituteBranchCoursePage.h"
#include "Activity/ShowTeacherMenuPage.h"
#include "Activity/TeacherNotificationsPage.h"
#include "Activity/UsageGuidePage.h"
#include "Component/AppBarWidget.h"
#include "Platform/BusyControl.h"
#include "Component/PageFrame.h"
#include "FakeServer.h"
#include "Platform/CredentialStore.h"
#include "Server/Addresses.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {

// One timestamp for the create and update dates of every record built here.
const char *const Stamp = "2024-09-01T10:00:00";

// A GET the page loads from, answered at once, or held while `hold` is set.
struct Route {
    // Compared with each recorded request's path by loadsSent and used as the handler's route in
    // route.
    QString path;
    Json answer;
};

// One row per page. A row with no routes expects no loads, and a row with refreshes false expects
// the refresh button never to become ready.
struct PageRow {
    // Called once per row, after the routes are in place, so the page's first loads find their
    // handlers.
    std::function<QWidget *()> make;
    QList<Route> routes = {};
    QString title = {};
    bool asksToSignOut = false; // back asks first; else it leaves the page
    bool pageBackground = true; // else the window's own
    bool refreshes = false;     // shows refresh once loaded, hides it while a refresh loads
};

// The class the files page is built for; its classId 9 matches the one in classFile.
std::shared_ptr<ClassList> classRecord()
{
    return std::make_shared<ClassList>(ClassList::fromJson(Json{{"classId", 9},
                                                                {"instituteBranchId", 1},
                                                                {"name", "مکالمه"},
                                                                {"employeeId", 3},
                                                                {"classStatus", 0},
                                                                {"startDate", "1403/07/01"},
                                                                {"endDate", "1403/10/30"},
                                                                {"createDate", Stamp},
                                                                {"updateDate", Stamp}}));
}

Json classFile()
{
    return Json{{"classFileId", 1},    {"classId", 9},       {"file", "uploads/a.pdf"},
                {"classFileType", 0},  {"title", "اول"},     {"description", "درباره"},
                {"createDate", Stamp}, {"updateDate", Stamp}};
}

// Built anew on every call; the _data function takes its row names from the keys, and the test
// looks its row up by that same name.
QMap<QString, PageRow> pageRows()
{
    const Json notification{{"appNotificationId", 5}, {"title", "a"}, {"message", "m"}, {"isRead", true}};
    QMap<QString, PageRow> rows;
    rows["class files"] = {.make = [] { return new ShowClassFilesPage(classRecord()); },
                           .routes = {{"/api/ClassFiles/filter", Json::array({classFile()})}},
                           .title = AppTitle,
                           .refreshes = true};
    rows["notifications"] = {.make = [] { return new TeacherNotificationsPage; },
                             .routes = {{"/api/notifications", {{"items", Json::array({notification})}}}},
                             .title = TeacherNotificationsPage::Title,
                             .refreshes = true};
    rows["course"] = {.make = [] { return new ShowOneInstituteBranchCoursePage(9, QStringLiteral("دوره کارت")); },
                      .routes = {{"/api/portal/courses/9", {{"title", "مکالمه"}, {"files", Json::array()}}}},
                      .title = QStringLiteral("دوره کارت"),
                      .refreshes = true};
    // Two routes: loadsSent waits for 2 requests after the first load and 4 after a refresh.
    rows["teacher hub"] = {
        .make = [] { return new ShowTeacherMenuPage(12, 7); },
        .routes = {{"/api/Classes/filter", Json::array()}, {"/api/InstituteBranchCourses/filter", Json::array()}},
        .title = AppTitle,
        .asksToSignOut = true,
        .pageBackground = false,
        .refreshes = true};
    // No routes and no refresh: loadsSent must stay at 0, and ready must stay false.
    rows["administrators' hub"] = {.make = [] { return new ShowMenuListPage(12); },
                                   .title = AppTitle,
                                   .asksToSignOut = true,
                                   .pageBackground = false};
    rows["account centre"] = {.make = [] { return new AccountCenterPage; }, .title = AccountCenterPage::Title};
    rows["password change"] = {.make = [] { return new ChangePasswordPage; }, .title = ChangePasswordPage::Title};
    rows["institute profile"] = {.make = [] { return new InstituteProfilePage; }, .title = InstituteProfilePage::Title};
    rows["communication centre"] = {.make = [] { return new CommunicationCenterPage; },
                                    .title = CommunicationCenterPage::Title};
    rows["usage guide"] = {.make = [] { return new UsageGuidePage; }, .title = UsageGuidePage::titleOf(QString())};
    rows["legal document"] = {.make = [] { return new LegalDocumentPage(LegalDocument::terms(), false); },
                              .title = LegalDocument::terms().title,
                              .pageBackground = false};
    rows["password recovery"] = {.make = [] { return new PasswordRecoveryPage(QStringLiteral("portal")); },
                                 .title = QStringLiteral("بازیابی رمز عبور"),
                                 .pageBackground = false};
    return rows;
}

} // namespace

class PageFrameTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Each handler captures a copy of this pointer, so setting the flag after routing still
    // decides how later requests are answered.
    std::shared_ptr<std::atomic<bool>> hold;

    void route(const QList<Route> &routes)
    {
        for (const Route &entry : routes) {
            // Serialised once, at registration: every request on this path gets the same bytes.
            const QByteArray body = QByteArray::fromStdString(entry.answer.dump());
            server->on("GET", entry.path, [body, hold = hold](const FakeRequest &) {
                // While hold is set the answer waits for releaseHeld; otherwise it goes out at
                // once with status 200.
                return *hold ? FakeResponse::held(body, 0, true, "application/json")
                             : FakeResponse::bytes(body, 200, "application/json");
            });
        }
    }

    // Adds one for each recorded request whose path matches a route; with the teacher hub's two
    // routes this is 2 after the first load and 4 after a refresh.
    qsizetype loadsSent(const QList<Route> &routes) const
    {
        qsizetype count = 0;
        for (const FakeRequest &request : server->requests())
            for (const Route &entry : routes)
                count += request.path == entry.path;
        return count;
    }

private Q_SLOTS:
    // Runs before each row, so requests from an earlier page are never counted and hold starts
    // false.
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        hold = std::make_shared<std::atomic<bool>>(false);
    }
    void cleanup() { server.reset(); }

    void framedPagesShowTheirBarAndToggleRefreshInPlace_data()
    {
        QTest::addColumn<QString>("row");
        for (const QString &name : pageRows().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void framedPagesShowTheirBarAndToggleRefreshInPlace()
    {
        QFETCH(QString, row);
        // The same name the _data function used, so value() always finds the row.
        const PageRow wanted = pageRows().value(row);
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        route(wanted.routes);
        // A root page under the one tested gives back somewhere to go; its name is what the else
        // branch below waits for.
        app.setPage(makePlaceholderPage("Root"));
        QWidget *page = wanted.make();
        app.navigator()->push(page);

        // The frame: right to left, the background, the bar first in the page's column.
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(page->autoFillBackground(), wanted.pageBackground);
        if (wanted.pageBackground)
            QCOMPARE(page->palette().color(QPalette::Window), PageFrame::PageBackground);
        // The bar must be the first item in the page's own layout, not merely somewhere among its
        // children.
        auto *bar = qobject_cast<AppBarWidget *>(page->layout()->itemAt(0)->widget());
        QVERIFY(bar);
        QCOMPARE(page->findChildren<AppBarWidget *>().size(), 1);
        QCOMPARE(findNamed<QLabel>(bar, "appBarTitle")->text(), wanted.title);

        // Refresh comes once the load is in, goes while a refresh loads, and comes back: the same
        // button on the same bar all along.
        auto *refresh = findNamed<QAbstractButton>(bar, "appBarRefresh");
        // Waits until every route has been asked once, so the refresh check below sees a page that
        // has loaded.
        QTRY_COMPARE(loadsSent(wanted.routes), wanted.routes.size());
        // A refresh button under the focus stays where it is while it loads, inert (BusyControl).
        const auto ready = [refresh] { return refresh->isVisible() && !BusyControl::isBusy(refresh); };
        QTRY_COMPARE(ready(), wanted.refreshes);
        if (wanted.refreshes) {
            *hold = true;
            QTest::mouseClick(refresh, Qt::LeftButton);
            QTRY_COMPARE(loadsSent(wanted.routes), 2 * wanted.routes.size());
            QTRY_VERIFY(!ready());
            *hold = false;
            server->releaseHeld();
            QTRY_VERIFY(ready());
            // The same pointer shows that the refresh did not rebuild the bar or its button.
            QCOMPARE(findNamed<QAbstractButton>(page, "appBarRefresh"), refresh);
            QCOMPARE(page->findChildren<AppBarWidget *>(), QList<AppBarWidget *>{bar});
        }

        // Back leaves the page, or, on a hub, asks first and stays on no.
        QTest::mouseClick(findNamed<QAbstractButton>(bar, "appBarBack"), Qt::LeftButton);
        if (wanted.asksToSignOut) {
            QTRY_VERIFY(app.navigator()->topOverlay());
            // Answers no to the sign-out question; the page must stay on top.
            overlayButton(app, "confirmCancel")->click();
            QTRY_VERIFY(!app.navigator()->topOverlay());
            QCOMPARE(app.navigator()->topPage(), page);
        } else {
            // A page that does not ask is popped at once, leaving the root page on top.
            QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
        }
    }
};

QTEST_MAIN(PageFrameTest)
#include "tst_pageframe.moc"
