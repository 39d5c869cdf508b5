/*
 * Tests CodeChallenge, the verification-code step, using a TuningScope that swaps in a clock the
 * test moves by hand and a 10 ms tick. The tests cover how a countdown is rendered and how seconds
 * until a deadline are rounded up and capped. They also cover when ticking stops: once both
 * countdowns end, once the screen is gone, or only when nothing needs ticks. A FakeServer supplies
 * the possible endings of a code request, and the last test checks which waits survive dropping
 * the code and clearing the step. init resets the clock each time, so no test inherits another's
 * time.
 */
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

#include "FakeServer.h"
#include "RoadIdle.h"
#include "Server/Addresses.h"
#include "Server/VerificationRequest.h"
#include "State/CodeChallenge.h"
#include "TuningScope.h"

namespace {

// Asks for a code on `step` and writes how it ended: the failure's text, or "issued".
QCoro::Task<> askForCode(CodeChallenge *step, std::shared_ptr<std::optional<QString>> ending)
{
    // A 10 second timeout and the texts for a timeout, a connection failure and a general failure.
    const VerificationRoad road{std::chrono::seconds(10), "timeout", "connection", "failed"};
    const Json body = Json::object();
    try {
        // Yields a challenge or throws RegistrationRequestFailure; the last argument becomes the
        // failure's message when the answer carries no challenge, as the "no challenge" row shows.
        const VerificationChallenge given =
            co_await step->requestCode(road, QStringLiteral("api/code"), body, QStringLiteral("no challenge"));
        // Only a received challenge is issued; "issued" then marks the success.
        step->issue(given);
        *ending = QStringLiteral("issued");
    } catch (const RegistrationRequestFailure &e) {
        *ending = e.message;
    }
}

} // namespace

// The verification-code step without a screen: a clock that moves only when a test says, and
// ticks every 10 ms so a change after a move is quick to wait for.
class CodeChallengeTest : public QObject
{
    Q_OBJECT

    qint64 now = 1'000'000;
    // Held in an optional so init can create a fresh scope and cleanup can end it.
    std::optional<TuningScope> tuning;

    // Builds a challenge with id "ch-1" and the given expiry and resend waits, in seconds.
    static VerificationChallenge challenge(qint64 expires, qint64 retryAfter)
    {
        VerificationChallenge made;
        made.challengeId = QStringLiteral("ch-1");
        made.expiresInSeconds = expires;
        made.retryAfterSeconds = retryAfter;
        return made;
    }
    // The step reads the moved clock only on its next tick, which is why the tests wait with QTRY.
    void advanceSeconds(qint64 seconds) { now += seconds * 1000; }

private Q_SLOTS:
    void init()
    {
        now = 1'000'000;
        // The step's monotonic clock reads the test's own millisecond counter.
        tuning.emplace();
        (*tuning)->monotonicClock = [this] { return now; };
        (*tuning)->verificationTick = std::chrono::milliseconds(10);
    }
    void cleanup() { tuning.reset(); }

    void countdownsRead_data()
    {
        QTest::addColumn<bool>("padded");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        // Unpadded: 300 s reads 5:00 in Persian digits, and seconds always take two digits (9 s
        // reads 0:09).
        QTest::newRow("five minutes") << false << qint64(300) << QStringLiteral("۵:۰۰");
        QTest::newRow("seconds alone") << false << qint64(9) << QStringLiteral("۰:۰۹");
        // Minutes never roll over into hours: 7200 s reads 120:00.
        QTest::newRow("two hours") << false << qint64(7200) << QStringLiteral("۱۲۰:۰۰");
        // Padding makes minutes two digits (05:00, 00:59); a whole day reads 1440:00.
        QTest::newRow("padded five minutes") << true << qint64(300) << QStringLiteral("۰۵:۰۰");
        QTest::newRow("padded seconds alone") << true << qint64(59) << QStringLiteral("۰۰:۵۹");
        QTest::newRow("padded day") << true << qint64(86400) << QStringLiteral("۱۴۴۰:۰۰");
    }
    void countdownsRead()
    {
        QFETCH(bool, padded);
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        // No ceiling is set, so only the formatting is under test.
        const CodeChallenge step(CodeChallenge::Face{.paddedMinutes = padded, .ceiling = std::nullopt});
        QCOMPARE(step.clock(seconds), shown);
    }

