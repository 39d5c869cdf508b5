/*
 * Drives AddClassPage against the fake server held by ClassesEnvironment. Each slot opens the
 * page, answers its GET loads and the POST to /api/Classes/add with canned responses, then acts
 * through widgets found by object name and checks toasts, recorded requests and page state. The
 * anonymous fill helper replays the form's steps in Stage order, so a checks row can stop just
 * before the field whose toast it expects. Tests that hold or delay answers rely on QTRY_*
 * polling, and on waitForRoadsIdle so pending traffic finishes before POSTs are counted.
 */
#include "ClassesFixture.h"

#include <QScrollBar>

#include "Activity/ShowMenuListPage.h"
#include "Component/FormBody.h"

namespace {

// Success body for the add POST. Its isSuccess is the JSON boolean true, which answers shows is
// the only answer that closes the page.
const QByteArray Added = R"({"isSuccess": true, "message": "ok"})";

// How far the form is filled before the save, in the order of the checks.
enum Stage { Name = 1, Branch, Level, Teacher, Students, Start, End, Day, From, To };

// Fills the form up to `upTo`, step by step as the user would; a step that failed ends it.
void fill(ClassesEnvironment &env, AddClassPage *page, int upTo, const QString &variant = {})
{
    TestApp &app = *env.app;
    // Variants bend single steps: datesReversed puts the start date after the end date, and
    // equalTimes makes the first row's end equal its start (9:05), so the save meets the matching
    // check.
    const bool reversed = variant == "datesReversed";
    const bool equalTimes = variant == "equalTimes";
    // One lambda per Stage, with index step + 1 equal to the Stage value. Because Name is 1, upTo
    // == To (10) runs all ten steps and upTo == 0 runs none. The lambdas capture by reference, so
    // they must run within this call.
    const QList<std::function<void()>> steps = {
        [&] {
            // blankName types only spaces, which the page must reject like an empty name. The
            // normal name keeps its padding, which answers later expects back unchanged in the
            // field.
            typeInto(page, "classNameField",
                     variant == "blankName" ? QStringLiteral("   ") : QStringLiteral("  کلاس الف  "));
        },
        [&] {
            // A page opened with a branch has no branch drop-down, so this step does nothing
            // there.
            if (page->branchId != 0)
                return;
            // Waits for the two branches to load, then for the ten students of the first branch,
            // before the students step opens the selector.
            QTRY_COMPARE(dropdown(page, "branchDropdown")->items().size(), 2);
            choose(dropdown(page, "branchDropdown"), 0);
            QTRY_COMPARE(page->form()->branchStudents().size(), 10);
        },
        [&] {
            QTRY_COMPARE(dropdown(page, "levelDropdown")->items().size(), 2);
            choose(dropdown(page, "levelDropdown"), 0);
        },
        [&] {
            QTRY_COMPARE(dropdown(page, "teacherDropdown")->items().size(), 2);
            // Teacher index 1; fromTheHub expects this choice to be sent as EmployeeId 4.
            choose(dropdown(page, "teacherDropdown"), 1);
        },
        [&] {
            // Ticks the third student, then the first; answers expects the selected ids 3 then 1,
            // in tick order.
            selectStudents(app, page, {2, 0});
        },
        [&] { pickDate(app, page, "startDateButton", 1403, reversed ? 12 : 7, reversed ? 29 : 1); },
        [&] { pickDate(app, page, "endDateButton", 1403, reversed ? 1 : 7, 1); },
        [&] { choose(dropdown(timeRows(page).value(0), "dayDropdown"), 3); },
        [&] { pickTime(app, page, 0, true, 9, 5); },
        [&] {
            if (variant != "firstRowNoEnd")
                pickTime(app, page, 0, false, equalTimes ? 9 : 14, equalTimes ? 5 : 30);
        },
    };
    // Bounded by both upTo and the list size, so an upTo beyond the last Stage just runs every
    // step.
    for (int step = 0; step < upTo && step < steps.size(); ++step) {
        steps[step]();
        // A failed QTRY inside a step returns only from its lambda. The failure is checked here so
        // later steps don't act on a broken form.
        if (QTest::currentTestFailed())
            return;
    }
    // Both variants add an empty second time row after filling. With firstRowNoEnd the first row
    // also lacks its end time, which shows which row is checked first.
    if (variant == "secondRowEmpty" || variant == "firstRowNoEnd")
        findButton(page, "addTimeButton")->click();
}

} // namespace

