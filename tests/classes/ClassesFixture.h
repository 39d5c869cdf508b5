/*
 * Test fixtures for the class pages: Json builders shaped like the server's branch, level,
 * teacher, student, class-time, membership and class records, all of institute 12.
 * ClassesEnvironment runs a window over a FakeServer that answers the form's lookup lists under a
 * fixed clock. EditClassEnvironment adds member and time lists served from a mutex-guarded
 * ClassRoster that the test may change while server threads read it. The free helpers drive pages
 * as a user would: choosing in drop-downs, picking dates and times in overlay dialogs, ticking
 * students and typing searches. Each helper waits with QTRY until the page reflects the change.
 * AnswerLog counts log lines to detect a held-back reply.
 */
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QNetworkAccessManager>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>

#include "TuningScope.h"
#include "Activity/AddClassPage.h"
#include "Activity/EditClassPage.h"
#include "Activity/ShowAllClassesPage.h"
#include "Component/ClassTimeDialog.h"
#include "Component/FormDialog.h"
#include "Component/ListBody.h"
#include "Component/InputStyles.h"
#include "Component/JalaliDateDialog.h"
#include "Component/LabeledDropdown.h"
#include "Component/SearchBox.h"
#include "DateConvert/DateHelper.h"
#include "Component/StudentPickList.h"
#include "Component/StudentSelectorDialog.h"
#include "Component/TimePicker.h"
#include "FakeServer.h"
#include "ListHelpers.h"
#include "ServerApp.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "UiHelpers.h"

// 18:00 on 1403/07/01.
inline QDateTime classTestNow()
{
    // A fixed moment used as the wall clock by ClassesEnvironment.
    return QDateTime(QDate(2024, 9, 22), QTime(18, 0, 40));
}

inline Json branchJson(int id, const QString &name)
{
    // A branch of institute 12 with empty address, phone and postal fields.
    return Json{{"instituteBranchId", id},
                {"instituteId", 12},
                {"name", name.toStdString()},
                {"address", ""},
                {"phone", ""},
                {"codePosti", ""},
                {"createDate", "2024-01-10T09:00:00"},
                {"updateDate", "2024-01-10T09:00:00"}};
}

inline Json levelJson(int id, const QString &name)
{
    return Json{{"levelId", id},
                {"instituteId", 12},
                {"name", name.toStdString()},
                {"createDate", "2024-01-10T09:00:00"},
                {"updateDate", "2024-01-10T09:00:00"}};
}

inline Json teacherJson(int id, const QString &name, const QString &lastName)
{
    // The teacher's password field is filled, so a test can check that the page never shows it.
    return Json{{"employeeId", id},
                {"instituteId", 12},
                {"name", name.toStdString()},
                {"lastName", lastName.toStdString()},
                {"password", "secret-never-shown"},
                {"typeEmployee", 0},
                {"createDate", "2024-01-10T09:00:00"},
                {"updateDate", "2024-01-10T09:00:00"}};
}

inline Json studentJson(int id, int branch, const QString &name, const QString &lastName, const QString &userName)
{
    return Json{{"studentId", id},
                {"instituteBranchId", branch},
                {"name", name.toStdString()},
                {"lastName", lastName.toStdString()},
                {"userName", userName.toStdString()},
                {"password", "secret-never-shown"}};
}

// Ten students of branch 5, ids 1..10, three of them (1, 5, 9) called "رضا".
inline Json branchFiveStudents()
{
    // Ids follow list order, so names[i] gets id i+1, last name "نام" plus the id, and user name
    // "user" plus the id. For example, the fifth entry is id 5, "رضا", "نام5", "user5".
    Json list = Json::array();
    const QStringList names = {"رضا", "سارا", "Ali", "مینا", "رضا", "نگار", "Omid", "لیلا", "رضا", "ترانه"};
    for (int i = 0; i < names.size(); ++i)
        list.push_back(
            studentJson(i + 1, 5, names[i], QStringLiteral("نام%1").arg(i + 1), QStringLiteral("user%1").arg(i + 1)));
    return list;
}

