/*
 * Drives the edit-class page end to end against the fake server of the classes fixture. It covers
 * the five reads that fill the form, the checks a save runs before sending, the exact update body,
 * a refused save, Enter as a save key, and how stored times are read. Each test builds a fresh
 * EditClassEnvironment, opens the editor on a class record, acts through named widgets, and then
 * reads back the server's recorded requests and the app's toasts. `updates` counts the PUT
 * requests to UpdatePath, which is how most tests judge whether a save went out.
 */
#include "TuningScope.h"
#include "ClassesFixture.h"

#include "Component/FormBody.h"

namespace {

const QString UpdatePath = QStringLiteral("/api/Classes/update");

int updates(const FakeServer &server)
{
    return int(requestsTo(server, "PUT", UpdatePath).size());
}

QString sentPathAndQuery(const FakeRequest &request)
{
    // Joins the path and raw query so a request can be compared as one string, for example
    // "/api/Levels/filter?instituteId=12".
    return request.path + "?" + request.rawQuery;
}

} // namespace

class EditClassTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The five reads are in flight together, held until all five arrived; the form shows once,
    // after the last, with the class's own choices.
    void theFiveLoadsGoTogether()
    {
        EditClassEnvironment env;
        // Each of the five reads gets a held answer, so none returns until `releaseHeld`. This
        // keeps the page loading long enough to check that state. The last two answers come from
        // the shared roster.
        const QList<std::pair<QString, Json>> answers = {
            {"/api/Levels/filter", Json::array({levelJson(7, "مقدماتی"), levelJson(8, "پیشرفته")})},
            {"/api/Employees/filter", Json::array({teacherJson(3, "علی", "رضایی"), teacherJson(4, "نیما", "کامرانی")})},
            {"/api/Students/Filter", branchFiveStudents()},
            {"/api/ClassStudents/filter", env.roster->read(&ClassRoster::students)},
            {"/api/ClassTimes/filter", env.roster->read(&ClassRoster::times)}};
        for (const auto &[path, answer] : answers)
            env.server->on("GET", path,
                           FakeResponse::held(QByteArray::fromStdString(answer.dump()), 0, true, "application/json"));
        EditClassPage *page = env.openEditor(classRecord(), nullptr, false);
        QVERIFY(page->isLoading());
        // All five requests must be out before any answer arrives, which shows they are sent
        // together and not one after another.
        QTRY_COMPARE(env.server->requestCount(), 5);
        QStringList sent;
        for (const FakeRequest &request : env.server->requests())
            sent << sentPathAndQuery(request);
        // Sorted because the arrival order of concurrent requests is not fixed. The query values
        // come from the class record: class 21, institute 12, branch 5.
        sent.sort();
        QCOMPARE(sent, (QStringList{"/api/ClassStudents/filter?classIds=21", "/api/ClassTimes/filter?classIds=21",
                                    "/api/Employees/filter?instituteId=12&typeEmployee=0",
                                    "/api/Levels/filter?instituteId=12", "/api/Students/Filter?instituteBranchId=5"}));
        QVERIFY(page->isLoading());
        QVERIFY(page->findChild<FormBody *>()->isLoading());
        // The page and its form body leave the loading state only after the release, and they
        // leave it together.
        env.server->releaseHeld();
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->findChild<FormBody *>()->isLoading());
        QCOMPARE(dropdown(page, "levelDropdown")->currentText(), QStringLiteral("مقدماتی"));
        QCOMPARE(dropdown(page, "teacherDropdown")->currentText(), QStringLiteral("علی رضایی"));
        QCOMPARE(dropdown(page, "statusDropdown")->currentText(), QStringLiteral("لغو شده"));
        // The status items keep this order, so choosing index 2 elsewhere picks the third of them.
        QCOMPARE(dropdown(page, "statusDropdown")->items(), (QStringList{"در حال برگزاری", "لغو شده", "تمام شده"}));
        // Stored dates appear on the date buttons in Persian digits.
        QCOMPARE(findButton(page, "startDateButton")->text(), QStringLiteral("۱۴۰۳/۰۷/۰۱"));
        QCOMPARE(findButton(page, "endDateButton")->text(), QStringLiteral("۱۴۰۳/۱۰/۳۰"));
        QCOMPARE(findField(page, "classNameField")->text(), QStringLiteral("کلاس الف"));
        QCOMPARE(page->classStudents().size(), 2);
        QCOMPARE(page->classTimes().size(), 2);
        // The ten students of branch 5 are held on the form.
        QCOMPARE(page->form()->branchStudents().size(), 10);
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    // A level or a teacher that is not among the loaded ones is not chosen, and stops a save.
    void aLevelOrTeacherNotLoadedStopsTheSave_data()
    {
        // Each row names the class JSON key to set to an unknown id, the drop-down that should
        // then show no choice, and the toast the save must raise.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dropdownName");
        QTest::addColumn<QString>("toast");
        QTest::newRow("level") << "levelId"
                               << "levelDropdown"
                               << "لطفاً مقطع را انتخاب کنید";
        QTest::newRow("teacher") << "employeeId"
                                 << "teacherDropdown"
                                 << "لطفاً استاد را انتخاب کنید";
    }
    void aLevelOrTeacherNotLoadedStopsTheSave()
    {
        QFETCH(QString, key);
        QFETCH(QString, dropdownName);
        QFETCH(QString, toast);
        EditClassEnvironment env;
        Json json = classJson();
        // The id 99 matches none of the loaded ids (levels 7 and 8, teachers 3 and 4), so the
        // drop-down cannot select it and stays at -1.
        json[key.toStdString()] = 99;
        EditClassPage *page = env.openEditor(classRecord(json));
        QCOMPARE(dropdown(page, qPrintable(dropdownName))->currentIndex(), -1);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // No PUT answer has been registered yet. None is needed, because the check stops the save
        // before any request goes out.
        QCOMPARE(updates(*env.server), 0);
        // Chosen now, the save goes out.
        env.server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}}));
        choose(dropdown(page, qPrintable(dropdownName)), 0);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(updates(*env.server), 1);
    }

    // The checks in their order; a failing one sends nothing.
    void checks_data()
    {
        // Rows run from the first check to the last. Each row passes every check before the one it
        // is meant to fail.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("toast");
        // A name made only of spaces counts as blank once trimmed.
        QTest::newRow("blank name") << "   "
                                    << "1403/07/01"
                                    << "1403/10/30"
                                    << "لطفاً نام کلاس را وارد کنید";
        QTest::newRow("no start") << "الف"
                                  << ""
                                  << "1403/10/30"
                                  << "لطفاً تاریخ شروع را انتخاب کنید";
        QTest::newRow("blank start") << "الف"
                                     << "  "
                                     << "1403/10/30"
                                     << "لطفاً تاریخ شروع را انتخاب کنید";
        QTest::newRow("no end") << "الف"
                                << "1403/07/01"
                                << ""
                                << "لطفاً تاریخ پایان را انتخاب کنید";
        // An ISO date-time passes the presence checks but fails the slash format.
        QTest::newRow("ISO start") << "الف"
                                   << "2024-09-22T00:00:00"
                                   << "1403/10/30"
                                   << "فرمت تاریخ صحیح نیست";
        // Persian digits also fail the format check, here on the end date.
        QTest::newRow("Persian digits") << "الف"
                                        << "1403/07/01"
                                        << "۱۴۰۳/۱۰/۳۰"
                                        << "فرمت تاریخ صحیح نیست";
        // The dates are compared as numbers: 14030631 is below 14030701.
        QTest::newRow("end before start") << "الف"
                                          << "1403/07/01"
                                          << "1403/06/31"
                                          << "تاریخ پایان نمی\u200Cتواند قبل از تاریخ شروع باشد";
        // A six-digit year is not a format error. It makes the start 140300*10000 + 7*100 + 1 =
        // 1403000701, which is above the end's 14031030, so the order check fails.
        QTest::newRow("a year of six digits") << "الف"
                                              << "140300/07/01"
                                              << "1403/10/30"
                                              << "تاریخ پایان نمی\u200Cتواند قبل از تاریخ شروع باشد";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, toast);
        EditClassEnvironment env;
        // The dates go into the record before the editor opens, so they reach the page through its
        // normal load.
        ClassList record = classRecord();
        record.startDate = start;
        record.endDate = end;
        EditClassPage *page = env.openEditor(record);
        typeInto(page, "classNameField", name);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QCOMPARE(updates(*env.server), 0);
        // The inline error under the name field shows only in the blank-name row; the date checks
        // raise just the toast.
        QCOMPARE(findNamed<QLabel>(page, "inputError")->isVisible(), name.trimmed().isEmpty());
        // A failed check keeps the editor as the top page.
        QCOMPARE(topPageName(env.app->navigator()), QStringLiteral("EditClassPage"));
    }

    // Everything changed, the dates equal: the body in its keys' order and case, the name
    // trimmed, the dates as held; the page closes with true.
    void theSaveSendsTheClass()
    {
        EditClassEnvironment env;
        env.server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}, {"message", "ok"}}));
        QFuture<QVariant> closed;
        // `closed` resolves with the value the page closes with.
        EditClassPage *page = env.openEditor(classRecord(), &closed);
        typeInto(page, "classNameField", QStringLiteral("  کلاس نو  "));
        choose(dropdown(page, "levelDropdown"), 1);
        choose(dropdown(page, "teacherDropdown"), 1);
        choose(dropdown(page, "statusDropdown"), 2);
        // Picking 1403/7/1 as the end makes both dates equal. That passes, since only an end
        // earlier than the start fails.
        pickDate(*env.app, page, "endDateButton", 1403, 7, 1);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(updates(*env.server), 1);
        // Compared byte for byte, so key order, key case and the lack of spaces are all fixed.
        // Index 1 of the level and teacher lists gives ids 8 and 4, status index 2 gives
        // classStatus 2, and the name is sent without its surrounding spaces.
        QCOMPARE(requestsTo(*env.server, "PUT", UpdatePath)[0].body,
                 QByteArray(R"({"items":[{"classId":21,"instituteBranchId":5,"levelId":8,"employeeId":4,)"
                            R"("name":"کلاس نو","classStatus":2,"startDate":"1403/07/01","endDate":"1403/07/01"}]})"));
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        QCOMPARE(env.app->successToasts(), QStringList{"کلاس با موفقیت ویرایش شد"});
    }

    // A refused save keeps the page and every value for another try.
    void aRefusedSaveStays_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        // An empty body produces the page's fallback message; a refusal that carries a message
        // shows that message instead.
        QTest::newRow("empty body") << QByteArray() << "خطا در ویرایش کلاس";
        QTest::newRow("refused") << QByteArray(R"({"isSuccess": false, "message": "نام تکراری است"})")
                                 << "نام تکراری است";
    }
    void aRefusedSaveStays()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        EditClassEnvironment env;
        // The status is 200 either way, so only the body marks the answer as a refusal.
        env.server->on("PUT", UpdatePath, FakeResponse::text(answer, 200, "application/json"));
        QFuture<QVariant> closed;
        EditClassPage *page = env.openEditor(classRecord(), &closed);
        typeInto(page, "classNameField", QStringLiteral("کلاس نو"));
        choose(dropdown(page, "statusDropdown"), 0);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // Loading ends after the refusal, but the closed future stays unfinished because the page
        // was not left.
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!closed.isFinished());
        QCOMPARE(findField(page, "classNameField")->text(), QStringLiteral("کلاس نو"));
        // Both the field and the form's model keep the typed name.
        QCOMPARE(page->form()->name(), QStringLiteral("کلاس نو"));
        QCOMPARE(dropdown(page, "statusDropdown")->currentText(), QStringLiteral("در حال برگزاری"));
        // A second press sends again, which makes two PUT requests.
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(updates(*env.server), 2);
    }

    // Enter in the name field saves as the save button does, once however often it comes.
    void enterSavesOnce()
    {
        EditClassEnvironment env;
        env.server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}, {"message", "ok"}}));
        QFuture<QVariant> closed;
        EditClassPage *page = env.openEditor(classRecord(), &closed);
        typeInto(page, "classNameField", QStringLiteral("کلاس نو"));
        QLineEdit *name = findField(page, "classNameField")->lineEdit();
        name->setFocus();
        // Return and keypad Enter both trigger the save, and the two presses together give one PUT
        // and one close with true.
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(updates(*env.server), 1);
        QCOMPARE(closed.result(), QVariant(true));
    }

    // A stored time opens at its first hour and minute; without a usable one, at the time of
    // day now (the test clock says 07:45:10).
    void parseTime_data()
    {
        // The expected times assume the wall clock fixed below. Fallback rows expect 07:45, which
        // is that clock's time without its seconds.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::newRow("hours and minutes") << "16:00" << QTime(16, 0);
        // Seconds in the stored text are dropped.
        QTest::newRow("with seconds") << "16:00:00" << QTime(16, 0);
        QTest::newRow("one-digit hour") << "9:05" << QTime(9, 5);
        // Persian digits are read here, unlike in the date checks.
        QTest::newRow("Persian digits") << "۱۶:۳۰" << QTime(16, 30);
        QTest::newRow("empty") << "" << QTime(7, 45);
        // Hours and minutes outside the clock count as unusable, so the row falls back.
        QTest::newRow("outside the clock") << "25:99" << QTime(7, 45);
        QTest::newRow("letters") << "ab:cd" << QTime(7, 45);
    }
    void parseTime()
    {
        TuningScope tuning;
        QFETCH(QString, text);
        // The fallback reads the clock through this hook, so every fallback row sees 07:45:10.
        tuning->wallClock = [] { return QDateTime(QDate(2024, 9, 22), QTime(7, 45, 10)); };
        const QTime parsed = ClassTimeDialog::storedTime(text);
        // QTEST fetches the expected `time` column itself and compares it.
        QTEST(parsed, "time");
    }
};

QTEST_MAIN(EditClassTest)
#include "tst_editclass.moc"
