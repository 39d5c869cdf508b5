/*
 * Drives the password recovery page through its three steps (account, code, new password) against
 * a fake HTTP server and a test clock, and checks request bodies, toasts, button texts and
 * countdowns. Each test gets a fresh clock, server, app and page from init. The page is pushed on
 * a navigator above a placeholder login page, so the future `closed` shows how the page ended. The
 * helpers askForCode, reachCodeStep and reachPasswordStep build on one another, and each registers
 * its server answer before pressing, so a test can start from a known step. cleanup drops the app
 * before the server and uninstalls the clock last.
 */
#include "TuningScope.h"
#include "VerificationFixture.h"

#include <QToolButton>

#include <QCoro/QCoroFuture>

#include "Activity/PasswordRecoveryPage.h"
#include "Component/AppBarWidget.h"
#include "Server/Json.h"

namespace {
// Endpoint paths used both to register fake answers and to check FakeRequest::path or filter with
// requestsTo.
const QString SendPath = QStringLiteral("/api/auth/password-recovery/send-code");
const QString VerifyPath = QStringLiteral("/api/auth/password-recovery/verify-code");
const QString ResetPath = QStringLiteral("/api/auth/password-recovery/reset");
// Validity line text expected once the code has run out on the password step;
// expiryOnThePasswordStepFallsBack compares against it.
const QString Expired = QStringLiteral("کد منقضی شده است؛ دوباره کد بگیرید.");
} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;
    // Raw pointer kept after the page is pushed in init; the test never deletes it itself.
    PasswordRecoveryPage *page = nullptr;
    // Future returned by the navigator push. It finishes with true after a successful reset
    // (theThreeBodies) and with an empty QVariant when the user backs out of step 0 (headerLines).
    QFuture<QVariant> closed;

    // The default user has surrounding spaces, and the default mobile mixes Persian, Arabic-Indic
    // and ASCII digits. The send body in theThreeBodies therefore shows both trimming ("ali") and
    // digit normalization ("09123456789").
    void askForCode(const QString &user = QStringLiteral(" ali "),
                    const QString &mobile = QStringLiteral("۰۹۱۲٣456789"))
    {
        typeInto(page, "userNameField", user);
        typeInto(page, "mobileField", mobile);
        // Only presses; callers wait for the outcome themselves, because the expected result
        // differs per test.
        press(page, "sendCodeButton");
    }

    // The default answer's challengeId "ch-1" must come back in the later verify and reset bodies.
    void reachCodeStep(Json answer = Json{{"challengeId", "ch-1"}, {"maskedMobile", "0912***6789"}})
    {
        // The answer is registered before the press so the request finds it.
        server->on("POST", SendPath, FakeResponse::json(answer));
        askForCode();
        // step() is zero-based: 0 is the account step, 1 the code step, 2 the new password step.
        QTRY_COMPARE(page->step(), 1);
        // Waits until busy clears so the next typing or press starts from an idle page.
        QTRY_VERIFY(!page->busy());
    }

    void reachPasswordStep()
    {
        reachCodeStep();
        server->on("POST", VerifyPath, FakeResponse::json(Json::object()));
        // The code is typed in Persian digits; theThreeBodies shows it sent as "123456".
        typeInto(page, "codeField", QStringLiteral("۱۲۳۴۵۶"));
        press(page, "verifyButton");
        QTRY_COMPARE(page->step(), 2);
        QTRY_VERIFY(!page->busy());
    }

    // The send-code button's text also carries the resend countdown, so tests read it to see the
    // wait.
    QString mainText() const { return findButton(page, "sendCodeButton")->text(); }