inline Json classTimeJson(int id, int classId, const QString &day, const QString &from, const QString &to)
{
    return Json{{"classTimeId", id},
                {"classId", classId},
                {"day", day.toStdString()},
                {"fromTime", from.toStdString()},
                {"toTime", to.toStdString()},
                {"createDate", "2024-09-01T10:00:00"},
                {"updateDate", "2024-09-01T10:00:00"}};
}

// A membership; `student` null leaves the nested student out.
inline Json classStudentJson(int id, int classId, int studentId, const Json &student = Json())
{
    Json member{{"classStudentId", id},
                {"classId", classId},
                {"studentId", studentId},
                {"mark", ""},
                {"final", ""},
                {"quiz", ""},
                {"homework", ""},
                {"activity", ""},
                {"createDate", "2024-09-02T10:00:00"},
                {"updateDate", "2024-09-02T10:00:00"}};
    // The default Json() is null. Any non-null value, even an empty object, is embedded as
    // "student".
    if (!student.is_null())
        member["student"] = student;
    return member;
}

// Class 21 of branch 5, level 7, teacher 3, cancelled, 1403/07/01 to 1403/10/30, with its
// nested records, two times and two members.
inline Json classJson(int id = 21, const QString &name = QStringLiteral("کلاس الف"))
{
    // The two times and two members take `id` as their classId, so a different id keeps the nested
    // records consistent. The members carry no nested student.
    return Json{{"classId", id},
                {"instituteBranchId", 5},
                {"levelId", 7},
                {"name", name.toStdString()},
                {"employeeId", 3},
                {"classStatus", 1},
                {"startDate", "1403/07/01"},
                {"endDate", "1403/10/30"},
                {"createDate", "2024-09-01T10:00:00"},
                {"updateDate", "2024-09-01T10:00:00"},
                {"level", levelJson(7, "مقدماتی")},
                {"employee", teacherJson(3, "علی", "رضایی")},
                {"instituteBranch", branchJson(5, "مرکزی")},
                {"classTimes", Json::array({classTimeJson(31, id, "شنبه", "16:00", "17:30"),
                                            classTimeJson(32, id, "دوشنبه", "18:00", "19:30")})},
                {"classStudents", Json::array({classStudentJson(11, id, 1), classStudentJson(12, id, 2)})}};
}

// Parsed through ClassList::fromJson, so the test holds the class exactly as the app would after
// loading it.
inline ClassList classRecord(const Json &json = classJson())
{
    return ClassList::fromJson(json);
}

// A window over a FakeServer with two branches, two levels, two teachers and the students of
// branch 5 (branch 6 has none).
struct ClassesEnvironment : ServerApp {
    TuningScope tuning;

    ClassesEnvironment()
    {
        // Set before openWindow so the window starts under the fixed clock.
        tuning->wallClock = &classTestNow;
        server->on("GET", "/api/InstituteBranches/filter",
                   FakeResponse::json(Json::array({branchJson(5, "مرکزی"), branchJson(6, "غرب")})));
        server->on("GET", "/api/Levels/filter",
                   FakeResponse::json(Json::array({levelJson(7, "مقدماتی"), levelJson(8, "<b>پیشرفته</b>")})));
        server->on(
            "GET", "/api/Employees/filter",
            FakeResponse::json(Json::array({teacherJson(3, "علی", "رضایی"), teacherJson(4, "نیما", "کامرانی")})));
        // Only instituteBranchId "5" gets the ten students. Any other value, or none, gets an
        // empty array.
        server->on("GET", "/api/Students/Filter", [](const FakeRequest &request) {
            return FakeResponse::json(request.queryValue("instituteBranchId") == "5" ? branchFiveStudents()
                                                                                     : Json::array());
        });
        openWindow(QSize(800, 900));
    }
    // Runs before the members are destroyed, so the tuning is still in force while stop() runs.
    ~ClassesEnvironment() { stop(); }

