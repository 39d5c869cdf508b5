/*
 * Checks the three sections of ClassSessionsPage (tasks, attendance and final grades) and task
 * deletion against a SessionsEnvironment whose fake server answers the class overview and one
 * date's detail. Each test sets its answers before env.open(), because the page requests them as
 * it opens; an answer set again before a save or delete is what the reload after it reads. The
 * overview's canEdit flag decides which buttons and dialogs appear. Request counts on env.server
 * check both what a confirmed action sends and that section switches, cancelled questions and
 * failed deletes send nothing more.
 */
#include "SessionsFixture.h"

#include <QCoro/QCoroFuture>

#include "Component/ChipRow.h"
#include "Component/LearningFileTile.h"

namespace {

// Builds an overview with a single session dated 2024-05-04, which is the date whose detail each
// test answers. The summaries argument fills the final-grades section.
Json overviewOf(bool canEdit, Json summaries = Json::array())
{
    return {{"items", {sessionRow("2024-05-04", 1)}}, {"canEdit", canEdit}, {"studentSummaries", summaries}};
}

// Two grade entries for one homework. Student 2 is in the fixture's roster and has a score and
// feedback. Student 99 is not in the roster and has a null score, which gives the no-name row and
// the dash score.
const Json Graded = {{{"studentId", 2}, {"score", 18.5}, {"feedback", "خوب"}}, {{"studentId", 99}, {"score", nullptr}}};

} // namespace

