/*
 * Drives the update gate through start-up with a fake host, a fake check server and an in-memory
 * preferences store, and checks which conditions send a check, block the page or leave it enabled.
 * init gives each test a fresh TuningScope whose monotonic clock reads g_now, so time starts at
 * 5,000,000 and moves only when a test adds to it. Each test builds its own GateFixture, scripts
 * the server and the stored cache text, then calls start and startedUp. Tests call
 * waitForRoadsIdle before counting requests, so nothing still in flight can add a check after the
 * count.
 */
#include "TuningScope.h"
#include "GateFixture.h"

#include "Platform/Clock.h"

namespace {
// Milliseconds on the gate's clock; tests advance it by hand, so the thirty-second resume rule can
// be hit to the exact millisecond.
qint64 g_now = 5'000'000;
}

// Start-up, the check protocol, the stored answer and the re-check on resume.
class StartupTest : public QObject
{
    Q_OBJECT

    std::optional<TuningScope> clock;

private Q_SLOTS:
    void init()
    {
        clock.emplace();
        // Reset here because tests advance the global, and the capture-less lambda below reads it
        // on every call.
        g_now = 5'000'000;
        (*clock)->monotonicClock = [] { return g_now; };
    }
    void cleanup() { clock.reset(); }

    void hostThatDoesNotQualifySwitchesTheGateOff_data()
    {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<int>("mode");
        QTest::newRow("other package") << TestAppMetadata::info("ir.vesk.student", 57)
                                       << int(TestAppMetadata::Mode::Answer);
        // Build 0, a negative build and 57.0 are all expected not to qualify, so the build must be
        // a positive integer, not just a number equal to one.
        QTest::newRow("build 0") << TestAppMetadata::info(Package, 0) << int(TestAppMetadata::Mode::Answer);
        QTest::newRow("negative build") << TestAppMetadata::info(Package, -4) << int(TestAppMetadata::Mode::Answer);
        QTest::newRow("build not a number")
            << TestAppMetadata::info(Package, "x57") << int(TestAppMetadata::Mode::Answer);
        QTest::newRow("build as real") << TestAppMetadata::info(Package, 57.0) << int(TestAppMetadata::Mode::Answer);
        QTest::newRow("package not a text") << TestAppMetadata::info(7, 57) << int(TestAppMetadata::Mode::Answer);
        QTest::newRow("empty answer") << QVariantMap() << int(TestAppMetadata::Mode::Answer);
        QTest::newRow("host fails") << TestAppMetadata::info(Package, 57) << int(TestAppMetadata::Mode::Fail);
        QTest::newRow("host never answers") << TestAppMetadata::info(Package, 57) << int(TestAppMetadata::Mode::Never);
        // With the 200 ms host wait and the 600 ms delay set in the test, this host answers only
        // after the gate has stopped waiting.
        QTest::newRow("host answers too late")
            << TestAppMetadata::info(Package, 57) << int(TestAppMetadata::Mode::Late);
    }
    void hostThatDoesNotQualifySwitchesTheGateOff()
    {
        QFETCH(QVariantMap, answer);
        QFETCH(int, mode);
        GateFixture f;
        // The 600 ms delay against the 200 ms wait places a Late answer after the gate has given
        // up on the host.
        f.tuning->updateHostWait = std::chrono::milliseconds(200);
        f.host->answer = answer;
        f.host->mode = TestAppMetadata::Mode(mode);
        f.host->delayMs = 600;
        // The server is primed with an update answer, so a check that slipped through would both
        // be counted and block the gate.
        f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 58)));
        // A text that is not JSON would be removed by a cache read: it stays, so none happened.
        f.stores.preferences->values[CacheKey] = QStringLiteral("{not json");
        f.start();
        f.startedUp();
        // In Late mode the late answer must have arrived before the counts below mean anything.
        if (f.host->mode == TestAppMetadata::Mode::Late)
            QTRY_COMPARE(f.host->lateAnswers(), 1);
        // A check the host's answer started would be in flight now.
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(f.checks().size(), 0);
        QVERIFY(!f.gate->blocked());
        QVERIFY(f.page->isEnabled());
        QCOMPARE(f.stores.preferences->values.value(CacheKey), QStringLiteral("{not json"));
        // Resuming does not check either.
        g_now += 60'000;
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(f.checks().size(), 0);
    }

    void checkSendsItsQueryAndNothingElse()
    {
        GateFixture f;
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()));
        // A base URL ending in two slashes still reaches CheckPath; the query carries app,
        // platform, channel and build, and no Authorization or Content-Type header goes out.
        f.start(f.server.baseUrl() + "//");
        f.startedUp();
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(f.checks().size(), 1);
        const FakeRequest request = f.checks().first();
        QCOMPARE(request.rawQuery, QStringLiteral("app=institute&platform=windows&channel=website&buildNumber=57"));
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Content-Type"));
        QCOMPARE(f.gate->platform(), QStringLiteral("windows"));
        // A successful no-update answer is written back to the cache as its JSON text.
        QCOMPARE(f.stores.preferences->values.value(CacheKey), jsonText(noUpdateAnswer()));
    }

    void startsUpBehindTheCoverUntilTheCheckEnds()
    {
        GateFixture f;
        // The 300 ms delay keeps the check open long enough to see the cover and the checking
        // state.
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()).withDelay(300));
        f.start();
        // Straight after start, before any answer, the spinner covers the page and the page stays
        // disabled.
        QVERIFY(f.gate->initialising());
        QVERIFY(f.showing("updateGateSpinner"));
        QVERIFY(!f.showing("updateCardScroll"));
        QVERIFY(!f.page->isEnabled());
        QTRY_VERIFY(f.gate->checking());
        f.startedUp();
        // The test expects the check to be over by the time startedUp returns.
        QVERIFY(!f.gate->checking());
        QVERIFY(!f.showing("updateGateBarrier"));
        QVERIFY(f.page->isEnabled());
    }

    void storedRequiredAnswerBlocksAtOnceAndALaterAnswerLiftsIt()
    {
        GateFixture f;
        // The stored update answer is applied during start, well before the server's 400 ms answer
        // arrives.
        f.stores.preferences->values[CacheKey] = jsonText(updateAnswer(60, 58));
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()).withDelay(400));
        f.start();
        // Before the server answers, the stored answer already blocks with its card.
        QVERIFY(!f.gate->initialising());
        QVERIFY(f.gate->_required());
        QVERIFY(f.showing("updateCard"));
        QVERIFY(!f.page->isEnabled());
        QTRY_VERIFY(!f.gate->checking());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(f.checks().size(), 1);
        QVERIFY(!f.gate->blocked());
        QVERIFY(!f.showing("updateGateBarrier"));
        QVERIFY(f.page->isEnabled());
        // The fresh no-update answer replaces the stored one, and that replacement is what lifts
        // the block.
        QCOMPARE(f.stores.preferences->values.value(CacheKey), jsonText(noUpdateAnswer()));
    }

    void storedTextThatCannotServe_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        // Apart from its channel this is this app's answer, so the channel alone makes it
        // unusable.
        Json foreign = updateAnswer(60, 58);
        foreign["channel"] = "beta";
        // kept records whether the store still holds the text afterwards: text that does not parse
        // is removed, while valid JSON for another channel or a non-object is left alone.
        QTest::newRow("not JSON") << QStringLiteral("{\"app\": ") << false;
        QTest::newRow("another channel") << jsonText(foreign) << true;
        QTest::newRow("not an object") << QStringLiteral("[1, 2]") << true;
        // This app's answer, with one field nested deeper than any reader follows.
        QString deep = jsonText(updateAnswer(60, 58));
        // chop drops the closing brace, so for example {...} becomes {...,"note":[[[...]]]} with
        // 10000 levels of nesting and the object closed again.
        deep.chop(1);
        deep += QStringLiteral(",\"note\":") + QString(10000, u'[') + QString(10000, u']') + u'}';
        // Expected to be removed like non-JSON text, so a depth limit counts as a parse failure.
        QTest::newRow("nested too deep") << deep << false;
    }
    void storedTextThatCannotServe()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        GateFixture f;
        f.stores.preferences->values[CacheKey] = stored;
        // A 503 gives no fresh answer, so the outcome depends only on how the stored text was
        // judged.
        f.server.on("GET", CheckPath, FakeResponse::empty(503));
        f.start();
        f.startedUp();
        QVERIFY(!f.gate->updateDescriptor().has_value());
        QVERIFY(!f.gate->blocked());
        QCOMPARE(f.stores.preferences->values.contains(CacheKey), kept);
        // When kept, the exact stored text must survive, not a re-serialised copy.
        if (kept)
            QCOMPARE(f.stores.preferences->values.value(CacheKey), stored);
    }

    void failedCheckKeepsTheStoredAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("status 500") << "500";
        QTest::newRow("status 204") << "204";
        QTest::newRow("not JSON") << "text";
        QTest::newRow("not an object") << "array";
        QTest::newRow("other app") << "app";
        QTest::newRow("other platform") << "platform";
        QTest::newRow("cut off") << "cut";
        QTest::newRow("no answer in time") << "never";
        QTest::newRow("nobody listening") << "closed";
    }
    void failedCheckKeepsTheStoredAnswer()
    {
        QFETCH(QString, how);
        GateFixture f;
        // 300 ms bounds the never row: start-up ends when this wait runs out instead of waiting
        // for a reply.
        f.tuning->updateCheckWait = std::chrono::milliseconds(300);
        const QString stored = jsonText(updateAnswer(60, 55));
        f.stores.preferences->values[CacheKey] = stored;
        // The app and platform rows send a well-formed update answer that names another app or
        // platform; the other rows do not use other.
        Json other = updateAnswer(70, 65);
        if (how == "app")
            other["app"] = "student";
        if (how == "platform")
            other["platform"] = "linux";
        // The 500 row carries a valid update body, so the status alone is what rejects it.
        FakeResponse response = how == "500"     ? FakeResponse::json(updateAnswer(70, 65), 500)
                                : how == "204"   ? FakeResponse::empty(204)
                                : how == "text"  ? FakeResponse::text("<html>upgrade</html>")
                                : how == "array" ? FakeResponse::json(Json::array({updateAnswer(70, 65)}))
                                : how == "cut"   ? FakeResponse::cutOff(JsonText::dump(updateAnswer(70, 65)))
                                : how == "never" ? FakeResponse::never()
                                                 : FakeResponse::json(other);
        f.server.on("GET", CheckPath, response);
        QString base = f.server.baseUrl();
        // Created for every row but used only by closed, where nothing listens at its address.
        const RefusingPort refusing;
        if (how == "closed") {
            QVERIFY(refusing.isBound());
            base = refusing.baseUrl();
        }
        f.start(base);
        f.startedUp();
        // In every row the stored answer stays in force and stays unchanged in the store.
        QCOMPARE(f.gate->updateDescriptor().value_or(Json()), updateAnswer(60, 55));
        QCOMPARE(f.stores.preferences->values.value(CacheKey), stored);
        QVERIFY(f.showing("updateCard"));
        QVERIFY(!f.gate->errorText().has_value()); // only a manual check reports its failure
    }

    void resumeRechecksOnlyWhenTheLastCheckIsThirtySecondsOld()
    {
        GateFixture f;
        // Checks take 200 ms, so a later resume can be sent while one is still in flight.
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()).withDelay(200));
        f.start();
        f.startedUp();
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(f.checks().size(), 1);

        g_now += 10'000;
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        // 10,000 plus 19,999 makes 29,999 ms since the check, so both resumes fall short of thirty
        // seconds and send nothing.
        g_now += 19'999;
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(f.checks().size(), 1);

        // Now exactly 30,000 ms have passed, but Inactive and Hidden are not resumes, so still no
        // check.
        g_now += 1;
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationHidden);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(f.checks().size(), 1);

        // The first Active at or past 30,000 ms starts a check at once.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(f.gate->checking());
        // A second resume while that check runs does not send another.
        g_now += 60'000;
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(!f.gate->checking());
        QVERIFY(waitForRoadsIdle());
        // Two checks in all: the running check absorbed the second resume even though 60 more
        // seconds had passed.
        QCOMPARE(f.checks().size(), 2);
    }

    void storeThatFailsEndsStartUpWithoutACheck()
    {
        GateFixture f;
        // With reads failing, start-up ends without a check even though the server would demand an
        // update.
        f.stores.preferences->failReads = true;
        f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 58)));
        f.start();
        f.startedUp();
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(f.checks().size(), 0);
        QVERIFY(!f.gate->blocked());
    }

    void storeThatRefusesTheAnswerStillUsesIt()
    {
        GateFixture f;
        // Failing writes only lose the cache copy; the server's answer still blocks and shows its
        // card.
        f.stores.preferences->failWrites = true;
        f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 58)));
        f.start();
        f.startedUp();
        QVERIFY(!f.gate->checking());
        QVERIFY(f.gate->_required());
        QVERIFY(f.showing("updateCard"));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
