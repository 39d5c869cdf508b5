/*
 * Feeds the JSON reader and four request roads answers built to break them, and checks that each
 * road fails in one known way. The first test sends arrays nested to exactly 256 levels and just
 * past them, with brackets hidden inside texts, to find the depth limit. The second test nests a
 * message 10000 and 200000 levels deep and sends it down the main road as a 400, down the learning
 * road as a 400, as a 200 read through ResultEnvelope, and as the update check's answer. Each road
 * must end with its own failure kind and text and its expected toasts, and the update check must
 * keep its earlier descriptor and cached value.
 */
#include <QLabel>
#include <QtTest>

#include "../gate/GateFixture.h"
#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"

#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Server/LearningApi.h"

namespace {

// `prefix` + the nested value + "}": a value that copying or writing out would follow one
// level at a time.
QByteArray nested(const QByteArray &prefix, int levels)
{
    // The opening brackets are followed at once by as many closing ones. For example,
    // nested("{\"m\":", 2) gives {"m":[[]]}.
    return prefix + QByteArray(levels, '[') + QByteArray(levels, ']') + '}';
}

// An answer of the update check for this app, with a required update and the nested value as
// its message, so that every check on it passes.
QByteArray nestedUpdateAnswer(int levels)
{
    // Starts from the answer the gate accepts in the update-check road below and drops its
    // message. The nested value is then the only part that can make the check fail.
    Json answer = updateAnswer(60, 58);
    answer.erase("message");
    // The dump is taken as an object whose last byte is its closing brace. Chopping that byte
    // leaves the fields open so one more field can follow.
    QByteArray fields = JsonText::dump(answer);
    fields.chop(1); // the closing brace
    // For example, with fields {"a":1 and two levels, the result is {"a":1,"message":[[]]}.
    return nested(fields + ",\"message\":", levels);
}

} // namespace