// Each slot builds its own ClassesEnvironment, so no server handler, request log or page carries
// over from one slot to the next.
class AddClassTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The three loads go out at once with their exact queries; the branch drop-down only
    // without a branch; the students button waits for the branch's students.
    void start_data()
    {
        QTest::addColumn<int>("branchId");
        // Branch 5 is the one whose students branchFiveStudents returns. With 0 the page must load
        // the branch list instead of students.
        QTest::newRow("opened with a branch") << 5;
        QTest::newRow("opened without a branch") << 0;
    }

    void start()
    {
        QFETCH(int, branchId);
        ClassesEnvironment env;
        // The students' answer is held, so the button is seen disabled while it is on its way.
        env.server->on("GET", "/api/Students/Filter", FakeResponse::json(branchFiveStudents()).thenHoldAt(0));
        AddClassPage *page = env.open(branchId, nullptr, false);
        // Exactly three requests. With a branch, the students load takes the place of the branch
        // list; without one, the students load waits until a branch is chosen below.
        QTRY_COMPARE(env.server->requestCount(), 3);
        const QStringList expected =
            branchId ? QStringList{"/api/Students/Filter?instituteBranchId=5", "/api/Levels/filter?instituteId=12",
                                   "/api/Employees/filter?instituteId=12&typeEmployee=0"}
                     : QStringList{"/api/InstituteBranches/filter?instituteId=12", "/api/Levels/filter?instituteId=12",
                                   "/api/Employees/filter?instituteId=12&typeEmployee=0"};
        QStringList sent;
        for (const FakeRequest &request : env.server->requests())
            sent << request.path + "?" + request.rawQuery;
        // Both lists are sorted because the three loads go out together and may reach the server
        // in any order.
        sent.sort();
        QStringList wanted = expected;
        wanted.sort();
        QCOMPARE(sent, wanted);
        // Converting the pointer to bool tests whether the drop-down exists, which must be only
        // when no branch was given.
        QCOMPARE(bool(dropdown(page, "branchDropdown")), branchId == 0);

        // The markup in the second level name must appear verbatim among the items.
        QTRY_COMPARE(dropdown(page, "levelDropdown")->items(), (QStringList{"مقدماتی", "<b>پیشرفته</b>"}));
        QTRY_COMPARE(dropdown(page, "teacherDropdown")->items(), (QStringList{"علی رضایی", "نیما کامرانی"}));
        // No level is preselected, while the status drop-down starts on its default entry.
        QCOMPARE(dropdown(page, "levelDropdown")->currentIndex(), -1);
        QCOMPARE(dropdown(page, "statusDropdown")->currentText(), QStringLiteral("در حال برگزاری"));
        QCOMPARE(findNamed<QLabel>(page, "studentCountChip")->text(), QStringLiteral("۰ نفر"));
        // Still disabled because thenHoldAt(0) is holding the students answer.
        QVERIFY(!findButton(page, "chooseStudentsButton")->isEnabled());
        if (branchId == 0) {
            QTRY_COMPARE(dropdown(page, "branchDropdown")->items(), (QStringList{"مرکزی", "غرب"}));
            choose(dropdown(page, "branchDropdown"), 0);
            // Choosing the first branch (id 5) sends the single students load, and the same held
            // rule keeps its answer back.
            QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 1);
            QCOMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter")[0].rawQuery,
                     QStringLiteral("instituteBranchId=5"));
        }
        QVERIFY(!findButton(page, "chooseStudentsButton")->isEnabled());
        // Releasing the held answer delivers the ten students, and that enables the button.
        env.server->releaseHeld();
        QTRY_VERIFY(findButton(page, "chooseStudentsButton")->isEnabled());
        QCOMPARE(page->form()->branchStudents().size(), 10);
        // None of the loads may have raised an error toast.
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    // The checks in their order: the first failing one is toasted and nothing is sent.
    void checks_data()
    {
        QTest::addColumn<int>("upTo");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("toast");
        // Row names begin with the check's position. upTo is the Stage reached before saving: for
        // example, int(Branch) = 2 fills the name and branch and expects the level toast.
        QTest::newRow("1 nothing entered") << 0 << ""
                                           << "لطفاً نام کلاس را وارد کنید";
        // The whole form is filled except for a name of blanks, and the name check must still fail
        // first.
        QTest::newRow("1 blanks for a name") << int(To) << "blankName"
                                             << "لطفاً نام کلاس را وارد کنید";
        QTest::newRow("2 no branch") << int(Name) << ""
                                     << "لطفاً شعبه را انتخاب کنید";
        QTest::newRow("3 no level") << int(Branch) << ""
                                    << "لطفاً مقطع را انتخاب کنید";
        QTest::newRow("4 no teacher") << int(Level) << ""
                                      << "لطفاً استاد را انتخاب کنید";
        QTest::newRow("5 no student") << int(Teacher) << ""
                                      << "لطفاً حداقل یک دانش\u200Cآموز را انتخاب کنید";
        QTest::newRow("6 no start") << int(Students) << ""
                                    << "لطفاً تاریخ شروع را انتخاب کنید";
        QTest::newRow("7 no end") << int(Start) << ""
                                  << "لطفاً تاریخ پایان را انتخاب کنید";
        // The whole form is filled with the start after the end, so only the date-order check can
        // fail.
        QTest::newRow("9 end before start") << int(To) << "datesReversed"
                                            << "تاریخ پایان نمی\u200Cتواند قبل از تاریخ شروع باشد";
        QTest::newRow("11 no day") << int(End) << ""
                                   << "لطفاً روز کلاس را انتخاب کنید";
        QTest::newRow("12 no start time") << int(Day) << ""
                                          << "لطفاً ساعت شروع کلاس را انتخاب کنید";
        QTest::newRow("13 no end time") << int(From) << ""
                                        << "لطفاً ساعت پایان کلاس را انتخاب کنید";
        // Equal start and end times (both 9:05) must fail, because the end must be strictly later.
        QTest::newRow("end not after start") << int(To) << "equalTimes"
                                             << "ساعت پایان باید بعد از ساعت شروع باشد";
        // The empty row added by fill fails on its day, which proves every row is checked, not
        // only the first.
        QTest::newRow("second row unfilled") << int(To) << "secondRowEmpty"
                                             << "لطفاً روز کلاس را انتخاب کنید";
        // Row by row: the first row's missing end comes before the second row's missing day.
        QTest::newRow("row by row") << int(To) << "firstRowNoEnd"
                                    << "لطفاً ساعت پایان کلاس را انتخاب کنید";
    }

    void checks()
    {
        QFETCH(int, upTo);
        QFETCH(QString, variant);
        QFETCH(QString, toast);
        ClassesEnvironment env;
        // A success answer is installed so that any POST that went out would be recorded and
        // counted below.
        env.server->on("POST", "/api/Classes/add", FakeResponse::text(Added, 200, "application/json"));
        // Opened without a branch, so the branch step of fill is exercised.
        AddClassPage *page = env.open(0);
        fill(env, page, upTo, variant);
        findButton(page, "saveButton")->click();
        // Exactly one error toast, the expected one. On failure the message joins whatever toasts
        // appeared instead.
        QTRY_VERIFY2(env.app->errorToasts() == QStringList{toast}, qPrintable(env.app->errorToasts().join(" | ")));
        // Only the name failures also put an inline error on the name field; every other check
        // leaves the field without one.
        QCOMPARE(findField(page, "classNameField")->shownError(),
                 toast == "لطفاً نام کلاس را وارد کنید" ? QStringLiteral("نام کلاس را وارد کنید") : QString());
        // Waits for outstanding requests, so a late POST would be counted before the check that
        // none was sent.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/Classes/add").size(), 0);
        // A refused save never enters the saving state.
        QVERIFY(!page->isSaving());
    }

    // One request with the whole class: keys in order and case, integers, students in the
    // order they were ticked, times as HH:mm.
    void body()
    {
        ClassesEnvironment env;
        env.server->on("POST", "/api/Classes/add", FakeResponse::text(Added, 200, "application/json"));
        QFuture<QVariant> closed;
        // closed receives the page's close result. The page is opened with branch 5, so no branch
        // is chosen.
        AddClassPage *page = env.open(5, &closed);
        // A padded name with markup: the body must carry it trimmed, with the markup untouched.
        typeInto(page, "classNameField", QStringLiteral("  کلاس <b>الف</b>  "));
        QTRY_COMPARE(dropdown(page, "levelDropdown")->items().size(), 2);
        // Level index 1 and, below, teacher index 0 become LevelId 8 and EmployeeId 3 in the
        // expected body.
        choose(dropdown(page, "levelDropdown"), 1);
        QTRY_COMPARE(dropdown(page, "teacherDropdown")->items().size(), 2);
        choose(dropdown(page, "teacherDropdown"), 0);
        // The third student is ticked, then the first, which gives studentIds [3,1].
        selectStudents(*env.app, page, {2, 0});
        pickDate(*env.app, page, "startDateButton", 1403, 7, 1);
        pickDate(*env.app, page, "endDateButton", 1403, 10, 30);
        // The button shows the picked date in Persian digits, while the body carries the same date
        // with ASCII digits.
        QCOMPARE(findButton(page, "startDateButton")->text(), QStringLiteral("۱۴۰۳/۰۷/۰۱"));
        // Day index 3 fills the day of the first classTimeItems entry, and index 5 below fills the
        // second.
        choose(dropdown(timeRows(page)[0], "dayDropdown"), 3);
        // 9:05 must be sent as "09:05": hours and minutes are zero-padded.
        pickTime(*env.app, page, 0, true, 9, 5);
        pickTime(*env.app, page, 0, false, 14, 30);
        findButton(page, "addTimeButton")->click();
        QTRY_COMPARE(timeRows(page).size(), 2);
        choose(dropdown(timeRows(page)[1], "dayDropdown"), 5);
        // Midnight to 08:00 checks that a 00:00 start is kept and not treated as unset.
        pickTime(*env.app, page, 1, true, 0, 0);
        pickTime(*env.app, page, 1, false, 8, 0);
        findButton(page, "saveButton")->click();

        // On success the page closes with true, which finishes the future.
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        const QList<FakeRequest> sent = requestsTo(*env.server, "POST", "/api/Classes/add");
        QCOMPARE(sent.size(), 1);
        // Compared byte for byte, so key order, key case (InstituteBranchId beside name), integer
        // ids and classId 0 on each new time are all fixed. classStatus 0 comes from the default
        // status.
        QCOMPARE(sent[0].body,
                 QByteArray(R"({"items":[{"InstituteBranchId":5,"LevelId":8,"EmployeeId":3,"name":"کلاس <b>الف</b>",)"
                            R"("classStatus":0,"startDate":"1403/07/01","endDate":"1403/10/30","studentIds":[3,1],)"
                            R"("classTimeItems":[{"classId":0,"day":"سه شنبه","fromTime":"09:05","toTime":"14:30"},)"
                            R"({"classId":0,"day":"پنجشنبه","fromTime":"00:00","toTime":"08:00"}]}]})"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(env.app->successToasts(), QStringList{"کلاس با موفقیت اضافه شد"});
    }

    // Only the JSON true is a success; everything else keeps the page with what was entered.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("true") << Added << 200 << true << "کلاس با موفقیت اضافه شد";
        // The string "true" is not accepted; only the JSON boolean counts as success.
        QTest::newRow("true as text") << QByteArray(R"({"isSuccess": "true"})") << 200 << false << "خطا در ثبت کلاس";
        QTest::newRow("false") << QByteArray(R"({"isSuccess": false})") << 200 << false << "خطا در ثبت کلاس";
        // The server's message is toasted verbatim, markup included, in place of the generic
        // failure text.
        QTest::newRow("false with a message") << QByteArray(R"({"isSuccess": false, "message": "نام <i>تکراری</i>"})")
                                              << 200 << false << "نام <i>تکراری</i>";
        // A JSON array is not the object the page expects, so the format-failure text is toasted.
        QTest::newRow("a list") << QByteArray("[1]") << 200 << false << QString::fromUtf8(FormatFailure::Text);
        // On a 500 the message field of the error body is toasted.
        QTest::newRow("500") << QByteArray(R"({"message": "خطای سرور"})") << 500 << false << "خطای سرور";
    }

    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, closes);
        QFETCH(QString, toast);
        ClassesEnvironment env;
        env.server->on("POST", "/api/Classes/add", FakeResponse::text(answer, status, "application/json"));
        QFuture<QVariant> closed;
        AddClassPage *page = env.open(0, &closed);
        // Fills the whole form; the page was opened without a branch, so fill chooses one.
        fill(env, page, To);
        findButton(page, "saveButton")->click();
        // Exactly the one expected toast, whatever its kind.
        QTRY_COMPARE(env.app->toasts(), QStringList{toast});
        if (closes) {
            QTRY_VERIFY(closed.isFinished());
            QCOMPARE(closed.result(), QVariant(true));
            return;
        }
        // Waits for the loading indicator to end before checking what the page kept.
        QTRY_VERIFY(!page->findChild<FormBody *>()->isLoading());
        QVERIFY(!closed.isFinished());
        // The name is kept exactly as typed, padding included, even though the body test shows it
        // is sent trimmed.
        QCOMPARE(findField(page, "classNameField")->lineEdit()->text(), QStringLiteral("  کلاس الف  "));
        QCOMPARE(selectedIds(page), (QStringList{"3", "1"}));
        // Still one time row, so a failed save neither adds nor drops rows.
        QCOMPARE(timeRows(page).size(), 1);
        // The user may save again.
        findButton(page, "saveButton")->click();
        // A second save sends a second POST, so the failure left the page able to save.
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/Classes/add").size(), 2);
    }

    // A late answer for a branch no longer chosen never fills the list.
    void branchRace()
    {
        ClassesEnvironment env;
        // Counts the students requests so that only the first one is delayed.
        std::atomic<int> calls{0};
        env.server->on("GET", "/api/Students/Filter", [&calls](const FakeRequest &request) {
            // fetch_add returns the old value, so only the first request sees 0 and answers after
            // 400 ms.
            const bool first = calls.fetch_add(1) == 0;
            // Branch 5 gets its ten students; any other branch gets an empty array.
            const Json students = request.queryValue("instituteBranchId") == "5" ? branchFiveStudents() : Json::array();
            return first ? FakeResponse::json(students).withDelay(400) : FakeResponse::json(students);
        });
        // Counts the answers with this method, path and status that reach the app.
        AnswerLog answers(QStringLiteral("GET /api/Students/Filter: 200"));
        AddClassPage *page = env.open(0);
        QTRY_COMPARE(dropdown(page, "branchDropdown")->items().size(), 2);
        choose(dropdown(page, "branchDropdown"), 0); // held back
        choose(dropdown(page, "branchDropdown"), 1); // answers at once, with nobody
        // Both answers have arrived: first the empty answer for branch 1, then the delayed one for
        // branch 5.
        QTRY_COMPARE(answers.count(), 2);
        // One more event-loop turn lets the late answer's handling run before the checks.
        QCoreApplication::processEvents();
        // The late branch-5 answer is dropped because branch 1 is now the current choice.
        QVERIFY(page->form()->branchStudents().isEmpty());
        QVERIFY(!findButton(page, "chooseStudentsButton")->isEnabled());

        // Choosing a branch empties the selection and asks again, also for the same branch.
        choose(dropdown(page, "branchDropdown"), 0);
        QTRY_COMPARE(page->form()->branchStudents().size(), 10);
        selectStudents(*env.app, page, {0, 1});
        QCOMPARE(selectedIds(page), (QStringList{"1", "2"}));
        // Choosing the same branch again still clears the selection and the list, and sends
        // another request.
        choose(dropdown(page, "branchDropdown"), 0);
        QVERIFY(page->selectedStudents().isEmpty());
        QVERIFY(page->form()->branchStudents().isEmpty());
        QTRY_COMPARE(page->form()->branchStudents().size(), 10);
        QCOMPARE(findNamed<QLabel>(page, "studentCountChip")->text(), QStringLiteral("۰ نفر"));
        QVERIFY(waitForRoadsIdle());
        // Four loads in all: branch 5, branch 1, then branch 5 twice.
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 4);
    }

    // Two presses, a late load clearing the shared flag and a back request during the save:
    // one POST, the indicator stays, the page stays.
    void doubleSubmit()
    {
        ClassesEnvironment env;
        // The POST is delayed 500 ms, so the later presses, calls and loads happen while it is in
        // flight.
        env.server->on("POST", "/api/Classes/add", FakeResponse::text(Added, 200, "application/json").withDelay(500));
        QFuture<QVariant> closed;
        AddClassPage *page = env.open(0, &closed);
        fill(env, page, To);
        // Replaces the handler: students loads from here answer empty after 100 ms.
        env.server->on("GET", "/api/Students/Filter", FakeResponse::json(Json::array()).withDelay(100));
        AnswerLog lateLoad(QStringLiteral("GET /api/Students/Filter: 200"));
        // A branch choice just before the save: its answer ends while the add runs.
        choose(dropdown(page, "branchDropdown"), 1);
        QCOMPARE(env.app->navigator()->depth(), 2);
        auto *save = findButton(page, "saveButton");
        auto *body = page->findChild<FormBody *>();
        // Students were emptied by the choice: pick branch 5 again, then save at once.
        env.server->on("GET", "/api/Students/Filter", FakeResponse::json(branchFiveStudents()));
        choose(dropdown(page, "branchDropdown"), 0);
        QTRY_COMPARE(page->form()->branchStudents().size(), 10);
        selectStudents(*env.app, page, {0});
        // The next load answers after 100 ms, well within the 500 ms the POST takes.
        env.server->on("GET", "/api/Students/Filter", FakeResponse::json(branchFiveStudents()).withDelay(100));
        save->click();
        // The save passed its checks and its POST is in flight.
        QTRY_VERIFY(page->isSaving());
        // The late load, started after the save, ends while it runs.
        page->_loadStudents(5);
        // A second press and a direct add() call during the save must not send another POST.
        save->click();
        page->add();
        // A back request during the save must be refused; a later check shows the page still on
        // top.
        env.app->navigator()->maybePop();
        QTRY_COMPARE(lateLoad.count(), 2);
        QCoreApplication::processEvents();
        // The late load ending must clear neither the saving state nor the body's loading
        // indicator, which the load and the save share.
        QVERIFY(page->isSaving());
        QVERIFY(body->isLoading());
        save->click();
        env.app->navigator()->maybePop();
        // Still on top after a second back request.
        QCOMPARE(topPageName(env.app->navigator()), QStringLiteral("AddClassPage"));
        // The single save then completes and closes the page with true.
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        QVERIFY(waitForRoadsIdle());
        // One POST in all, despite the extra presses and the add() call.
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/Classes/add").size(), 1);
    }

    // The picker works on a copy: cancel and a tap outside keep the page's selection.
    void selectorKeepsTheSelectionUnlessConfirmed_data()
    {
        QTest::addColumn<bool>("tapOutside");
        QTest::newRow("cancel") << false;
        QTest::newRow("tap outside") << true;
    }

    void selectorKeepsTheSelectionUnlessConfirmed()
    {
        QFETCH(bool, tapOutside);
        ClassesEnvironment env;
        AddClassPage *page = env.open(5);
        // Selects the second student, id 2, on the page.
        selectStudents(*env.app, page, {1});
        // With a selection, the button shows its edit caption.
        QCOMPARE(findButton(page, "chooseStudentsButton")->text(), QStringLiteral("ویرایش دانش\u200Cآموزان"));
        findButton(page, "chooseStudentsButton")->click();
        QTRY_VERIFY(overlay<StudentSelectorDialog>(*env.app));
        auto *dialog = overlay<StudentSelectorDialog>(*env.app);
        QCOMPARE(findNamed<QLabel>(dialog->form(), "selectionChip")->text(), QStringLiteral("۱ نفر"));
        // Row 1 (the selected id 2) is unticked and row 4 (id 5) is ticked. The count stays at
        // one, and the dialog's copy now holds id 5.
        clickStudentRow(dialog->list(), 1);
        clickStudentRow(dialog->list(), 4);
        QCOMPARE(findNamed<QLabel>(dialog->form(), "selectionChip")->text(), QStringLiteral("۱ نفر"));
        QCOMPARE(dialog->selection().first().studentId, 5);
        // A click at (2, 2) on the form's parent lands outside the dialog form.
        if (tapOutside)
            QTest::mouseClick(dialog->form()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        else
            findButton(dialog->form(), "selectorCancel")->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        // An answer reaches the page through the event loop: give it the turns it would take.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        // The page still holds id 2, not the copy's id 5.
        QCOMPARE(selectedIds(page), QStringList{"2"});
    }

    // The list of students never scrolls sideways: each row is as wide as the view, whether or
    // not the list (or the dialog, on a short window) scrolls down.
    void selectorRowsFitTheirView_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("900x500") << QSize(900, 500);
        // The smallest size, short enough that the dialog itself may scroll as well as the list.
        QTest::newRow("a 1366x768 laptop at 150 %") << QSize(895, 472);
    }
    void selectorRowsFitTheirView()
    {
        QFETCH(QSize, window);
        ClassesEnvironment env;
        // Resized before the page opens, so the dialog is laid out at this size.
        env.app->window()->resize(window);
        AddClassPage *page = env.open(5);
        findButton(page, "chooseStudentsButton")->click();
        QTRY_VERIFY(overlay<StudentSelectorDialog>(*env.app));
        auto *dialog = overlay<StudentSelectorDialog>(*env.app);
        QListView *rows = dialog->list()->rows();
        // Ten students: more than the list shows at once.
        QTRY_VERIFY(rows->verticalScrollBar()->isVisible());
        // The first row must match the viewport's width, which shrinks when the vertical bar
        // appears.
        QTRY_COMPARE(rows->visualRect(rows->model()->index(0, 0)).width(), rows->viewport()->width());
        QCOMPARE(rows->horizontalScrollBar()->maximum(), 0);
        // Every horizontal bar inside the dialog, not only the list's, must be hidden or have
        // nothing to scroll. The failure message names the bar's parent.
        for (const QScrollBar *bar : dialog->form()->findChildren<QScrollBar *>()) {
            if (bar->orientation() == Qt::Horizontal)
                QVERIFY2(!bar->isVisible() || bar->maximum() == 0, qPrintable(bar->parentWidget()->objectName()));
        }
        findButton(dialog->form(), "selectorCancel")->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
    }

    // Search by name + " " + lastName and by userName; select all adds the shown once;
    // remove all clears the hidden too; a hidden selected student stays selected.
    void selectorSearchAndBulkButtons()
    {
        ClassesEnvironment env;
        AddClassPage *page = env.open(5);
        selectStudents(*env.app, page, {1});
        findButton(page, "chooseStudentsButton")->click();
        QTRY_VERIFY(overlay<StudentSelectorDialog>(*env.app));
        auto *dialog = overlay<StudentSelectorDialog>(*env.app);
        StudentPickList *list = dialog->list();
        // The count label counts all ten students before any search.
        QCOMPARE(list->countText(), QStringLiteral("۱۰ دانش\u200Cآموز"));

        const auto shownIds = [list] {
            QList<int> ids;
            for (const StudentList &s : list->shown())
                ids << s.studentId;
            return ids;
        };
        // Surrounding spaces are ignored, and the query matches name, a space and lastName as one
        // string.
        searchFor(list, QStringLiteral("  رضا نام5 "));
        QCOMPARE(shownIds(), QList<int>{5});
        // Case is ignored, and both ids 1 and 10 match, so userName is matched by containment, not
        // by equality.
        searchFor(list, QStringLiteral("USER1"));
        QCOMPARE(shownIds(), (QList<int>{1, 10}));
        QCOMPARE(list->countText(), QStringLiteral("۲ دانش\u200Cآموز"));
        searchFor(list, QStringLiteral("ali"));
        QCOMPARE(shownIds(), QList<int>{3});

        // Three of ten shown: "انتخاب همه" adds those three, none twice; the hidden one stays.
        searchFor(list, QStringLiteral("رضا"));
        QCOMPARE(shownIds(), (QList<int>{1, 5, 9}));
        // Pressed twice to prove the shown students are not added a second time.
        findButton(dialog, "selectAllButton")->click();
        findButton(dialog, "selectAllButton")->click();
        QList<int> selected;
        for (const StudentList &s : dialog->selection())
            selected << s.studentId;
        // Order is kept: the earlier selection (id 2) comes first, then the shown ones in list
        // order.
        QCOMPARE(selected, (QList<int>{2, 1, 5, 9}));
        QCOMPARE(findNamed<QLabel>(dialog->form(), "selectionChip")->text(), QStringLiteral("۴ نفر"));
        // The first shown row is drawn ticked.
        QCOMPARE(list->rows()->model()->index(0, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));

        searchFor(list, QStringLiteral("nobody"));
        QVERIFY(list->showsEmpty());
        QCOMPARE(list->countText(), QStringLiteral("۰ دانش\u200Cآموز"));
        // Nothing is shown, so select all is disabled, while remove all still works and also
        // clears hidden selections.
        QVERIFY(!findButton(dialog, "selectAllButton")->isEnabled());
        findButton(dialog, "removeAllButton")->click();
        QVERIFY(dialog->selection().isEmpty());
        // With nothing selected, remove all is disabled too.
        QVERIFY(!findButton(dialog, "removeAllButton")->isEnabled());

        // A selected student hidden by the search is still selected after the confirmation.
        list->searchBox()->clearButton()->click();
        // Clearing the search shows all ten again, and row 6 is id 7.
        clickStudentRow(list, 6);
        // This search hides id 7 before the confirmation, and the selection must survive it.
        searchFor(list, QStringLiteral("سارا"));
        findButton(dialog->form(), "selectorConfirm")->click();
        QTRY_COMPARE(selectedIds(page), QStringList{"7"});
        QCOMPARE(findNamed<QLabel>(page, "studentCountChip")->text(), QStringLiteral("۱ نفر"));
        // A selected row is removed from the page by its own button.
        QTRY_COMPARE(page->findChildren<QWidget *>("selectedStudentRow").size(), 1);
        // The only row's remove button empties the page's selection, and the button returns to its
        // choose caption.
        findButton(page, "removeStudentButton")->click();
        QVERIFY(page->selectedStudents().isEmpty());
        QCOMPARE(findButton(page, "chooseStudentsButton")->text(), QStringLiteral("انتخاب دانش\u200Cآموزان"));
    }

    void selectorRefusesAnEmptyBranch()
    {
        ClassesEnvironment env;
        // Opened with branch 6, whose students load brings back no students.
        AddClassPage *page = env.open(6);
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 1);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!findButton(page, "chooseStudentsButton")->isEnabled());
        // Called directly because the disabled button can't be clicked. It must still refuse with
        // a toast and open no overlay.
        page->_showStudentSelector();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"دانش\u200Cآموزی برای این شعبه وجود ندارد"});
        QVERIFY(!env.app->navigator()->topOverlay());
    }

    // Delete icons from the second row; removing the middle row; times shown en-US; the
    // picker opens at the clock's time also on a row that has one.
    void rows()
    {
        ClassesEnvironment env;
        AddClassPage *page = env.open(5);
        QCOMPARE(timeRows(page).size(), 1);
        // The first row has no delete button, so at least one row always remains.
        QVERIFY(!findButton(timeRows(page)[0], "deleteTimeButton"));
        findButton(page, "addTimeButton")->click();
        findButton(page, "addTimeButton")->click();
        QList<QWidget *> shown = timeRows(page);
        QCOMPARE(shown.size(), 3);
        QVERIFY(findButton(shown[1], "deleteTimeButton") && findButton(shown[2], "deleteTimeButton"));
        choose(dropdown(shown[2], "dayDropdown"), 6);
        pickTime(*env.app, page, 2, true, 18, 0);
        // 18:00 is shown in 12-hour en-US form, wrapped in bidi isolate marks for the
        // right-to-left page.
        QCOMPARE(findButton(timeRows(page)[2], "fromTimeButton")->text(), QStringLiteral("\u20666:00 PM\u2069"));
        // Without a picked end time, the button keeps its placeholder.
        QCOMPARE(findButton(timeRows(page)[2], "toTimeButton")->text(), QStringLiteral("تا ساعت"));

        // Deleting the middle row moves the third row's day and time to index 1, in both the
        // widgets and the form's timeItems.
        findButton(timeRows(page)[1], "deleteTimeButton")->click();
        QTRY_COMPARE(timeRows(page).size(), 2);
        QCOMPARE(page->form()->timeItems().size(), 2);
        QCOMPARE(page->form()->timeItems()[1].day, QStringLiteral("جمعه"));
        QCOMPARE(page->form()->timeItems()[1].fromTime, std::optional<QTime>(QTime(18, 0)));
        QCOMPARE(dropdown(timeRows(page)[1], "dayDropdown")->currentText(), QStringLiteral("جمعه"));
        QCOMPARE(dropdown(timeRows(page)[1], "dayDropdown")->items(),
                 (QStringList{"شنبه", "یکشنبه", "دوشنبه", "سه\u200Cشنبه", "چهارشنبه", "پنجشنبه", "جمعه"}));

        // The clock says 18:00:40; the row holds 18:00 already, a picker on another row too.
        env.tuning->wallClock = [] { return QDateTime(QDate(2024, 9, 22), QTime(7, 45, 10)); };
        findButton(timeRows(page)[1], "fromTimeButton")->click();
        QTRY_VERIFY(overlay<TimePickerDialog>(*env.app));
        // The picker opens at the clock's hour and minute with the seconds dropped, not at the
        // row's 18:00.
        QCOMPARE(overlay<TimePickerDialog>(*env.app)->selectedTime(), QTime(7, 45));
        findButton(overlay<TimePickerDialog>(*env.app), "timePickerCancel")->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        // Cancelling leaves the row's time untouched.
        QCOMPARE(page->form()->timeItems()[1].fromTime, std::optional<QTime>(QTime(18, 0)));
    }

    // As a user would: the hub's classes card, the form, the save, back on the hub.
    void fromTheHub()
    {
        ClassesEnvironment env;
        env.server->on("POST", "/api/Classes/add", FakeResponse::text(Added, 200, "application/json"));
        // A hub for institute 12; its classes card's add button must open AddClassPage with that
        // institute and no branch.
        auto *hub = new ShowMenuListPage(12);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("classesCard"), "addButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddClassPage"));
        // The static_cast relies on topPageName having confirmed the page type just above.
        auto *page = static_cast<AddClassPage *>(env.app->navigator()->topPage());
        QCOMPARE(page->branchId, 0);
        QCOMPARE(page->instituteId, 12);
        fill(env, page, To);
        findButton(page, "saveButton")->click();
        // A successful save pops back to the hub.
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowMenuListPage"));
        const QList<FakeRequest> sent = requestsTo(*env.server, "POST", "/api/Classes/add");
        QCOMPARE(sent.size(), 1);
        // Only the ids and the trimmed name are checked. The index choices in fill give LevelId 7
        // and EmployeeId 4.
        const Json item = sent[0].json()["items"][0];
        QCOMPARE(item["InstituteBranchId"], Json(5));
        QCOMPARE(item["LevelId"], Json(7));
        QCOMPARE(item["EmployeeId"], Json(4));
        QCOMPARE(item["name"], Json("کلاس الف"));
        QCOMPARE(env.app->successToasts(), QStringList{"کلاس با موفقیت اضافه شد"});
    }
};

// Generates main for this test class; the moc include is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(AddClassTest)
#include "tst_addclass.moc"
