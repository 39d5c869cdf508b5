/*
 * Runs the class pages against the demo server. DemoStore is built from the seed file and the
 * register*Handlers functions answer requests from it, so edits and deletes change the store that
 * the test then reads back. One slot checks that every seed collection gives each record its own
 * id. The other logs an administrator in through stored credentials and preferences, then walks
 * from the hub to the class list, the editor and a delete. The helpers read a card's label text
 * without isolates, find a student's row in the picker and count a class's records in the store.
 */
#include "ClassesFixture.h"

#include <QFile>
#include <QToolButton>

#include "Activity/ShowMenuListPage.h"
#include "Component/ClampedLabel.h"
#include "DemoHandlers.h"
#include "Platform/BidiText.h"

namespace {
Json demoSeed()
{
    // DEMO_SEED_FILE is a string macro that must be defined for the build.
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    // An unreadable file gives an empty object, which the uniqueness test then rejects as an empty
    // collection.
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

QString cardLine(ShowAllClassesPage *page, int index, const char *name)
{
    // card(index) may be null before the card is built, so each lookup is checked.
    QWidget *card = page->findChild<ListBody *>()->card(index);
    auto *label = card ? card->findChild<ClampedLabel *>(QString::fromLatin1(name)) : nullptr;
    // Isolate marks are stripped so that comparisons use plain text. A missing card or label gives
    // a marker string that no expected line equals.
    return label ? BidiText::withoutIsolates(label->text()) : QStringLiteral("<missing>");
}

int indexOfStudent(StudentPickList *list, int studentId)
{
    const QList<StudentList> shown = list->shown();
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].studentId == studentId)
            return i;
    // -1 when the student is not among the shown rows.
    return -1;
}

qsizetype countFor(DemoStore &store, const char *collection, int classId)
{
    // store.with runs the lambda on the store's data and returns the lambda's result.
    return store.with([&](Json &data) {
        qsizetype count = 0;
        // A missing collection counts as empty, and a record without classId reads as 0.
        for (const Json &record : data.value(collection, Json::array()))
            if (record.value("classId", 0) == classId)
                ++count;
        return count;
    });
}
} // namespace

class ClassesFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The class pages' seed blocks join the demo's collections: a record whose id another
    // already holds would be edited and deleted with it.
    void everySeedRecordHasAnIdOfItsOwn_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("key");
        QTest::newRow("branches") << "InstituteBranches"
                                  << "instituteBranchId";
        QTest::newRow("staff") << "Employees"
                               << "employeeId";
        QTest::newRow("students") << "Students"
                                  << "studentId";
        QTest::newRow("levels") << "Levels"
                                << "levelId";
        QTest::newRow("classes") << "Classes"
                                 << "classId";
        QTest::newRow("members") << "ClassStudents"
                                 << "classStudentId";
        QTest::newRow("times") << "ClassTimes"
                               << "classTimeId";
    }
    void everySeedRecordHasAnIdOfItsOwn()
    {
        QFETCH(QString, collection);
        QFETCH(QString, key);
        FakeServer server;
        DemoStore store(demoSeed());
        // Handlers are registered before the check, so their seed blocks are already in the store.
        registerClassHandlers(server, store);
        const QStringList repeated = store.with([&](Json &data) {
            QStringList twice;
            // Ids are read as qint64, and a record without the key reads -1, so two such records
            // also count as repeated.
            QSet<qint64> seen;
            const Json records = data.value(collection.toStdString(), Json::array());
            for (const Json &record : records) {
                const qint64 id = record.value(key.toStdString(), qint64(-1));
                if (seen.contains(id))
                    twice << QString::number(id);
                seen.insert(id);
            }
            return twice;
        });
        QVERIFY2(store.with([&](Json &data) { return data.value(collection.toStdString(), Json::array()).size(); }) > 0,
                 "an empty collection proves nothing");
        QCOMPARE(repeated, QStringList());
    }

    // An institute administrator on the demo server: the hub's classes card, the list, the
    // editor (a student, a time, a new name, a start date picked over the stored ISO one), the
    // list again with the new name; then the class deleted with its members and times.
    void editAClassFromTheHub()
    {
        // All five handler sets share one store, so a change made through one is seen by the
        // others.
        EditClassEnvironment env;
        DemoStore store(demoSeed());
        registerAuthHandlers(*env.server, store);
        registerResourceHandlers(*env.server, store);
        registerHubHandlers(*env.server, store);
        registerClassHandlers(*env.server, store);
        registerStudentHandlers(*env.server, store);
        // The first account's user gets a token issued by the store, and the preferences mark the
        // app as logged in for institute 1.
        const Json admin = store.accounts().at(0)["user"];
        env.app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(admin))}};
        env.app->preferences().values = {{"isLogin", "true"}, {"instituteId", "1"}};

        auto *hub = new ShowMenuListPage(1);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("classesCard"), "viewButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllClassesPage"));
        auto *list = static_cast<ShowAllClassesPage *>(env.app->navigator()->topPage());
        QTRY_VERIFY(!list->classes().isEmpty() && !list->isLoading());
        // The search narrows the list to one class, whose card lines are then read.
        search(list, QStringLiteral("عصر"));
        QCOMPARE(list->shownClasses().size(), 1);
        QTRY_VERIFY(list->findChild<ListBody *>()->card(0));
        QCOMPARE(cardLine(list, 0, "classTitle"), QStringLiteral("کلاس عصر - مقدماتی"));
        QCOMPARE(cardLine(list, 0, "classTeacher"), QStringLiteral("استاد نیما کامرانی"));
        QCOMPARE(cardLine(list, 0, "classStudentCount"), QStringLiteral("۲ دانشجو"));
        // The first time keeps its seconds as stored, while the second is shown as HH:mm. The two
        // times are joined by a line separator.
        QCOMPARE(cardLine(list, 0, "classTimes"),
                 QStringLiteral("شنبه ها  18:00:00 تا 19:30:00\u2028سه\u200cشنبه ها  16:00 تا 17:30"));

        findButton(list->findChild<ListBody *>()->card(0), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditClassPage"));
        auto *editor = static_cast<EditClassPage *>(env.app->navigator()->topPage());
        QTRY_VERIFY(!editor->isLoading());
        QCOMPARE(dropdown(editor, "teacherDropdown")->currentText(), QStringLiteral("نیما کامرانی"));
        const QStringList members = [editor] {
            QStringList names;
            for (QWidget *row : editor->findChildren<QWidget *>("classStudentRow"))
                names << row->findChild<ClampedLabel *>("classStudentName")->text();
            return names;
        }();
        // Names are read raw from the labels, so the isolate marks stay in the expected text.
        QCOMPARE(members, (QStringList{"\u2068مهسا رحیمی\u2069", "دانش\u200Cآموز ۹۹۹"}));

        // A student of the branch joins.
        findButton(editor, "addStudentButton")->click();
        QTRY_VERIFY(overlay<StudentSelectorDialog>(*env.app));
        auto *selector = overlay<StudentSelectorDialog>(*env.app);
        QTRY_VERIFY(selector->list()->rows()->isVisible());
        // Student 102 is found by id because its row index depends on the list order; its row is
        // scrolled into view before the click.
        const int amir = indexOfStudent(selector->list(), 102);
        QVERIFY(amir >= 0);
        selector->list()->rows()->scrollTo(selector->list()->rows()->model()->index(amir, 0));
        clickStudentRow(selector->list(), amir);
        QTRY_COMPARE(editor->classStudents().size(), 3);
        // Waits for the student add to finish before the next action.
        QTRY_VERIFY(!editor->studentsBusy());

        // A weekly time is added.
        findButton(editor, "addClassTimeButton")->click();
        QTRY_VERIFY(overlay<ClassTimeDialog>(*env.app));
        auto *times = overlay<ClassTimeDialog>(*env.app);
        // The hour combo index equals the hour here: 10 for the start, 11 for the end, with minute
        // index 0 for both.
        for (const auto &[button, hour] : {std::pair{"timeDialogFrom", 10}, std::pair{"timeDialogTo", 11}}) {
            findButton(times, button)->click();
            QTRY_VERIFY(overlay<TimePickerDialog>(*env.app));
            auto *picker = overlay<TimePickerDialog>(*env.app);
            picker->findChild<QComboBox *>("timePickerHour")->setCurrentIndex(hour);
            picker->findChild<QComboBox *>("timePickerMinute")->setCurrentIndex(0);
            findButton(picker, "timePickerConfirm")->click();
            QTRY_COMPARE(QString::fromLatin1(button) == "timeDialogFrom" ? times->fromTime() : times->toTime(),
                         std::optional<QTime>(QTime(hour, 0)));
        }
        findButton(times->form(), "timeDialogConfirm")->click();
        // Three times after the add, so the seed gave this class two.
        QTRY_COMPARE(editor->classTimes().size(), 3);
        QTRY_VERIFY(!editor->timesBusy());

        // The stored ISO start is no date the form sends; picked again, the save goes out.
        typeInto(editor, "classNameField", QStringLiteral("کلاس عصر ویژه"));
        findButton(editor, "saveButton")->click();
        // The first save is refused with a date-format error because the stored start date is in
        // ISO form.
        QTRY_VERIFY(env.app->errorToasts().contains(QStringLiteral("فرمت تاریخ صحیح نیست")));
        pickDate(*env.app, editor, "startDateButton", 1404, 7, 1);
        findButton(editor, "saveButton")->click();
        // After the save, the editor returns to the same list page object, which keeps its search
        // text and shows the new name.
        QTRY_COMPARE(env.app->navigator()->topPage(), list);
        QTRY_COMPARE(cardLine(list, 0, "classTitle"), QStringLiteral("کلاس عصر ویژه - مقدماتی"));
        QCOMPARE(list->findChild<SearchBox *>()->text(), QStringLiteral("عصر"));
        QCOMPARE(list->shownClasses().size(), 1);
        // The member count now includes the added student.
        QCOMPARE(cardLine(list, 0, "classStudentCount"), QStringLiteral("۳ دانشجو"));

        // Deleted, the class takes its members and times with it.
        findButton(list->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_VERIFY(env.app->successToasts().contains(QStringLiteral("کلاس با موفقیت حذف شد")));
        QTRY_VERIFY(!list->isLoading());
        QTRY_VERIFY(list->shownClasses().isEmpty());
        // Class 42, the one just deleted, has no members or times left in the store.
        QCOMPARE(countFor(store, "ClassStudents", 42), 0);
        QCOMPARE(countFor(store, "ClassTimes", 42), 0);
    }
};

QTEST_MAIN(ClassesFlowTest)
#include "tst_classesflow.moc"