private Q_SLOTS:
    void init()
    {
        // Installed before the page exists so its countdowns follow TestClock::advanceSeconds
        // instead of real time.
        TestClock::install();
        server = std::make_unique<FakeServer>();
        // Sends every request to this test's server; failureTexts overrides it for the
        // refused-port row.
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        // A placeholder login page lies underneath, so the recovery page has somewhere to be
        // popped back to.
        app->setPage(makePlaceholderPage(QStringLiteral("LoginPage")));
        // "portal" is the account type that appears as accountType in every body.
        page = new PasswordRecoveryPage(QStringLiteral("portal"));
        closed = app->navigator()->push(page);
    }
    void cleanup()
    {
        // App first, so the page and anything still pending go away while the server still exists.
        app.reset();
        server.reset();
        TestClock::uninstall();
    }

    void theThreeBodies()
    {
        // A stored token from an earlier session is planted; the loop at the end checks it never
        // shows up as an Authorization header.
        app->credentials().values.insert(QStringLiteral("access_token"), QStringLiteral("left-over"));
        reachPasswordStep();
        server->on("POST", ResetPath, FakeResponse::json({{"message", "تمام شد"}}));
        // The new password keeps its spaces verbatim in the reset body, while the user name is
        // trimmed.
        typeInto(page, "newPasswordField", QStringLiteral(" new pw "));
        typeInto(page, "repeatField", QStringLiteral(" new pw "));
        press(page, "saveButton");
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        // Success toasts in order: the page's fixed text for a sent code, then the message from
        // the reset answer.
        QCOMPARE(app->successToasts(), (QStringList{PasswordRecoveryPage::SentText, QStringLiteral("تمام شد")}));

        const QList<FakeRequest> sent = server->requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].path, SendPath);
        // Key order is fixed. The verify body puts challengeId first and appends code, and the
        // reset body appends newPassword to that.
        QCOMPARE(sent[0].body, QByteArray(R"({"accountType":"portal","userName":"ali","mobile":"09123456789"})"));
        QCOMPARE(sent[1].path, VerifyPath);
        QCOMPARE(sent[1].body, QByteArray(R"({"challengeId":"ch-1","accountType":"portal","userName":"ali",)"
                                          R"("mobile":"09123456789","code":"123456"})"));
        QCOMPARE(sent[2].path, ResetPath);
        QCOMPARE(sent[2].body, QByteArray(R"({"challengeId":"ch-1","accountType":"portal","userName":"ali",)"
                                          R"("mobile":"09123456789","code":"123456","newPassword":" new pw "})"));
        // All three requests are plain JSON posts with no Authorization or Accept header.
        for (const FakeRequest &request : sent) {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.hasHeader("Accept"));
        }
    }

    // Rows: a user name of 120 characters is accepted and 121 refused; a blank name is refused;
    // Persian and Arabic-Indic mobiles are normalized and accepted; ten digits and a leading 08
    // are refused.
    void accountCheck_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("sent");
        QTest::newRow("120 characters") << QString(120, QLatin1Char('a')) << "09123456789" << true;
        QTest::newRow("121 characters") << QString(121, QLatin1Char('a')) << "09123456789" << false;
        QTest::newRow("blank") << "   "
                               << "09123456789" << false;
        QTest::newRow("Persian digits") << "ali"
                                        << "۰۹۱۲۳۴۵۶۷۸۹" << true;
        QTest::newRow("Arabic-Indic digits") << "ali"
                                             << "٠٩١٢٣٤٥٦٧٨٩" << true;
        QTest::newRow("ten digits") << "ali"
                                    << "0912345678" << false;
        QTest::newRow("08") << "ali"
                            << "08123456789" << false;
    }

    void accountCheck()
    {
        QFETCH(QString, user);
        QFETCH(QString, mobile);
        QFETCH(bool, sent);
        server->on("POST", SendPath, FakeResponse::json({{"challengeId", "c"}}));
        askForCode(user, mobile);
        if (sent) {
            QTRY_COMPARE(page->step(), 1);
            // Whatever script was typed, the sent mobile is ASCII.
            QCOMPARE(server->lastRequest().json()["mobile"], Json("09123456789"));
        } else {
            // Every refused row gives the same account error toast.
            QTRY_COMPARE(app->errorToasts(), QStringList{PasswordRecoveryPage::AccountText});
            // Lets queued work run out before counting, so a zero count is not read before a late
            // request could go out.
            QVERIFY(waitForRoadsIdle());
            QTRY_COMPARE(server->requestCount(), 0);
        }
    }

    // An empty toast means the reset goes out. Rows check that the code is exactly six digits,
    // that passwords of 6 and 256 characters pass while 5 and 257 fail, and that the repeat
    // comparison is case-sensitive.
    void codeAndPasswordChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("toast"); // "" = the reset goes out
        // Length text comes from the shared Verification helper, not from the recovery page.
        const QString length = Verification::PasswordLengthText;
        QTest::newRow("five-digit code") << "12345"
                                         << ""
                                         << "" << PasswordRecoveryPage::CodeDigitsText;
        QTest::newRow("letters in the code") << "12a456"
                                             << ""
                                             << "" << PasswordRecoveryPage::CodeDigitsText;
        QTest::newRow("5 characters") << "123456"
                                      << "12345"
                                      << "12345" << length;
        QTest::newRow("6 characters") << "123456"
                                      << "123456"
                                      << "123456"
                                      << "";
        QTest::newRow("256 characters") << "123456" << QString(256, 'x') << QString(256, 'x') << "";
        QTest::newRow("257 characters") << "123456" << QString(257, 'x') << QString(257, 'x') << length;
        QTest::newRow("repeat differs") << "123456"
                                        << "secret"
                                        << "secreT" << Verification::PasswordRepeatText;
    }

    void codeAndPasswordChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, toast);
        reachCodeStep();
        server->on("POST", VerifyPath, FakeResponse::json(Json::object()));
        server->on("POST", ResetPath, FakeResponse::json(Json::object()));
        typeInto(page, "codeField", code);
        press(page, "verifyButton");
        // A bad code stops on step 1 without any verify request, so the password part is skipped.
        if (toast == PasswordRecoveryPage::CodeDigitsText) {
            QTRY_COMPARE(app->errorToasts(), QStringList{toast});
            QVERIFY(waitForRoadsIdle());
            QTRY_COMPARE(requestsTo(*server, VerifyPath).size(), 0);
            return;
        }
        QTRY_COMPARE(page->step(), 2);
        QTRY_VERIFY(!page->busy());
        typeInto(page, "newPasswordField", password);
        typeInto(page, "repeatField", repeat);
        // Return in the repeat field submits the same way the save button does.
        QTest::keyClick(findNamed<OutlinedTextField>(page, "repeatField")->lineEdit(), Qt::Key_Return);
        if (toast.isEmpty()) {
            QTRY_VERIFY(closed.isFinished());
            // A successful reset closes the page, and the last success toast is ResetDoneText
            // rather than the server's empty answer.
            QCOMPARE(app->successToasts().last(), PasswordRecoveryPage::ResetDoneText);
        } else {
            QTRY_COMPARE(app->errorToasts(), QStringList{toast});
            QVERIFY(waitForRoadsIdle());
            QTRY_COMPARE(requestsTo(*server, ResetPath).size(), 0);
        }
    }

    // Rows for a 429 on send. retryAfterSeconds 30.9 gives a 30-second wait, with the fraction
    // dropped. A Retry-After of 45 is used when the body lacks the field or has null. A body value
    // of 0 wins over the header and starts no wait. A non-numeric header is ignored.
    void resendWaits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("button");
        QTest::newRow("from the body") << QByteArray(R"({"message":"صبر","retryAfterSeconds":30.9})") << QByteArray()
                                       << "ارسال کد ۳۰ ثانیه دیگر";
        QTest::newRow("from retry-after")
            << QByteArray(R"({"message":"صبر"})") << QByteArray("45") << "ارسال کد ۴۵ ثانیه دیگر";
        QTest::newRow("the body's null gives way to the header")
            << QByteArray(R"({"message":"صبر","retryAfterSeconds":null})") << QByteArray("45")
            << "ارسال کد ۴۵ ثانیه دیگر";
        QTest::newRow("0 restarts nothing")
            << QByteArray(R"({"message":"صبر","retryAfterSeconds":0})") << QByteArray("45") << "ارسال کد تأیید";
        QTest::newRow("a header that is no number")
            << QByteArray(R"({"message":"صبر"})") << QByteArray("soon") << "ارسال کد تأیید";
    }

    void resendWaits()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, header);
        QFETCH(QString, button);
        // A 429 status with a JSON content type, so the body's message still becomes the toast.
        FakeResponse answer = FakeResponse::bytes(body, 429, "application/json");
        if (!header.isEmpty())
            answer = std::move(answer).withHeader("Retry-After", header);
        server->on("POST", SendPath, answer);
        askForCode();
        QTRY_COMPARE(app->errorToasts(), QStringList{QStringLiteral("صبر")});
        QTRY_VERIFY(!page->busy());
        QCOMPARE(mainText(), button);
        // The button is enabled exactly when it shows the idle send label, meaning no wait is
        // running.
        QCOMPARE(findButton(page, "sendCodeButton")->isEnabled(), button == QStringLiteral("ارسال کد تأیید"));
    }

    void backToTheFirstStepKeepsTheWait()
    {
        // A successful send with retryAfterSeconds 60 starts a wait that is still shown after
        // going back to step 0.
        reachCodeStep(Json{{"challengeId", "c"}, {"retryAfterSeconds", 60}});
        // Without maskedMobile the line uses generic wording and names no number.
        QCOMPARE(labelText(page, "sentToLine"), QStringLiteral("کد ارسال\u200Cشده به شماره ثبت\u200Cشده"));
        press(page, "editButton");
        QCOMPARE(page->step(), 0);
        QCOMPARE(mainText(), QStringLiteral("ارسال کد ۶۰ ثانیه دیگر"));
        QVERIFY(!findButton(page, "sendCodeButton")->isEnabled());
        // Once the 60 seconds pass, the idle label and the enabled state return.
        TestClock::advanceSeconds(60);
        QTRY_COMPARE(mainText(), QStringLiteral("ارسال کد تأیید"));
        QVERIFY(findButton(page, "sendCodeButton")->isEnabled());
    }

    // A failed reset goes back to step 1. It keeps the typed code, clears the new password and
    // requires a fresh verify before another reset.
    void aFailedResetKeepsTheCode()
    {
        reachPasswordStep();
        server->on("POST", ResetPath, FakeResponse::json({{"message", "کد مصرف شده است"}}, 400));
        typeInto(page, "newPasswordField", QStringLiteral("secret"));
        typeInto(page, "repeatField", QStringLiteral("secret"));
        press(page, "saveButton");
        QTRY_COMPARE(app->errorToasts(), QStringList{QStringLiteral("کد مصرف شده است")});
        QTRY_VERIFY(!page->busy());
        QCOMPARE(page->step(), 1);
        QCOMPARE(findNamed<OutlinedTextField>(page, "codeField")->text(), QStringLiteral("۱۲۳۴۵۶"));
        QCOMPARE(findNamed<OutlinedTextField>(page, "newPasswordField")->text(), QString());
        // The code must be checked again before a new reset.
        press(page, "verifyButton");
        // Two verify requests: one from reachPasswordStep and one from this press.
        QTRY_COMPARE(requestsTo(*server, VerifyPath).size(), 2);
    }

    // Validity starts at 5:00 (300 s). After 235 s it shows 1:05 (65 s), after 56 more 0:09, and
    // after the last 9 s it reaches zero and the page falls back to step 1.
    void expiryOnThePasswordStepFallsBack()
    {
        reachPasswordStep();
        QCOMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد: ۵:۰۰"));
        TestClock::advanceSeconds(235);
        QTRY_COMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد: ۱:۰۵"));
        TestClock::advanceSeconds(56);
        QTRY_COMPARE(labelText(page, "validityLine"), QStringLiteral("اعتبار کد: ۰:۰۹"));
        TestClock::advanceSeconds(9);
        QTRY_COMPARE(page->step(), 1);
        QCOMPARE(labelText(page, "validityLine"), Expired);
        // The expired code is cleared, and both the code field and verify are disabled until a new
        // code is requested.
        QCOMPARE(findNamed<OutlinedTextField>(page, "codeField")->text(), QString());
        QVERIFY(!findNamed<OutlinedTextField>(page, "codeField")->isEnabled());
        QVERIFY(!findButton(page, "verifyButton")->isEnabled());
        // The default resend wait is also 300 s, as headerLines shows, so both countdowns reach
        // zero together and the timer stops.
        QTRY_VERIFY(!page->timerRunning()); // the resend wait of 300 s ended too
        QVERIFY(findButton(page, "resendButton")->isEnabled());
    }

    void headerLines()
    {
        // Step 0 shows "1 of 3" in Persian digits with the account title; each later step advances
        // both lines.
        QCOMPARE(labelText(page, "stepLine"), QStringLiteral("مرحله ۱ از ۳"));
        QCOMPARE(labelText(page, "stepTitle"), QStringLiteral("اطلاعات حساب"));
        reachCodeStep(Json{{"challengeId", "c"}});
        QCOMPARE(labelText(page, "stepLine"), QStringLiteral("مرحله ۲ از ۳"));
        QCOMPARE(labelText(page, "stepTitle"), QStringLiteral("تأیید شماره موبایل"));
        QCOMPARE(labelText(page, "sentToLine"), QStringLiteral("کد ارسال\u200Cشده به شماره ثبت\u200Cشده"));
        // With no retryAfterSeconds in the answer, the resend button counts from 300 seconds.
        QCOMPARE(findButton(page, "resendButton")->text(), QStringLiteral("ارسال مجدد ۳۰۰ ثانیه دیگر"));
        server->on("POST", VerifyPath, FakeResponse::json(Json::object()));
        typeInto(page, "codeField", QStringLiteral("123456"));
        press(page, "verifyButton");
        QTRY_COMPARE(labelText(page, "stepLine"), QStringLiteral("مرحله ۳ از ۳"));
        QCOMPARE(labelText(page, "stepTitle"), QStringLiteral("انتخاب رمز جدید"));
        QCOMPARE(labelText(page, "sentToLine"), QStringLiteral("کد ارسال\u200Cشده به شماره ثبت\u200Cشده"));

        // One eye button switches both password fields between hidden and shown and swaps its own
        // tooltip.
        auto *eye = page->findChild<QToolButton *>(QStringLiteral("showPasswordButton"));
        QLineEdit *password = findNamed<OutlinedTextField>(page, "newPasswordField")->lineEdit();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->toolTip(), QStringLiteral("نمایش رمز"));
        eye->click();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(findNamed<OutlinedTextField>(page, "repeatField")->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), QStringLiteral("پنهان کردن رمز"));

        // Back from step 3 keeps the challenge and the typed code.
        page->findChild<AppBarWidget *>()->inputs().onBack();
        QCOMPARE(page->step(), 1);
        QCOMPARE(findNamed<OutlinedTextField>(page, "codeField")->text(), QStringLiteral("123456"));
        page->findChild<AppBarWidget *>()->inputs().onBack();
        QCOMPARE(page->step(), 0);
        page->findChild<AppBarWidget *>()->inputs().onBack();
        QTRY_VERIFY(closed.isFinished());
        // Backing out gives an empty QVariant, unlike the true of a finished reset.
        QCOMPARE(closed.result(), QVariant());
    }

    void failureTexts_data()
    {
        // kind picks how the send fails; status and body are used only for kind 0.
        QTest::addColumn<int>("kind"); // 0 answer, 1 deadline, 2 refused port
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("deadline") << 1 << 0 << QByteArray() << "پاسخ سرور طول کشید. دوباره تلاش کنید.";
        QTest::newRow("refused port") << 2 << 0 << QByteArray()
                                      << "مشکل در ارتباط با سرور. اتصال اینترنت را بررسی کنید.";
        QTest::newRow("500 with message") << 0 << 500 << QByteArray(R"({"message":"خطای سرور"})") << "خطای سرور";
        QTest::newRow("500 without message")
            << 0 << 500 << QByteArray(R"({})") << "درخواست انجام نشد. دوباره تلاش کنید.";
        QTest::newRow("not JSON") << 0 << 500 << QByteArray("oops") << "درخواست انجام نشد. دوباره تلاش کنید.";
        // A 200 answer without challengeId is refused with NoChallengeText and keeps the page on
        // step 0.
        QTest::newRow("no challengeId") << 0 << 200 << QByteArray(R"({"maskedMobile":"x"})")
                                        << PasswordRecoveryPage::NoChallengeText;
    }

    void failureTexts()
    {
        // Tuning for this row is changed only through this scoped object.
        TuningScope tuning;
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        if (kind == 1) {
            // A short deadline and a route that never answers give the timeout toast within the
            // QTRY wait.
            tuning->verificationDeadline = std::chrono::milliseconds(200);
            server->on("POST", SendPath, FakeResponse::never());
        } else if (kind == 2) {
            // A server made and destroyed at once leaves a base URL with nothing listening on it,
            // so the connection is refused.
            auto closedServer = std::make_unique<FakeServer>();
            const QString url = closedServer->baseUrl();
            closedServer.reset();
            Addresses::setBaseUrlForTests(url);
        } else {
            server->on("POST", SendPath, FakeResponse::bytes(body, status, "application/json"));
        }
        askForCode();
        QTRY_COMPARE(app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->busy());
        QCOMPARE(page->step(), 0);
        // After every failure kind the page stays on step 0 with send enabled, so the user can try
        // again.
        QVERIFY(findButton(page, "sendCodeButton")->isEnabled());
    }
};

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
