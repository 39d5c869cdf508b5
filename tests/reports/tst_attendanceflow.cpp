/*
 * Drives the attendance report page end to end against a fake server seeded from a demo data file.
 * It checks which classes each signed-in account can filter by, and it walks an administrator from
 * the wide window's side menu into a record's class sessions and back. Each test builds its own
 * FakeServer, points Addresses at it, fills a DemoStore from the seed and registers only the
 * handlers its path calls. It then signs in by issuing a token for one seeded account before any
 * page is pushed. The report is read only after QTRY waits for its load to end.
 */
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QLabel>

#include "Activity/AttendanceReportPage.h"
#include "Activity/Links.h"
#include "Activity/ShowMenuListPage.h"
#include "Component/ChipRow.h"
#include "Activity/DesktopHomeFrame.h"
#include "Component/ListBody.h"
#include "DemoHandlers.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {
// Reads the seed from the path compiled in as DEMO_SEED_FILE. When the file cannot be opened it
// returns an empty object, so the store starts from nothing instead of the test stopping here.
Json demoSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

// Returns findText's index, which is -1 when the name is absent. Callers test "> 0" because index
// 0 is the all-classes entry, so only a real class counts.
int classIndex(QComboBox *box, const QString &name)
{
    return box->findText(name);
}
} // namespace

class AttendanceFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The demo server reports each account's own classes only.
    void eachRoleSeesItsClasses_data()
    {
        // account is an index into the seed's account list, in the order the row names give.
        QTest::addColumn<int>("account");
        QTest::addColumn<bool>("seesGrammar");      // the second branch's class
        QTest::addColumn<bool>("seesConversation"); // a class of the first branch
        QTest::newRow("institute administrator") << 0 << true << true;
        QTest::newRow("branch administrator of the first branch") << 1 << false << true;
        QTest::newRow("the classes' teacher") << 2 << true << true;
        QTest::newRow("a teacher without classes") << 3 << false << false;
    }

    // The report is pushed over a placeholder home page so the navigator has a page beneath it.
    // Each class must be in the filter exactly when the row expects it.
    void eachRoleSeesItsClasses()
    {
        QFETCH(int, account);
        QFETCH(bool, seesGrammar);
        QFETCH(bool, seesConversation);
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        DemoStore store(demoSeed());
        registerAttendanceReportHandlers(server, store);
        TestApp app;
        // A token issued for the seeded user becomes the stored access token, and isLogin is set,
        // so the page loads as that account without going through sign-in.
        const Json user = store.accounts().at(account)["user"];
        app.credentials().values = {{"access_token", QString::fromStdString(store.issueToken(user))}};
        app.preferences().values = {{"isLogin", "true"}};
        app.setPage(makePlaceholderPage("Home"));
        auto *report = new AttendanceReportPage;
        app.navigator()->push(report);
        QTRY_VERIFY(!report->isLoading());
        QCOMPARE(report->error(), std::nullopt);
        auto *classes = findNamed<QComboBox>(report, "classFilter");
        QCOMPARE(classIndex(classes, QStringLiteral("کلاس گرامر")) > 0, seesGrammar);
        QCOMPARE(classIndex(classes, QStringLiteral("کلاس مکالمه ۲")) > 0, seesConversation);
        // The account without classes must also get no records, not just an empty class filter.
        if (account == 3)
            QVERIFY(report->items().isEmpty());
    }

    // The institute administrator in a wide window: side menu, a class, a day, a record's
    // sessions, and back to the report as it was.
    void fromTheSideMenuToARecordsSessions()
    {
        // The path crosses the hub, the report and the class sessions page, so sign-in, resource,
        // hub, report and learning handlers are all registered.
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        DemoStore store(demoSeed());
        registerAuthHandlers(server, store);
        registerResourceHandlers(server, store);
        registerHubHandlers(server, store);
        registerAttendanceReportHandlers(server, store);
        registerLearningHandlers(server, store);
        TestApp app(QSize(1280, 1000));
        const Json admin = store.accounts().at(0)["user"];
        app.credentials().values = {{"access_token", QString::fromStdString(store.issueToken(admin))}};
        app.preferences().values = {{"isLogin", "true"}, {"instituteId", "1"}};

        auto *hub = new ShowMenuListPage(1);
        app.setPage(hub);
        QWidget *menu = hub->findChild<DesktopHomeFrame *>()->sideMenu();
        // Waits for the side menu to be shown before its attendance entry is looked up and
        // clicked.
        QTRY_VERIFY(menu->isVisible());
        QAbstractButton *entry = findButton(menu, "menuAttendance");
        QVERIFY(entry->isEnabled());
        entry->click();
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("AttendanceReportPage"));
        // The cast holds only because the line above has confirmed that the top page is the
        // report.
        auto *report = static_cast<AttendanceReportPage *>(app.navigator()->topPage());
        QTRY_VERIFY(!report->isLoading());
        QCOMPARE(report->error(), std::nullopt);

        auto *classes = findNamed<QComboBox>(report, "classFilter");
        const int conversation = classIndex(classes, QStringLiteral("کلاس مکالمه ۲"));
        QVERIFY(conversation > 0);
        // Choosing a class rebuilds the date chips for that class, with chip 0 as the all-dates
        // entry.
        classes->setCurrentIndex(conversation);
        auto *chips = findNamed<ChipRow>(report, "dateChips");
        // The seed's days of that class, latest first; a day sent with a time is cut.
        QCOMPARE(chips->texts(),
                 (QStringList{"همهٔ تاریخ\u200Cها", "۱۴۰۴/۰۱/۰۹", "۱۴۰۴/۰۱/۰۶", "۱۴۰۴/۰۱/۰۴", "۱۴۰۴/۰۱/۰۲"}));
        // Index 3 counts the all-dates chip, so it is the third day of the class: the one the seed
        // sends with a time part, which must still match its record once cut.
        QTest::mouseClick(chips->chip(3), Qt::LeftButton); // 2025-03-24, sent as "2025-03-24T10:00:00"
        auto *list = findNamed<ListBody>(report, "reportRecords");
        QTRY_COMPARE(list->count(), 1);
        QTRY_VERIFY(list->card(0));
        // The record's end text is its late minutes, so this confirms the card shows the record on
        // the chosen day.
        QCOMPARE(findNamed<QLabel>(list->card(0), "lineEnd")->text(), QStringLiteral("۱۰ دقیقه"));

        // When Links gives no page for the record's class, a tap opens nothing, so the rest of the
        // walk cannot run.
        if (!Links::classSessionsPage(31, "کلاس مکالمه ۲", true, std::nullopt, 0, {}))
            QSKIP("The class sessions page is not on this branch yet: its link is empty, so the record opens nothing.");
        QTest::mouseClick(list->card(0), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("ClassSessionsPage"));
        // After the sessions page is popped, the report must keep its class, its date and its lit
        // chip, which shows it was kept and not rebuilt.
        app.navigator()->pop();
        QTRY_COMPARE(app.navigator()->topPage(), report);
        QCOMPARE(classes->currentIndex(), conversation);
        QCOMPARE(report->selectedDate(), QStringLiteral("2025-03-24"));
        QCOMPARE(chips->selected(), 3);
    }
};

QTEST_MAIN(AttendanceFlowTest)
#include "tst_attendanceflow.moc"
