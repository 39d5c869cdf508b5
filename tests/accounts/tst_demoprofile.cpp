/*
 * Runs the institute profile page against a FakeServer served by the demo account handlers over a
 * DemoStore. It checks that two institutes' administrators each see and change only their own
 * profile. demoSeed loads the seed file, and addSecondInstitute writes a second account and
 * profile into the same store. openAs then signs in as a given user with a token the store issues,
 * pushes the page and waits for its load to finish.
 */
#include "AccountsFixture.h"

#include <QFile>
#include <QLabel>

#include "Activity/InstituteProfilePage.h"
#include "DemoHandlers.h"
#include "Message/SnackBar.h"
#include "Server/LearningApi.h"

namespace {
Json demoSeed()
{
    // DEMO_SEED_FILE is a path given at build time; if it cannot be opened, the store starts from
    // an empty JSON object.
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

// A second institute as its registration leaves it: the administrator's account and the
// institute's contact details.
Json addSecondInstitute(DemoStore &store)
{
    // The same user object is stored in the new account and returned, so the test can ask the
    // store for a token carrying institute id 2.
    const Json user = {{"instituteId", 2}, {"employeeId", nullptr},   {"name", "آموزشگاه دوم"}, {"lastName", nullptr},
                       {"role", "Admin"},  {"typeEmployee", nullptr}, {"branchIds", nullptr}};
    store.with([&](Json &data) {
        data["accounts"].push_back({{"userName", "second"},
                                    {"password", "demo1234"},
                                    {"role", "institute administrator"},
                                    {"mobile", "09350000000"},
                                    {"user", user}});
        data["instituteProfiles"].push_back(
            {{"instituteId", 2}, {"name", "آموزشگاه دوم"}, {"nationalCode", "0067749828"}, {"mobile", "09350000000"}});
        return 0;
    });
    return user;
}
} // namespace

class DemoProfileTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;

    InstituteProfilePage *openAs(DemoStore &store, const Json &user)
    {
        // Replacing the access token before each push makes the next load run as that user; the
        // Hub placeholder gives the page something to return to.
        app->credentials().values["access_token"] = QString::fromStdString(store.issueToken(user));
        auto *hub = new QWidget;
        hub->setObjectName("Hub");
        app->setPage(hub);
        app->navigator()->push(new InstituteProfilePage);
        auto *page = qobject_cast<InstituteProfilePage *>(app->navigator()->topPage());
        // QTRY_VERIFY returns from the enclosing function on failure, so it is wrapped in a lambda
        // to let openAs still return the page.
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        return page;
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        app->preferences().values = {{"isLogin", "true"}};
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    // Each institute's administrator reads and changes the details of their own institute: a
    // new institute is not shown the seeded one's name, and its mobile stays its own.
    void eachInstituteHasItsOwnProfile()
    {
        DemoStore store(demoSeed());
        registerAccountHandlers(*server, store);
        const Json seeded = store.accounts().at(0)["user"];
        const Json second = addSecondInstitute(store);

        // The second institute saves a new mobile. The seeded institute is then opened to show
        // that its own values are untouched, and the second is reopened to show that its saved
        // number was kept in the store.
        InstituteProfilePage *page = openAs(store, second);
        QCOMPARE(findNamed<QLabel>(page, "instituteName")->text(), QStringLiteral("آموزشگاه دوم"));
        QCOMPARE(findField(page, "mobileField")->text(), QStringLiteral("09350000000"));
        typeInto(page, "mobileField", QStringLiteral("09351112233"));
        QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), QStringLiteral("شماره موبایل ذخیره شد."));

        page = openAs(store, seeded);
        QCOMPARE(findNamed<QLabel>(page, "instituteName")->text(), QStringLiteral("موسسه زبان نمونه"));
        QCOMPARE(findField(page, "mobileField")->text(), QStringLiteral("09121234567"));

        page = openAs(store, second);
        QCOMPARE(findNamed<QLabel>(page, "instituteName")->text(), QStringLiteral("آموزشگاه دوم"));
        QCOMPARE(findField(page, "mobileField")->text(), QStringLiteral("09351112233"));
        // None of the three loads or the save may have raised a toast.
        QVERIFY(app->toasts().isEmpty());
    }
};

QTEST_MAIN(DemoProfileTest)
#include "tst_demoprofile.moc"
