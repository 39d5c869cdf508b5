/*
 * Tests showFinalHomeworkGradeEditor for student 4 of class 7 against a FakeServer. The editor
 * first GETs the class sessions overview; it either throws a LearningFormatError before any dialog
 * appears, or opens a FormDialog holding a FinalGradeDialog seeded from that student's summary,
 * which PUTs the score as JSON. The edit coroutine is started without being awaited and writes its
 * result or failure into an Outcome shared with the test, which polls done while QTRY macros spin
 * the event loop. The cases cover what the dialog first shows, each refusal, how typed text
 * becomes the number sent, texts refused on the spot, the dialog staying locked while it saves,
 * and an answer that is no object.
 */
#include <QtTest>

#include <QLabel>
#include <QPushButton>

#include "Platform/BusyControl.h"
#include "Activity/ClassSessionsPage.h"
#include "Component/FormDialog.h"
#include "Component/OutlinedTextField.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "Server/LearningApi.h"
#include "TestApp.h"
#include "UiHelpers.h"

// Lets Json and FakeResponse serve as QTest data columns.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(FakeResponse)

namespace {

// Held through a shared_ptr so the coroutine and the test reach the same object whichever of them
// ends first.
struct Outcome {
    // Set last, after saved or failure, so a test that sees done can read the other fields.
    bool done = false;
    bool saved = false;
    QString failure; // the LearningFormatError's message; "<other>" for any other exception
};

QCoro::Task<> edit(QWidget *context, int classId, int studentId, std::shared_ptr<Outcome> outcome)
{
    try {
        // saved is the editor's own boolean; the tests expect false after a cancel.
        outcome->saved = co_await showFinalHomeworkGradeEditor(context, classId, studentId);
    } catch (const LearningFormatError &e) {
        // The message is kept verbatim so it can be compared with the texts in the data rows.
        outcome->failure = e.message;
    } catch (...) {
        // Any other exception collapses to one marker, so a wrong exception type shows up as a
        // mismatch.
        outcome->failure = QStringLiteral("<other>");
    }
    outcome->done = true;
}

// Id 4 matches the student the tests ask for; finalScore and suggestedAverage may be null to test
// a student with neither.
Json sara(Json finalScore, Json average)
{
    return {{"studentId", 4},
            {"name", "سارا"},
            {"lastName", "محمدی"},
            {"finalScore", finalScore},
            {"suggestedAverage", average}};
}

Json overview(Json summaries, Json canEdit = true)
{
    Json answer = {{"items", Json::array()}, {"studentSummaries", summaries}};
    // canEdit is left out when null is passed, so rows can test an absent key apart from a false
    // one.
    if (!canEdit.is_null())
        answer["canEdit"] = canEdit;
    return answer;
}

const QString SessionsPath = QStringLiteral("/api/learning/classes/7/sessions");
const QString FinalPath = QStringLiteral("/api/learning/classes/7/homework-final");

} // namespace

class FinalGradeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;

    // Opens the editor for student 4 of class 7 over `answer`; the dialog, or nothing.
    FormDialog *open(const Json &answer, std::shared_ptr<Outcome> outcome)
    {
        // The answer is registered before the edit starts, so the first GET already finds it.
        server->on("GET", SessionsPath, FakeResponse::json(answer));
        edit(app->navigator()->topPage(), 7, 4, outcome);
        FormDialog *dialog = nullptr;
        // Waits until either the coroutine finished, as it does on a refusal, or an overlay
        // appeared; the lambda keeps QTRY_VERIFY's bare return out of a pointer-returning
        // function.
        [&] {
            QTRY_VERIFY(outcome->done || app->navigator()->topOverlay());
            dialog = qobject_cast<FormDialog *>(app->navigator()->topOverlay());
        }();
        // Null when the overlay is no FormDialog holding a FinalGradeDialog, so a test's
        // QVERIFY(dialog) fails instead of acting on another overlay.
        return dialog && dialog->findChild<FinalGradeDialog *>() ? dialog : nullptr;
    }

    static QString shown(FormDialog *dialog, const char *label)
    {
        auto *found = findNamed<QLabel>(dialog, label);
        // A missing or hidden label reads as empty, so a hidden guide compares equal to an empty
        // expected text.
        return found && found->isVisibleTo(dialog) ? found->text() : QString();
    }
    static OutlinedTextField *field(FormDialog *dialog)
    {
        return findNamed<OutlinedTextField>(dialog, "finalScoreField");
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The base URL comes from the new server, so the server is created first and a fresh pair
        // serves each test.
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        app->credentials().values["access_token"] = "t";
        app->preferences().values = {{"isLogin", "true"}};
        app->setPage(makePlaceholderPage("Scores"));
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void opensOnTheStudentsSummary_data()
    {
        QTest::addColumn<Json>("summary");
        QTest::addColumn<QString>("score");
        QTest::addColumn<bool>("offersClear");
        QTest::addColumn<QString>("guide");
        // The score field shows Persian digits, and a clear button appears only when the student
        // already has a score.
        QTest::newRow("scored, with an average")
            << sara(18, 16.75) << "۱۸" << true << "راهنمای استاد: میانگین تکالیف ۱۶.۷۵ از ۲۰ است.";
        QTest::newRow("no score, no average")
            << sara(nullptr, nullptr) << "" << false << "هنوز تکلیف نمره\u200Cداده\u200Cشده\u200Cای وجود ندارد.";
        // Absent keys must behave like null values.
        QTest::newRow("keys absent") << Json{{"studentId", 4}, {"name", "سارا"}} << "" << false
                                     << "هنوز تکلیف نمره\u200Cداده\u200Cشده\u200Cای وجود ندارد.";
        QTest::newRow("a fractional score")
            << sara(18.5, 12) << "۱۸.۵" << true << "راهنمای استاد: میانگین تکالیف ۱۲ از ۲۰ است.";
    }

    void opensOnTheStudentsSummary()
    {
        QFETCH(Json, summary);
        QFETCH(QString, score);
        QFETCH(bool, offersClear);
        QFETCH(QString, guide);
        auto outcome = std::make_shared<Outcome>();
        // The wanted student comes after another, so the editor must pick by id rather than take
        // the first entry.
        const Json others = {{{"studentId", 3}, {"name", "علی"}}, summary};
        FormDialog *dialog = open(overview(others), outcome);
        QVERIFY(dialog);
        QCOMPARE(shown(dialog, "dialogTitle"), QStringLiteral("نمرهٔ پایانی تکالیف"));
        QVERIFY(shown(dialog, "studentName").contains(QStringLiteral("سارا")));
        QCOMPARE(field(dialog)->text(), score);
        QVERIFY(field(dialog)->lineEdit()->hasFocus());
        QCOMPARE(findButton(dialog, "clearButton") != nullptr, offersClear);
        QCOMPARE(shown(dialog, "averageGuide"), guide);
        QCOMPARE(server->lastRequest().method, QStringLiteral("GET"));

        // Cancel: no result, nothing sent.
        QTest::mouseClick(findButton(dialog, "cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->saved);
        QCOMPARE(outcome->failure, QString());
        // Waiting for idle roads first means a stray request would already be counted; the count
        // of 1 is the GET alone.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 1);
    }

    void editorRefuses_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        const QString notTeacher = QStringLiteral("ثبت نمره فقط توسط استاد این کلاس انجام می\u200Cشود.");
        // Only a JSON true allows editing: false, a missing key, the string "true" and the number
        // 1 all get the same refusal.
        QTest::newRow("canEdit false") << FakeResponse::json(overview({sara(18, 1)}, false)) << notTeacher;
        QTest::newRow("canEdit absent") << FakeResponse::json(overview({sara(18, 1)}, nullptr)) << notTeacher;
        QTest::newRow("canEdit \"true\"") << FakeResponse::json(overview({sara(18, 1)}, "true")) << notTeacher;
        QTest::newRow("canEdit 1") << FakeResponse::json(overview({sara(18, 1)}, 1)) << notTeacher;
        // A list that lacks student 4, and no list at all, both mean the student was not found; a
        // list of the wrong type or an array answer is unreadable instead.
        QTest::newRow("student not listed")
            << FakeResponse::json(overview({{{"studentId", 44}}})) << "هنرجو در این کلاس پیدا نشد.";
        QTest::newRow("no summaries") << FakeResponse::json({{"canEdit", true}}) << "هنرجو در این کلاس پیدا نشد.";
        QTest::newRow("summaries not a list")
            << FakeResponse::json({{"canEdit", true}, {"studentSummaries", "x"}}) << "پاسخ سرور قابل خواندن نبود.";
        QTest::newRow("answer a list") << FakeResponse::json(Json::array()) << "پاسخ سرور قابل خواندن نبود.";
        // On an error status the server's message is used as it stands; a 403 with no message gets
        // a fixed text.
        QTest::newRow("500 with a message")
            << FakeResponse::json({{"message", "کلاس پیدا نشد"}}, 500) << "کلاس پیدا نشد";
        QTest::newRow("403 without one") << FakeResponse::json(Json::object(), 403)
                                         << "اجازهٔ انجام این عملیات را ندارید.";
    }

    void editorRefuses()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        server->on("GET", SessionsPath, answer);
        auto outcome = std::make_shared<Outcome>();
        edit(app->navigator()->topPage(), 7, 4, outcome);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failure, failure);
        // A refusal comes before any dialog and shows no toast; its message reaches the caller
        // only through the exception.
        QCOMPARE(app->navigator()->overlayCount(), 0);
        QVERIFY(app->toasts().isEmpty());
    }

    void savesAsANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QByteArray>("body");
        // Persian digits and the Persian decimal sign parse to 17.5, surrounding spaces are
        // trimmed, a whole score is sent without decimals, and zero is accepted.
        QTest::newRow("Persian 17.5") << "۱۷٫۵" << false << QByteArray(R"({"studentId":4,"score":17.5})");
        QTest::newRow("a whole score") << " 18 " << false << QByteArray(R"({"studentId":4,"score":18})");
        QTest::newRow("zero") << "0" << false << QByteArray(R"({"studentId":4,"score":0})");
        // Clearing sends null even though the typed text would itself be refused.
        QTest::newRow("clear over a refused text") << "abc" << true << QByteArray(R"({"studentId":4,"score":null})");
    }

    void savesAsANumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, clear);
        QFETCH(QByteArray, body);
        server->on("PUT", FinalPath, FakeResponse::json({{"message", "ok"}}));
        auto outcome = std::make_shared<Outcome>();
        FormDialog *dialog = open(overview(Json::array({sara(16, 15)})), outcome);
        QVERIFY(dialog);
        typeInto(dialog, "finalScoreField", typed);
        QTest::mouseClick(findButton(dialog, clear ? "clearButton" : "saveButton"), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->saved);
        QCOMPARE(app->navigator()->overlayCount(), 0);
        const FakeRequest put = server->lastRequest();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        QCOMPARE(put.path, FinalPath);
        QCOMPARE(put.header("Content-Type"), QByteArray("application/json"));
        // The body is compared byte for byte, so the key order studentId then score is part of
        // what is tested.
        QCOMPARE(put.body, body);
    }

    void refusedTextsSendNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // Scores must lie from 0 to 20 with at most two decimals: 20.01 is too large and 18.555
        // has three decimals; blank text gets its own message.
        QTest::newRow("above 20") << "20.01"
                                  << "نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار";
        QTest::newRow("three decimals") << "18.555"
                                        << "نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار";
        QTest::newRow("empty") << "  "
                               << "نمرهٔ پایانی را وارد کنید.";
    }

    void refusedTextsSendNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        auto outcome = std::make_shared<Outcome>();
        FormDialog *dialog = open(overview(Json::array({sara(nullptr, nullptr)})), outcome);
        QVERIFY(dialog);
        typeInto(dialog, "finalScoreField", typed);
        // Enter in the field saves, as the save button does.
        QTest::keyClick(field(dialog)->lineEdit(), Qt::Key_Return);
        QCOMPARE(shown(dialog, "finalScoreError"), error);
        // A refused text stays in the field, save stays enabled, the only request is the GET, and
        // the editor has not returned.
        QCOMPARE(field(dialog)->text(), typed);
        QVERIFY(findButton(dialog, "saveButton")->isEnabled());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 1);
        QVERIFY(!outcome->done);
    }

    void whileSavingNothingClosesIt()
    {
        // A 409 delayed by 200 ms keeps the save in flight long enough for the checks that follow.
        server->on("PUT", FinalPath, FakeResponse::json({{"message", "ثبت نمره بسته شده است"}}, 409).withDelay(200));
        auto outcome = std::make_shared<Outcome>();
        FormDialog *dialog = open(overview(Json::array({sara(12, nullptr)})), outcome);
        QVERIFY(dialog);
        typeInto(dialog, "finalScoreField", QStringLiteral("19"));
        QTest::mouseClick(findButton(dialog, "saveButton"), Qt::LeftButton);
        QVERIFY(dialog->isSaving());
        for (const char *name : {"cancelButton", "clearButton", "saveButton"})
            QVERIFY2(!findButton(dialog, name)->isEnabled() || BusyControl::isBusy(findButton(dialog, name)), name);
        QVERIFY(!field(dialog)->isEnabled());
        // Escape, maybePop and pop all leave the dialog on top; pop reports that it removed
        // nothing.
        QTest::keyClick(dialog, Qt::Key_Escape);
        app->navigator()->maybePop();
        QVERIFY(!app->navigator()->pop());
        QCOMPARE(app->navigator()->topOverlay(), dialog);

        // The refusal shows in the dialog, which stays editable with the text typed.
        QTRY_COMPARE(shown(dialog, "finalScoreError"), QStringLiteral("ثبت نمره بسته شده است"));
        QVERIFY(!dialog->isSaving());
        QCOMPARE(field(dialog)->text(), QStringLiteral("19"));
        QVERIFY(findButton(dialog, "saveButton")->isEnabled());
        QVERIFY(!outcome->done);
        // Idle again: Escape cancels.
        QTest::keyClick(field(dialog)->lineEdit(), Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->saved);
    }

    void anAnswerThatIsNoObjectIsAFailure()
    {
        // A success status with an array body still counts as a failed save, shown on the error
        // line while the dialog stays open.
        server->on("PUT", FinalPath, FakeResponse::json(Json::array()));
        auto outcome = std::make_shared<Outcome>();
        FormDialog *dialog = open(overview(Json::array({sara(12, nullptr)})), outcome);
        QVERIFY(dialog);
        QTest::mouseClick(findButton(dialog, "saveButton"), Qt::LeftButton);
        QTRY_COMPARE(shown(dialog, "finalScoreError"), QStringLiteral("ثبت نمره انجام نشد."));
        QVERIFY(!outcome->done);
    }
};

QTEST_MAIN(FinalGradeTest)
#include "tst_finalgrade.moc"
