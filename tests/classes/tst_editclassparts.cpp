/*
 * Tests the two sections of the edit-class page that change through their own requests: the
 * class's students and its weekly times. Each test opens the editor in a fresh
 * EditClassEnvironment, acts on rows and overlays by object name, and checks the recorded
 * requests, the toasts, and the rows rebuilt after a reread. The fake server answers the members
 * and times reads from the shared roster, so a test that writes the roster before a change makes
 * the next reread show the new state. The helpers in the anonymous namespace read row texts, count
 * requests, and drive the student selector and the time picker.
 */
#include "ClassesFixture.h"

#include <QToolButton>

#include "Component/ClampedLabel.h"
#include "Platform/BidiText.h"

namespace {

// Gives one entry per row named `rowName`, and "-" for a row that lacks the named label, so every
// row keeps its place. For example, studentRows expects "-" for the second member's user name.
QStringList texts(QWidget *page, const char *rowName, const char *labelName)
{
    QStringList found;
    for (QWidget *row : page->findChildren<QWidget *>(QString::fromLatin1(rowName))) {
        auto *label = row->findChild<ClampedLabel *>(QString::fromLatin1(labelName));
        found << (label ? label->text() : QStringLiteral("-"));
    }
    return found;
}

QWidget *rowAt(QWidget *page, const char *rowName, int index)
{
    // `value` yields nullptr past the last row instead of indexing beyond the list.
    return page->findChildren<QWidget *>(QString::fromLatin1(rowName)).value(index);
}

int sent(const FakeServer &server, const QString &method, const QString &path)
{
    return int(requestsTo(server, method, path).size());
}

// The paths of the two rereads that follow a change to the students or to the times.
const QString StudentsFilter = QStringLiteral("/api/ClassStudents/filter");
const QString TimesFilter = QStringLiteral("/api/ClassTimes/filter");

// The server adds the member, as the real one does, and says so.
void acceptAdds(EditClassEnvironment &env)
{
    // The handler captures its own shared_ptr to the roster, so its writes and the test's writes
    // land in the same data.
    const std::shared_ptr<ClassRoster> roster = env.roster;
    env.server->on("POST", "/api/ClassStudents/add", [roster](const FakeRequest &request) {
        const Json item = request.json()["items"][0];
        Json students = roster->read(&ClassRoster::students);
        const int id = item["studentId"].get<int>();
        // The new member gets id 100 + studentId in class 21, with a fresh student record in
        // branch 5. Adding student 3 therefore makes member 103.
        students.push_back(classStudentJson(100 + id, 21, id, studentJson(id, 5, "تازه", "وارد", "new")));
        roster->write(&ClassRoster::students, students);
        return FakeResponse::json({{"isSuccess", true}});
    });
}

// Returns nullptr instead of failing, so the caller's QVERIFY reports the problem. That happens
// when the add button is missing or disabled, or when the selector or its rows do not show within
// 3000 ms.
StudentSelectorDialog *openSelector(TestApp &app, EditClassPage *page)
{
    QAbstractButton *add = findButton(page, "addStudentButton");
    if (!add || !add->isEnabled())
        return nullptr;
    add->click();
    if (!QTest::qWaitFor([&app] { return bool(overlay<StudentSelectorDialog>(app)); }, 3000))
        return nullptr;
    auto *dialog = overlay<StudentSelectorDialog>(app);
    // The rows must be visible, not only the dialog, because tests click them straight away.
    if (!QTest::qWaitFor([dialog] { return dialog->list()->rows()->isVisible(); }, 3000))
        return nullptr;
    return dialog;
}

ClassTimeDialog *timeDialog(TestApp &app)
{
    return overlay<ClassTimeDialog>(app);
}

// Picks a time with the dialog's start or end button; waits until the dialog holds it.
void pickDialogTime(TestApp &app, ClassTimeDialog *dialog, bool isFrom, int hour, int minute)
{
    // The hour index equals the hour and the minute index equals the minute, as in the picker's
    // own test.
    findButton(dialog, isFrom ? "timeDialogFrom" : "timeDialogTo")->click();
    QTRY_VERIFY(overlay<TimePickerDialog>(app));
    auto *picker = overlay<TimePickerDialog>(app);
    picker->findChild<QComboBox *>("timePickerHour")->setCurrentIndex(hour);
    picker->findChild<QComboBox *>("timePickerMinute")->setCurrentIndex(minute);
    findButton(picker, "timePickerConfirm")->click();
    // Confirming closes the picker and leaves the time dialog on top again; then the chosen side
    // must hold exactly the time that was set.
    QTRY_COMPARE(timeDialog(app), dialog);
    QTRY_COMPARE(isFrom ? dialog->fromTime() : dialog->toTime(), std::optional<QTime>(QTime(hour, minute)));
}

} // namespace

class EditClassPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Students --------------------------------------------------------------------------

    void studentRows()
    {
        EditClassEnvironment env;
        EditClassPage *page = env.openEditor();
        // The fixture's class has two members, and the count chip shows that number in Persian
        // digits.
        QCOMPARE(findNamed<QLabel>(page, "studentCountChip")->text(), QStringLiteral("۲ نفر"));
        // The first member has its student record, so its name and user name are wrapped in an
        // isolate. The second member has no student record, so it shows a fallback name with its
        // number and no user name.
        QCOMPARE(texts(page, "classStudentRow", "classStudentName"),
                 (QStringList{"\u2068رضا نام1\u2069", "دانش\u200Cآموز ۴۲"}));
        QCOMPARE(texts(page, "classStudentRow", "classStudentUserName"), (QStringList{"\u2068user1\u2069", "-"}));
        QVERIFY(findButton(page, "addStudentButton")->isEnabled());
    }

    // The question names the student's first name, or "this student"; only "حذف" sends, and a
    // done removal reads the members again.
    void removingAStudent_data()
    {
        // `row` picks the member, `message` is the question expected once isolates are stripped,
        // and `classStudentId` is the id the DELETE must carry.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("classStudentId");
        QTest::newRow("with the student") << 0 << "آیا از حذف رضا از کلاس اطمینان دارید؟" << 11;
        QTest::newRow("without it") << 1 << "آیا از حذف این دانش\u200Cآموز از کلاس اطمینان دارید؟" << 12;
    }
    void removingAStudent()
    {
        QFETCH(int, row);
        QFETCH(QString, message);
        QFETCH(int, classStudentId);
        EditClassEnvironment env;
        env.server->on("DELETE", "/api/ClassStudents/delete", FakeResponse::json({{"isSuccess", true}}));
        EditClassPage *page = env.openEditor();
        const int reads = sent(*env.server, "GET", StudentsFilter);
        findButton(rowAt(page, "classStudentRow", row), "deleteClassStudentButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmCancel"));
        QCOMPARE(env.app->navigator()->topOverlay()->findChild<QLabel *>("confirmTitle")->text(),
                 QStringLiteral("حذف دانش\u200Cآموز"));
        // Isolates are stripped so the comparison covers the words only.
        QCOMPARE(BidiText::withoutIsolates(
                     env.app->navigator()->topOverlay()->findChild<QLabel *>("confirmMessage")->text()),
                 message);
        // Cancel closes the question without sending any DELETE.
        overlayButton(*env.app, "confirmCancel")->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        QCOMPARE(sent(*env.server, "DELETE", "/api/ClassStudents/delete"), 0);

        findButton(rowAt(page, "classStudentRow", row), "deleteClassStudentButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        // The roster is changed before confirming, so the reread after the removal returns one
        // member, which proves the list was read again.
        env.roster->write(&ClassRoster::students, Json::array({classStudentJson(11, 21, 1)}));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(sent(*env.server, "DELETE", "/api/ClassStudents/delete"), 1);
        // The body carries the member's own id (11 or 12), not the student's id.
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/ClassStudents/delete")[0].json(),
                 (Json{{"classStudentIds", Json::array({classStudentId})}}));
        QTRY_COMPARE(sent(*env.server, "GET", StudentsFilter), reads + 1);
        // The one member left has no student record, so it shows the fallback name.
        QTRY_COMPARE(texts(page, "classStudentRow", "classStudentName"), QStringList{"دانش\u200Cآموز ۱"});
        QCOMPARE(env.app->successToasts(), QStringList{"دانش\u200Cآموز از کلاس حذف شد"});
        // The section stops being busy once the reread has answered.
        QTRY_VERIFY(!page->studentsBusy());
    }

    // Members are greyed and inert; a press on another student closes the selector and adds
    // that one with five empty scores, then the members are read again.
    void addingAStudent()
    {
        EditClassEnvironment env;
        acceptAdds(env);
        EditClassPage *page = env.openEditor();
        const int reads = sent(*env.server, "GET", StudentsFilter);
        StudentSelectorDialog *dialog = openSelector(*env.app, page);
        QVERIFY(dialog);
        // The selector lists the ten students of branch 5.
        QCOMPARE(dialog->list()->countText(), QStringLiteral("۱۰ دانش\u200Cآموز"));
        QAbstractItemModel *rows = dialog->list()->rows()->model();
        // Row 0 is already a member and is not enabled; row 2 is not a member.
        QVERIFY(!(rows->flags(rows->index(0, 0)) & Qt::ItemIsEnabled));
        QVERIFY(rows->flags(rows->index(2, 0)) & Qt::ItemIsEnabled);
        // A click on a member row does nothing: after pending events run, the selector is still on
        // top.
        clickStudentRow(dialog->list(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(overlay<StudentSelectorDialog>(*env.app), dialog);

        // Row 2 is student 3, as the body shows, and the five score fields are sent as empty
        // strings.
        clickStudentRow(dialog->list(), 2);
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        QTRY_COMPARE(sent(*env.server, "POST", "/api/ClassStudents/add"), 1);
        QCOMPARE(
            requestsTo(*env.server, "POST", "/api/ClassStudents/add")[0].body,
            QByteArray(
                R"({"items":[{"classId":21,"studentId":3,"mark":"","final":"","quiz":"","homework":"","activity":""}]})"));
        // acceptAdds has written the new member into the roster, so the reread brings back three
        // members.
        QTRY_COMPARE(sent(*env.server, "GET", StudentsFilter), reads + 1);
        QTRY_COMPARE(page->classStudents().size(), 3);
        QCOMPARE(findNamed<QLabel>(page, "studentCountChip")->text(), QStringLiteral("۳ نفر"));
        QCOMPARE(env.app->successToasts(), QStringList{"دانش\u200Cآموز با موفقیت به کلاس اضافه شد"});
        QTRY_VERIFY(findButton(page, "addStudentButton")->isEnabled());

        // The new member is a member in the next opening.
        dialog = openSelector(*env.app, page);
        QVERIFY(dialog);
        rows = dialog->list()->rows()->model();
        // Row 2 is now a member and disabled, and closing the selector sends no further add.
        QVERIFY(!(rows->flags(rows->index(2, 0)) & Qt::ItemIsEnabled));
        findButton(dialog->form(), "selectorClose")->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        QCOMPARE(sent(*env.server, "POST", "/api/ClassStudents/add"), 1);
    }

    void aRefusedAddKeepsTheList()
    {
        EditClassEnvironment env;
        env.server->on("POST", "/api/ClassStudents/add",
                       FakeResponse::json({{"isSuccess", false}, {"message", "این دانش آموز عضو کلاس است"}}));
        EditClassPage *page = env.openEditor();
        const int reads = sent(*env.server, "GET", StudentsFilter);
        StudentSelectorDialog *dialog = openSelector(*env.app, page);
        QVERIFY(dialog);
        // The refusal's message is shown and the members are not read again, so the list keeps its
        // two rows.
        clickStudentRow(dialog->list(), 3);
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"این دانش آموز عضو کلاس است"});
        QTRY_VERIFY(!page->studentsBusy());
        QCOMPARE(sent(*env.server, "GET", StudentsFilter), reads);
        QCOMPARE(page->classStudents().size(), 2);
        QVERIFY(findButton(page, "addStudentButton")->isEnabled());
    }

    // From the add until its reload has answered, the section takes no second change.
    void aHeldBackReloadKeepsTheSectionBusy()
    {
        EditClassEnvironment env;
        acceptAdds(env);
        EditClassPage *page = env.openEditor();
        const int reads = sent(*env.server, "GET", StudentsFilter);
        // Registered after the editor opened, this held answer only affects the reread that
        // follows the add, holding it back until `releaseHeld`.
        env.server->on("GET", StudentsFilter,
                       FakeResponse::held(QByteArray::fromStdString(Json::array({classStudentJson(11, 21, 1)}).dump()),
                                          0, true, "application/json"));
        StudentSelectorDialog *dialog = openSelector(*env.app, page);
        QVERIFY(dialog);
        clickStudentRow(dialog->list(), 2);
        QTRY_COMPARE(sent(*env.server, "GET", StudentsFilter), reads + 1);
        // The page itself is not loading, yet the students section stays busy while its reread is
        // held, with add and delete disabled.
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->studentsBusy());
        QVERIFY(!findButton(page, "addStudentButton")->isEnabled());
        QVERIFY(!findButton(rowAt(page, "classStudentRow", 0), "deleteClassStudentButton")->isEnabled());
        env.server->releaseHeld();
        QTRY_VERIFY(!page->studentsBusy());
        QVERIFY(findButton(page, "addStudentButton")->isEnabled());
        // The held answer had one member, so the section shows one member.
        QCOMPARE(page->classStudents().size(), 1);
    }

    // Adding needs the branch's students and the class's members as read.
    void whenAddingWaits_data()
    {
        // `branch` sets the class's branch, `membersStatus` the status of the members read, and
        // `enabled` whether adding should become possible.
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("membersStatus");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both read") << 5 << 200 << true;
        // With branch 6 the add button stays off, and no error toast is raised.
        QTest::newRow("a branch without students") << 6 << 200 << false;
        QTest::newRow("the members failed") << 5 << 500 << false;
    }
    void whenAddingWaits()
    {
        QFETCH(int, branch);
        QFETCH(int, membersStatus);
        EditClassEnvironment env;
        // Only the failing row replaces the members answer; a 500 leaves adding off and raises one
        // error toast.
        if (membersStatus != 200)
            env.server->on("GET", StudentsFilter, FakeResponse::json({{"message", "خطا"}}, membersStatus));
        Json json = classJson();
        json["instituteBranchId"] = branch;
        EditClassPage *page = env.openEditor(classRecord(json));
        QTEST(findButton(page, "addStudentButton")->isEnabled(), "enabled");
        // Exactly one error toast comes from the failed members read, and none otherwise.
        QCOMPARE(env.app->errorToasts().size(), membersStatus == 200 ? 0 : 1);
    }

    // ---- Weekly times ----------------------------------------------------------------------

    void timeRowsAsStored()
    {
        EditClassEnvironment env;
        EditClassPage *page = env.openEditor();
        QCOMPARE(findNamed<QLabel>(page, "classTimeCountChip")->text(), QStringLiteral("۲ زمان"));
        QCOMPARE(texts(page, "classTimeRow", "classTimeDay"), (QStringList{"شنبه", QStringLiteral("سه\u200cشنبه")}));
        // The range text uses the stored strings as they are, so the seconds of 18:00:00 still
        // show.
        QCOMPARE(texts(page, "classTimeRow", "classTimeRange"),
                 (QStringList{"16:00 تا 17:30", "18:00:00 تا 19:30:00"}));
        // The empty-state widget exists only when there are no times.
        QVERIFY(!findNamed<QWidget>(page, "noClassTimes"));

        EditClassEnvironment none;
        // With an empty times list, the chip counts 0 and the empty-state text appears.
        none.roster->write(&ClassRoster::times, Json::array());
        page = none.openEditor();
        QCOMPARE(findNamed<QLabel>(page, "classTimeCountChip")->text(), QStringLiteral("۰ زمان"));
        QCOMPARE(findNamed<QLabel>(page, "noClassTimesText")->text(),
                 QStringLiteral("هنوز زمانی برای کلاس ثبت نشده است"));
    }

    // The add dialog's checks, shown as toasts while it stays open.
    void addDialogChecks_data()
    {
        QTest::addColumn<QList<int>>("times"); // from h, m, then to h, m; shorter: fewer chosen
        QTest::addColumn<QString>("toast");
        // Each check is reached only when the earlier ones pass: first no start, then no end, then
        // an end not later than the start.
        QTest::newRow("none") << QList<int>{} << "لطفاً ساعت شروع را انتخاب کنید";
        QTest::newRow("start only") << QList<int>{9, 0} << "لطفاً ساعت پایان را انتخاب کنید";
        QTest::newRow("equal") << QList<int>{9, 0, 9, 0} << "ساعت پایان باید بعد از ساعت شروع باشد";
        // An end after midnight is not read as the next day: 01:00 is earlier than 23:00, so it
        // fails the same check.
        QTest::newRow("over midnight") << QList<int>{23, 0, 1, 0} << "ساعت پایان باید بعد از ساعت شروع باشد";
    }
    void addDialogChecks()
    {
        QFETCH(QList<int>, times);
        QFETCH(QString, toast);
        EditClassEnvironment env;
        EditClassPage *page = env.openEditor();
        findButton(page, "addClassTimeButton")->click();
        QTRY_VERIFY(timeDialog(*env.app));
        ClassTimeDialog *dialog = timeDialog(*env.app);
        // The dialog opens 450 wide, with the first day chosen and the start button showing its
        // prompt instead of a time.
        QCOMPARE(dialog->form()->width(), 450);
        QCOMPARE(dropdown(dialog, "timeDialogDay")->currentText(), QStringLiteral("شنبه"));
        QCOMPARE(findButton(dialog, "timeDialogFrom")->text(), QStringLiteral("از ساعت"));
        // Picks only as many times as the row lists, so shorter rows leave the end, or both times,
        // unset.
        if (times.size() >= 2)
            pickDialogTime(*env.app, dialog, true, times[0], times[1]);
        if (times.size() >= 4)
            pickDialogTime(*env.app, dialog, false, times[2], times[3]);
        findButton(dialog->form(), "timeDialogConfirm")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // A failed check keeps the dialog open and sends no add.
        QCOMPARE(timeDialog(*env.app), dialog);
        QCOMPARE(sent(*env.server, "POST", "/api/ClassTimes/add"), 0);
    }

    // A good time closes the dialog first: a second press sends nothing more.
    void addingATime()
    {
        EditClassEnvironment env;
        env.server->on("POST", "/api/ClassTimes/add", FakeResponse::json({{"isSuccess", true}}));
        EditClassPage *page = env.openEditor();
        const int reads = sent(*env.server, "GET", TimesFilter);
        findButton(page, "addClassTimeButton")->click();
        QTRY_VERIFY(timeDialog(*env.app));
        ClassTimeDialog *dialog = timeDialog(*env.app);
        // Index 3 of the day list is the day sent in the body below.
        choose(dropdown(dialog, "timeDialogDay"), 3);
        pickDialogTime(*env.app, dialog, true, 9, 5);
        pickDialogTime(*env.app, dialog, false, 14, 30);
        // A chosen time is shown on its button in Persian digits.
        QCOMPARE(findButton(dialog, "timeDialogFrom")->text(), QStringLiteral("۰۹:۰۵"));
        QAbstractButton *confirm = findButton(dialog->form(), "timeDialogConfirm");
        // Two presses in a row: the first closes the dialog, so the second adds nothing and one
        // POST goes out.
        confirm->click();
        confirm->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        QTRY_COMPARE(sent(*env.server, "POST", "/api/ClassTimes/add"), 1);
        // Times are sent as zero-padded hours and minutes.
        QCOMPARE(requestsTo(*env.server, "POST", "/api/ClassTimes/add")[0].body,
                 QByteArray(R"({"items":[{"classId":21,"day":"سه شنبه","fromTime":"09:05","toTime":"14:30"}]})"));
        QTRY_COMPARE(sent(*env.server, "GET", TimesFilter), reads + 1);
        QCOMPARE(env.app->successToasts(), QStringList{"زمان کلاس با موفقیت اضافه شد"});
        QTRY_VERIFY(!page->timesBusy());
        // Still one POST after the reread has finished and the section has settled.
        QCOMPARE(sent(*env.server, "POST", "/api/ClassTimes/add"), 1);
    }

    // A stored day that is none of the seven goes back unchanged; a time with seconds opens at
    // its hour and minute, so saving only another day keeps the times.
    void editingATime()
    {
        EditClassEnvironment env;
        // The update is refused here to check that a refusal skips the reread.
        env.server->on("PUT", "/api/ClassTimes/update", FakeResponse::json({{"isSuccess", false}}));
        EditClassPage *page = env.openEditor();
        const int reads = sent(*env.server, "GET", TimesFilter);
        findButton(rowAt(page, "classTimeRow", 1), "editClassTimeButton")->click();
        QTRY_VERIFY(timeDialog(*env.app));
        ClassTimeDialog *dialog = timeDialog(*env.app);
        // Row 1's stored day matches none of the seven, so no day is chosen and the day goes back
        // in the body as stored.
        QCOMPARE(dropdown(dialog, "timeDialogDay")->currentIndex(), -1);
        // The stored 18:00:00 and 19:30:00 open at their hours and minutes.
        QCOMPARE(findButton(dialog, "timeDialogFrom")->text(), QStringLiteral("۱۸:۰۰"));
        QCOMPARE(findButton(dialog, "timeDialogTo")->text(), QStringLiteral("۱۹:۳۰"));
        QCOMPARE(findButton(dialog->form(), "timeDialogConfirm")->text(), QStringLiteral("ذخیره تغییرات"));
        findButton(dialog->form(), "timeDialogConfirm")->click();
        QTRY_COMPARE(sent(*env.server, "PUT", "/api/ClassTimes/update"), 1);
        // Sent under the row's classTimeId 32, with the times cut to hours and minutes.
        QCOMPARE(requestsTo(*env.server, "PUT", "/api/ClassTimes/update")[0].body,
                 QByteArray(R"({"items":[{"classTimeId":32,"classId":21,"day":"سه)"
                            "\xe2\x80\x8c"
                            R"(شنبه","fromTime":"18:00","toTime":"19:30"}]})"));
        // Refused: the times are not read again.
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"خطا در ویرایش زمان کلاس"});
        QTRY_VERIFY(!page->timesBusy());
        // The reread count is unchanged after the refusal.
        QCOMPARE(sent(*env.server, "GET", TimesFilter), reads);

        // An end moved before the start is refused in the dialog.
        findButton(rowAt(page, "classTimeRow", 0), "editClassTimeButton")->click();
        QTRY_VERIFY(timeDialog(*env.app));
        dialog = timeDialog(*env.app);
        // Row 0 runs from 16:00 to 17:30, so an end of 15:00 is earlier than its start.
        pickDialogTime(*env.app, dialog, false, 15, 0);
        findButton(dialog->form(), "timeDialogConfirm")->click();
        // `contains` is used because the earlier refusal toast is still in the list.
        QTRY_VERIFY(env.app->errorToasts().contains("ساعت پایان باید بعد از ساعت شروع باشد"));
        QCOMPARE(timeDialog(*env.app), dialog);
        // The PUT count is still the single one from the first edit.
        QCOMPARE(sent(*env.server, "PUT", "/api/ClassTimes/update"), 1);
    }

    void deletingATime()
    {
        EditClassEnvironment env;
        env.server->on("DELETE", "/api/ClassTimes/delete", FakeResponse::json({{"isSuccess", true}}));
        EditClassPage *page = env.openEditor();
        const int reads = sent(*env.server, "GET", TimesFilter);
        // Row 0 is time 31; its day and range appear in the question.
        findButton(rowAt(page, "classTimeRow", 0), "deleteClassTimeButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        QCOMPARE(env.app->navigator()->topOverlay()->findChild<QLabel *>("confirmTitle")->text(),
                 QStringLiteral("حذف زمان کلاس"));
        QCOMPARE(BidiText::withoutIsolates(
                     env.app->navigator()->topOverlay()->findChild<QLabel *>("confirmMessage")->text()),
                 QStringLiteral("آیا از حذف زمان شنبه، 16:00 تا 17:30 اطمینان دارید؟"));
        // The roster keeps only time 32 for the reread, so the list ends with that single row.
        env.roster->write(&ClassRoster::times, Json::array({classTimeJson(32, 21, "دوشنبه", "18:00", "19:30")}));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(sent(*env.server, "DELETE", "/api/ClassTimes/delete"), 1);
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/ClassTimes/delete")[0].json(),
                 (Json{{"classTimeIds", Json::array({31})}}));
        QTRY_COMPARE(sent(*env.server, "GET", TimesFilter), reads + 1);
        QTRY_COMPARE(texts(page, "classTimeRow", "classTimeDay"), QStringList{"دوشنبه"});
        QCOMPARE(env.app->successToasts(), QStringList{"زمان کلاس حذف شد"});
    }

    // Students and times saved at once, then the back action: no result, nothing more sent.
    void leavingAfterChangesReturnsNothing()
    {
        EditClassEnvironment env;
        env.server->on("DELETE", "/api/ClassTimes/delete", FakeResponse::json({{"isSuccess", true}}));
        QFuture<QVariant> closed;
        EditClassPage *page = env.openEditor(classRecord(), &closed);
        findButton(rowAt(page, "classTimeRow", 0), "deleteClassTimeButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_VERIFY(!page->timesBusy() && sent(*env.server, "DELETE", "/api/ClassTimes/delete") == 1);
        const qsizetype before = env.server->requestCount();
        // Leaving through the navigator after the change closes the page with an empty result, not
        // true, since no class save was made.
        env.app->navigator()->maybePop();
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant());
        QVERIFY(waitForRoadsIdle());
        // Once waitForRoadsIdle has returned, the request count must still equal the count before
        // leaving: leaving sends nothing.
        QTRY_COMPARE(env.server->requestCount(), before);
    }
};

QTEST_MAIN(EditClassPartsTest)
#include "tst_editclassparts.moc"
