/*
 * Tests the institute registration page: form checks, the send-code step, parsing of both answers,
 * storing the sign-in, and the validity and resend countdowns, against a fake server and a test
 * clock. init opens the page directly and accepts the policies, so every test starts on the form.
 * reachCodeStep fills the form with defaults, sends, and waits until the code step is shown and
 * idle. The expected bodies fix the key order and show that the name and user name are trimmed
 * while the password keeps its spaces. Timer-driven labels are checked by advancing TestClock and
 * waiting with QTRY.
 */
#include "TuningScope.h"
#include "VerificationFixture.h"

#include <QGuiApplication>

#include "Activity/RegisterInstitutePage.h"
#include "Activity/ShowMenuListPage.h"
#include "Component/AppBarWidget.h"
#include "Component/BusyButton.h"
#include "Platform/PageGuard.h"
#include "Server/Json.h"

namespace {
const QString SendPath = QStringLiteral("/api/auth/register-institute/send-code");
const QString RegisterPath = QStringLiteral("/api/auth/register-institute");
// Toast the page shows when an answer has a field of the wrong JSON type.
const QString FormatText = QString::fromUtf8(FormatFailure::Text);

// Builds an object holding only challengeId. The id may be a number, such as 42 or 7, and the
// register body sends 42 back as the string "42".
Json challengeAnswer(Json id = "ch-1")
{
    Json answer = Json::object();
    answer["challengeId"] = std::move(id);
    return answer;
}
} // namespace

class RegistrationTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;
    RegisterInstitutePage *page = nullptr;

    // The defaults put spaces around the name, user name and password, so the bodies show which
    // fields get trimmed.
    void fillForm(const QString &mobile = QStringLiteral("09121234567"),
                  const QString &national = QStringLiteral("1234567891"), const QString &name = QStringLiteral(" نور "),
                  const QString &user = QStringLiteral(" ali "), const QString &password = QStringLiteral(" pass12 "))
    {
        typeInto(page, "mobileField", mobile);
        typeInto(page, "nationalCodeField", national);
        typeInto(page, "instituteNameField", name);
        typeInto(page, "userNameField", user);
        typeInto(page, "passwordField", password);
    }

    // The form filled and a code sent; the page shows the code step.
    void reachCodeStep(Json answer = challengeAnswer())
    {
        server->on("POST", SendPath, FakeResponse::json(answer));
        fillForm();
        press(page, "sendCodeButton");
        QTRY_VERIFY(page->codeStep());
        QTRY_VERIFY(!page->busy());
    }

    QString sendButtonText() const { return findButton(page, "sendCodeButton")->text(); }

