/*
 * Tests the page listing all classes: the filter query and manager-only controls of each view, the
 * lines each card shows, search, reload, failed loads, delete outcomes, which returns reload the
 * list, and opening from a hub's card. Each slot builds its own EditClassEnvironment and routes
 * the classes filter request before opening the page, in all but the last through
 * openList(branchId, employeeId). A branch or employee id of 0 leaves that key out of the query,
 * and an employee id other than 0 is the teacher view, which hides adding, editing and deleting.
 * The helpers read cards, the empty state and app bar buttons by object name.
 */
#include "ClassesFixture.h"

#include <QToolButton>

#include "Activity/ShowMenuListPage.h"
#include "Component/AppBarWidget.h"
#include "Component/ClampedLabel.h"
#include "Component/EmptyState.h"
#include "Platform/BidiText.h"

namespace {

// The list's load request; a refresh or a successful delete sends it again.
const QString FilterPath = QStringLiteral("/api/Classes/filter");

// Names of the classes currently shown after search filtering, in shown order.
QStringList shownNames(ShowAllClassesPage *page)
{
    QStringList names;
    for (const auto &classItem : page->shownClasses())
        names << classItem->name;
    return names;
}

// Scrolls the body to the card before reading it, and strips bidi isolates from the label; a
// missing card or label gives "<missing>" so a failure prints a readable value.
QString cardLine(ShowAllClassesPage *page, int index, const char *name)
{
    auto *body = page->findChild<ListBody *>();
    body->scrollToIndex(index);
    QWidget *card = body->card(index);
    auto *label = card ? card->findChild<ClampedLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? BidiText::withoutIsolates(label->text()) : QStringLiteral("<missing>");
}

QString emptyText(ShowAllClassesPage *page, const char *name)
{
    auto *empty = page->findChild<EmptyState *>();
    auto *label = empty && empty->isVisible() ? empty->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// Null when there is no empty state or no action button in it; findChild does not check
// visibility.
QAbstractButton *emptyAction(ShowAllClassesPage *page)
{
    auto *empty = page->findChild<EmptyState *>();
    return empty ? empty->findChild<QAbstractButton *>("emptyAction") : nullptr;
}

// The app bar's tool buttons, found by object name.
QToolButton *barButton(QWidget *page, const char *name)
{
    return page->findChild<QToolButton *>(QString::fromLatin1(name));
}

// Three classes: a whole one, a bare one (no level, teacher, branch, times or members) and one
// whose level name is blank and whose teacher has a last name only.
Json threeClasses()
{
    // The bare class loses both nested objects and their ids, so every card line must fall back.
    Json bare = classJson(22, "کلاس ب");
    for (const char *key :
         {"level", "employee", "instituteBranch", "classTimes", "classStudents", "levelId", "employeeId"})
        bare.erase(key);
    // The level name is blanks only and the teacher's first name is blanks, so both are dropped
    // from the card's text.
    Json odd = classJson(23, "Grammar");
    odd["level"] = levelJson(9, "   ");
    odd["employee"] = teacherJson(4, "  ", "کریمی");
    // Times stored with seconds, which the card shows as stored.
    odd["classTimes"] = Json::array({classTimeJson(41, 23, QStringLiteral("سه\u200cشنبه"), "18:00:00", "19:30:00")});
    odd["classStudents"] = Json::array();
    // Order matters: index 0 is classJson()'s class, id 21, the one deleted and edited below.
    return Json::array({classJson(), bare, odd});
}

// Counts delete requests, sent or not answered.
int deleteCount(const FakeServer &server)
{
    return int(requestsTo(server, "DELETE", "/api/Classes/delete").size());
}

} // namespace

class ClassListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The query keys only when not 0, in their order; the managers' controls in their view only.
    void queryAndControlsPerView_data()
    {
        QTest::addColumn<int>("branchId");
        QTest::addColumn<int>("employeeId");
        QTest::addColumn<QString>("rawQuery");
        // instituteId is always sent as 12; a branch id goes before it and an employee id after
        // it, each only when not 0.
        QTest::newRow("institute administrator") << 0 << 0 << "instituteId=12";
        QTest::newRow("branch administrator") << 5 << 0 << "instituteBranchIds=5&instituteId=12";
        QTest::newRow("teacher") << 0 << 7 << "instituteId=12&employeeIds=7";
        QTest::newRow("a teacher in a branch") << 5 << 7 << "instituteBranchIds=5&instituteId=12&employeeIds=7";
    }
    void queryAndControlsPerView()
    {
        QFETCH(int, branchId);
        QFETCH(int, employeeId);
        QFETCH(QString, rawQuery);
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(Json::array({classJson()})));
        // Exactly one filter request follows opening, with no waiting needed.
        ShowAllClassesPage *page = env.openList(branchId, employeeId);
        const QList<FakeRequest> sent = requestsTo(*env.server, "GET", FilterPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].rawQuery, rawQuery);

        // Only the view without an employee id manages classes.
        const bool manages = employeeId == 0;
        QTRY_VERIFY(page->findChild<ListBody *>()->card(0));
        QWidget *card = page->findChild<ListBody *>()->card(0);
        QCOMPARE(bool(findButton(page, "addClassButton")), manages);
        QCOMPARE(bool(findButton(card, "editButton")), manages);
        QCOMPARE(bool(findButton(card, "deleteButton")), manages);
        // In both views a tap on the card opens the class's hub on the card's record.
        QVERIFY(findButton(card, "viewButton")->isEnabled());
        // A click on the card's body, away from its buttons, opens the hub.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(30, 12));
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowOneClassPage"));
        env.app->navigator()->pop();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);

        // The empty state: the same line in both views, its add button for managers only.
        env.server->on("GET", FilterPath, FakeResponse::json(Json::array()));
        // The refresh button reloads; the empty answer brings up the empty state.
        QTest::mouseClick(barButton(page, "appBarRefresh"), Qt::LeftButton);
        QTRY_COMPARE(emptyText(page, "emptyTitle"), QStringLiteral("هیچ کلاسی وجود ندارد"));
        QCOMPARE(emptyText(page, "emptySubtitle"), QStringLiteral("برای اضافه کردن کلاس جدید، روی + بزنید"));
        // The empty state's add action exists only in the managers' view.
        QCOMPARE(bool(emptyAction(page)), manages);
        // The refresh stands for pull-to-refresh, on the empty page too.
        QVERIFY(barButton(page, "appBarRefresh")->isVisible());
        if (manages) {
            emptyAction(page)->click();
            QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddClassPage"));
            // The add page is opened for the list's own branch id.
            QCOMPARE(static_cast<AddClassPage *>(env.app->navigator()->topPage())->branchId, branchId);
            // Leaves the add page without saving and returns to the list.
            env.app->navigator()->maybePop();
            QTRY_COMPARE(env.app->navigator()->topPage(), page);
        }
    }

    void cardTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("students");
        QTest::addColumn<QString>("times");
        QTest::newRow("whole") << 0 << "کلاس الف - مقدماتی"
                               << "شعبه مرکزی"
                               << "استاد علی رضایی"
                               << "۲ دانشجو"
                               << QStringLiteral("شنبه ها  16:00 تا 17:30\u2028دوشنبه ها  18:00 تا 19:30");
        // The branch line keeps its prefix with nothing after it; teacher, students and times fall
        // back to their fixed texts.
        QTest::newRow("bare") << 1 << "کلاس ب"
                              << "شعبه "
                              << "استاد مشخص نشده"
                              << "۰ دانشجو"
                              << "زمان کلاس مشخص نشده";
        // The blank level leaves no dash in the title, and the blank first name leaves only the
        // last name.
        QTest::newRow("blank level, last name only, stored texts")
            << 2 << "Grammar"
            << "شعبه مرکزی"
            << "استاد کریمی"
            << "۰ دانشجو" << QStringLiteral("سه\u200cشنبه ها  18:00:00 تا 19:30:00");
    }
    void cardTexts()
    {
        QFETCH(int, index);
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(threeClasses()));
        ShowAllClassesPage *page = env.openList(0, 0);
        // The list is loaded by the time openList returns, as checked without waiting.
        QCOMPARE(page->classes().size(), 3);
        QTEST(cardLine(page, index, "classTitle"), "title");
        QTEST(cardLine(page, index, "classBranch"), "branch");
        QTEST(cardLine(page, index, "classTeacher"), "teacher");
        QTEST(cardLine(page, index, "classStudentCount"), "students");
        QTEST(cardLine(page, index, "classTimes"), "times");
    }

    // Name and level's name, lower-cased, joined by one blank; blanks alone search nothing.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("searching");
        QTest::newRow("name") << "الف" << QStringList{"کلاس الف"} << true;
        QTest::newRow("level") << "مقدماتی" << QStringList{"کلاس الف"} << true;
        // Name and level are joined by one blank, so text spanning both still matches.
        QTest::newRow("across the joint") << "الف مقد" << QStringList{"کلاس الف"} << true;
        // The typed text is trimmed and compared case-insensitively.
        QTest::newRow("letter case and blanks around") << "  gRAMMAR " << QStringList{"Grammar"} << true;
        // Blanks alone show all three and do not count as searching.
        QTest::newRow("blanks only") << "   " << QStringList{"کلاس الف", "کلاس ب", "Grammar"} << false;
        // The branch's name is not part of what is searched, so nothing matches.
        QTest::newRow("the branch is not searched") << "مرکزی" << QStringList{} << true;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(bool, searching);
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(threeClasses()));
        ShowAllClassesPage *page = env.openList(0, 0);
        ::search(page, text);
        QCOMPARE(shownNames(page), shown);
        QCOMPARE(page->isSearching(), searching);
        // The clear button follows the untrimmed text.
        QVERIFY(page->findChild<SearchBox *>()->clearButton()->isVisible());
        // A search with no match shows the no-result texts and no add action.
        if (shown.isEmpty()) {
            QTRY_COMPARE(emptyText(page, "emptyTitle"), QStringLiteral("کلاسی یافت نشد"));
            QCOMPARE(emptyText(page, "emptySubtitle"), QStringLiteral("عبارت دیگری را جستجو کنید"));
            QVERIFY(!emptyAction(page));
        }
    }

    // A reload keeps the typed search and filters the new list by it; while it loads the
    // indicator stands alone and the search box keeps its text.
    void aReloadKeepsTheSearch()
    {
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(threeClasses()));
        ShowAllClassesPage *page = env.openList(0, 0);
        ::search(page, "کلاس");
        // The typed text matches the first two names only.
        QCOMPARE(shownNames(page), (QStringList{"کلاس الف", "کلاس ب"}));
        Json changed = threeClasses();
        // Renaming the second class means only the first still matches after reload, which shows
        // the filter is applied to the new list.
        changed[1]["name"] = "Grammar 2";
        // The delay keeps the load open long enough to check the loading state.
        env.server->on("GET", FilterPath, FakeResponse::json(changed).withDelay(200));
        QTest::mouseClick(barButton(page, "appBarRefresh"), Qt::LeftButton);
        QTRY_VERIFY(page->isLoading());
        // While loading, only the indicator shows; the search box and refresh button are hidden.
        QCOMPARE(page->findChild<ListBody *>()->shown(), ListBody::Shown::Loading);
        QVERIFY(!page->findChild<SearchBox *>()->isVisible());
        QVERIFY(!barButton(page, "appBarRefresh")->isVisible());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->findChild<SearchBox *>()->text(), QStringLiteral("کلاس"));
        QVERIFY(page->findChild<SearchBox *>()->isVisible());
        QCOMPARE(shownNames(page), QStringList{"کلاس الف"});
        QVERIFY(page->isSearching());
    }

    // An answer that is not a list of classes fails the load: the old list stays, the failure
    // is toasted and the console told.
    void aBadAnswerKeepsTheList_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // A JSON object where a list was expected.
        QTest::newRow("an object") << QByteArray(R"({"items": []})");
        // A list whose class lacks its dates, so reading it fails.
        QTest::newRow("a class without its dates") << QByteArray(R"([{"classId": 1, "name": "x"}])");
    }
    void aBadAnswerKeepsTheList()
    {
        QFETCH(QByteArray, answer);
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(threeClasses()));
        ShowAllClassesPage *page = env.openList(0, 0);
        env.server->on("GET", FilterPath, FakeResponse::text(answer, 200, "application/json"));
        // Counts console messages carrying the page's load-error prefix; one is expected per
        // failed load.
        AnswerLog console(ShowAllClassesPage::LoadErrorPrefix);
        QTest::mouseClick(barButton(page, "appBarRefresh"), Qt::LeftButton);
        QTRY_COMPARE(console.count(), 1);
        QTRY_VERIFY(!page->isLoading());
        // The three classes loaded first are still there.
        QCOMPARE(page->classes().size(), 3);
        QCOMPARE(env.app->errorToasts().size(), 1);
    }

    // The delete asks first; only a true answer reloads; a refusal toasts its message or the
    // page's text; a failed request is toasted once by the road.
    void deleteOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("done") << 200 << QByteArray(R"({"isSuccess": true})") << "کلاس با موفقیت حذف شد" << true;
        QTest::newRow("refused with a message")
            << 200 << QByteArray(R"({"isSuccess": false, "message": "<b>کلاس جلسه دارد</b>"})")
            << "<b>کلاس جلسه دارد</b>" << false;
        QTest::newRow("refused without one")
            << 200 << QByteArray(R"({"isSuccess": false})") << "خطا در حذف کلاس" << false;
        // Only a JSON boolean true counts as success; a string "true" is a refusal.
        QTest::newRow("a text true is no success")
            << 200 << QByteArray(R"({"isSuccess": "true"})") << "خطا در حذف کلاس" << false;
        // A 500 is toasted with the road's own text, not the page's.
        QTest::newRow("server error") << 500 << QByteArray("{}") << "انجام درخواست ممکن نشد. دوباره تلاش کنید."
                                      << false;
    }
    void deleteOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        QFETCH(bool, reloads);
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(threeClasses()));
        env.server->on("DELETE", "/api/Classes/delete", FakeResponse::text(answer, status, "application/json"));
        ShowAllClassesPage *page = env.openList(0, 0);

        // Cancel first: nothing is sent.
        findButton(page->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmCancel"));
        // The question names the first card's class.
        QCOMPARE(BidiText::withoutIsolates(
                     env.app->navigator()->topOverlay()->findChild<QLabel *>("confirmMessage")->text()),
                 QStringLiteral("آیا از حذف کلاس «کلاس الف» مطمئن هستید؟"));
        overlayButton(*env.app, "confirmCancel")->click();
        QTRY_VERIFY(!env.app->navigator()->topOverlay());
        QCOMPARE(deleteCount(*env.server), 0);

        findButton(page->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(deleteCount(*env.server), 1);
        // The body lists the one class's id, 21.
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/Classes/delete")[0].json(),
                 (Json{{"classIds", Json::array({21})}}));
        QTRY_VERIFY(!page->isLoading());
        // Exactly one toast, success or error, for each outcome.
        QTRY_COMPARE(env.app->successToasts().size() + env.app->errorToasts().size(), 1);
        QCOMPARE(reloads ? env.app->successToasts() : env.app->errorToasts(), QStringList{toast});
        // Only a success sends a second filter request.
        QTRY_COMPARE(int(requestsTo(*env.server, "GET", FilterPath).size()), reloads ? 2 : 1);
        // The reload answers with the same three classes, so the count stays 3 either way.
        QCOMPARE(page->classes().size(), 3);
    }

    // Leaving the add or the edit page without saving reloads nothing; a save reloads.
    void onlyASaveReloads()
    {
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(threeClasses()));
        env.server->on("PUT", "/api/Classes/update", FakeResponse::json({{"isSuccess", true}}));
        // Opened as a manager of branch 5, so add and edit buttons exist.
        ShowAllClassesPage *page = env.openList(5, 0);
        findButton(page, "addClassButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddClassPage"));
        // Leaving the add page without saving.
        env.app->navigator()->maybePop();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);

        findButton(page->findChild<ListBody *>()->card(0), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditClassPage"));
        auto *editor = static_cast<EditClassPage *>(env.app->navigator()->topPage());
        QCOMPARE(editor->classItem.classId, 21);
        // The editor receives the list's institute, 12.
        QCOMPARE(editor->instituteId, 12);
        QTRY_VERIFY(!editor->isLoading());
        env.app->navigator()->maybePop();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        // After requests settle, only the first load has been sent.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "GET", FilterPath).size(), 1);

        findButton(page->findChild<ListBody *>()->card(0), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditClassPage"));
        editor = static_cast<EditClassPage *>(env.app->navigator()->topPage());
        QTRY_VERIFY(!editor->isLoading());
        // The save's update is answered true; returning from it reloads the list once.
        findButton(editor, "saveButton")->click();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        QTRY_COMPARE(requestsTo(*env.server, "GET", FilterPath).size(), 2);
    }

    // A hub's classes card lists the hub's classes.
    void theHubCardOpensTheList()
    {
        EditClassEnvironment env;
        env.server->on("GET", FilterPath, FakeResponse::json(threeClasses()));
        // The hub's list is queried with 12 and 5, the first two values the hub is built with, as
        // its recorded query shows.
        auto *hub = new ShowMenuListPage(12, 5, true);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("classesCard"), "viewButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllClassesPage"));
        QTRY_COMPARE(requestsTo(*env.server, "GET", FilterPath).size(), 1);
        QCOMPARE(requestsTo(*env.server, "GET", FilterPath)[0].rawQuery,
                 QStringLiteral("instituteBranchIds=5&instituteId=12"));
    }
};

QTEST_MAIN(ClassListTest)
#include "tst_classlist.moc"
