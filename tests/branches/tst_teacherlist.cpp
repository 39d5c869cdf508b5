/*
 * Drives the teacher list page against a fake server and checks what it requests, shows and
 * reloads. Each test builds a fresh BranchesEnvironment, registers a canned answer for the
 * employees filter path and pushes a ShowAllTeachersPage through openList. loads counts GET
 * requests to that path, so a test can tell whether an action caused a reload. Searching is
 * checked against the loaded employees: several tests load once and then change only the search
 * text. Delete, add and edit flows go from the card and app-bar buttons through the navigator or
 * confirm overlay and back to the list.
 */
#include "TeachersFixture.h"

#include "../roads/RoadHarness.h"
#include "Activity/EditEmployeePage.h"
#include "Component/AppBarWidget.h"
#include "Component/EmptyState.h"
#include "Component/SearchBox.h"
#include "Platform/BidiText.h"

namespace {
// Three teachers in a fixed order. The third has markup in its first name and -1 for both counts:
// its card text keeps the markup literally and shows zero classes and zero courses.
Json threeTeachers()
{
    return Json::array({teacherJson(1, "سارا", "کریمی", "sara_k", 2, 1), teacherJson(2, "رضا", "محمدی", "RezaM", 0, 3),
                        teacherJson(3, "<b>نگار</b>", "احمدی", "negar", -1, -1)});
}

// Expected card names: first name, one blank, last name, in the order the server sent them.
const QStringList AllNames{"سارا کریمی", "رضا محمدی", "<b>نگار</b> احمدی"};

// Registers the answer before pushing, so the page's first load already gets it. Institute 12 is
// fixed; branchId 0 is the institute-administrator case and 5 the branch-administrator case, as
// the add-route data rows show.
ShowAllTeachersPage *openList(BranchesEnvironment &env, const Json &teachers, int branchId = 0)
{
    env.server->on("GET", EmployeesFilterPath, FakeResponse::json(teachers));
    return env.push(new ShowAllTeachersPage(12, branchId));
}

// Counts every GET to the employees filter path so far; each load of the page adds one.
int loads(BranchesEnvironment &env)
{
    return int(requestsTo(*env.server, "GET", EmployeesFilterPath).size());
}
} // namespace

class TeacherListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The branch never reaches the server; it only chooses the add route.
    void branchChoosesOnlyTheAddRoute_data()
    {
        QTest::addColumn<int>("branchId");
        QTest::addColumn<QString>("addPage");
        // Branch 0 routes the add action to the branch picker, branch 5 straight to the add form.
        QTest::newRow("institute administrator") << 0 << QStringLiteral("TeacherBranchPickerPage");
        QTest::newRow("branch administrator") << 5 << QStringLiteral("AddEmployeePage");
    }

    void branchChoosesOnlyTheAddRoute()
    {
        QFETCH(int, branchId);
        QFETCH(QString, addPage);
        BranchesEnvironment env;
        // The picker route requests branches when it is pushed, so an empty answer is registered
        // for that row.
        env.server->on("GET", "/api/InstituteBranches/filter", FakeResponse::json(Json::array()));
        auto *page = openList(env, Json::array(), branchId);
        QTRY_COMPARE(loads(env), 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(listBody(page)->shown(), ListBody::Shown::Empty);
        // Both rows expect this exact query, which shows the branch id never reaches the server:
        // only instituteId 12, typeEmployee 0 and the course-and-class flag are sent.
        QCOMPARE(requestsTo(*env.server, "GET", EmployeesFilterPath).value(0).rawQuery,
                 QStringLiteral("instituteId=12&typeEmployee=0&courseAndClass=true"));
        QCOMPARE(emptyTitle(page), QStringLiteral("هنوز کارمندی ثبت نشده"));
        // With nothing loaded the app bar has no refresh handler; cardsShowNamesAndCounts checks
        // that one appears once cards are loaded.
        QVERIFY(!page->findChild<AppBarWidget *>()->inputs().onRefresh);

        QAbstractButton *action = visibleEmptyAction(page);
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("افزودن کارمند"));
        action->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), addPage);
        // Only the direct form is checked here: it gets branch 5 and institute 12. In the picker
        // row the cast yields null and the block is skipped.
        if (auto *form = qobject_cast<AddEmployeePage *>(env.app->navigator()->topPage())) {
            QCOMPARE(form->branchIds, QList<int>{5});
            QCOMPARE(form->instituteId, 12);
        }
        // Left without a save: nothing reloads.
        env.app->navigator()->close(env.app->navigator()->topPage());
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        findButton(page, "addTeacherButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), addPage);
        // Closing with the string "true" is not the boolean true, so no reload may follow.
        // waitForRoadsIdle lets any stray request land before the count is checked.
        env.app->navigator()->close(env.app->navigator()->topPage(), QStringLiteral("true"));
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(loads(env), 1);
        // An exact true reloads.
        findButton(page, "addTeacherButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), addPage);
        // Only the boolean true as the close result brings the second load.
        env.app->navigator()->close(env.app->navigator()->topPage(), true);
        QTRY_COMPARE(loads(env), 2);
    }

    void cardsShowNamesAndCounts()
    {
        BranchesEnvironment env;
        auto *page = openList(env, threeTeachers());
        QTRY_COMPARE(cardTexts(page, "teacherName"), AllNames);
        QCOMPARE(cardTexts(page, "classesCount"), (QStringList{"۲ کلاس", "۰ کلاس", "۰ کلاس"}));
        QCOMPARE(cardTexts(page, "coursesCount"), (QStringList{"۱ دوره", "۳ دوره", "۰ دوره"}));
        // Card 2 holds the name with markup. At width 40 it must still lay out as one line.
        auto *name = findNamed<ClampedLabel>(listBody(page)->card(2), "teacherName");
        // One line, cut with an ellipsis.
        QCOMPARE(name->lines(40).size(), 1);
        // Bidi isolate characters are stripped first, so the check sees the real last character,
        // U+2026.
        QVERIFY(BidiText::withoutIsolates(name->lines(40).first()).endsWith(QChar(0x2026)));
        // Two columns, the first at the right; delete stands right of edit.
        QWidget *first = listBody(page)->card(0);
        QWidget *second = listBody(page)->card(1);
        // Geometry is valid only after layout, so the test waits for a real width. Each card has a
        // fixed height of 220.
        QTRY_VERIFY(first->width() > 0);
        QCOMPARE(first->height(), 220);
        QCOMPARE(first->y(), second->y());
        // Same row, and card 0 has the larger global x: the grid fills from right to left.
        QVERIFY(first->mapToGlobal(QPoint()).x() > second->mapToGlobal(QPoint()).x());
        QVERIFY(findButton(first, "deleteButton")->mapToGlobal(QPoint()).x() >
                findButton(first, "editButton")->mapToGlobal(QPoint()).x());
        QVERIFY(page->findChild<AppBarWidget *>()->inputs().onRefresh);
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    void searches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("searching");
        // The match runs across first and last name, including the blank between them.
        QTest::newRow("first name, blank, start of last name") << "سارا ک" << QStringList{"سارا کریمی"} << true;
        // User names match by substring.
        QTest::newRow("part of a user name") << "ara_" << QStringList{"سارا کریمی"} << true;
        // Latin text matches regardless of case.
        QTest::newRow("Latin in another case") << "rEZAm" << QStringList{"رضا محمدی"} << true;
        // Text made only of blanks counts as no search: every name shows and isSearching is false.
        // The clear button still shows, as the test checks for every row.
        QTest::newRow("blanks only") << "   " << AllNames << false;
        // No match gives an empty list but still counts as searching.
        QTest::newRow("no hit") << "zzz" << QStringList{} << true;
    }

    void searches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(bool, searching);
        BranchesEnvironment env;
        auto *page = openList(env, threeTeachers());
        QTRY_COMPARE(cardTexts(page, "teacherName").size(), 3);
        search(page, text);
        QCOMPARE(cardTexts(page, "teacherName"), shown);
        QCOMPARE(page->isSearching(), searching);
        // The clear button shows for any non-empty text, blanks included.
        QVERIFY(searchBox(page)->clearButton()->isVisible());
        // Only an empty result switches the empty state to the no-match title and hides its add
        // action.
        if (shown.isEmpty()) {
            QCOMPARE(emptyTitle(page), QStringLiteral("کارمندی پیدا نشد"));
            QVERIFY(!visibleEmptyAction(page));
        }
        // Clearing restores all three names and hides the clear button again.
        searchBox(page)->clearButton()->click();
        QCOMPARE(cardTexts(page, "teacherName"), AllNames);
        QVERIFY(!page->isSearching());
        QVERIFY(!searchBox(page)->clearButton()->isVisible());
    }

    // An empty list with blank search text keeps the empty-list title and add action, because
    // blanks do not count as searching.
    void blanksKeepTheNotSearchingWording()
    {
        BranchesEnvironment env;
        auto *page = openList(env, Json::array());
        QTRY_COMPARE(loads(env), 1);
        QTRY_VERIFY(!page->isLoading());
        search(page, QStringLiteral("  "));
        QCOMPARE(emptyTitle(page), QStringLiteral("هنوز کارمندی ثبت نشده"));
        QVERIFY(visibleEmptyAction(page));
        QVERIFY(searchBox(page)->clearButton()->isVisible());
    }

    void deleteOutcomes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("successToast");
        QTest::addColumn<QString>("errorToast");
        QTest::addColumn<bool>("reloads");
        // Only a boolean true isSuccess counts as deleted. The success toast shows and the list
        // reloads.
        QTest::newRow("deleted") << QByteArray(R"({"isSuccess": true})") << 200 << "کارمند با موفقیت حذف شد"
                                 << "" << true;
        // Refused with no message: the generic delete error is the toast.
        QTest::newRow("refused without message") << QByteArray(R"({"isSuccess": false})") << 200 << ""
                                                 << "خطا در حذف کارمند" << false;
        // The string "true" is refused, and the server's message becomes the error toast.
        QTest::newRow("true as text") << QByteArray(R"({"isSuccess": "true", "message": "کلاس دارد"})") << 200 << ""
                                      << "کلاس دارد" << false;
        // A 500 status shows the server's message as the toast.
        QTest::newRow("server error") << QByteArray(R"({"message": "خطای سرور"})") << 500 << ""
                                      << "خطای سرور" << false;
    }

    // Made while searching: the reloaded list is filtered by the same text.
    void deleteOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, successToast);
        QFETCH(QString, errorToast);
        QFETCH(bool, reloads);
        BranchesEnvironment env;
        env.server->on("DELETE", "/api/Employees/Delete", FakeResponse::text(answer, status, "application/json"));
        auto *page = openList(env, threeTeachers());
        QTRY_COMPARE(cardTexts(page, "teacherName").size(), 3);
        // A one-letter search that every name contains still shows all three cards.
        search(page, QStringLiteral("ا"));
        QCOMPARE(cardTexts(page, "teacherName"), AllNames);
        // After narrowing, card 0 is the second teacher, id 2, which the delete body must carry.
        search(page, QStringLiteral("رضا"));
        QCOMPARE(cardTexts(page, "teacherName"), QStringList{"رضا محمدی"});
        // The reload answers a list with one more Reza.
        Json after = threeTeachers();
        after.push_back(teacherJson(4, "رضا", "نوری", "reza_n"));
        // Registered after the first load, so only a reload gets this list. A reload under the
        // kept search then shows two cards.
        env.server->on("GET", EmployeesFilterPath, FakeResponse::json(after));

        findButton(listBody(page)->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        QWidget *dialog = env.app->navigator()->topOverlay();
        QCOMPARE(dialog->findChild<QLabel *>("confirmTitle")->text(), QStringLiteral("حذف کارمند"));
        QCOMPARE(BidiText::withoutIsolates(dialog->findChild<QLabel *>("confirmMessage")->text()),
                 QStringLiteral("آیا از حذف رضا محمدی مطمئن هستید؟"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/Employees/Delete").size(), 1);
        // The body wraps even a single id in an employeeIds list.
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/Employees/Delete")[0].json(),
                 Json::parse(R"({"employeeIds": [2]})"));
        if (!successToast.isEmpty())
            QTRY_COMPARE(env.app->successToasts(), QStringList{successToast});
        else
            QTRY_COMPARE(env.app->errorToasts(), QStringList{errorToast});
        // Only the success row reloads; failed deletes keep the single first load.
        QTRY_COMPARE(loads(env), reloads ? 2 : 1);
        QTRY_VERIFY(!page->isLoading());
        // The search text survives the delete, and any reload is filtered by it.
        QCOMPARE(searchBox(page)->text(), QStringLiteral("رضا"));
        QCOMPARE(cardTexts(page, "teacherName"),
                 reloads ? (QStringList{"رضا محمدی", "رضا نوری"}) : QStringList{"رضا محمدی"});
    }

    void tapOutsideTheDialogDeletesNothing()
    {
        BranchesEnvironment env;
        auto *page = openList(env, threeTeachers());
        QTRY_COMPARE(cardTexts(page, "teacherName").size(), 3);
        findButton(listBody(page)->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        // Clicks at (2, 2) on the overlay's parent, outside the dialog. That dismisses it without
        // deleting.
        QTest::mouseClick(env.app->navigator()->topOverlay()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_COMPARE(env.app->navigator()->overlayCount(), 0);
        // Waits for any request to settle, so an empty DELETE list really means no delete was
        // sent.
        QVERIFY(waitForRoadsIdle());
        QVERIFY(requestsTo(*env.server, "DELETE", "/api/Employees/Delete").isEmpty());
    }

    // The console names the failure and, for an answer that did not fit, where; the lists stay.
    void failedLoadIsLoggedAndToasted_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("detail"); // the console's second line; empty: none
        // A well-formed object where a list is expected gives the format-failure toast. The detail
        // names the path "answer".
        QTest::newRow("not a list") << 200 << QByteArray(R"({"items": []})") << QString::fromUtf8(FormatFailure::Text)
                                    << "answer: expected a list";
        // A string employeeId in element 0. Only the prefix with the index is compared.
        QTest::newRow("bad element") << 200 << QByteArray(R"([{"employeeId": "x"}])")
                                     << QString::fromUtf8(FormatFailure::Text) << "answer[0]: ";
        // A server error toasts its message and logs no detail line.
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "نشد"})") << "نشد"
                                      << "";
    }

    void failedLoadIsLoggedAndToasted()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(QString, detail);
        BranchesEnvironment env;
        auto *page = openList(env, threeTeachers());
        QTRY_COMPARE(cardTexts(page, "teacherName").size(), 3);
        // Searching first lets the test check that the filtered view survives the failed reload.
        search(page, QStringLiteral("سارا"));
        // Capture starts after the good first load, so only the failing reload's lines are seen.
        LogCapture log;
        env.server->on("GET", EmployeesFilterPath, FakeResponse::text(body, status, "application/json"));
        // Calls the load directly, with no UI action involved.
        page->_loadEmployees();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->isLoading());
        // The three employees from the good load stay, and the kept search still shows one card.
        QCOMPARE(page->employees().size(), 3);
        QCOMPARE(cardTexts(page, "teacherName"), QStringList{"سارا کریمی"});
        const QStringList lines = log.linesStartingWith(QStringLiteral("Load Employee Error: "));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0], QStringLiteral("Load Employee Error: ") + toast);
        // The detail, when present, must be the line right after the error line.
        const qsizetype at = log.lines().indexOf(lines[0]);
        if (detail.isEmpty())
            QVERIFY(log.linesStartingWith(QStringLiteral("answer")).isEmpty());
        else
            QVERIFY2(log.lines().value(at + 1).startsWith(detail), qPrintable(log.lines().value(at + 1)));
    }

    void editReloadsOnTrueOnly()
    {
        BranchesEnvironment env;
        env.server->on("PUT", "/api/Employees/update", FakeResponse::json({{"isSuccess", true}}));
        auto *page = openList(env, threeTeachers());
        QTRY_COMPARE(cardTexts(page, "teacherName").size(), 3);
        findButton(listBody(page)->card(1), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditEmployeePage"));
        auto *form = qobject_cast<EditEmployeePage *>(env.app->navigator()->topPage());
        QCOMPARE(form->employee.employeeId, 2);
        // Going back leaves the form without saving, so the list must not reload.
        findButton(form, "appBarBack")->click();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(loads(env), 1);
        findButton(listBody(page)->card(1), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditEmployeePage"));
        // The PUT answers isSuccess true. Returning after that save brings the second load.
        findButton(env.app->navigator()->topPage(), "saveButton")->click();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        QTRY_COMPARE(loads(env), 2);
    }
};

QTEST_MAIN(TeacherListTest)
#include "tst_teacherlist.moc"