// Answers built to break the readers: each road ends with its one Persian failure text.
class HostileAnswersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows that are read must come back unchanged after a round trip; the other rows must throw
    // FormatFailure. Arrays and objects count toward the same depth, and brackets inside a text do
    // not count.
    void depthLimit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");
        const auto deep = [](int levels, const QByteArray &inside = {}) {
            return QByteArray(levels, '[') + inside + QByteArray(levels, ']');
        };
        QTest::newRow("256 levels") << deep(256) << true;
        QTest::newRow("257 levels") << deep(257) << false;
        // The rows give 128 arrays, one object and 128 more arrays, which is 257 levels in all.
        // That is one past the limit that the 256-levels row shows is still read.
        QTest::newRow("objects count too") << deep(128, "{\"a\":" + deep(128) + "}") << false;
        QTest::newRow("brackets inside a text") << "{\"a\":\"" + deep(300) + "\"}" << true;
        // The text opens at the first quote and goes past the escaped quote. Its 300 brackets are
        // therefore only characters, and the text closes at the final quote.
        QTest::newRow("escaped quote keeps the text open") << "[\"\\\"" + deep(300) + "\"]" << true;
        // The escaped backslash closes the text. The 256 arrays that follow then sit inside the
        // outer array, which makes 257 levels.
        QTest::newRow("escaped backslash ends the text") << "[\"\\\\\"," + deep(256) + "]" << false;
    }
    void depthLimit()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        if (read) {
            // Comparing the dump of the parse with the input checks that parsing succeeded and
            // that nothing was lost or changed.
            QCOMPARE(JsonText::dump(JsonText::parse(body)), body);
        } else {
            QVERIFY_THROWS_EXCEPTION(FormatFailure, JsonText::parse(body));
        }
    }

    void nestedAnswerEndsWithOneText_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("levels");
        // Each of the four roads runs at both depths, which gives eight rows. Both depths are far
        // past the 256-level limit found above.
        for (const int levels : {10000, 200000}) {
            for (const char *road :
                 {"main road failed answer", "learning road failed answer", "2xx envelope", "update check"})
                QTest::addRow("%s, %d levels", road, levels) << QString::fromLatin1(road) << levels;
        }
    }
    void nestedAnswerEndsWithOneText()
    {
        QFETCH(QString, road);
        QFETCH(int, levels);
        const QByteArray body = nested("{\"message\":", levels);

        // The update-check road works on the gate instead of a page. A good answer is shown first,
        // then a recheck brings the hostile one, and afterwards the earlier state must be
        // untouched.
        if (road == "update check") {
            GateFixture f;
            f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 58)));
            f.start();
            f.startedUp();
            QVERIFY(f.showing("updateCard"));
            // The cached value is captured after the good answer. It can then be compared after
            // the hostile one.
            const QString stored = f.stores.preferences->values.value(CacheKey);

            f.server.on("GET", CheckPath, FakeResponse::bytes(nestedUpdateAnswer(levels), 200, "application/json"));
            QTest::mouseClick(f.find<QPushButton>("updateRecheckButton"), Qt::LeftButton);
            // The test waits until the gate stops checking before it reads which card is shown.
            QTRY_VERIFY(!f.gate->checking());
            QVERIFY(f.showing("updateError"));
            QCOMPARE(f.find<QLabel>("updateError")->text(), AppUpdateGate::CheckFailedText);
            QCOMPARE(f.gate->updateDescriptor().value_or(Json()), updateAnswer(60, 58));
            QCOMPARE(f.stores.preferences->values.value(CacheKey), stored);
            return;
        }

        // The other three roads need a signed-in app whose top page is RoadPage before a request
        // starts.
        TestApp app;
        FakeServer server;
        QVERIFY(server.isListening());
        Addresses::setBaseUrlForTests(server.baseUrl());
        app.credentials().values[AccessTokenKey] = QStringLiteral("tok");
        app.preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        QPointer<QWidget> page = makePage();
        app.setPage(page);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("RoadPage"));

        std::shared_ptr<Outcome> outcome;
        QString expectedKind;
        QString expectedText;
        QStringList expectedToasts;
        // On the main road, a 400 with the nested body ends as RequestFailure with the client's
        // failed text, toasted once.
        if (road == "main road failed answer") {
            server.on("POST", "/api/x", FakeResponse::bytes(body, 400, "application/json"));
            JsonHttpClient client(server.url("api/x"), {});
            outcome = start([&] { return client.sendJsonRequest(Json::object(), page, false); });
            QTRY_VERIFY(outcome->done);
            expectedKind = QStringLiteral("RequestFailure");
            expectedText = JsonHttpClient::FailedText;
            expectedToasts = QStringList{expectedText};
        } else if (road == "learning road failed answer") {
            server.on("GET", "/api/learning/x", FakeResponse::bytes(body, 400, "application/json"));
            outcome = start([&] { return LearningApi::request(page, "GET", "/api/learning/x"); });
            QTRY_VERIFY(outcome->done);
            expectedKind = QStringLiteral("LearningFormatError");
            expectedText = LearningApi::FailedText;
        } else {
            // The page reads a write's answer through the envelope.
            server.on("POST", "/api/x", FakeResponse::bytes(body, 200, "application/json"));
            JsonHttpClient client(server.url("api/x"), {});
            // The coroutine turns the envelope's message into a Json text. A failure in either the
            // client's read or the envelope's read reaches the outcome as FormatFailure, with no
            // toast.
            outcome = start([&]() -> QCoro::Task<Json> {
                const Json answer = co_await client.sendJsonRequest(Json::object(), page, false);
                co_return Json(ResultEnvelope::fromJson(answer).messageOr(QString()).toStdString());
            });
            QTRY_VERIFY(outcome->done);
            expectedKind = QStringLiteral("FormatFailure");
            expectedText = QString::fromUtf8(FormatFailure::Text);
        }
        // The same three checks close every road. expectedToasts stays empty except on the main
        // road.
        QCOMPARE(outcome->failureKind, expectedKind);
        QCOMPARE(outcome->failureText, expectedText);
        QCOMPARE(app.errorToasts(), expectedToasts);
    }
};

QTEST_MAIN(HostileAnswersTest)
#include "tst_hostileanswers.moc"
