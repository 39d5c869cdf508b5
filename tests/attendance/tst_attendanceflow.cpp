/*
 * Runs the attendance page end to end against an in-process FakeServer whose DemoStore is seeded
 * from the demo data file. The clock is fixed through TuningScope, and the seeded handlers accept
 * only tokens the store itself issues. The test first signs in as a teacher, loads the first class
 * for one date, checks the loaded cards, marks student 4 late and saves. It then swaps in a branch
 * administrator's token and opens read-only pages, first for the same date and then for an
 * unmarked date. Teardown destroys the app and drains the network before the server goes away.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

#include "TuningScope.h"
#include "Activity/AttendancePage.h"
#include "Component/OutlinedTextField.h"
#include "DemoHandlers.h"
#include "FakeServer.h"
#include "ListItem/ClassList.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {

// An unreadable seed file yields an empty object, so the store starts empty and the later
// card-count checks fail instead of an error being raised here.
Json demoSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

QDateTime testNow()
{
    // A fixed moment, 2024-10-07 18:00, is installed as the wall clock so that page behaviour that
    // depends on the date does not depend on the real day.
    return QDateTime(QDate(2024, 10, 7), QTime(18, 0));
}

// Scans the built cards for a matching "studentId" property and returns nullptr when no card
// matches.
QWidget *cardOf(AttendancePage *page, qint64 studentId)
{
    for (QWidget *card : page->cards())
        if (card->property("studentId").toLongLong() == studentId)
            return card;
    return nullptr;
}

QString textIn(QWidget *root, const char *name)
{
    auto *label = findNamed<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// The attendance of the demo institute's first class, as its teacher and a branch
// administrator see it on the demo server.
class AttendanceFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void teacherMarksAndOthersRead()
    {
        TuningScope tuning;
        // The clock must be replaced before any page is built, and the TuningScope undoes the
        // change when the test ends.
        tuning->wallClock = &testNow;
        auto server = std::make_unique<FakeServer>();
        // Every request made after this line goes to the fake server's URL.
        Addresses::setBaseUrlForTests(server->baseUrl());
        DemoStore store(demoSeed());
        registerAuthHandlers(*server, store);
        registerResourceHandlers(*server, store);
        registerAttendanceHandlers(*server, store);
        auto app = std::make_unique<TestApp>(QSize(900, 900));
        const Json teacher = store.accounts().at(2)["user"];
        // The token comes from the store, so the attendance handlers resolve it back to this
        // teacher.
        app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(teacher))}};
        const Json classJson = store.with([](Json &data) { return data["Classes"][0]; });
        auto classItem = std::make_shared<ClassList>(ClassList::fromJson(classJson));

        // A plain first page gives maybePop a page to return to.
        app->setPage(new QWidget);
        // A QPointer clears itself when the page is deleted, which lets the later
        // QTRY_VERIFY(!page) wait for the pop to finish.
        QPointer<AttendancePage> page = new AttendancePage(classItem, QStringLiteral("2024-09-28"), false);
        app->navigator()->push(page);
        QTRY_COMPARE(page->cards().size(), 4);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(textIn(cardOf(page, 2), "absentCount"), QStringLiteral("غیبت: ۴"));
        QVERIFY(findNamed<QLabel>(cardOf(page, 2), "absenceWarning"));
        // Late fields are named "late-<date>-<studentId>", so this reads student 1's stored
        // lateness for that date.
        QCOMPARE(findNamed<OutlinedTextField>(cardOf(page, 1), "late-2024-09-28-1")->text(), QStringLiteral("10"));

        // Student 4 came late, by five minutes typed in Persian.
        findButton(cardOf(page, 4), "choiceLate")->click();
        // A Persian digit is typed here, and lateTextOf(4) later reports Latin "5", so the page
        // stores digits in normalized form.
        typeInto(cardOf(page, 4), "late-2024-09-28-4", QStringLiteral("۵"));
        findButton(page, "saveAttendanceButton")->click();
        QTRY_COMPARE(app->successToasts(), QStringList{"حضور و غیاب ثبت شد"});
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(app->errorToasts().isEmpty());
        QCOMPARE(page->statusOf(4), QStringLiteral("Late"));
        QCOMPARE(page->lateTextOf(4), QStringLiteral("5"));
        app->navigator()->maybePop();
        QTRY_VERIFY(!page);

        // A branch administrator reads the same day, and a day nobody marked yet.
        const Json branchAdmin = store.accounts().at(1)["user"];
        // The token must change before the next page is constructed, because that page's requests
        // are made with it.
        app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(branchAdmin))}};
        page = new AttendancePage(classItem, QStringLiteral("2024-09-28"), true);
        app->navigator()->push(page);
        QTRY_COMPARE(page->cards().size(), 4);
        QCOMPARE(textIn(cardOf(page, 1), "statusText"), QStringLiteral("10 دقیقه تأخیر"));
        QCOMPARE(textIn(cardOf(page, 2), "statusText"), QStringLiteral("غایب"));
        // Student 4's saved lateness shows up for a different account, which proves the save
        // reached the store.
        QCOMPARE(textIn(cardOf(page, 4), "statusText"), QStringLiteral("5 دقیقه تأخیر"));
        app->navigator()->maybePop();
        QTRY_VERIFY(!page);
        page = new AttendancePage(classItem, QStringLiteral("2024-10-12"), true);
        app->navigator()->push(page);
        QTRY_COMPARE(page->cards().size(), 4);
        QTRY_VERIFY(!page->isLoading());
        for (qint64 id : {1, 2, 4})
            QCOMPARE(textIn(cardOf(page, id), "statusText"), QStringLiteral("ثبت نشده"));

        // The app goes first, then cached connections are dropped and pending events are run, so
        // no socket still refers to the server when it is destroyed.
        app.reset();
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        server.reset();
    }
};

QTEST_MAIN(AttendanceFlowTest)
#include "tst_attendanceflow.moc"