    // The page on top of a placeholder, so it can close. Waits for its lists unless told not
    // to: a load still running when the test ends would fail against the next test's window.
    AddClassPage *open(int branchId, QFuture<QVariant> *closed = nullptr, bool waitForLists = true)
    {
        app->setPage(new QWidget);
        // Institute 12 matches the builders. branchId 0 leaves the branch to be chosen in the
        // form.
        auto *page = new AddClassPage(branchId, 12);
        const QFuture<QVariant> future = app->navigator()->push(page);
        // The future is handed out only when the caller asks for it, and resolves with the page's
        // result when it closes.
        if (closed)
            *closed = future;
        if (waitForLists)
            waitForStart(page);
        return page;
    }

    // Levels and teachers always reach two entries. The branch drop-down is awaited only for
    // branchId 0, and the students only for branch 5, the one branch with students. So open(0)
    // waits for three drop-downs but no students, while open(6) waits for two drop-downs only.
    static void waitForStart(AddClassPage *page)
    {
        QTRY_COMPARE(page->findChild<LabeledDropdown *>("levelDropdown")->items().size(), 2);
        QTRY_COMPARE(page->findChild<LabeledDropdown *>("teacherDropdown")->items().size(), 2);
        if (page->branchId == 0)
            QTRY_COMPARE(page->findChild<LabeledDropdown *>("branchDropdown")->items().size(), 2);
        if (page->branchId == 5)
            QTRY_COMPARE(page->form()->branchStudents().size(), 10);
    }
};

inline LabeledDropdown *dropdown(QWidget *root, const char *name)
{
    return findNamed<LabeledDropdown>(root, name);
}

// The user opens the drop-down and picks entry `index`.
inline void choose(LabeledDropdown *box, int index)
{
    // Refuses a disabled box, so a test cannot pick something the user could not.
    QVERIFY(box);
    QVERIFY(box->comboBox()->isEnabled());
    box->comboBox()->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, because Qt emits that signal only for user
    // interaction. It is emitted by hand so that handlers listening for a user's choice run.
    Q_EMIT box->comboBox()->activated(index);
}

// The top overlay as a T; a dialog built on a FormDialog is found as its body.
template <class T> T *overlay(TestApp &app)
{
    // Returns null when there is no overlay or it is not a T, since qobject_cast of null or of
    // another type gives null.
    QWidget *top = app.navigator()->topOverlay();
    if (auto *form = qobject_cast<FormDialog *>(top))
        return qobject_cast<T *>(form->body());
    return qobject_cast<T *>(top);
}

// Picks y/m/d in the date dialog the button opens; waits until the page shows it.
inline void pickDate(TestApp &app, QWidget *page, const char *button, int year, int month, int day)
{
    findButton(page, button)->click();
    QTRY_VERIFY(overlay<JalaliDateDialog>(app));
    auto *dialog = overlay<JalaliDateDialog>(app);
    const auto set = [dialog](const char *name, int value) {
        auto *box = dialog->findChild<QComboBox *>(name);
        // Matched by item data, not position, so year 1403 finds its entry wherever it sits. A
        // value not offered gives index -1, which clears the box.
        box->setCurrentIndex(box->findData(value));
    };
    set("jalaliYear", year);
    set("jalaliMonth", month);
    set("jalaliDay", day);
    // Read before confirming, because the dialog is gone afterwards.
    const QString text = dialog->selectedText();
    findButton(dialog, "jalaliConfirm")->click();
    QTRY_VERIFY(!app.navigator()->topOverlay());
    // The page shows the date in Persian digits, so the dialog's text is converted the same way
    // before comparing.
    QTRY_COMPARE(findButton(page, button)->text(), DateHelper::persianDigits(text));
}

inline QList<QWidget *> timeRows(QWidget *page)
{
    // Every descendant named "timeRow", in findChildren order. The `row` argument of pickTime
    // indexes this list.
    return page->findChildren<QWidget *>("timeRow");
}

