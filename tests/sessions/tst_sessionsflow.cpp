/*
 * Runs whole user journeys against demo handlers on the fake server, backed by a DemoStore seeded
 * from DEMO_SEED_FILE, so saves change the store's data and reloads read it back. init builds a
 * fresh environment and store for each test and registers the auth, resource and learning
 * handlers; cleanup drops both. signIn puts a token issued by the store into the app's
 * credentials, and that account's role decides what the server allows. One test takes a teacher
 * through a date's files, a new task, grades, a final grade and attendance. The other shows a
 * branch administrator reading only, while the server refuses a write.
 */
#include "SessionsFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include "Component/ChipRow.h"
#include "Component/LearningFileTile.h"
#include "DateConvert/DateHelper.h"
#include "DemoHandlers.h"
#include "TestFilePicker.h"
#include "TestLauncher.h"

namespace {

// A seed file that is missing or cannot be opened gives an empty object instead of stopping the
// test.
Json demoSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

// Returns the user object of the account whose userName matches, or a null Json when no account
// matches.
Json account(DemoStore &store, const char *userName)
{
    for (const Json &entry : store.accounts())
        if (entry.value("userName", std::string()) == userName)
            return entry["user"];
    return Json();
}

// Sends a final-score write straight through LearningApi, without the dialog, and records the
// outcome: "<saved>" on success, the message of a LearningFormatError, or "<other>" for any other
// exception. The shared pointer keeps the result alive while the coroutine runs on after the
// caller has returned.
QCoro::Task<> tryFinalScore(QWidget *context, std::shared_ptr<QString> failure)
{
    const Json body = {{"studentId", 1}, {"score", 12}};
    const LearningData data = body;
    try {
        const Json answer = co_await LearningApi::request(
            context, QStringLiteral("PUT"), QStringLiteral("/api/learning/classes/1/homework-final"), data);
        Q_UNUSED(answer);
        *failure = QStringLiteral("<saved>");
    } catch (const LearningFormatError &e) {
        *failure = e.message;
    } catch (...) {
        *failure = QStringLiteral("<other>");
    }
}

// Returns the shown task card with this exact title, or nullptr while none exists, which lets
// QTRY_VERIFY poll for it.
QWidget *cardTitled(ClassSessionsPage *page, const QString &title)
{
    for (QWidget *card : shownCards(page, "taskCard"))
        if (findNamed<QLabel>(card, "taskTitle")->text() == title)
            return card;
    return nullptr;
}

} // namespace

// A teacher on the demo server, as a user: the class's sessions, a new task with a file, its
// grades, a final grade and the attendance of the date.
class SessionsFlowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionsEnvironment> env;
    std::unique_ptr<DemoStore> store;

    void signIn(const char *userName)
    {
        const Json user = account(*store, userName);
        env->app->credentials().values = {{"access_token", QString::fromStdString(store->issueToken(user))}};
    }

