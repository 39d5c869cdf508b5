#include "ClassesFixture.h"

#include "Component/ClassForm.h"

namespace {

// What a row leaves unfilled or wrong; everything else is filled and good.
enum class Gap { None, BlankName, Level, Teacher, DatesReversed };

// The form on the page of the row, filled as a user would (the new class's students and
// weekly time too), but for `gap`.
QWidget *openFilled(EditClassEnvironment &env, bool edit, Gap gap)
{
    QWidget *page = nullptr;
    if (edit) {
        Json json = classJson();
        if (gap == Gap::Level)
            json["levelId"] = 99;
        if (gap == Gap::Teacher)
            json["employeeId"] = 99;
        if (gap == Gap::DatesReversed) {
            json["startDate"] = "1403/10/30";
            json["endDate"] = "1403/07/01";
        }
        page = env.openEditor(classRecord(json));
    } else {
        auto *add = env.open(5);
        page = add;
        if (gap != Gap::Level)
            choose(dropdown(add, "levelDropdown"), 0);
        if (gap != Gap::Teacher)
            choose(dropdown(add, "teacherDropdown"), 1);
        selectStudents(*env.app, add, {2});
        const bool reversed = gap == Gap::DatesReversed;
        pickDate(*env.app, add, "startDateButton", 1403, reversed ? 10 : 7, reversed ? 30 : 1);
        pickDate(*env.app, add, "endDateButton", 1403, reversed ? 7 : 10, reversed ? 1 : 30);
        choose(dropdown(timeRows(add).value(0), "dayDropdown"), 3);
        pickTime(*env.app, add, 0, true, 9, 5);
        pickTime(*env.app, add, 0, false, 14, 30);
    }
    typeInto(page, "classNameField", gap == Gap::BlankName ? QStringLiteral("   ") : QStringLiteral("کلاس الف"));
    return page;
}

int classWrites(const FakeServer &server)
{
    return int(requestsTo(server, "POST", "/api/Classes/add").size() +
               requestsTo(server, "PUT", "/api/Classes/update").size());
}

} // namespace

Q_DECLARE_METATYPE(Gap)

// The class form both class pages hold: its checks, and the student selector's choice in what
// each page sends.
class ClassFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The form's own checks stop either save the same way: one toast, nothing sent.
    void sharedChecks_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<Gap>("gap");
        QTest::addColumn<QString>("toast");
        for (const bool edit : {false, true}) {
            const char *page = edit ? "edit" : "add";
            QTest::addRow("%s: blank name", page) << edit << Gap::BlankName << "لطفاً نام کلاس را وارد کنید";
            QTest::addRow("%s: no level", page) << edit << Gap::Level << "لطفاً مقطع را انتخاب کنید";
            QTest::addRow("%s: no teacher", page) << edit << Gap::Teacher << "لطفاً استاد را انتخاب کنید";
            QTest::addRow("%s: end before start", page)
                << edit << Gap::DatesReversed << "تاریخ پایان نمی\u200Cتواند قبل از تاریخ شروع باشد";
        }
    }

    void sharedChecks()
    {
        QFETCH(bool, edit);
        QFETCH(Gap, gap);
        QFETCH(QString, toast);
        EditClassEnvironment env;
        env.server->on("POST", "/api/Classes/add", FakeResponse::json({{"isSuccess", true}}));
        env.server->on("PUT", "/api/Classes/update", FakeResponse::json({{"isSuccess", true}}));
        QWidget *page = openFilled(env, edit, gap);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(page->findChild<ClassForm *>());
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QCOMPARE(findField(page, "classNameField")->shownError().isEmpty(), gap != Gap::BlankName);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(classWrites(*env.server), 0);
        QCOMPARE(topPageName(env.app->navigator()),
                 edit ? QStringLiteral("EditClassPage") : QStringLiteral("AddClassPage"));
    }

    // The student picked in the selector (the third of the branch, id 3) is the one sent: in the
    // new class's student ids, or as the existing class's new member.
    void theSelectorsChoiceIsSent_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }

    void theSelectorsChoiceIsSent()
    {
        QFETCH(bool, edit);
        EditClassEnvironment env;
        env.server->on("POST", "/api/Classes/add", FakeResponse::json({{"isSuccess", true}}));
        env.server->on("POST", "/api/ClassStudents/add", FakeResponse::json({{"isSuccess", true}}));
        if (!edit) {
            QWidget *page = openFilled(env, false, Gap::None);
            findButton(page, "saveButton")->click();
            QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/Classes/add").size(), 1);
            QCOMPARE(requestsTo(*env.server, "POST", "/api/Classes/add")[0].json()["items"][0]["studentIds"],
                     Json::array({3}));
        } else {
            EditClassPage *page = env.openEditor();
            findButton(page, "addStudentButton")->click();
            QTRY_VERIFY(overlay<StudentSelectorDialog>(*env.app));
            auto *dialog = overlay<StudentSelectorDialog>(*env.app);
            QTRY_VERIFY(dialog->list()->rows()->isVisible());
            clickStudentRow(dialog->list(), 2);
            QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/ClassStudents/add").size(), 1);
            QCOMPARE(requestsTo(*env.server, "POST", "/api/ClassStudents/add")[0].json()["items"][0]["studentId"],
                     Json(3));
            QTRY_VERIFY(!page->studentsBusy());
        }
        QVERIFY(waitForRoadsIdle());
    }
};

QTEST_MAIN(ClassFormTest)
#include "tst_classform.moc"