private Q_SLOTS:
    void init()
    {
        TestClock::install();
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        page = new RegisterInstitutePage;
        app->setPage(page);
        // acceptPolicies skips reading the legal documents, which tst_registerflow covers.
        page->acceptPolicies();
    }
    void cleanup()
    {
        app.reset();
        server.reset();
        TestClock::uninstall();
    }

    // Verification::digits trims and maps Persian and Arabic-Indic digits to ASCII, and leaves any
    // other character, such as 'a', in place.
    void digitsAreTrimmedAndAscii()
    {
        QCOMPARE(Verification::digits(QStringLiteral(" ۰۹۱۲۱۲۳۴۵۶۷ ")), QStringLiteral("09121234567"));
        QCOMPARE(Verification::digits(QStringLiteral("٠٩١٢a")), QStringLiteral("0912a"));
        typeInto(page, "mobileField", QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
        QCOMPARE(page->normalizedMobile(), QStringLiteral("09121234567"));
    }

    // Rows: the mobile must be 11 digits starting 09; a nine-digit national code also gives the
    // mobile-or-code text; a national code with a bad check digit, or made of one repeated digit,
    // is refused; a blank institute name or a five-character password is refused.
    void formCheck_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("national");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast"); // "" = the code request goes out
        const QString mobileText = RegisterInstitutePage::MobileOrCodeText;
        const QString nationalText = RegisterInstitutePage::NationalCodeText;
        const QString namesText = RegisterInstitutePage::NamesText;
        QTest::newRow("Persian digits pass") << "۰۹۱۲۱۲۳۴۵۶۷"
                                             << "۱۲۳۴۵۶۷۸۹۱"
                                             << "نور"
                                             << "secret"
                                             << "";
        QTest::newRow("ten digits") << "0912123456"
                                    << "1234567891"
                                    << "نور"
                                    << "secret" << mobileText;
        QTest::newRow("begins 08") << "08121234567"
                                   << "1234567891"
                                   << "نور"
                                   << "secret" << mobileText;
        QTest::newRow("national code of nine digits") << "09121234567"
                                                      << "123456789"
                                                      << "نور"
                                                      << "secret" << mobileText;
        QTest::newRow("wrong check digit") << "09121234567"
                                           << "1234567890"
                                           << "نور"
                                           << "secret" << nationalText;
        QTest::newRow("ten zeros") << "09121234567"
                                   << "0000000000"
                                   << "نور"
                                   << "secret" << nationalText;
        QTest::newRow("ten ones") << "09121234567"
                                  << "1111111111"
                                  << "نور"
                                  << "secret" << nationalText;
        QTest::newRow("blank institute name") << "09121234567"
                                              << "1234567891"
                                              << "   "
                                              << "secret" << namesText;
        QTest::newRow("five characters") << "09121234567"
                                         << "1234567891"
                                         << "نور"
                                         << "12345" << namesText;
        // The password is not trimmed for the length check, so six spaces pass.
        QTest::newRow("six blanks pass") << "09121234567"
                                         << "1234567891"
                                         << "نور"
                                         << "      "
                                         << "";
    }

    void formCheck()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, national);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        server->on("POST", SendPath, FakeResponse::json(challengeAnswer()));
        fillForm(mobile, national, name, QStringLiteral("ali"), password);
        press(page, "sendCodeButton");
        if (toast.isEmpty()) {
            // Waits for the request to arrive before lastRequest is read.
            QVERIFY(server->waitForRequests(1));
            QCOMPARE(server->lastRequest().json()["mobile"], Json("09121234567"));
            QTRY_VERIFY(page->codeStep());
            QVERIFY(app->errorToasts().isEmpty());
        } else {
            QTRY_COMPARE(app->errorToasts(), QStringList{toast});
            QVERIFY(requestsTo(*server, SendPath).isEmpty());
        }
    }

    // The form's error speaks of the form: it goes once the code is sent, and an error about the
    // code goes when the user goes back to the form.
    void aStepDoneTakesItsToastAlong()
    {
        // An empty form gives the mobile-or-code toast first.
        press(page, "sendCodeButton");
        QTRY_COMPARE(app->visibleToast(), RegisterInstitutePage::MobileOrCodeText);
        reachCodeStep();
        // A successful send clears the form's toast.
        QCOMPARE(app->visibleToast(), QString());
        // Confirm with no code gives the code-digits toast; going back to the form clears it.
        press(page, "confirmButton");
        QTRY_COMPARE(app->visibleToast(), RegisterInstitutePage::CodeDigitsText);
        press(page, "editButton");
        QVERIFY(!page->codeStep());
        QCOMPARE(app->visibleToast(), QString());
    }

    void bothBodiesAreOrderedJsonWithoutToken()
    {
        app->credentials().values.insert(QStringLiteral("access_token"), QStringLiteral("left-over"));
        // A numeric challengeId of 42 checks that the register body turns it into a string.
        reachCodeStep(challengeAnswer(42));
        const FakeRequest sent = requestsTo(*server, SendPath).value(0);
        QCOMPARE(sent.body, QByteArray(R"({"acceptedPolicies":true,"termsVersion":"2026-10-03",)"
                                       R"("privacyVersion":"2026-10-03","mobile":"09121234567"})"));

        server->on("POST", RegisterPath, FakeResponse::json({{"token", "t"}, {"user", {{"instituteId", 3}}}}));
        // The code mixes Persian, Arabic-Indic and ASCII digits and is sent as "123456".
        typeKeys(page, "codeField", QStringLiteral("۱۲۳٤٥6"));
        press(page, "confirmButton");
        QTRY_COMPARE(requestsTo(*server, RegisterPath).size(), 1);
        const FakeRequest registered = requestsTo(*server, RegisterPath).value(0);
        QCOMPARE(registered.body,
                 QByteArray(R"({"acceptedPolicies":true,"termsVersion":"2026-10-03","privacyVersion":"2026-10-03",)"
                            R"("name":"نور","userName":"ali","password":" pass12 ","branchName":"شعبه اصلی",)"
                            R"("mobile":"09121234567","nationalCode":"1234567891","challengeId":"42",)"
                            R"("verificationCode":"123456"})"));
        // Neither request carries the planted token, and both are plain JSON posts without an
        // Accept header.
        for (const FakeRequest &request : {sent, registered}) {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.hasHeader("Accept"));
        }
    }

    void codeFieldTakesDigitsOnly()
    {
        reachCodeStep();
        // The field drops the letter, dash and space but keeps each digit in the script it was
        // typed in, and stops at six. From "1a۲-٣ 4567" it keeps 1, ۲, ٣, 4, 5, 6, and the 7 is
        // cut.
        typeKeys(page, "codeField", QStringLiteral("1a۲-٣ 4567"));
        QCOMPARE(findNamed<OutlinedTextField>(page, "codeField")->text(), QStringLiteral("1۲٣456"));
        // A paste keeps its digits instead of being refused as a whole.
        QLineEdit *edit = findNamed<OutlinedTextField>(page, "codeField")->lineEdit();
        edit->clear();
        // A pasted text keeps its digits: "98765432" is cut to the first six, "987654".
        edit->insert(QStringLiteral("code: 98 76 54 32"));
        QCOMPARE(edit->text(), QStringLiteral("987654"));
        // The counter shows six of six in Persian digits.
        QCOMPARE(findNamed<OutlinedTextField>(page, "codeField")->counterText(), QStringLiteral("۶/۶"));
    }

    // Rows for the send answer. A missing or empty challengeId is refused. A 429 with 60 s shows
    // 01:00 and disables the button, and 0 s starts no wait. 1e300 is clamped to 1440:00 (86400 s)
    // and, with no message, gives the generic text. expiresInSeconds 120.7 drops the fraction and
    // shows 02:00, and the default validity is 05:00. A string "300" is a format error.
    void sendCodeAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("codeStep");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("validity");
        QTest::newRow("no challengeId") << 200 << QByteArray(R"({"expiresInSeconds":300})") << false
                                        << RegisterInstitutePage::NoChallengeText << "ارسال کد تأیید" << true << "";
        QTest::newRow("empty challengeId") << 200 << QByteArray(R"({"challengeId":""})") << false
                                           << RegisterInstitutePage::NoChallengeText << "ارسال کد تأیید" << true << "";
        QTest::newRow("429 waits 60 s") << 429 << QByteArray(R"({"message":"صبر کنید","retryAfterSeconds":60})")
                                        << false << "صبر کنید"
                                        << "ارسال مجدد در ۰۱:۰۰" << false << "";
        QTest::newRow("429 waits 0 s") << 429 << QByteArray(R"({"message":"صبر کنید","retryAfterSeconds":0})") << false
                                       << "صبر کنید"
                                       << "ارسال کد تأیید" << true << "";
        QTest::newRow("a huge wait is clamped") << 429 << QByteArray(R"({"retryAfterSeconds":1e300})") << false
                                                << "انجام درخواست ممکن نشد؛ دوباره تلاش کنید."
                                                << "ارسال مجدد در ۱۴۴۰:۰۰" << false << "";
        QTest::newRow("120.7 s of validity")
            << 200 << QByteArray(R"({"challengeId":"c","expiresInSeconds":120.7})") << true << ""
            << "ادامهٔ تأیید شماره" << true << "اعتبار کد: ۰۲:۰۰";
        QTest::newRow("defaults") << 200 << QByteArray(R"({"challengeId":7})") << true << ""
                                  << "ادامهٔ تأیید شماره" << true << "اعتبار کد: ۰۵:۰۰";
        QTest::newRow("mistyped validity") << 200 << QByteArray(R"({"challengeId":"c","expiresInSeconds":"300"})")
                                           << false << FormatText << "ارسال کد تأیید" << true << "";
    }

    void sendCodeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, codeStep);
        QFETCH(QString, toast);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QFETCH(QString, validity);
        server->on("POST", SendPath, FakeResponse::bytes(body, status, "application/json"));
        fillForm();
        press(page, "sendCodeButton");
        QVERIFY(server->waitForRequests(1));
        QTRY_VERIFY(!page->busy());
        QCOMPARE(page->codeStep(), codeStep);
        QCOMPARE(app->errorToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(app->successToasts().isEmpty());
        // On the code step the sent-to line repeats the mobile in Persian digits. Edit goes back
        // to the form so the send button can be checked below.
        if (codeStep) {
            QCOMPARE(labelText(page, "validityLine"), validity);
            QCOMPARE(labelText(page, "sentToLine"), QStringLiteral("کد به شمارهٔ ۰۹۱۲۱۲۳۴۵۶۷ ارسال شد."));
            press(page, "editButton");
        }
        // With a live challenge the form's button shows the continue label instead of the idle
        // send label.
        QCOMPARE(sendButtonText(), button);
        QCOMPARE(findButton(page, "sendCodeButton")->isEnabled(), enabled);
    }

    // Rows for the register answer. A missing or empty token, a null user or a missing instituteId
    // gives NoSignInText. Wrong types and an instituteId beyond int range give FormatText.
    // instituteId 0 is accepted. A numeric token is accepted, and 7.9 is cut to 7. When the user
    // has no name, the trimmed name typed in the form is stored.
    void registrationAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast"); // "" = signed in
        QTest::addColumn<int>("instituteId");
        QTest::addColumn<QString>("instituteName");
        const QString none = RegisterInstitutePage::NoSignInText;
        QTest::newRow("no token") << QByteArray(R"({"user":{"instituteId":3}})") << none << 0 << "";
        QTest::newRow("empty token") << QByteArray(R"({"token":"","user":{"instituteId":3}})") << none << 0 << "";
        QTest::newRow("user null") << QByteArray(R"({"token":"t","user":null})") << none << 0 << "";
        QTest::newRow("instituteId absent") << QByteArray(R"({"token":"t","user":{"name":"x"}})") << none << 0 << "";
        QTest::newRow("user not an object") << QByteArray(R"({"token":"t","user":[1]})") << FormatText << 0 << "";
        QTest::newRow("instituteId as text")
            << QByteArray(R"({"token":"t","user":{"instituteId":"7"}})") << FormatText << 0 << "";
        QTest::newRow("instituteId beyond int")
            << QByteArray(R"({"token":"t","user":{"instituteId":1e12}})") << FormatText << 0 << "";
        QTest::newRow("instituteId 0") << QByteArray(R"({"token":"t","user":{"instituteId":0,"name":"نور نو"}})") << ""
                                       << 0 << "نور نو";
        QTest::newRow("fraction cut, no name")
            << QByteArray(R"({"token":5,"user":{"instituteId":7.9}})") << "" << 7 << "نور";
    }

    void registrationAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(int, instituteId);
        QFETCH(QString, instituteName);
        // A stale employeeName must survive a failed registration and be cleared by a successful
        // one.
        app->preferences().setString(QStringLiteral("employeeName"), QStringLiteral("old"));
        reachCodeStep();
        server->on("POST", RegisterPath, FakeResponse::bytes(body, 200, "application/json"));
        typeKeys(page, "codeField", QStringLiteral("123456"));
        press(page, "confirmButton");
        if (!toast.isEmpty()) {
            QTRY_COMPARE(app->errorToasts(), QStringList{toast});
            QTRY_VERIFY(!page->busy());
            // A refused answer leaves the page in place and stores neither a token nor any change
            // to the preferences.
            QCOMPARE(topPageName(app->navigator()), QStringLiteral("RegisterInstitutePage"));
            QVERIFY(!app->credentials().values.contains(QStringLiteral("access_token")));
            QCOMPARE(app->preferences().getString(QStringLiteral("employeeName")), QStringLiteral("old"));
            return;
        }
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowMenuListPage"));
        // The hub replaces the registration page rather than stacking on it.
        QCOMPARE(app->navigator()->depth(), 1);
        QCOMPARE(static_cast<ShowMenuListPage *>(app->navigator()->topPage())->instituteId, instituteId);
        // toasts() covers every kind, so success shows no toast at all.
        QVERIFY(app->toasts().isEmpty()); // no success toast
        QVERIFY(!app->credentials().values.value(QStringLiteral("access_token")).isEmpty());
        AppPreferences &stored = app->preferences();
        QCOMPARE(stored.getBool(QStringLiteral("isLogin")), std::optional<bool>(true));
        QCOMPARE(stored.getBool(QStringLiteral("isTeacher")), std::optional<bool>(false));
        QCOMPARE(stored.getBool(QStringLiteral("isBranchAdmin")), std::optional<bool>(false));
        QCOMPARE(stored.getInt(QStringLiteral("instituteId")), std::optional<int>(instituteId));
        QCOMPARE(stored.getString(QStringLiteral("instituteName")), std::optional<QString>(instituteName));
        QVERIFY(!stored.getString(QStringLiteral("employeeName"))); // the clearing ran
    }

    // With preference writes failing, the page shows StoreFailedText and keeps no token, so no
    // half-stored sign-in remains.
    void aFailingStoreLeavesNothing()
    {
        reachCodeStep();
        server->on("POST", RegisterPath, FakeResponse::json({{"token", "t"}, {"user", {{"instituteId", 3}}}}));
        app->preferences().failWrites = true;
        typeKeys(page, "codeField", QStringLiteral("123456"));
        press(page, "confirmButton");
        QTRY_COMPARE(app->errorToasts(), QStringList{RegisterInstitutePage::StoreFailedText});
        QVERIFY(!app->credentials().values.contains(QStringLiteral("access_token")));
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("RegisterInstitutePage"));
    }

    // The register answer is delayed 300 ms and arrives after another page has replaced this one.
    // The sign-in is still stored, but nothing navigates away from the new page.
    void anAnswerAfterThePageWentIsStillStored()
    {
        reachCodeStep();
        server->on("POST", RegisterPath,
                   FakeResponse::json({{"token", "t"}, {"user", {{"instituteId", 3}}}}).withDelay(300));
        typeKeys(page, "codeField", QStringLiteral("123456"));
        press(page, "confirmButton");
        QTRY_VERIFY(page->busy());
        app->setPage(makePlaceholderPage(QStringLiteral("Elsewhere")));
        QTRY_COMPARE(app->credentials().values.value(QStringLiteral("access_token")), QStringLiteral("t"));
        QTRY_COMPARE(app->preferences().getInt(QStringLiteral("instituteId")), std::optional<int>(3));
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("Elsewhere"));
    }

    // Same failure kinds as the recovery test with this page's own texts. A numeric message of 12
    // is shown as "12", and a 409 message is shown as is.
    void failureTexts_data()
    {
        QTest::addColumn<int>("kind"); // 0 answer, 1 deadline, 2 refused port
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("deadline") << 1 << 0 << QByteArray() << "پاسخ سرور طول کشید؛ کمی بعد دوباره تلاش کنید.";
        QTest::newRow("refused port") << 2 << 0 << QByteArray()
                                      << "ارتباط با سرور برقرار نشد؛ اتصال اینترنت را بررسی کنید.";
        QTest::newRow("500 with message") << 0 << 500 << QByteArray(R"({"message":"خطای سرور"})") << "خطای سرور";
        QTest::newRow("500 with a numeric message") << 0 << 500 << QByteArray(R"({"message":12})") << "12";
        QTest::newRow("500 without message")
            << 0 << 500 << QByteArray(R"({"title":"x"})") << "انجام درخواست ممکن نشد؛ دوباره تلاش کنید.";
        QTest::newRow("not JSON") << 0 << 502 << QByteArray("<html>bad gateway</html>")
                                  << "انجام درخواست ممکن نشد؛ دوباره تلاش کنید.";
        QTest::newRow("409 message") << 0 << 409 << QByteArray(R"({"message":"این شماره ثبت شده است"})")
                                     << "این شماره ثبت شده است";
    }

    void failureTexts()
    {
        TuningScope tuning;
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        if (kind == 1) {
            tuning->verificationDeadline = std::chrono::milliseconds(200);
            server->on("POST", SendPath, FakeResponse::never());
        } else if (kind == 2) {
            // A server made and destroyed at once leaves a URL with nothing listening on it, so
            // the connection is refused.
            auto closed = std::make_unique<FakeServer>();
            const QString url = closed->baseUrl();
            closed.reset();
            Addresses::setBaseUrlForTests(url);
        } else {
            server->on("POST", SendPath, FakeResponse::bytes(body, status, "application/json"));
        }
        fillForm();
        press(page, "sendCodeButton");
        QTRY_COMPARE(app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->busy());
        QVERIFY(!page->codeStep());
        // Every failure keeps the form with send enabled for another try.
        QVERIFY(findButton(page, "sendCodeButton")->isEnabled());
    }

    // Validity starts at 05:00 and resend at 01:00. After 1 s validity reads 04:59, and at 60 s
    // resend enables. At 300 s the code has expired: its field and confirm are disabled and the
    // timer stops because both counts are zero.
    void countdownAndExpiry()
    {
        Json answer = challengeAnswer();
        answer["expiresInSeconds"] = 300;
        answer["retryAfterSeconds"] = 60;
        reachCodeStep(answer);
        QCOMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد: ۰۵:۰۰"));
        QCOMPARE(findButton(page, "resendButton")->text(), QStringLiteral("ارسال مجدد در ۰۱:۰۰"));
        QVERIFY(page->timerRunning());
        TestClock::advanceSeconds(1);
        QTRY_COMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد: ۰۴:۵۹"));
        TestClock::advanceSeconds(59);
        QTRY_VERIFY(findButton(page, "resendButton")->isEnabled());
        QCOMPARE(findButton(page, "resendButton")->text(), QStringLiteral("ارسال مجدد کد"));

        TestClock::advanceSeconds(240);
        QTRY_COMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد تمام شده است؛ کد جدید درخواست کنید."));
        QVERIFY(!findNamed<OutlinedTextField>(page, "codeField")->isEnabled());
        QVERIFY(!findButton(page, "confirmButton")->isEnabled());
        QTRY_VERIFY(!page->timerRunning()); // both at 0
        // An expired code lets the same mobile ask again: a new challenge starts the timer.
        server->on("POST", SendPath, FakeResponse::json(challengeAnswer("ch-2")));
        press(page, "resendButton");
        QTRY_COMPARE(requestsTo(*server, SendPath).size(), 2);
        QTRY_VERIFY(page->timerRunning());
        QTRY_VERIFY(findNamed<OutlinedTextField>(page, "codeField")->isEnabled());
    }

    // While the challenge lives, sending for the same mobile returns to the code step without a
    // second request.
    void theSameMobileSendsNothingWhileTheCodeLives()
    {
        reachCodeStep();
        press(page, "editButton");
        QVERIFY(!page->codeStep());
        QCOMPARE(sendButtonText(), QStringLiteral("ادامهٔ تأیید شماره"));
        press(page, "sendCodeButton");
        QTRY_VERIFY(page->codeStep());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*server, SendPath).size(), 1);
    }

    // Changing the mobile drops the challenge, its resend wait and the typed code.
    void editingTheMobileDropsTheChallengeAndItsWait()
    {
        reachCodeStep();
        typeKeys(page, "codeField", QStringLiteral("12"));
        press(page, "editButton");
        typeInto(page, "mobileField", QStringLiteral("09127654321"));
        QCOMPARE(sendButtonText(), QStringLiteral("ارسال کد تأیید"));
        QVERIFY(findButton(page, "sendCodeButton")->isEnabled());
        QVERIFY(!page->timerRunning());
        QCOMPARE(findNamed<OutlinedTextField>(page, "codeField")->text(), QString());
        // The earlier number does not bring the challenge back.
        typeInto(page, "mobileField", QStringLiteral("09121234567"));
        QCOMPARE(sendButtonText(), QStringLiteral("ارسال کد تأیید"));
        press(page, "sendCodeButton");
        QTRY_COMPARE(requestsTo(*server, SendPath).size(), 2);
    }

    // Validity of 10 s and a resend wait of 60 s: after 20 s the code has expired, but the form
    // still shows 00:40 (60 − 20) and keeps send disabled.
    void anExpiredChallengeWaitsOutTheResendTime()
    {
        Json answer = challengeAnswer();
        answer["expiresInSeconds"] = 10;
        answer["retryAfterSeconds"] = 60;
        reachCodeStep(answer);
        TestClock::advanceSeconds(20);
        QTRY_COMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد تمام شده است؛ کد جدید درخواست کنید."));
        press(page, "editButton");
        QTRY_COMPARE(sendButtonText(), QStringLiteral("ارسال مجدد در ۰۰:۴۰"));
        QVERIFY(!findButton(page, "sendCodeButton")->isEnabled());
    }

    // A tick of one hour means only the activation signal can redraw. After 65 s the label still
    // shows 05:00, and activation brings 300 − 65 = 235 s, shown as 03:55.
    void resumingRedrawsAtOnce()
    {
        TuningScope tuning;
        tuning->verificationTick = std::chrono::hours(1); // no tick meanwhile
        reachCodeStep();
        TestClock::advanceSeconds(65);
        // Runs pending events so a stale redraw would already have happened before the check.
        runQueued(); // no tick is due for an hour
        QCOMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد: ۰۵:۰۰"));
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد: ۰۳:۵۵"));
    }

    // The app bar title switches with the step, and its back action returns from the code step to
    // the form.
    void appBarTitleFollowsTheStep()
    {
        auto *bar = page->findChild<AppBarWidget *>();
        QVERIFY(bar);
        QCOMPARE(bar->inputs().title, QStringLiteral("ثبت\u200Cنام مؤسسه"));
        reachCodeStep();
        QCOMPARE(bar->inputs().title, QStringLiteral("تأیید شماره موبایل"));
        bar->inputs().onBack();
        QCOMPARE(bar->inputs().title, QStringLiteral("ثبت\u200Cنام مؤسسه"));
        QVERIFY(!page->codeStep());
    }

    // Once PageGuard marks the page gone, the running timer stops on a later tick instead of going
    // on.
    void aTickOnAPageThatWentStops()
    {
        reachCodeStep();
        QVERIFY(page->timerRunning());
        PageGuard::markGone(page);
        QTRY_VERIFY(!page->timerRunning());
    }
};

QTEST_MAIN(RegistrationTest)
#include "tst_registration.moc"
