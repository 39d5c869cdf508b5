/*
 * Checks that every record list page keeps a failed load apart from an empty one. listPage gives
 * each page name a factory and one record shaped like an element of that page's list.
 * ListEnvironment stores a signed-in user and opens pages in a window whose requests go to a
 * FakeServer. The test walks a fixed sequence: an empty answer, a failed first load, a refresh, a
 * retry that succeeds, then a failed reload. It counts GET requests to the page's address after
 * each step, so the steps must keep that order.
 */
#include <QAbstractButton>
#include <QtTest>

#include <functional>

#include "Activity/BranchEmployeesPage.h"
#include "Activity/ShowAllBranchesPage.h"
#include "Activity/ShowAllClassesPage.h"
#include "Activity/ShowAllInstituteBranchCoursePage.h"
#include "Activity/ShowAllLevelsPage.h"
#include "Activity/ShowAllStudentsPage.h"
#include "Activity/ShowAllTeachersPage.h"
#include "Component/AppBarWidget.h"
#include "Component/EmptyState.h"
#include "Component/ListBody.h"
#include "Component/RecordListPage.h"
#include "FakeServer.h"
#include "ServerApp.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {
// Timestamp fields that dated() writes into each record; the branch staff record is built without
// them.
const char *const Dates[][2] = {{"createDate", "2024-03-01T10:00:00"}, {"updateDate", "2024-03-02T10:00:00"}};

// The record is taken by value, so the keys are set on a copy; a key already present would be
// overwritten.
Json dated(Json record)
{
    for (const auto &[key, value] : Dates)
        record[key] = value;
    return record;
}

struct ListPage {
    // Builds a fresh page on each call; the test calls it twice to open two separate pages in one
    // environment.
    std::function<QWidget *()> make;
    // Served back inside a one-element array when the test needs the page to show exactly one
    // card.
    Json record; // one element of the list the address answers
};

// Every list page of records, by name: how it opens and one record its list holds.
ListPage listPage(const QString &name)
{
    // The 12 given here, like the instituteId 12 in the records, matches the instituteId that
    // ListEnvironment stores.
    if (name == QLatin1String("levels"))
        return {[] { return new ShowAllLevelsPage(12); },
                dated({{"levelId", 1}, {"instituteId", 12}, {"name", "الف"}})};
    if (name == QLatin1String("branches"))
        return {[] { return new ShowAllBranchesPage(12); }, dated({{"instituteBranchId", 3},
                                                                   {"instituteId", 12},
                                                                   {"name", "مرکزی"},
                                                                   {"address", "یک"},
                                                                   {"phone", "021"},
                                                                   {"codePosti", "123"}})};
    if (name == QLatin1String("students"))
        return {[] { return new ShowAllStudentsPage(5, 12); }, dated({{"studentId", 1},
                                                                      {"instituteBranchId", 5},
                                                                      {"name", "سارا"},
                                                                      {"lastName", "کریمی"},
                                                                      {"userName", "sara"},
                                                                      {"password", ""},
                                                                      {"mobile", "0912"},
                                                                      {"codePosti", "1"},
                                                                      {"address", "تهران"},
                                                                      {"code", 7},
                                                                      {"codemeli", "001"}})};
    if (name == QLatin1String("teachers"))
        return {[] { return new ShowAllTeachersPage(12, 5); }, dated({{"employeeId", 1},
                                                                      {"instituteId", 12},
                                                                      {"code", 1},
                                                                      {"name", "علی"},
                                                                      {"lastName", "رضایی"},
                                                                      {"userName", "ali"},
                                                                      {"password", ""},
                                                                      {"mobile", "0912"},
                                                                      {"salt", ""},
                                                                      {"codemeli", "001"},
                                                                      {"typeEmployee", 0}})};
    if (name == QLatin1String("classes"))
        return {[] { return new ShowAllClassesPage(5, 12, 0); }, dated({{"classId", 21},
                                                                        {"instituteBranchId", 5},
                                                                        {"levelId", 7},
                                                                        {"name", "کلاس الف"},
                                                                        {"employeeId", 3},
                                                                        {"classStatus", 1},
                                                                        {"startDate", "1403/07/01"},
                                                                        {"endDate", "1403/10/30"}})};
    if (name == QLatin1String("courses"))
        return {[] { return new ShowAllInstituteBranchCoursePage(3, 12, 0); }, dated({{"instituteBranchCourseId", 1},
                                                                                      {"employeeId", 5},
                                                                                      {"instituteBranchId", 3},
                                                                                      {"title", "پایتون"},
                                                                                      {"description", "توضیح"},
                                                                                      {"priceTotal", 1500000}})};
    // Every name not matched above, which is "staff" in the test table, falls through to the
    // branch employees page; this record is not dated.
    return {[] { return new BranchEmployeesPage(3, QStringLiteral("مرکزی")); },
            {{"instituteBranchId", 3},
             {"employeeId", 1},
             {"name", "علی"},
             {"lastName", "رضایی"},
             {"userName", "ali"},
             {"mobile", "0912"},
             {"typeEmployee", 1}}};
}

// Opens a 700×900 window, then stores a signed-in user with instituteId 12, both role flags false
// and the token tok-1, for every page that is later opened.
struct ListEnvironment : ServerApp {
    ListEnvironment()
    {
        openWindow(QSize(700, 900));
        app->preferences().values = {
            {"isLogin", "true"}, {"instituteId", "12"}, {"isBranchAdmin", "false"}, {"isTeacher", "false"}};
        app->credentials().values = {{"access_token", "tok-1"}};
    }

