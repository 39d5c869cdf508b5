/*
 * Tests the class hub page: its title, who may edit attendance, how it waits for and reports its
 * students load, which page each control pushes, and a full teacher run against the demo handlers.
 * Each slot gets a fresh HubEnvironment from init and loses it in cleanup, so pages, server routes
 * and preferences stay inside one slot. Most slots open the hub through open(), route or hold the
 * students filter request on the fake server, and wait until isLoading is false. They then click a
 * named button and check the page the navigator has on top. The last slot instead starts from the
 * teacher's home page and drives the add, list, edit, delete and score flows on one shared
 * DemoStore.
 */
#include "ClassHubFixture.h"

#include <QFile>
#include <QStackedWidget>

#include "Activity/AttendancePage.h"
#include "Activity/ClassChatPage.h"
#include "Activity/ClassFileFormPage.h"
#include "Activity/ClassSessionsPage.h"
#include "Activity/EditStudentScorePage.h"
#include "Activity/ShowClassFilesPage.h"
#include "Activity/ShowOneClassPage.h"
#include "Activity/ShowTeacherMenuPage.h"
#include "Component/ClampedLabel.h"
#include "Component/HorizontalCardRow.h"
#include "Component/LabeledDropdown.h"
#include "Component/LearningFileTile.h"
#include "DateConvert/ClassSchedule.h"
#include "DemoHandlers.h"

// Registers FakeResponse with Qt's metatype system so a QTest data column can hold whole fake
// answers, as the failed-load rows below do.
Q_DECLARE_METATYPE(FakeResponse)

namespace {
// The request the hub makes for its class's students; routing, holding or failing it controls when
// and how the hub leaves its loading state.
const QString StudentsPath = QStringLiteral("/api/ClassStudents/filter");

// The file comes from DEMO_SEED_FILE, fixed at build time; an unreadable file gives an empty JSON
// object instead of failing here, so the demo run fails at its later checks.
Json demoSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

// qobject_cast yields null when the top page is of another type, which lets QTRY_VERIFY poll until
// a page of type T has been pushed.
template <class T> T *topPage(HubEnvironment &env)
{
    return qobject_cast<T *>(env.app->navigator()->topPage());
}

// The page must hold a QLabel named appBarTitle.
QString hubTitle(QWidget *page)
{
    return page->findChild<QLabel *>("appBarTitle")->text();
}
} // namespace

// Holds one HubEnvironment per slot; open() pushes hubs onto its navigator, and the slots read its
// fake server, preferences and toasts.
class ClassHubTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubEnvironment> env;

    // Takes the record by shared pointer, so a slot can change fields such as employeeId before
    // the page is built; the page is pushed on top of the navigator.
    ShowOneClassPage *open(std::shared_ptr<ClassList> record = hubClass())
    {
        auto *page = new ShowOneClassPage(std::move(record));
        env->push(page);
        return page;
    }