// The three sections of the sessions page and the task actions.
class SessionSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void taskCardsByEditRight_data()
    {
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("may edit") << true;
        QTest::newRow("looks only") << false;
    }

    void taskCardsByEditRight()
    {
        QFETCH(bool, canEdit);
        SessionsEnvironment env;
        env.answerOverview(overviewOf(canEdit));
        // Task 3 carries Graded and a file. The false argument gives task 4 no file, as the tile
        // counts below show. Task 5 is a teaching item.
        env.answerDetail("2024-05-04", detailOf({homework(3, Graded), homework(4, Json::array(), false), teaching(5)}));
        ClassSessionsPage *page = env.open();
        const QList<QWidget *> cards = shownCards(page, "taskCard");
        QCOMPARE(cards.size(), 3);
        QCOMPARE(shownTexts(page, "taskTitle"), (QStringList{"تمرین 3", "تمرین 4", "واژهها"}));
        // A file tile only for the task with a file; a description only where there is one.
        QCOMPARE(cards[0]->findChildren<LearningFileTile *>().size(), 1);
        QCOMPARE(cards[1]->findChildren<LearningFileTile *>().size(), 0);
        // The teaching item has no description, so it gets no description label at all.
        QCOMPARE(cards[2]->findChildren<QLabel *>("taskDescription").size(), 0);
        for (QWidget *card : cards)
            QCOMPARE(findButton(card, "taskMenuButton") != nullptr, canEdit);
        QCOMPARE(findButton(sectionShown(page), "addTaskButton") != nullptr, canEdit);
        if (canEdit) {
            // The grading button counts the grades given, not the students.
            QCOMPARE(findButton(cards[0], "gradeButton")->text(), QStringLiteral("نمره\u200Cدهی این تکلیف (۲ نفر)"));
            QCOMPARE(findButton(cards[1], "gradeButton")->text(), QStringLiteral("نمره\u200Cدهی این تکلیف (۰ نفر)"));
            QVERIFY(!findButton(cards[2], "gradeButton"));
            // With the edit right, grades are reached through the button, and no grade rows are
            // drawn on the card.
            QVERIFY(cards[0]->findChildren<QLabel *>("gradeName").isEmpty());
            return;
        }
        // Read only: one row per grade; an unknown student is named as having no name.
        QStringList names;
        for (QLabel *label : cards[0]->findChildren<QLabel *>("gradeName"))
            names << BidiText::withoutIsolates(label->text());
        QCOMPARE(names, (QStringList{"رضا محمدی", "بدون نام (شمارهٔ ۹۹)"}));
        QStringList scores;
        for (QLabel *label : cards[0]->findChildren<QLabel *>("gradeScore"))
            scores << label->text();
        // 18.5 shows with two decimals over 20, and the null score shows a dash.
        QCOMPARE(scores, (QStringList{"۱۸.۵۰ / ۲۰", "— / ۲۰"}));
        QVERIFY(cards[1]->findChildren<QLabel *>("gradeName").isEmpty());
        QVERIFY(!findButton(cards[0], "gradeButton"));
    }

    void attendanceRows_data()
    {
        QTest::addColumn<bool>("withOpener");
        QTest::addColumn<bool>("canEdit");
        // The button text follows the edit right. With no opener, as when the page is reached from
        // the report, there is no button.
        QTest::addColumn<QString>("button"); // "" for none
        QTest::newRow("hub, may edit") << true << true << "ثبت / ویرایش حضور و غیاب";
        QTest::newRow("hub, looks only") << true << false << "مشاهده حضور و غیاب";
        QTest::newRow("from the report") << false << true << "";
    }

    void attendanceRows()
    {
        QFETCH(bool, withOpener);
        QFETCH(bool, canEdit);
        QFETCH(QString, button);
        SessionsEnvironment env;
        env.answerOverview(overviewOf(canEdit));
        // Marks show one row per entry, in order and with duplicates kept. Student 1's second late
        // entry has no minutes and shows a dash. Unmarked and the numeric status both show as
        // present. Student 7 is outside the roster.
        const Json marks = {{{"studentId", 1}, {"status", "Late"}, {"lateMinutes", 15}},
                            {{"studentId", 2}, {"status", "Absent"}},
                            {{"studentId", 1}, {"status", "Late"}},
                            {{"studentId", 2}, {"status", "Unmarked"}},
                            {{"studentId", 7}, {"status", 3}}};
        env.answerDetail("2024-05-04", detailOf(Json::array(), marks));
        ClassSessionsPage::AttendanceOpener opener;
        if (withOpener)
            opener = [](QWidget *, const QString &) { return QFuture<QVariant>(); };
        ClassSessionsPage *page = env.open(std::nullopt, opener);
        QTest::mouseClick(findNamed<ChipRow>(page, "sectionChips")->chip(1), Qt::LeftButton);
        // Attendance arrives with the date's detail, so switching to its section requests nothing
        // new.
        QCOMPARE(env.detailDates().size(), 1); // switching sections sends nothing
        QAbstractButton *open = findButton(sectionShown(page), "attendanceButton");
        QCOMPARE(open ? open->text() : QString(), button);
        QCOMPARE(shownTexts(page, "attendanceName"),
                 (QStringList{"سارا کریمی", "رضا محمدی", "سارا کریمی", "رضا محمدی", "بدون نام (شمارهٔ ۷)"}));
        QCOMPARE(shownTexts(page, "attendanceStatus"),
                 (QStringList{"۱۵ دقیقه تأخیر", "غایب", "— دقیقه تأخیر", "حاضر", "حاضر"}));
        QTest::mouseClick(findNamed<ChipRow>(page, "sectionChips")->chip(0), Qt::LeftButton);
        // Back on tasks, the empty list shows its noTasks label, still without another detail
        // request.
        QCOMPARE(shownTexts(page, "noTasks").size(), 1);
        QCOMPARE(env.detailDates().size(), 1);
    }

    void openingAttendanceReloadsWhenItCloses()
    {
        SessionsEnvironment env;
        env.answerOverview(overviewOf(true));
        env.answerDetail("2024-05-04", detailOf(Json::array()));
        QString openedFor;
        // Records the date, pushes a placeholder page and returns the push's future. The page
        // reloads when that future finishes, which happens when the placeholder is popped.
        ClassSessionsPage::AttendanceOpener opener = [&openedFor](QWidget *context, const QString &date) {
            openedFor = date;
            Q_UNUSED(context);
            return navigatorKey()->push(makePlaceholderPage(QStringLiteral("Roster")));
        };
        ClassSessionsPage *page = env.open(std::nullopt, opener);
        page->setSection(1);
        // The requests are cleared so that the zero count below covers only the time the pushed
        // page is open.
        env.server->clearRequests();
        findButton(sectionShown(page), "attendanceButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("Roster"));
        QCOMPARE(openedFor, QStringLiteral("2024-05-04"));
        // waitForRoadsIdle is awaited first so that any late request is counted before the zero is
        // checked.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env.server->requestCount(), 0);
        // The new detail is answered before the pop, so the reload on close reads the single
        // absent mark.
        env.answerDetail("2024-05-04", detailOf(Json::array(), {{{"studentId", 2}, {"status", "Absent"}}}));
        env.app->navigator()->maybePop();
        QTRY_COMPARE(shownTexts(page, "attendanceStatus"), QStringList{QStringLiteral("غایب")});
        // The reload keeps the attendance section selected.
        QCOMPARE(page->section(), 1);
    }

    void finalGrades_data()
    {
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("may edit") << true;
        QTest::newRow("looks only") << false;
    }

    void finalGrades()
    {
        QFETCH(bool, canEdit);
        SessionsEnvironment env;
        // Student 2 has no last name and a null final score, which gives the bare first name and
        // the not-yet-recorded text.
        const Json summaries = {{{"studentId", 1}, {"name", "سارا"}, {"lastName", "کریمی"}, {"finalScore", 17}},
                                {{"studentId", 2}, {"name", "رضا"}, {"finalScore", nullptr}}};
        env.answerOverview(overviewOf(canEdit, summaries));
        env.answerDetail("2024-05-04", detailOf(Json::array()));
        ClassSessionsPage *page = env.open();
        page->setSection(2);
        QCOMPARE(shownTexts(page, "finalName"), (QStringList{"سارا کریمی", "رضا"}));
        QCOMPARE(shownTexts(page, "finalScore"), (QStringList{"۱۷ از ۲۰", "نمره هنوز ثبت نشده"}));
        const QList<QWidget *> cards = shownCards(page, "finalCard");
        QCOMPARE(findButton(cards[0], "finalEditButton") != nullptr, canEdit);
        // A tap on the card opens the dialog only with the edit right.
        QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(cards[1]->width() / 2, 10));
        QCOMPARE(overlayHolds<FinalGradeDialog>(env.app->navigator()), canEdit);
        if (!canEdit)
            return;
        // Saved: the page loads again and shows the new score.
        env.server->on("PUT", SessionsEnvironment::Base + "/homework-final", FakeResponse::json({{"message", "ok"}}));
        // The overview that the reload after the save will read, now with student 2's score of
        // 19.25.
        const Json after = {summaries[0], {{"studentId", 2}, {"name", "رضا"}, {"finalScore", 19.25}}};
        env.answerOverview(overviewOf(true, after));
        auto *dialog = env.app->navigator()->topOverlay();
        // The score is typed with Persian digits and separator, and it is shown after the reload
        // as ۱۹.۲۵.
        typeInto(dialog, "finalScoreField", QStringLiteral("۱۹٫۲۵"));
        findButton(dialog, "saveButton")->click();
        QTRY_COMPARE(shownTexts(page, "finalScore"), (QStringList{"۱۷ از ۲۰", "۱۹.۲۵ از ۲۰"}));
        // The reload after the save keeps the final-grades section selected.
        QCOMPARE(page->section(), 2);
    }

    void emptyFinalGrades()
    {
        SessionsEnvironment env;
        env.answerOverview(overviewOf(true));
        env.answerDetail("2024-05-04", detailOf(Json::array()));
        ClassSessionsPage *page = env.open();
        page->setSection(2);
        // An overview with no summaries shows the noStudents label in place of cards.
        QCOMPARE(sectionShown(page)->findChild<QLabel *>("noStudents")->text(),
                 QStringLiteral("هنرجویی در این کلاس ثبت نشده است."));
    }

    void deleteAsksFirst_data()
    {
        // There are four ways to answer the question, and only confirm deletes.
        QTest::addColumn<QString>("answer"); // "confirm", "cancel", "outside", "escape"
        QTest::addColumn<bool>("deleted");
        QTest::newRow("confirmed") << "confirm" << true;
        QTest::newRow("cancelled") << "cancel" << false;
        QTest::newRow("tap outside") << "outside" << false;
        QTest::newRow("Escape") << "escape" << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        SessionsEnvironment env;
        env.answerOverview(overviewOf(true));
        env.answerDetail("2024-05-04", detailOf(Json::array({homework(3)})));
        env.server->on("DELETE", SessionsEnvironment::Base + "/tasks/3", FakeResponse::json({{"message", "حذف شد"}}));
        ClassSessionsPage *page = env.open();
        chooseFromMenu(shownCards(page, "taskCard").first(), QStringLiteral("delete"));
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        QWidget *question = env.app->navigator()->topOverlay();
        QCOMPARE(findNamed<QLabel>(question, "confirmTitle")->text(), QStringLiteral("حذف تمرین 3"));
        QCOMPARE(findNamed<QLabel>(question, "confirmMessage")->text(),
                 QStringLiteral("فایل و نمرات همین تکلیف حذف می\u200Cشوند. ادامه می\u200Cدهید؟"));
        // The empty detail is set in advance for the reload after a confirmed delete. Clearing the
        // requests makes the counts start from the answer.
        env.answerDetail("2024-05-04", detailOf(Json::array()));
        env.server->clearRequests();
        if (answer == "confirm")
            findButton(question, "confirmAccept")->click();
        else if (answer == "cancel")
            findButton(question, "confirmCancel")->click();
        else if (answer == "outside")
            QTest::mouseClick(env.app->navigator()->findChild<QWidget *>("overlayBarrier"), Qt::LeftButton, {},
                              QPoint(3, 3));
        else
            QTest::keyClick(env.app->window()->focusWidget(), Qt::Key_Escape);
        // Every answer, including a refusal, must close the question.
        QTRY_COMPARE(env.app->navigator()->overlayCount(), 0);
        if (!deleted) {
            QVERIFY(waitForRoadsIdle());
            // Declined paths send nothing, and the card stays.
            QTRY_COMPARE(env.server->requestCount(), 0);
            QCOMPARE(shownCards(page, "taskCard").size(), 1);
            return;
        }
        QTRY_COMPARE(shownTexts(page, "noTasks").size(), 1);
        const QList<FakeRequest> sent = env.server->requests();
        // The DELETE goes first with an empty body, followed by a reload of the sessions list.
        QCOMPARE(sent.first().method, QStringLiteral("DELETE"));
        QCOMPARE(sent.first().path, SessionsEnvironment::Base + "/tasks/3");
        QVERIFY(sent.first().body.isEmpty());
        QCOMPARE(sent.at(1).path, SessionsEnvironment::Base + "/sessions");
    }

    void failedOrImpossibleDeletions_data()
    {
        QTest::addColumn<Json>("taskId");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("sent");
        // The server's own message from a refusal is shown in the snack. One request is sent.
        QTest::newRow("refused") << Json(3) << FakeResponse::json({{"message", "اجازه ندارید"}}, 403) << "اجازه ندارید"
                                 << 1;
        // An answer that is not an object falls back to the generic text.
        QTest::newRow("an answer that is no object")
            << Json(3) << FakeResponse::json(Json::array()) << "انجام عملیات ممکن نشد." << 1;
        // An id that is not a whole JSON number is refused before any request is sent, with the
        // same generic text.
        QTest::newRow("an id as text") << Json("3") << FakeResponse::json(Json::object()) << "انجام عملیات ممکن نشد."
                                       << 0;
        QTest::newRow("a fractional id") << Json(3.5) << FakeResponse::json(Json::object()) << "انجام عملیات ممکن نشد."
                                         << 0;
    }

    void failedOrImpossibleDeletions()
    {
        QFETCH(Json, taskId);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, snack);
        QFETCH(int, sent);
        SessionsEnvironment env;
        env.answerOverview(overviewOf(true));
        Json task = homework(3);
        task["sessionTaskId"] = taskId;
        env.answerDetail("2024-05-04", detailOf(Json::array({task})));
        // The fallback answers every request with this row's response.
        env.server->setFallback([answer](const FakeRequest &) { return answer; });
        ClassSessionsPage *page = env.open();
        chooseFromMenu(shownCards(page, "taskCard").first(), QStringLiteral("delete"));
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        env.server->clearRequests();
        findButton(env.app->navigator()->topOverlay(), "confirmAccept")->click();
        QTRY_COMPARE(snackText(page), snack);
        // Waits for detail loading to end so that the request count is final before it is checked.
        QTRY_VERIFY(!page->state().isDetailLoading());
        QVERIFY(waitForRoadsIdle());
        // The count holds only the DELETE, or nothing at all: a failed deletion does not reload
        // the page.
        QTRY_COMPARE(int(env.server->requestCount()), sent); // and no reload
        QCOMPARE(shownCards(page, "taskCard").size(), 1);
    }
};

QTEST_MAIN(SessionSectionsTest)
#include "tst_sessionsections.moc"