    // Makes the newly built page current and returns it, so the test can look up that page's own
    // children.
    QWidget *open(const ListPage &page)
    {
        QWidget *shown = page.make();
        app->setPage(shown);
        return shown;
    }
};

// findChild returns the first descendant of the type, or null if there is none; each page is
// assumed to hold one ListBody.
ListBody *bodyOf(QWidget *page)
{
    return page->findChild<ListBody *>();
}
RecordListPage *listOf(QWidget *page)
{
    return page->findChild<RecordListPage *>();
}
// Reads the app bar's refresh callback. It is an empty std::function when none is set, which the
// test checks with QVERIFY before calling it.
std::function<void()> refreshOf(QWidget *page)
{
    return page->findChild<AppBarWidget *>()->inputs().onRefresh;
}

// A page may hold more than one EmptyState, so any visible one counts.
bool showsEmptyState(QWidget *page)
{
    const auto states = page->findChildren<EmptyState *>();
    return std::any_of(states.begin(), states.end(), [](EmptyState *state) { return state->isVisible(); });
}
} // namespace

class ListPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each address must match the page's request exactly, including the differing case in "Filter"
    // and "filter", because gets() counts only requests to that address.
    void failedLoadIsNeverTheEmptyState_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("address");
        QTest::newRow("levels") << "levels"
                                << "/api/Levels/filter";
        QTest::newRow("branches") << "branches"
                                  << "/api/InstituteBranches/filter";
        QTest::newRow("students") << "students"
                                  << "/api/Students/Filter";
        QTest::newRow("teachers") << "teachers"
                                  << "/api/Employees/Filter";
        QTest::newRow("classes") << "classes"
                                 << "/api/Classes/filter";
        QTest::newRow("courses") << "courses"
                                 << "/api/InstituteBranchCourses/filter";
        QTest::newRow("branch staff") << "staff"
                                      << "/api/branch-admin/employees";
    }

    // An empty answer shows the empty state; a failed first load the failed state with its retry;
    // the retry and the app bar's refresh load again; a failed reload keeps the cards.
    void failedLoadIsNeverTheEmptyState()
    {
        QFETCH(QString, page);
        QFETCH(QString, address);
        const ListPage list = listPage(page);
        ListEnvironment env;
        // Counts every GET to the address over the whole environment, so the empty page's load and
        // the failed page's loads add up to 1 through 5.
        const auto gets = [&] { return requestsTo(*env.server, "GET", address).size(); };

        // Each later on() call for the same address is relied on to change what following requests
        // get back.
        env.server->on("GET", address, FakeResponse::json(Json::array()));
        QWidget *empty = env.open(list);
        // Waits for loading to end before checking the count and the body, since the load answers
        // asynchronously.
        QTRY_VERIFY(!listOf(empty)->isLoading());
        QCOMPARE(gets(), 1);
        QCOMPARE(bodyOf(empty)->shown(), ListBody::Shown::Empty);
        QVERIFY(showsEmptyState(empty));
        // The failed state is made only when a load fails.
        const QAbstractButton *noRetry = findButton(empty, "retryButton");
        // The retry button may not exist at all on a page that never failed, hence the null check.
        QVERIFY(!noRetry || !noRetry->isVisible());

        env.server->on("GET", address, FakeResponse::json({{"message", "سرور در دسترس نیست"}}, 500));
        // A second page is opened on the same environment; its first load is request 2 and gets
        // the 500 answer.
        QWidget *failed = env.open(list);
        QTRY_VERIFY(!listOf(failed)->isLoading());
        QCOMPARE(gets(), 2);
        QCOMPARE(bodyOf(failed)->shown(), ListBody::Shown::Failed);
        QVERIFY(!showsEmptyState(failed));
        QVERIFY(findButton(failed, "retryButton")->isVisible());
        // Besides the failed state, a failed load also raises an error toast.
        QVERIFY(!env.app->errorToasts().isEmpty());
        // The app bar's refresh asks again from the failed state.
        QVERIFY(refreshOf(failed));
        refreshOf(failed)();
        QTRY_COMPARE(gets(), 3);
        QTRY_VERIFY(!listOf(failed)->isLoading());
        // The server still answers 500, so the reload leaves the page in the failed state.
        QCOMPARE(bodyOf(failed)->shown(), ListBody::Shown::Failed);

        env.server->on("GET", address, FakeResponse::json(Json::array({list.record})));
        // The retry now gets one record; the count of 4 then proves the retry sent exactly one
        // request.
        findButton(failed, "retryButton")->click();
        QTRY_COMPARE(bodyOf(failed)->shown(), ListBody::Shown::Cards);
        QCOMPARE(gets(), 4);
        QCOMPARE(bodyOf(failed)->cards().size(), 1);

        env.server->on("GET", address, FakeResponse::json({{"message", "سرور در دسترس نیست"}}, 500));
        refreshOf(failed)();
        QTRY_COMPARE(gets(), 5);
        QTRY_VERIFY(!listOf(failed)->isLoading());
        // A reload that fails after cards were shown keeps the cards and the count of 1, and the
        // retry stays hidden.
        QCOMPARE(bodyOf(failed)->shown(), ListBody::Shown::Cards);
        QCOMPARE(bodyOf(failed)->cards().size(), 1);
        QVERIFY(!findButton(failed, "retryButton")->isVisible());
    }
};

QTEST_MAIN(ListPagesTest)
#include "tst_listpages.moc"
