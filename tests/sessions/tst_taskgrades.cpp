/*
 * Tests the dialog that grades one homework task for every student of a session date. Before each
 * test, init answers the overview with one date and editing allowed. open then answers that date's
 * detail with the given task and student list, opens the page, clicks the task card's grade
 * button, and returns the dialog if it holds a TaskGradesDialog. Tests type into each student's
 * grade card and check the count line, the search filter, the JSON the save sends by PUT, and how
 * refusals and failures show inside the dialog. A successful save closes the dialog and reloads
 * the page, which is why three requests are expected after it.
 */
#include "SessionsFixture.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include "Activity/TaskGradesDialog.h"
#include "Component/ExpandableSection.h"
#include "Component/FormDialog.h"
#include "Component/OutlinedTextField.h"
#include "Component/SearchBox.h"

namespace {

// The grades endpoint of task 3.
const QString GradesPath = SessionsEnvironment::Base + "/tasks/3/grades";
// One saved grade, for the second student, with a fractional score and feedback.
const Json Given = {{{"studentId", 2}, {"score", 18.5}, {"feedback", "خوب"}}};

} // namespace

// Grading one homework task for the whole session.
class TaskGradesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionsEnvironment> env;
    ClassSessionsPage *page = nullptr;

    // sessionStudents defaults to students(); passing an empty array tests a session with no
    // students.
    FormDialog *open(const Json &task, const Json &sessionStudents = students())
    {
        Json detail = detailOf(Json::array({task}));
        detail["students"] = sessionStudents;
        env->answerDetail("2024-05-04", detail);
        page = env->open();
        findButton(shownCards(page, "taskCard").first(), "gradeButton")->click();
        FormDialog *dialog = nullptr;
        // The lambda lets QTRY_VERIFY return on failure; the assignment inside keeps the last
        // overlay it saw.
        [&] { QTRY_VERIFY(dialog = qobject_cast<FormDialog *>(env->app->navigator()->topOverlay())); }();
        // Gives nullptr if the top overlay is a form of another kind.
        return dialog->findChild<TaskGradesDialog *>() ? dialog : nullptr;
    }
    static QList<QWidget *> cards(FormDialog *dialog) { return dialog->findChildren<QWidget *>("gradeCard"); }
    static OutlinedTextField *score(QWidget *card) { return findNamed<OutlinedTextField>(card, "scoreField"); }
    static QString shown(FormDialog *dialog, const char *name)
    {
        auto *label = findNamed<QLabel>(dialog, name);
        // A missing or hidden label reads as empty.
        return label && label->isVisibleTo(dialog) ? label->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<SessionsEnvironment>();
        // One row with a task count of one, and editing allowed.
        env->answerOverview({{"items", {sessionRow("2024-05-04", 1)}}, {"canEdit", true}});
    }
    void cleanup()
    {
        page = nullptr;
        env.reset();
    }

    void startsFromTheGradesGiven_data()
    {
        QTest::addColumn<Json>("task");
        QTest::addColumn<QStringList>("scores");
        QTest::addColumn<QString>("count");
        // With the given grade, the second card shows its score in Persian digits, and one of two
        // students counts as graded.
        QTest::newRow("one graded") << homework(3, Given) << QStringList{"", "۱۸.۵"} << "۱ از ۲ هنرجو • نمره از ۲۰";
        Json bare = homework(3);
        // Removing the key altogether, not just emptying it, must still start every card blank.
        bare.erase("grades");
        QTest::newRow("no grades at all") << bare << QStringList{"", ""} << "۰ از ۲ هنرجو • نمره از ۲۰";
    }

    void startsFromTheGradesGiven()
    {
        QFETCH(Json, task);
        QFETCH(QStringList, scores);
        QFETCH(QString, count);
        FormDialog *dialog = open(task);
        QCOMPARE(shown(dialog, "dialogTitle"), QStringLiteral("تمرین 3"));
        QCOMPARE(shown(dialog, "gradeCount"), count);
        QStringList names;
        QStringList typed;
        for (QWidget *card : cards(dialog)) {
            // Names are compared with their bidi isolate marks removed.
            names << BidiText::withoutIsolates(findNamed<QLabel>(card, "gradeStudent")->text());
            typed << score(card)->text();
        }
        QCOMPARE(names, (QStringList{"سارا کریمی", "رضا محمدی"}));
        QCOMPARE(typed, scores);
        // Whether feedback exists follows from the second card's score, since in these rows only
        // the given grade has feedback.
        const bool feedback = !scores.last().isEmpty();
        auto *section = findNamed<ExpandableSection>(cards(dialog).last(), "feedbackSection");
        QCOMPARE(section->title(),
                 feedback ? QStringLiteral("نظر استاد ثبت شده") : QStringLiteral("نظر استاد • اختیاری"));
        // The feedback section starts collapsed even when feedback is saved.
        QVERIFY(!section->isExpanded());
        // Typing a score counts it at once.
        typeInto(cards(dialog).first(), "scoreField", QStringLiteral("۰"));
        // Typing a zero into the first card counts it at once: the count's first digit goes from
        // one to two, or from zero to one.
        QCOMPARE(shown(dialog, "gradeCount").left(1), feedback ? QStringLiteral("۲") : QStringLiteral("۱"));
    }

    // A given score stands in the digits of the "/ ۲۰" beside it and goes back as the number it was.
    void aGivenScoreGoesBackAsItCame()
    {
        FormDialog *dialog = open(homework(3, Given));
        env->server->on("PUT", GradesPath, FakeResponse::json({{"message", "ثبت شد"}}));
        env->server->clearRequests();
        findButton(dialog, "saveButton")->click();
        QTRY_COMPARE(env->app->navigator()->overlayCount(), 0);
        // Untouched, the ungraded student goes as a null score with empty feedback, and the graded
        // one as 18.5 with its feedback, unchanged.
        QCOMPARE(env->server->requests().first().body,
                 QByteArray(R"({"items":[{"studentId":1,"score":null,"feedback":""},)"
                            R"({"studentId":2,"score":18.5,"feedback":"خوب"}]})"));
        // The PUT plus the reload's overview and detail requests make three.
        QTRY_COMPARE(env->server->requestCount(), 3);
    }

    void savesEveryStudentAsNumbers()
    {
        FormDialog *dialog = open(homework(3, Given));
        env->server->on("PUT", GradesPath, FakeResponse::json({{"message", "ثبت شد"}}));
        QWidget *sara = cards(dialog).first();
        // Persian digits are sent as a plain JSON number, 18.
        typeInto(sara, "scoreField", QStringLiteral("۱۸"));
        findNamed<ExpandableSection>(sara, "feedbackSection")->header()->click();
        findNamed<QPlainTextEdit>(sara, "feedbackField")->setPlainText(QStringLiteral("  آفرین "));
        // The section title switches to the recorded form as soon as feedback is typed; the
        // feedback is sent trimmed.
        QCOMPARE(findNamed<ExpandableSection>(sara, "feedbackSection")->title(), QStringLiteral("نظر استاد ثبت شده"));
        // The search hides Sara; she is saved all the same.
        dialog->findChild<SearchBox *>()->lineEdit()->setText(QStringLiteral("رضا"));
        // Setting the text does not emit textEdited, so the test emits it by hand to apply the
        // filter.
        Q_EMIT dialog->findChild<SearchBox *>()->lineEdit()->textEdited(QStringLiteral("رضا"));
        QVERIFY(!sara->isVisibleTo(dialog));
        // A blank score goes as null, while that student's saved feedback is still sent.
        typeInto(cards(dialog).last(), "scoreField", QStringLiteral("  "));
        env->server->clearRequests();
        findButton(dialog, "saveButton")->click();
        QTRY_COMPARE(env->app->navigator()->overlayCount(), 0);
        const FakeRequest put = env->server->requests().first();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        QCOMPARE(put.path, GradesPath);
        QCOMPARE(put.body, QStringLiteral(R"({"items":[{"studentId":1,"score":18,"feedback":"آفرین"},)"
                                          R"({"studentId":2,"score":null,"feedback":"خوب"}]})")
                               .toUtf8());
        // Saved: the page loads again.
        QTRY_COMPARE(env->server->requestCount(), 3);
        // The second request is the overview, the first step of the reload.
        QCOMPARE(env->server->requests().at(1).path, SessionsEnvironment::Base + "/sessions");
    }

    void aRefusedScoreNamesItsStudent()
    {
        FormDialog *dialog = open(homework(3, Given));
        typeInto(cards(dialog).first(), "scoreField", QStringLiteral("19.5"));
        // 19.5 passes, but 20.01 is above 20. The error names the second card's student, and
        // nothing is sent.
        typeInto(cards(dialog).last(), "scoreField", QStringLiteral("20.01"));
        env->server->clearRequests();
        findButton(dialog, "saveButton")->click();
        QCOMPARE(shown(dialog, "gradesError"), QStringLiteral("رضا محمدی: نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار"));
        QVERIFY(!dialog->isSaving());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
    }

    void aSearchThatMatchesNobody()
    {
        FormDialog *dialog = open(homework(3, Given));
        auto *search = dialog->findChild<SearchBox *>()->lineEdit();
        // The trailing space is trimmed, and part of the surname is enough to match.
        search->setText(QStringLiteral("کریم "));
        Q_EMIT search->textEdited(search->text());
        QVERIFY(cards(dialog).first()->isVisibleTo(dialog)); // trimmed, a part of the name
        QVERIFY(!cards(dialog).last()->isVisibleTo(dialog));
        // Two spaces between the names match nobody, so spaces inside the query are not collapsed.
        search->setText(QStringLiteral("سارا  کریمی"));
        Q_EMIT search->textEdited(search->text());
        QCOMPARE(shown(dialog, "noMatch"), QStringLiteral("هنرجویی پیدا نشد."));
        // Saving stays enabled when the filter hides every card, since hidden students are still
        // saved.
        QVERIFY(findButton(dialog, "saveButton")->isEnabled());
    }

    void withoutStudentsNothingCanBeSaved()
    {
        // An empty student list shows the no-match text, disables saving and counts zero of zero.
        FormDialog *dialog = open(homework(3), Json::array());
        QCOMPARE(shown(dialog, "noMatch"), QStringLiteral("هنرجویی پیدا نشد."));
        QVERIFY(!findButton(dialog, "saveButton")->isEnabled());
        QCOMPARE(shown(dialog, "gradeCount"), QStringLiteral("۰ از ۰ هنرجو • نمره از ۲۰"));
    }

    void failuresShowInside_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        // A refusal's message is shown as it stands, while a body that is not an object gets the
        // dialog's generic text.
        QTest::newRow("refused") << FakeResponse::json({{"message", "مهلت نمرهدهی تمام شده"}}, 409)
                                 << "مهلت نمرهدهی تمام شده";
        QTest::newRow("no object") << FakeResponse::json(Json::array()) << "ثبت نمرات انجام نشد.";
    }

    void failuresShowInside()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        FormDialog *dialog = open(homework(3, Given));
        env->server->on("PUT", GradesPath, answer);
        typeInto(cards(dialog).first(), "scoreField", QStringLiteral("12"));
        findButton(dialog, "saveButton")->click();
        // While saving, the score fields are disabled and Escape leaves the dialog on top.
        QVERIFY(dialog->isSaving());
        QVERIFY(!score(cards(dialog).first())->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(env->app->navigator()->topOverlay(), dialog);
        // Once the failure shows, the typed score is kept and its field is enabled again.
        QTRY_COMPARE(shown(dialog, "gradesError"), error);
        QCOMPARE(score(cards(dialog).first())->text(), QStringLiteral("12"));
        QVERIFY(score(cards(dialog).first())->isEnabled());
    }
};

QTEST_MAIN(TaskGradesTest)
#include "tst_taskgrades.moc"