    void secondsAreRoundedUpAndBounded()
    {
        // Milliseconds round up to whole seconds: 1 ms and 1000 ms each give 1 s, and 1001 ms
        // gives 2 s.
        QCOMPARE(CodeChallenge::secondsUntil(now + 1), qint64(1));
        QCOMPARE(CodeChallenge::secondsUntil(now + 1000), qint64(1));
        QCOMPARE(CodeChallenge::secondsUntil(now + 1001), qint64(2));
        // 200,000,000 ms gives 200,000 s with no bound, but only 86400 s with that bound.
        QCOMPARE(CodeChallenge::secondsUntil(now + 200'000'000), qint64(200'000));
        QCOMPARE(CodeChallenge::secondsUntil(now + 200'000'000, 86400), qint64(86400));
        // A deadline that is now, past or missing gives 0.
        QCOMPARE(CodeChallenge::secondsUntil(now), qint64(0));
        QCOMPARE(CodeChallenge::secondsUntil(now - 5), qint64(0));
        QCOMPARE(CodeChallenge::secondsUntil(std::nullopt), qint64(0));

        // A face's bound holds for both countdowns.
        CodeChallenge step(CodeChallenge::Face{.paddedMinutes = true, .ceiling = 86400});
        // Both 200,000 and 100,000 are cut to the face's ceiling of 86400.
        step.issue(challenge(200'000, 100'000));
        QCOMPARE(step.validSeconds(), qint64(86400));
        QCOMPARE(step.resendSeconds(), qint64(86400));
    }

    void ticksUntilBothCountdownsEnd()
    {
        CodeChallenge step(CodeChallenge::Face{});
        QSignalSpy changed(&step, &CodeChallenge::changed);
        QSignalSpy ticked(&step, &CodeChallenge::ticked);
        // issue emits changed once, sets both countdowns and starts ticking.
        step.issue(challenge(120, 60));
        QCOMPARE(changed.size(), qsizetype(1));
        QCOMPARE(step.challengeId().value_or(QString()), QStringLiteral("ch-1"));
        QCOMPARE(step.validSeconds(), qint64(120));
        QCOMPARE(step.resendSeconds(), qint64(60));
        QCOMPARE(step.validity(), QStringLiteral("۲:۰۰"));
        QVERIFY(step.ticking());

        // 61 s ends the 60 s resend wait and leaves 120 − 61 = 59 s of validity.
        advanceSeconds(61);
        QTRY_VERIFY(ticked.size() >= 1);
        QCOMPARE(step.resendSeconds(), qint64(0));
        QCOMPARE(step.validSeconds(), qint64(59));
        // Ticks keep coming while the code is still valid.
        const qsizetype before = ticked.size();
        QTRY_VERIFY(ticked.size() > before);
        QVERIFY(step.ticking()); // the code still lives

        // The remaining 59 s end validity too, and ticking then stops on its own.
        advanceSeconds(59);
        QTRY_VERIFY(!step.ticking());
        QCOMPARE(step.validity(), QStringLiteral("۰:۰۰"));
        QCOMPARE(step.challengeId().value_or(QString()), QStringLiteral("ch-1")); // expired, not dropped
        QCOMPARE(changed.size(), qsizetype(1));                                   // ticks are not changes
    }

    void aStepThatWatchesTheExpiryKeepsItsTicks()
    {
        CodeChallenge step(CodeChallenge::Face{});
        bool watching = true;
        // While this predicate is true, ticks go on after both 5 s countdowns have ended.
        step.setNeedsTicks([&watching] { return watching; });
        QSignalSpy ticked(&step, &CodeChallenge::ticked);
        step.issue(challenge(5, 5));
        advanceSeconds(10);
        QTRY_VERIFY(ticked.size() >= 2);
        QVERIFY(step.ticking());
        watching = false;
        // Turning the predicate false stops ticking at a later tick.
        QTRY_VERIFY(!step.ticking());
    }

    void aScreenThatWentGetsNoTick()
    {
        bool shown = false;
        CodeChallenge step(CodeChallenge::Face{});
        // The screen is reported gone before issue, so issue sets the countdowns but does not
        // start ticking.
        step.setShown([&shown] { return shown; });
        QSignalSpy ticked(&step, &CodeChallenge::ticked);
        step.issue(challenge(300, 60));
        QVERIFY(!step.ticking()); // gone before it was asked
        QCOMPARE(step.validSeconds(), qint64(300));

        shown = true;
        // startTicking resumes the ticks once the screen is shown again.
        step.startTicking();
        QVERIFY(step.ticking());
        QTRY_VERIFY(ticked.size() >= 1);
        shown = false;
        const qsizetype before = ticked.size();
        // The first tick that finds the screen gone stops ticking without emitting ticked.
        QTRY_VERIFY(!step.ticking()); // stopped at its next tick, though both countdowns run
        QCOMPARE(ticked.size(), before);
    }

    // The server's answer to a code request: a challenge, none, or a refusal whose wait (where
    // it names one) restarts the resend countdown of a screen still shown.
    void codeRequestsEnd_data()
    {
        // The answer's status and body, whether the screen is still shown, the expected ending,
        // and the resend seconds after it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<qint64>("resend");
        // A challenge sets the resend wait from its own retryAfterSeconds.
        QTest::newRow("a challenge") << 200 << QByteArray(R"({"challengeId":"c","retryAfterSeconds":60})") << true
                                     << "issued" << qint64(60);
        // No challenge ends with the given failure text and leaves the 20 s wait set before the
        // request.
        QTest::newRow("no challenge") << 200 << QByteArray("{}") << true << "no challenge" << qint64(20);
        // A 429 carrying a positive wait restarts the resend countdown at 45 s; a missing or zero
        // wait keeps 20.
        QTest::newRow("a wait") << 429 << QByteArray(R"({"message":"wait","retryAfterSeconds":45})") << true << "wait"
                                << qint64(45);
        QTest::newRow("no wait") << 429 << QByteArray(R"({"message":"wait"})") << true << "wait" << qint64(20);
        QTest::newRow("a wait of none") << 429 << QByteArray(R"({"message":"wait","retryAfterSeconds":0})") << true
                                        << "wait" << qint64(20);
        // With the screen gone, even a named wait leaves the countdown at 20.
        QTest::newRow("a screen that went")
            << 429 << QByteArray(R"({"message":"wait","retryAfterSeconds":45})") << false << "wait" << qint64(20);
    }
    void codeRequestsEnd()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        QFETCH(QString, ending);
        QFETCH(qint64, resend);
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        server.on("POST", "/api/code", FakeResponse::bytes(body, status, "application/json"));
        CodeChallenge step(CodeChallenge::Face{});
        // A starting resend wait that rows without a usable wait expect to find unchanged.
        step.waitBeforeResend(20);
        step.setShown([&shown] { return shown; });
        auto ended = std::make_shared<std::optional<QString>>();
        // The coroutine runs on the event loop; the test shares its ending through the shared
        // pointer and polls it.
        askForCode(&step, ended);
        QTRY_VERIFY(ended->has_value());
        QCOMPARE(**ended, ending);
        QCOMPARE(step.resendSeconds(), resend);
        // Roads settle before the local server is destroyed at the end of the scope.
        QVERIFY(settleRoads());
    }

    void waitsAndDroppedCodes()
    {
        CodeChallenge step(CodeChallenge::Face{});
        QSignalSpy changed(&step, &CodeChallenge::changed);
        // The server asks for a wait before any challenge was given.
        step.waitBeforeResend(30);
        QCOMPARE(changed.size(), qsizetype(1));
        QVERIFY(!step.challengeId());
        QCOMPARE(step.resendSeconds(), qint64(30));
        QVERIFY(step.ticking());
        advanceSeconds(30);
        // Ticking stops once the 30 s wait is over.
        QTRY_VERIFY(!step.ticking());

        step.issue(challenge(300, 60));
        step.dropCode(); // the code goes, the server's wait stays
        // issue and dropCode each emit changed once, so the count goes from 1 to 3.
        QCOMPARE(changed.size(), qsizetype(3));
        QVERIFY(!step.challengeId());
        QCOMPARE(step.validSeconds(), qint64(0));
        QCOMPARE(step.resendSeconds(), qint64(60));
        QVERIFY(step.ticking());

        step.issue(challenge(300, 60));
        // clear zeroes both countdowns and stops ticking, adding two more changes for 5.
        step.clear(); // another mobile: nothing of the old one stays
        QCOMPARE(changed.size(), qsizetype(5));
        QVERIFY(!step.challengeId());
        QCOMPARE(step.validSeconds(), qint64(0));
        QCOMPARE(step.resendSeconds(), qint64(0));
        QVERIFY(!step.ticking());
    }
};

QTEST_GUILESS_MAIN(CodeChallengeTest)
#include "tst_codechallenge.moc"