// Picks a time for row `row` of the page; waits until the row holds it.
inline void pickTime(TestApp &app, AddClassPage *page, int row, bool isFrom, int hour, int minute)
{
    // value(row) gives null for a row that does not exist, and QVERIFY then fails before any
    // click.
    QAbstractButton *button = findButton(timeRows(page).value(row), isFrom ? "fromTimeButton" : "toTimeButton");
    QVERIFY(button);
    button->click();
    QTRY_VERIFY(overlay<TimePickerDialog>(app));
    auto *dialog = overlay<TimePickerDialog>(app);
    // Set by index, not data, so the final compare holds only when entry i stands for hour or
    // minute i.
    dialog->findChild<QComboBox *>("timePickerHour")->setCurrentIndex(hour);
    dialog->findChild<QComboBox *>("timePickerMinute")->setCurrentIndex(minute);
    findButton(dialog, "timePickerConfirm")->click();
    QTRY_VERIFY(!app.navigator()->topOverlay());
    const auto held = [page, row, isFrom] {
        const ClassTimeItem item = page->form()->timeItems().value(row);
        return isFrom ? item.fromTime : item.toTime;
    };
    // Waits on the form's stored time rather than the button text, and compares as an optional so
    // an unset time fails too.
    QTRY_COMPARE(held(), std::optional<QTime>(QTime(hour, minute)));
}

