/*
 * Checks InstituteProfilePage against a FakeServer whose answers to GET ProfilePath and PUT
 * MobilePath each test sets. It covers loading and showing the profile, normalising and validating
 * a typed mobile before it is sent, where load and save errors appear, signing out on 401, and
 * leaving a closed page alone when a late answer arrives. open pushes the page above a placeholder
 * hub and waits until it stops loading; errorShown reads the in-page error label. Most tests also
 * check that no toast was raised, since they expect errors inside the page.
 */
#include "AccountsFixture.h"

#include <QLabel>

#include "Activity/InstituteProfilePage.h"
#include "Message/SnackBar.h"
#include "RoadIdle.h"
#include "Server/LearningApi.h"

// Lets FakeResponse be used as a data column in loadAnswers_data.
Q_DECLARE_METATYPE(FakeResponse)

class InstituteProfileTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;

    InstituteProfilePage *open()
    {
        auto *hub = new QWidget;
        hub->setObjectName("Hub");
        app->setPage(hub);
        app->navigator()->push(new InstituteProfilePage);
        auto *page = qobject_cast<InstituteProfilePage *>(app->navigator()->topPage());
        // Wrapped in a lambda because QTRY_VERIFY returns on failure and open must return a page.
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        return page;
    }

    static QString errorShown(QWidget *page)
    {
        auto *label = findNamed<QLabel>(page, "profileError");
        // A label hidden within the page reads as an empty string, so the tests compare against
        // QString() when no error is shown.
        return label->isVisibleTo(page) ? label->text() : QString();
    }

    static Json profile()
    {
        // The profile every successful load returns; it fills the mobile field with 09121234567.
        return {{"name", "موسسه نمونه"}, {"nationalCode", "0012345678"}, {"mobile", "09121234567"}};
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        app->credentials().values["access_token"] = "t";
        app->preferences().values = {{"isLogin", "true"}};
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void typedMobiles_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: refused with the pattern text
        // The rows with a value to send show the expected normalisation: Persian and Arabic-Indic
        // digits become ASCII and the trailing blank is dropped. The others break the 11-digit,
        // 09-start rule: ten digits, a +98 prefix, an 08 start and an empty field.
        QTest::newRow("Persian digits and a blank") << "۰۹۱۲۳۴۵۶۷۸۹ "
                                                    << "09123456789";
        QTest::newRow("Arabic-Indic") << "٠٩١٢٣٤٥٦٧٨٩"
                                      << "09123456789";
        QTest::newRow("ASCII") << "09351112233"
                               << "09351112233";
        QTest::newRow("10 digits") << "0912345678"
                                   << "";
        QTest::newRow("international") << "+98912345678"
                                       << "";
        QTest::newRow("08") << "08123456789"
                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void typedMobiles()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        server->on("GET", InstituteProfilePage::ProfilePath, FakeResponse::json(profile()));
        server->on("PUT", InstituteProfilePage::MobilePath, FakeResponse::json({{"message", "ok"}}));
        InstituteProfilePage *page = open();
        QCOMPARE(findField(page, "mobileField")->text(), QStringLiteral("09121234567"));
        QCOMPARE(findNamed<QLabel>(page, "instituteName")->text(), QStringLiteral("موسسه نمونه"));
        // Clearing after the load means the counts that follow include only save requests.
        server->clearRequests();
        typeInto(page, "mobileField", typed);
        QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        if (sent.isEmpty()) {
            QTRY_COMPARE(errorShown(page), QStringLiteral("موبایل باید ۱۱ رقم و با ۰۹ شروع شود."));
            // Waiting for the request roads to go idle before counting shows that a refused value
            // never reaches the server.
            QVERIFY(waitForRoadsIdle());
            QTRY_COMPARE(server->requestCount(), 0);
            return;
        }
        QVERIFY(server->waitForRequests(1));
        QCOMPARE(server->lastRequest().method, QStringLiteral("PUT"));
        // The body must equal the dumped object holding the normalised value, so normalisation
        // happens before sending.
        QCOMPARE(server->lastRequest().body, JsonText::dump(Json{{"mobile", sent.toStdString()}}));
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), QStringLiteral("شماره موبایل ذخیره شد."));
        QCOMPARE(errorShown(page), QString());
        // The field keeps what was typed; a second save sends again.
        QCOMPARE(findField(page, "mobileField")->text(), typed);
        QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        // Two requests since the clear: after a success the button can send the same value again.
        QVERIFY(server->waitForRequests(2));
        QVERIFY(app->toasts().isEmpty());
    }

    void loadAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("nationalCode");
        QTest::addColumn<QString>("error");
        // Each row pairs a GET answer with the expected national code text and error text. A
        // missing or null code shows the old-account text, and a number is shown as its digits. A
        // failing or non-object answer shows an error, using the server's message when the JSON
        // object carries one.
        QTest::newRow("no national code")
            << FakeResponse::json({{"name", "م"}, {"mobile", "09121234567"}}) << "برای حساب قدیمی ثبت نشده"
            << "";
        QTest::newRow("null values") << FakeResponse::json({{"name", nullptr}, {"nationalCode", nullptr}})
                                     << "برای حساب قدیمی ثبت نشده"
                                     << "";
        QTest::newRow("number code") << FakeResponse::json({{"nationalCode", 123}}) << "123"
                                     << "";
        QTest::newRow("500 with message")
            << FakeResponse::json({{"message", "خطای سرور"}}, 500) << "برای حساب قدیمی ثبت نشده"
            << "خطای سرور";
        QTest::newRow("HTML") << FakeResponse::text("<html>bad gateway</html>", 502, "text/html")
                              << "برای حساب قدیمی ثبت نشده"
                              << "انجام درخواست ممکن نشد.";
        QTest::newRow("200 []") << FakeResponse::json(Json::array()) << "برای حساب قدیمی ثبت نشده"
                                << "دریافت اطلاعات انجام نشد.";
        QTest::newRow("403 object") << FakeResponse::json(Json::object(), 403) << "برای حساب قدیمی ثبت نشده"
                                    << "اجازهٔ انجام این عملیات را ندارید.";
    }

    void loadAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, nationalCode);
        QFETCH(QString, error);
        server->on("GET", InstituteProfilePage::ProfilePath, answer);
        InstituteProfilePage *page = open();
        // Whatever the answer, the national code stays read-only and save stays enabled.
        QCOMPARE(findField(page, "nationalCodeField")->text(), nationalCode);
        QVERIFY(findField(page, "nationalCodeField")->lineEdit()->isReadOnly());
        QCOMPARE(errorShown(page), error);
        QVERIFY(app->toasts().isEmpty());
        QVERIFY(findButton(page, "saveButton")->isEnabled());
    }

    void expiredSessionSignsOut()
    {
        // A 401 on load must clear the credentials and leave the login page on top.
        server->on("GET", InstituteProfilePage::ProfilePath, FakeResponse::json({{"message", "x"}}, 401));
        auto *hub = new QWidget;
        app->setPage(hub);
        app->navigator()->push(new InstituteProfilePage);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QTRY_VERIFY(app->credentials().values.isEmpty());
    }

    void saveFailureShowsInPage()
    {
        server->on("GET", InstituteProfilePage::ProfilePath, FakeResponse::json(profile()));
        // A 400 with a message shows that message inside the page, and no snack bar appears.
        server->on("PUT", InstituteProfilePage::MobilePath, FakeResponse::json({{"message", "شماره تکراری است"}}, 400));
        InstituteProfilePage *page = open();
        QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        QTRY_COMPARE(errorShown(page), QStringLiteral("شماره تکراری است"));
        QVERIFY(!SnackBar::current(page));
        QVERIFY(app->toasts().isEmpty());
        // A 2xx that is no object fails on this road.
        server->on("PUT", InstituteProfilePage::MobilePath, FakeResponse::empty(204));
        QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        // A 204 with no body must produce the generic save-failure text.
        QTRY_COMPARE(errorShown(page), QStringLiteral("ذخیره انجام نشد."));
    }

    // A page closed while its profile or its save is on the way is left alone when the refusal
    // comes: no line of it is written and nothing is shown.
    void closedWhileWaiting_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("loading") << false;
        QTest::newRow("saving") << true;
    }

    void closedWhileWaiting()
    {
        QFETCH(bool, saving);
        FakeResponse refused = FakeResponse::held(R"({"message": "خطای سرور"})", 0, true, "application/json");
        refused.status = 500;
        // In the loading row the refusal answers the GET; in the saving row the GET succeeds and
        // only the PUT is refused.
        server->on("GET", InstituteProfilePage::ProfilePath, saving ? FakeResponse::json(profile()) : refused);
        server->on("PUT", InstituteProfilePage::MobilePath, refused);
        auto *hub = new QWidget;
        app->setPage(hub);
        app->navigator()->push(new InstituteProfilePage);
        QPointer<InstituteProfilePage> page = qobject_cast<InstituteProfilePage *>(app->navigator()->topPage());
        QVERIFY(page);
        if (saving) {
            QTRY_VERIFY(!page->isLoading());
            QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        }
        // Waits until the request is sent (the load alone, or the load then the save) before
        // closing the page.
        QVERIFY(server->waitForRequests(saving ? 2 : 1));
        app->navigator()->maybePop();
        QTRY_VERIFY(!page);
        // Once the page is deleted, the pending answer is allowed to arrive. Nothing may be
        // toasted, and the hub stays on top.
        QVERIFY(settleRoads());
        QCoreApplication::processEvents();
        QVERIFY(app->toasts().isEmpty());
        QCOMPARE(app->navigator()->topPage(), hub);
    }

    void limitBindsTypingOnly()
    {
        Json longer = profile();
        // Thirteen characters, past the 11 allowed when typing, to show that a loaded value is not
        // cut.
        longer["mobile"] = "+989121234567";
        server->on("GET", InstituteProfilePage::ProfilePath, FakeResponse::json(longer));
        InstituteProfilePage *page = open();
        QLineEdit *edit = findField(page, "mobileField")->lineEdit();
        QCOMPARE(edit->text(), QStringLiteral("+989121234567"));
        // Shortening works; growing past 11 by typing does not.
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("+98912123456"));
        // typeInto sets ten digits; the eleventh key is taken and the twelfth dropped, and the
        // counter shows eleven of eleven in Persian digits.
        typeInto(page, "mobileField", "0912345678");
        QTest::keyClick(edit, Qt::Key_1);
        QCOMPARE(edit->text(), QStringLiteral("09123456781"));
        QTest::keyClick(edit, Qt::Key_2);
        QCOMPARE(edit->text(), QStringLiteral("09123456781"));
        QCOMPARE(findNamed<QLabel>(page, "mobileCounter")->text(), QStringLiteral("۱۱/۱۱"));
    }

    // The save button runs under the field across the form (it stood at the form's left edge).
    void saveButtonSpansTheForm()
    {
        server->on("GET", InstituteProfilePage::ProfilePath, FakeResponse::json(profile()));
        InstituteProfilePage *page = open();
        QAbstractButton *save = findButton(page, "saveButton");
        QWidget *field = findField(page, "mobileField");
        QTRY_VERIFY(save->isVisible() && field->width() > 300);
        // The save button is inset by InputStyles::SideMargin from the field on both sides,
        // measured in window coordinates.
        QCOMPARE(windowRect(save).left(), windowRect(field).left() + InputStyles::SideMargin);
        QCOMPARE(windowRect(save).right(), windowRect(field).right() - InputStyles::SideMargin);
    }
};

QTEST_MAIN(InstituteProfileTest)
#include "tst_instituteprofile.moc"