private Q_SLOTS:
    // A new environment before each slot, so no route, held answer or stored preference carries
    // over.
    void init() { env = std::make_unique<HubEnvironment>(); }
    // Destroys the environment and its pages after each slot, before the next init.
    void cleanup() { env.reset(); }

    void theTitleNamesLevelAndClass()
    {
        // The title is the level's name, a dash, then the class's name with its number in bold;
        // the record built with the third argument false shows a fixed word where the level's name
        // would be.
        QCOMPARE(ShowOneClassPage::title(*hubClass()), QStringLiteral("مقدماتی - مکالمه <b>۱</b>"));
        QCOMPARE(ShowOneClassPage::title(*hubClass(Json::array(), Json::array(), false)),
                 QStringLiteral("کلاس - مکالمه <b>۱</b>"));
    }

    // Editing needs the stored role true, a stored employee id equal to the class's, ids other
    // than 0, and preference reads that work; each row breaks one of these except the first.
    void onlyTheClasssOwnTeacherEdits_data()
    {
        QTest::addColumn<QString>("isTeacher");
        QTest::addColumn<QString>("employeeId");
        QTest::addColumn<int>("classTeacher");
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<bool>("editable");
        QTest::newRow("the class's teacher") << "true"
                                             << "3" << 3 << false << true;
        QTest::newRow("another teacher") << "true"
                                         << "4" << 3 << false << false;
        QTest::newRow("an administrator, same id") << "false"
                                                   << "3" << 3 << false << false;
        QTest::newRow("no role stored") << ""
                                        << "3" << 3 << false << false;
        QTest::newRow("no ids on either side") << "true"
                                               << "" << 0 << false << false;
        // Equal ids of 0 still deny editing, so a 0 id counts as no id.
        QTest::newRow("ids of 0") << "true"
                                  << "0" << 0 << false << false;
        // Even with matching values, a store whose reads fail denies editing.
        QTest::newRow("a store that fails") << "true"
                                            << "3" << 3 << true << false;
    }

    void onlyTheClasssOwnTeacherEdits()
    {
        QFETCH(QString, isTeacher);
        QFETCH(QString, employeeId);
        QFETCH(int, classTeacher);
        QFETCH(bool, failReads);
        QFETCH(bool, editable);
        // An empty value is not stored at all, so "no role stored" and "no ids" test a missing
        // key, not an empty string.
        if (!isTeacher.isEmpty())
            env->app->preferences().values["isTeacher"] = isTeacher;
        if (!employeeId.isEmpty())
            env->app->preferences().values["employeeId"] = employeeId;
        // Reads fail while the hub opens and is asked; they are restored before the opener runs,
        // and the attendance page still follows the answer given while they failed.
        env->app->preferences().failReads = failReads;
        auto record = hubClass();
        record->employeeId = classTeacher;
        auto *page = open(record);
        QCOMPARE(page->isTeacherOfClass(), editable);
        env->app->preferences().failReads = false;
        // The opener pushes the date's attendance, editable only for the class's own teacher, and
        // its future ends when that page closes.
        const QFuture<QVariant> opened = page->attendanceOpener()(page, QStringLiteral("1403/07/01"));
        QTRY_VERIFY(topPage<AttendancePage>(*env));
        auto *attendance = topPage<AttendancePage>(*env);
        QCOMPARE(attendance->readOnly, !editable);
        QCOMPARE(attendance->sessionDate, std::optional<QString>(QStringLiteral("1403/07/01")));
        QCOMPARE(attendance->classItem->classId, page->classItem->classId);
        // The future stays unfinished while the attendance page is open.
        QVERIFY(!opened.isFinished());
        // Its roster request ends here, not in a later test.
        QTRY_VERIFY(!attendance->isLoading());
        env->app->navigator()->close(attendance);
        QTRY_VERIFY(opened.isFinished());
        // Closing the attendance page puts the hub back on top.
        QCOMPARE(env->app->navigator()->topPage(), page);
    }

    void theHubShowsItsRecordAndWaitsForTheStudents()
    {
        // thenHoldAt(0) keeps the first answer back until releaseHeld, so the hub can be checked
        // while its request is in flight.
        env->server->on("GET", StudentsPath, FakeResponse::json(Json::array()).thenHoldAt(0));
        auto *page = open();
        // From its first frame, before the load has even started: no block shows before it.
        QVERIFY(page->isLoading());
        // While loading, the stack shows something other than the hub's scroll area.
        QVERIFY(page->findChild<QStackedWidget *>()->currentWidget()->objectName() != "hubScroll");
        QTRY_COMPARE(requestsTo(*env->server, "GET", StudentsPath).size(), 1);
        QVERIFY(page->isLoading());
        QVERIFY(page->findChild<QStackedWidget *>()->currentWidget()->objectName() != "hubScroll");
        // Lets the held empty list through; only then does the hub switch to hubScroll.
        env->server->releaseHeld();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->findChild<QStackedWidget *>()->currentWidget()->objectName(), QStringLiteral("hubScroll"));
        QCOMPARE(hubTitle(page), QStringLiteral("مقدماتی - مکالمه <b>۱</b>"));
        // Range and nearest texts must equal what ClassSchedule computes from the page's own
        // record, so these pin the wiring, and the next check pins one concrete nearest session.
        QCOMPARE(label(page, "rangeText")->text(), ClassSchedule::range(*page->classItem));
        QCOMPARE(label(page, "nearestText")->text(), ClassSchedule::nearestLabel(*page->classItem));
        QVERIFY(label(page, "nearestText")->text().endsWith(QStringLiteral("جلسه: شنبه ۱۴۰۳/۰۷/۰۷")));
        // The students request filters by classIds holding only this record's id, 9.
        QCOMPARE(requestsTo(*env->server, "GET", StudentsPath).value(0).queryValues("classIds"), QStringList{"9"});
        QVERIFY(env->app->errorToasts().isEmpty());
    }

    // Three failures: an error status whose message is toasted as sent, an object where a list was
    // expected, and a list whose row lacks fields; the latter two toast FormatFailure::Text.
    void aFailedStudentsLoadIsToldAndTheHubStays_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << FakeResponse::json({{"message", "خطای سرور"}}, 500) << "خطای سرور";
        QTest::newRow("not a list") << FakeResponse::json({{"items", Json::array()}}) << FormatFailure::Text;
        QTest::newRow("a bad row") << FakeResponse::json(Json::array({Json{{"classId", 9}}})) << FormatFailure::Text;
    }

    void aFailedStudentsLoadIsToldAndTheHubStays()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, toast);
        env->server->on("GET", StudentsPath, answer);
        auto *page = open();
        QTRY_COMPARE(env->app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->isLoading());
        // After a failure the hub still ends loading and keeps its controls usable.
        QVERIFY(findButton(page, "filesButton")->isEnabled());
    }

    // Every control of the hub opens its page: the sessions of this class for staff, its chat.
    void controlsOpenTheClassPages()
    {
        env->server->on("GET", StudentsPath, FakeResponse::json(Json::array()));
        auto *page = open();
        QTRY_VERIFY(!page->isLoading());
        // The five controls are enabled once the load has ended; the name is printed with a
        // failure.
        for (const char *name : {"sessionsButton", "appBarProfile", "scoresButton", "addFileButton", "filesButton"})
            QVERIFY2(findButton(page, name)->isEnabled(), name);

        findButton(page, "sessionsButton")->click();
        QTRY_VERIFY(topPage<ClassSessionsPage>(*env));
        auto *sessions = topPage<ClassSessionsPage>(*env);
        // The sessions page gets the class's id and name from the hub's record.
        QCOMPARE(sessions->classId, page->classItem->classId);
        QCOMPARE(sessions->className, page->classItem->name);
        // Waiting for the sessions load before closing keeps its request inside this slot.
        QTRY_VERIFY(!sessions->isLoading());
        env->app->navigator()->close(sessions);
        QTRY_COMPARE(env->app->navigator()->topPage(), page);

        // The app bar's profile button opens the class's chat page.
        findButton(page, "appBarProfile")->click();
        QTRY_VERIFY(topPage<ClassChatPage>(*env));
        QCOMPARE(topPage<ClassChatPage>(*env)->classId, page->classItem->classId);
    }

    void aNewFileOnlyRedrawsTheHub()
    {
        env->server->on("GET", StudentsPath, FakeResponse::json(Json::array()));
        auto *page = open();
        QTRY_VERIFY(!page->isLoading());
        findButton(page, "addFileButton")->click();
        QTRY_VERIFY(topPage<ClassFileFormPage>(*env));
        auto *form = topPage<ClassFileFormPage>(*env);
        // The form gets the hub's class id, 9, and opens for a new file, not an edit.
        QCOMPARE(form->classId, 9);
        QVERIFY(!form->isEditing());
        // Closing the form with true must not make the hub ask the server again.
        env->app->navigator()->close(form, true);
        QTRY_COMPARE(env->app->navigator()->topPage(), page);
        // Waiting until requests settle lets a late request be counted; only the first students
        // load should be.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 1);
    }

    void theScoresAndFilesPagesShareTheRecord()
    {
        env->server->on("GET", StudentsPath, FakeResponse::json(Json::array()));
        auto *page = open();
        QTRY_VERIFY(!page->isLoading());
        findButton(page, "scoresButton")->click();
        QTRY_VERIFY(topPage<EditStudentScorePage>(*env));
        // Compared as pointers: the scores page and, below, the files page hold the hub's own
        // record, so changes there show in the hub.
        QCOMPARE(topPage<EditStudentScorePage>(*env)->classItem, page->classItem);
        env->app->navigator()->pop();
        QTRY_COMPARE(env->app->navigator()->topPage(), page);
        findButton(page, "filesButton")->click();
        QTRY_VERIFY(topPage<ShowClassFilesPage>(*env));
        QCOMPARE(topPage<ShowClassFilesPage>(*env)->classItem, page->classItem);
    }

    // A teacher on the demo server: from the hub's class card to its files and its scores.
    void aTeacherWorksWithOneClass()
    {
        // One DemoStore backs all handler groups, so what one page writes the next page reads.
        DemoStore store(demoSeed());
        registerAuthHandlers(*env->server, store);
        registerResourceHandlers(*env->server, store);
        registerHubHandlers(*env->server, store);
        registerClassHandlers(*env->server, store);
        registerStudentHandlers(*env->server, store);
        registerCourseHandlers(*env->server, store);
        registerClassFileHandlers(*env->server, store);
        // The third seeded account is a teacher with employeeId 1; its token and these preferences
        // make the app act as that teacher, signed in.
        const Json teacher = store.accounts().at(2)["user"];
        QCOMPARE(teacher.value("employeeId", 0), 1);
        env->app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(teacher))}};
        env->app->preferences().values = {
            {"isLogin", "true"}, {"instituteId", "1"}, {"isTeacher", "true"}, {"employeeId", "1"}};

        // The teacher's home page is set as the root; its class row fills from the demo data
        // before the first card can be clicked.
        auto *home = new ShowTeacherMenuPage(1, 1);
        env->app->setPage(home);
        QTRY_VERIFY(home->findChild<HorizontalCardRow *>("classRow") &&
                    home->findChild<HorizontalCardRow *>("classRow")->cardAt(0));
        QWidget *card = home->findChild<HorizontalCardRow *>("classRow")->cardAt(0);
        // The first card's view button opens the hub for class 1, which this teacher owns, so it
        // may edit.
        QTest::mouseClick(card->findChild<QAbstractButton *>("viewButton"), Qt::LeftButton);
        QTRY_VERIFY(topPage<ShowOneClassPage>(*env));
        auto *hub = topPage<ShowOneClassPage>(*env);
        QCOMPARE(hub->classItem->classId, 1);
        QVERIFY(hub->isTeacherOfClass());
        QTRY_VERIFY(!hub->isLoading());

        // A new exercise file.
        findButton(hub, "addFileButton")->click();
        QTRY_VERIFY(topPage<ClassFileFormPage>(*env));
        auto *form = topPage<ClassFileFormPage>(*env);
        auto *title = findNamed<QLineEdit>(form, "titleField");
        title->setText(QStringLiteral("تمرین تازه"));
        findNamed<QPlainTextEdit>(form, "descriptionField")->setPlainText(QStringLiteral("سه پرسش"));
        // The picker hands back this file on the next pick, so no dialog appears; pickedFile()
        // turns non-null once it arrives.
        env->picker->setNextFile(env->makeFile(QStringLiteral("new.pdf"), "new exercise"));
        findButton(form, "pickFileButton")->click();
        QTRY_VERIFY(form->pickedFile());
        findButton(form, "submitButton")->click();
        // A successful submit closes the form and returns to the hub.
        QTRY_COMPARE(env->app->navigator()->topPage(), hub);

        // The list shows it beside the seeded ones; it downloads and opens.
        findButton(hub, "filesButton")->click();
        QTRY_VERIFY(topPage<ShowClassFilesPage>(*env));
        auto *files = topPage<ShowClassFilesPage>(*env);
        // Two seeded files plus the new one at index 2, stored under the class's id and the picked
        // file's name.
        QTRY_COMPARE(files->items().size(), 3);
        QTRY_VERIFY(!files->isLoading());
        QCOMPARE(files->items().at(2).title, QStringLiteral("تمرین تازه"));
        QCOMPARE(files->items().at(2).file, QStringLiteral("uploads/class-files/1/new.pdf"));
        // The hub's record counts the new file too, since the pages share one record.
        QCOMPARE(hub->classItem->classFiles.size(), 3);
        auto *tile = files->cards().at(0)->findChild<LearningFileTile *>("cardTile");
        // Clicking near the top of the first tile downloads the seeded file and hands a local file
        // path to the launcher.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 10));
        QTRY_COMPARE(env->launcher->launches().size(), 1);
        QVERIFY(env->launcher->launches().at(0).toLocalFile().endsWith(QStringLiteral("homework-1.txt")));

        // Edited without a new file, then deleted.
        QTest::mouseClick(files->cards().at(2)->headRow(), Qt::LeftButton, {}, QPoint(30, 20));
        findButton(files->cards().at(2), "editButton")->click();
        QTRY_VERIFY(topPage<ClassFileFormPage>(*env));
        form = topPage<ClassFileFormPage>(*env);
        title = findNamed<QLineEdit>(form, "titleField");
        title->setText(QStringLiteral("تمرین ویرایش‌شده"));
        findButton(form, "submitButton")->click();
        QTRY_COMPARE(env->app->navigator()->topPage(), files);
        QTRY_COMPARE(files->items().value(2).title, QStringLiteral("تمرین ویرایش‌شده"));
        // An edit without a new pick keeps the uploaded file's path and changes only the title.
        QCOMPARE(files->items().at(2).file, QStringLiteral("uploads/class-files/1/new.pdf"));
        QTRY_VERIFY(!files->isLoading());
        findButton(files->cards().at(2), "deleteButton")->click();
        // Delete asks first; accepting shrinks both the list and the hub's shared record to two.
        QTRY_VERIFY(overlayButton(*env->app, "confirmAccept"));
        overlayButton(*env->app, "confirmAccept")->click();
        QTRY_COMPARE(files->items().size(), 2);
        QCOMPARE(hub->classItem->classFiles.size(), 2);
        env->app->navigator()->pop();
        QTRY_COMPARE(env->app->navigator()->topPage(), hub);

        // The quiz score of the student without a name.
        findButton(hub, "scoresButton")->click();
        QTRY_VERIFY(topPage<EditStudentScorePage>(*env));
        auto *scores = topPage<EditStudentScorePage>(*env);
        // Scans for student id 5; row stays -1 when absent, which the next check catches.
        int row = -1;
        for (int i = 0; i < scores->students().size(); ++i)
            if (scores->students().at(i).studentId == 5)
                row = i;
        QVERIFY(row >= 0);
        // A student without a name shows a fallback that carries the student's id.
        QCOMPARE(EditStudentScorePage::_studentName(scores->students().at(row)), QStringLiteral("بدون نام (شمارهٔ ۵)"));
        // Sections are found by position, index 2 being the quiz one, and each section's edit
        // buttons follow the students' order, so index row reaches student 5.
        QWidget *quiz = scores->findChildren<QWidget *>("scoreSection").value(2);
        QTest::mouseClick(quiz->findChild<QWidget *>("sectionHead"), Qt::LeftButton, {}, QPoint(20, 20));
        quiz->findChildren<QAbstractButton *>("editScoreButton").value(row)->click();
        QTRY_VERIFY(env->app->navigator()->topOverlay());
        auto *field = env->app->navigator()->topOverlay()->findChild<QLineEdit *>("scoreField");
        // Typed in Persian digits with the Persian decimal sign; the page and the store keep the
        // text as typed.
        field->insert(QStringLiteral("۱۸٫۵"));
        overlayButton(*env->app, "sheetSave")->click();
        QTRY_VERIFY(!env->app->navigator()->topOverlay());
        QCOMPARE(scores->students().at(row).quiz, QStringLiteral("۱۸٫۵"));
        // Reads the stored quiz of class-student membership 4 straight from the store's data,
        // giving an empty string when that membership is absent.
        const QString stored = store.with([](Json &data) {
            for (const Json &member : data["ClassStudents"])
                if (member.value("classStudentId", 0) == 4)
                    return QString::fromStdString(member.value("quiz", ""));
            return QString();
        });
        QCOMPARE(stored, QStringLiteral("۱۸٫۵"));
    }
};

QTEST_MAIN(ClassHubTest)
#include "tst_classhub.moc"