// A press on row `index` of the picker's list, as the user clicks it.
inline void clickStudentRow(StudentPickList *list, int index)
{
    QListView *view = list->rows();
    // An invalid rect means the row is not laid out or does not exist. The click goes to the
    // viewport's centre of the row, so the view's own mouse handling runs.
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QVERIFY(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Opens the selector, ticks the rows (indices of the shown list) and confirms; waits until the
// page holds the selection.
inline void selectStudents(TestApp &app, AddClassPage *page, const QList<int> &rows)
{
    // Waits until the button exists and is enabled before clicking.
    QTRY_VERIFY(findButton(page, "chooseStudentsButton") && findButton(page, "chooseStudentsButton")->isEnabled());
    findButton(page, "chooseStudentsButton")->click();
    QTRY_VERIFY(overlay<StudentSelectorDialog>(app));
    auto *dialog = overlay<StudentSelectorDialog>(app);
    QTRY_VERIFY(dialog->list()->rows()->isVisible());
    // Indices refer to the rows shown now, so after a search they address the filtered list.
    for (int row : rows)
        clickStudentRow(dialog->list(), row);
    // The expected ids are taken from the dialog's own selection before confirming, so their order
    // is the dialog's. The page must then hold the same ids in that same order.
    QList<int> chosen;
    for (const StudentList &student : dialog->selection())
        chosen << student.studentId;
    findButton(dialog->form(), "selectorConfirm")->click();
    QTRY_VERIFY(!app.navigator()->topOverlay());
    const auto held = [page] {
        QList<int> ids;
        for (const StudentList &student : page->selectedStudents())
            ids << student.studentId;
        return ids;
    };
    QTRY_COMPARE(held(), chosen);
}

// The user types `text` into the picker's search field.
inline void searchFor(StudentPickList *list, const QString &text)
{
    QLineEdit *field = list->searchField();
    field->setFocus();
    field->setText(text);
    // setText does not emit textEdited, which Qt sends only for user edits, so it is emitted by
    // hand to start the picker's filtering.
    Q_EMIT field->textEdited(text);
}

// Ids as strings, in the page's selection order, for comparing against request fields.
inline QStringList selectedIds(AddClassPage *page)
{
    QStringList ids;
    for (const StudentList &student : page->selectedStudents())
        ids << QString::number(student.studentId);
    return ids;
}

// What the class editor's server holds of class 21: its members and its times, changed by the
// test and read by the server's threads.
struct ClassRoster {
    // Guards both lists: the test writes them while server threads answer requests from them.
    std::mutex mutex;
    // Member 11 carries a nested student 1. Member 12 points at student 42, which has no nested
    // record and does not appear among branch five's students.
    Json students = Json::array(
        {classStudentJson(11, 21, 1, studentJson(1, 5, "رضا", "نام1", "user1")), classStudentJson(12, 21, 42)});
    // The second time is written with seconds and a day name containing a zero-width non-joiner,
    // unlike the first.
    Json times = Json::array({classTimeJson(31, 21, "شنبه", "16:00", "17:30"),
                              classTimeJson(32, 21, QStringLiteral("سه\u200cشنبه"), "18:00:00", "19:30:00")});

    // The list is chosen by member pointer, so one lock covers either list. The caller gets a copy
    // it can use after the lock is released.
    Json read(Json ClassRoster::*list)
    {
        std::lock_guard lock(mutex);
        return this->*list;
    }
    void write(Json ClassRoster::*list, Json value)
    {
        std::lock_guard lock(mutex);
        this->*list = std::move(value);
    }
};

// The editor's environment: the form's lists of ClassesEnvironment, and the class's members
// and times answered from `roster`.
struct EditClassEnvironment : ClassesEnvironment {
    std::shared_ptr<ClassRoster> roster = std::make_shared<ClassRoster>();

    EditClassEnvironment()
    {
        // Each handler holds its own shared_ptr, so the roster lives as long as any server thread
        // that may still call it.
        const std::shared_ptr<ClassRoster> held = roster;
        server->on("GET", "/api/ClassStudents/filter",
                   [held](const FakeRequest &) { return FakeResponse::json(held->read(&ClassRoster::students)); });
        server->on("GET", "/api/ClassTimes/filter",
                   [held](const FakeRequest &) { return FakeResponse::json(held->read(&ClassRoster::times)); });
    }

    // The editor on top of a placeholder; waits until the form shows unless told not to.
    EditClassPage *openEditor(const ClassList &classItem = classRecord(), QFuture<QVariant> *closed = nullptr,
                              bool waitForForm = true)
    {
        app->setPage(new QWidget);
        auto *page = new EditClassPage(classItem, 12);
        const QFuture<QVariant> future = app->navigator()->push(page);
        if (closed)
            *closed = future;
        // Waits up to five seconds for loading to end. On timeout the failure is recorded, but the
        // page is still returned and the calling test carries on.
        if (waitForForm && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000))
            QTest::qFail("the editor's form never showed", __FILE__, __LINE__);
        return page;
    }

    ShowAllClassesPage *openList(int branchId, int employeeId, bool waitForList = true)
    {
        app->setPage(new QWidget);
        auto *page = new ShowAllClassesPage(branchId, 12, employeeId);
        app->navigator()->push(page);
        // Requires that the list request was actually sent as well as not loading. A page that has
        // not started loading yet also reports not loading and must not count as loaded.
        const auto loaded = [this, page] {
            return !requestsTo(*server, "GET", "/api/Classes/filter").isEmpty() && !page->isLoading();
        };
        if (waitForList && !QTest::qWaitFor(loaded, 5000))
            QTest::qFail("the class list never loaded", __FILE__, __LINE__);
        return page;
    }
};

// Counts the road's answer lines for one path, to know when a held-back answer arrived.
class AnswerLog
{
public:
    explicit AnswerLog(QString line) : _line(std::move(line))
    {
        // Only one AnswerLog works at a time; a second one replaces s_self.
        s_self = this;
        _previous = qInstallMessageHandler(&AnswerLog::handle);
    }
    ~AnswerLog()
    {
        qInstallMessageHandler(_previous);
        s_self = nullptr;
    }
    int count() const { return _count.load(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Counts, then passes the message on so the output is kept. The counter is atomic because
        // server threads log too.
        if (s_self && message.contains(s_self->_line))
            ++s_self->_count;
        if (s_self && s_self->_previous)
            s_self->_previous(type, context, message);
    }
    inline static AnswerLog *s_self = nullptr;
    QString _line;
    std::atomic<int> _count{0};
    QtMessageHandler _previous = nullptr;
};