private Q_SLOTS:
    void init()
    {
        // A fixed window size keeps the layout of the date strip and the cards the same on every
        // run.
        env = std::make_unique<SessionsEnvironment>(QSize(1200, 860));
        store = std::make_unique<DemoStore>(demoSeed());
        registerAuthHandlers(*env->server, *store);
        registerResourceHandlers(*env->server, *store);
        registerLearningHandlers(*env->server, *store);
    }
    void cleanup()
    {
        // env, whose server has handlers registered on the store, is reset before the store.
        env.reset();
        store.reset();
    }

    void aTeacherRunsADate()
    {
        signIn("teacher");
        TestFilePicker *picker = TestFilePicker::install();
        TestLauncher *launcher = TestLauncher::install();
        // The attendance page is not part of this build: the opener stands in for it, marking
        // one student late by 15 minutes as the roster's save would.
        QString attendanceDate;
        DemoStore *demo = store.get();
        // Adds a late mark to the store for student 1 on the given date, as a save would, then
        // pushes a page whose closing ends the returned future.
        ClassSessionsPage::AttendanceOpener opener = [&attendanceDate, demo](QWidget *, const QString &date) {
            attendanceDate = date;
            demo->with([&](Json &data) {
                data["Attendance"].push_back({{"classId", 1},
                                              {"sessionDate", date.toStdString()},
                                              {"studentId", 1},
                                              {"status", "Late"},
                                              {"lateMinutes", 15}});
                // with() returns what the lambda returns; the value is not used here.
                return 0;
            });
            return navigatorKey()->push(makePlaceholderPage(QStringLiteral("AttendanceStandIn")));
        };
        // No date is given, so the page chooses one itself; the check below shows it picks the
        // class's last session.
        auto *page = new ClassSessionsPage(1, QStringLiteral("کلاس مکالمه ۱"), true, std::nullopt, 0, opener);
        env->app->navigator()->push(page);
        QTRY_VERIFY(!page->isLoading());
        // The class is over: its last session is the nearest, with the seed's two items.
        QCOMPARE(page->state().sessionDate(), std::optional<QString>("2025-01-18"));
        QVERIFY(page->state().canEdit());
        QCOMPARE(shownTexts(page, "taskTitle"), (QStringList{"تمرین درس دوازدهم", "واژه\u200Cهای جلسه"}));
        // The date strip scrolls to bring the chosen date into view.
        QTRY_VERIFY(page->strip()->offset() > 0);

        // The seed's PDF downloads and opens.
        auto *tile = cardTitled(page, QStringLiteral("تمرین درس دوازدهم"))->findChild<LearningFileTile *>();
        // open() downloads the file and hands it to the launcher, which records the local path.
        tile->open();
        QTRY_COMPARE(launcher->launches().size(), 1);
        QVERIFY(launcher->launches().first().toLocalFile().endsWith(QStringLiteral("lesson-12.pdf")));

        // A new homework with a file.
        QTemporaryDir dir;
        QFile pdf(dir.filePath(QStringLiteral("تمرین.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 a small homework");
        pdf.close();
        findButton(sectionShown(page), "addTaskButton")->click();
        QTRY_VERIFY(overlayHolds<SessionTaskDialog>(env->app->navigator()));
        QWidget *editor = env->app->navigator()->topOverlay();
        typeInto(editor, "titleField", QStringLiteral("تمرین جلسهٔ آخر"));
        // The picker returns this file on its next request instead of showing a dialog.
        picker->setNextFile(pdf.fileName());
        findButton(editor, "pickFileButton")->click();
        // Once a file is picked, the button shows its name.
        QTRY_COMPARE(findButton(editor, "pickFileButton")->text(), QStringLiteral("تمرین.pdf"));
        findButton(editor, "saveButton")->click();
        QTRY_VERIFY(cardTitled(page, QStringLiteral("تمرین جلسهٔ آخر")));
        QTRY_VERIFY(!page->isLoading());
        QWidget *added = cardTitled(page, QStringLiteral("تمرین جلسهٔ آخر"));
        QVERIFY(added->findChild<LearningFileTile *>());
        // Finds the index of the selected date in the strip; its lines give the Persian calendar
        // date and the task count.
        int dateIndex = 0;
        while (dateIndex < page->strip()->count() && !page->strip()->isSelected(dateIndex))
            ++dateIndex;
        QCOMPARE(page->strip()->lines(dateIndex).at(1), QStringLiteral("۱۴۰۳/۱۰/۲۹"));
        QCOMPARE(page->strip()->lines(dateIndex).at(2), QStringLiteral("۲ تکلیف"));

        // Its grades: Sara gets 19.5 typed in Persian.
        findButton(added, "gradeButton")->click();
        QTRY_VERIFY(overlayHolds<TaskGradesDialog>(env->app->navigator()));
        QWidget *grades = env->app->navigator()->topOverlay();
        // The first grade card is Sara's. The score is typed with Persian digits and separator.
        typeInto(grades->findChildren<QWidget *>("gradeCard").first(), "scoreField", QStringLiteral("۱۹٫۵"));
        findButton(grades, "saveButton")->click();
        QTRY_COMPARE(env->app->navigator()->overlayCount(), 0);
        QTRY_VERIFY(!page->isLoading());
        // The count is expected to equal the class's students, so the save records an entry for
        // every student, not only the one typed.
        const qsizetype studentCount = page->state().detail()->at("students").size();
        // The card is built again by the reload: until it stands, there is no button to read.
        const auto gradeText = [page] {
            QWidget *card = cardTitled(page, QStringLiteral("تمرین جلسهٔ آخر"));
            QAbstractButton *button = card ? findButton(card, "gradeButton") : nullptr;
            return button ? button->text() : QString();
        };
        QTRY_COMPARE(gradeText(), QStringLiteral("نمره\u200Cدهی این تکلیف (") +
                                      DateHelper::persianDigits(studentCount) + QStringLiteral(" نفر)"));

        // Her final grade, guided by the average of 17.5 and 19.5.
        QTest::mouseClick(findNamed<ChipRow>(page, "sectionChips")->chip(2), Qt::LeftButton);
        QWidget *sara = shownCards(page, "finalCard").first();
        // The name is wrapped in first-strong and pop-directional isolates.
        QCOMPARE(findNamed<QLabel>(sara, "finalName")->text(), QStringLiteral("\u2068سارا کریمی\u2069"));
        QCOMPARE(findNamed<QLabel>(sara, "finalScore")->text(), QStringLiteral("نمره هنوز ثبت نشده"));
        findButton(sara, "finalEditButton")->click();
        QTRY_VERIFY(overlayHolds<FinalGradeDialog>(env->app->navigator()));
        QWidget *final = env->app->navigator()->topOverlay();
        // The guide is the mean of her two homework scores: (17.5 + 19.5) / 2 = 18.5.
        QCOMPARE(findNamed<QLabel>(final, "averageGuide")->text(),
                 QStringLiteral("راهنمای استاد: میانگین تکالیف ۱۸.۵ از ۲۰ است."));
        typeInto(final, "finalScoreField", QStringLiteral("۱۸٫۲۵"));
        findButton(final, "saveButton")->click();
        const auto finalScore = [page] {
            const QList<QWidget *> cards = shownCards(page, "finalCard");
            QLabel *score = cards.isEmpty() ? nullptr : findNamed<QLabel>(cards.first(), "finalScore");
            return score ? score->text() : QString();
        };
        QTRY_COMPARE(finalScore(), QStringLiteral("۱۸.۲۵ از ۲۰"));
        // The class's score sheet carries it as her homework score.
        const std::string homework = store->with([](Json &data) {
            for (const Json &member : data["ClassStudents"])
                if (member.value("classId", 0) == 1 && member.value("studentId", 0) == 1)
                    return member.value("homework", std::string());
            return std::string("<none>");
        });
        // The store keeps the final score as the text "18.25".
        QCOMPARE(QString::fromStdString(homework), QStringLiteral("18.25"));

        // Waits for the reload after the final save so that the section switch does not race it.
        QTRY_VERIFY(!page->isLoading());
        // The attendance of the date, and back to see it.
        QTest::mouseClick(findNamed<ChipRow>(page, "sectionChips")->chip(1), Qt::LeftButton);
        // The count taken here shows that the opener's mark adds exactly one row, placed last.
        const QStringList before = shownTexts(page, "attendanceStatus");
        findButton(sectionShown(page), "attendanceButton")->click();
        QTRY_COMPARE(topPageName(env->app->navigator()), QStringLiteral("AttendanceStandIn"));
        QCOMPARE(attendanceDate, QStringLiteral("2025-01-18"));
        env->app->navigator()->maybePop();
        QTRY_COMPARE(shownTexts(page, "attendanceStatus").size(), before.size() + 1);
        QCOMPARE(shownTexts(page, "attendanceStatus").last(), QStringLiteral("۱۵ دقیقه تأخیر"));
        QCOMPARE(shownTexts(page, "attendanceName").last(), QStringLiteral("سارا کریمی"));
        // No error toast appeared anywhere along the journey.
        QVERIFY(env->app->toasts().isEmpty());
    }

    void aBranchAdministratorOnlyLooks()
    {
        signIn("branch");
        // Opened with an explicit date and no opener.
        auto *page =
            new ClassSessionsPage(1, QStringLiteral("کلاس مکالمه ۱"), true, QStringLiteral("2025-01-18"), 0, {});
        env->app->navigator()->push(page);
        QTRY_VERIFY(!page->isLoading());
        // The branch account gets no edit right from the server, so the page shows no editing
        // controls.
        QVERIFY(!page->state().canEdit());
        QVERIFY(!findButton(sectionShown(page), "addTaskButton"));
        // The seed's grade of Sara, read only.
        QWidget *homework = cardTitled(page, QStringLiteral("تمرین درس دوازدهم"));
        QCOMPARE(findNamed<QLabel>(homework, "gradeScore")->text(), QStringLiteral("۱۷.۵۰ / ۲۰"));
        // The server refuses a write all the same, with its reason.
        auto failure = std::make_shared<QString>();
        // The coroutine is started without being awaited, and QTRY polls the shared result until
        // it is filled in.
        tryFinalScore(page, failure);
        QTRY_VERIFY(!failure->isEmpty());
        QCOMPARE(*failure, QStringLiteral("فقط استاد این کلاس یا مدیر مؤسسه میتواند این کار را انجام دهد."));
    }
};

QTEST_MAIN(SessionsFlowTest)
#include "tst_sessionsflow.moc"
