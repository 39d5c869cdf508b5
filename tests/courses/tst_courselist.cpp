/*
 * Tests ShowAllInstituteBranchCoursePage against the fake server and app that CoursesEnvironment
 * provides. Each test builds a fresh environment, registers canned answers for the course filter
 * route, sets the page, and then uses QTRY macros to wait for the asynchronous requests and
 * widgets. openList registers the list answer before it creates the page, so the page's first load
 * is already served. search replaces the whole search text in one step and flushes posted events
 * so the filter has run before the next check. Together the tests cover the query built for the
 * filter, role-based controls, card contents, title search, deleting, stale answers and large
 * prices.
 */
#include "CoursesFixture.h"

#include <atomic>

#include "Component/AppBarWidget.h"
#include "Component/EmptyState.h"
#include "Component/SearchBox.h"

namespace {
// Registers the list answer before constructing the page, because setting the page can start its
// first load. The second constructor argument, 12, is passed unchanged by every test. The defaults
// open branch 3 with no teacher.
ShowAllInstituteBranchCoursePage *openList(CoursesEnvironment &env, const Json &courses, int branchId = 3,
                                           int employeeId = 0)
{
    // A later registration on the same route wins: roleDecidesTheControlsAndTheEmptyWording
    // registers a new answer, reloads, and sees only the new card.
    env.server->on("GET", "/api/InstituteBranchCourses/filter", FakeResponse::json(courses));
    auto *page = new ShowAllInstituteBranchCoursePage(branchId, 12, employeeId);
    env.app->setPage(page);
    return page;
}

// Selects the existing text first, so the single event replaces it rather than appending. The page
// therefore sees one change for the whole string instead of one change per character.
void search(ShowAllInstituteBranchCoursePage *page, const QString &text)
{
    QLineEdit *field = page->findChild<SearchBox *>()->lineEdit();
    field->setFocus();
    field->selectAll();
    // The key code is Key_unknown and the whole string travels as the event's text, which
    // QLineEdit inserts in place of the selection.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    // An event with empty text would insert nothing and leave the selection in place, so a
    // Backspace on the selection clears the field instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QCoreApplication::sendEvent(field, &typed);
    // The page searches keys typed together once, in the next turn of the event loop: that
    // turn comes before the test's next key.
    QCoreApplication::sendPostedEvents();
}
} // namespace

class CourseListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An id of 0 leaves that side out of the query. When both ids are set, the branch comes before
    // the teacher, joined by "&".
    void filterAsksForTheBranchThenTheTeacher_data()
    {
        QTest::addColumn<int>("branchId");
        QTest::addColumn<int>("employeeId");
        QTest::addColumn<QString>("rawQuery");
        QTest::newRow("every branch and teacher") << 0 << 0 << "";
        QTest::newRow("one branch") << 3 << 0 << "instituteBranchIds=3";
        QTest::newRow("one teacher") << 0 << 7 << "employeeIds=7";
        QTest::newRow("both") << 3 << 7 << "instituteBranchIds=3&employeeIds=7";
    }
    void filterAsksForTheBranchThenTheTeacher()
    {
        QFETCH(int, branchId);
        QFETCH(int, employeeId);
        QFETCH(QString, rawQuery);
        CoursesEnvironment env;
        openList(env, Json::array(), branchId, employeeId);
        // Exactly one request checks that opening the page loads the list once. Its raw query must
        // match the row's string exactly, including the order of the parameters.
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranchCourses/filter").size(), 1);
        QCOMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranchCourses/filter").first().rawQuery, rawQuery);
    }

    // Only staff who are known not to be teachers manage courses.
    void roleDecidesTheControlsAndTheEmptyWording_data()
    {
        QTest::addColumn<QString>("isTeacher"); // "" = not stored
        QTest::addColumn<bool>("manages");
        QTest::newRow("absent") << "" << false;
        QTest::newRow("teacher") << "true" << false;
        QTest::newRow("administrator") << "false" << true;
    }
    void roleDecidesTheControlsAndTheEmptyWording()
    {
        QFETCH(QString, isTeacher);
        QFETCH(bool, manages);
        CoursesEnvironment env;
        // The "absent" row skips the insert, so the key is missing from preferences rather than
        // stored as an empty value.
        if (!isTeacher.isEmpty())
            env.app->preferences().values.insert("isTeacher", isTeacher);
        // Opens for every branch with teacher 7; only the stored role changes between rows.
        auto *page = openList(env, Json::array(), 0, 7);
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranchCourses/filter").size(), 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(bodyShown(page), ListBody::Shown::Empty);
        QCOMPARE(page->manages(), manages);
        // The empty title is the same for every role. Only the subtitle, the empty-state action
        // and the add button depend on manages.
        QTRY_COMPARE(emptyText(page, "emptyTitle"), QStringLiteral("هنوز دوره\u200Cای ثبت نشده"));
        QCOMPARE(emptyText(page, "emptySubtitle"),
                 manages ? QStringLiteral("برای شروع، اولین دوره را اضافه کنید")
                         : QString::fromUtf8("هنوز دوره\u200cای به شما اختصاص داده نشده است"));
        QCOMPARE(bool(emptyAction(page)), manages);
        QCOMPARE(findButton(page, "addCourseButton")->isVisible(), manages);

        // Swaps in a one-course answer and reloads directly, so the same role setting can be
        // checked on a card's edit and delete buttons.
        env.server->on("GET", "/api/InstituteBranchCourses/filter",
                       FakeResponse::json(Json::array({courseJson(1, "الف")})));
        page->_loadCourses();
        QTRY_COMPARE(cardTitles(page), QStringList{"دوره الف"});
        QWidget *card = page->findChild<ListBody *>()->card(0);
        QCOMPARE(bool(findButton(card, "editButton")), manages);
        QCOMPARE(bool(findButton(card, "deleteButton")), manages);
    }

    void cardsShowNestedRecordsOrADash()
    {
        CoursesEnvironment env;
        // The title carries markup, and the expected card title keeps it as literal characters
        // after the fixed prefix.
        Json full = courseJson(1, "<b>مکالمه</b>", "روزهای زوج");
        full["employee"] = employeeJson(5, "مریم", "کریمی");
        full["instituteBranch"] = branchJson(3, "مرکزی");
        // An empty description produces no description label at all (checked below), not an empty
        // one.
        const Json bare = courseJson(2, "گرامر", "");
        auto *page = openList(env, Json::array({full, bare}));
        QTRY_COMPARE(cardTitles(page), (QStringList{"دوره <b>مکالمه</b>", "دوره گرامر"}));
        QWidget *first = page->findChild<ListBody *>()->card(0);
        QCOMPARE(first->findChild<ClampedLabel *>("courseDescription")->text(), QStringLiteral("روزهای زوج"));
        QCOMPARE(first->findChild<QLabel *>("courseBranch")->text(), QStringLiteral("شعبه مرکزی"));
        QCOMPARE(first->findChild<QLabel *>("courseTeacher")->text(), QStringLiteral("استاد مریم"));
        // The teacher label is forced to plain text, so names are never read as rich text.
        QCOMPARE(first->findChild<QLabel *>("courseTeacher")->textFormat(), Qt::PlainText);
        QCOMPARE(findButton(first, "viewButton")->text(), QString::fromUtf8("مشاهده جزئیات و فایل\u200cها"));
        QWidget *second = page->findChild<ListBody *>()->card(1);
        QVERIFY(!second->findChild<ClampedLabel *>("courseDescription"));
        // A course with no nested branch or employee still gets both labels, each showing a dash
        // after its prefix.
        QCOMPARE(second->findChild<QLabel *>("courseBranch")->text(), QStringLiteral("شعبه —"));
        QCOMPARE(second->findChild<QLabel *>("courseTeacher")->text(), QStringLiteral("استاد —"));

        // A press on the card away from its buttons opens the course, as its button does.
        env.server->on("GET", "/api/portal/courses/2", FakeResponse::json({{"title", "گرامر"}}));
        // Horizontally centred and 12 pixels from the card's top edge.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 12));
        // The course page is built from the card's course: id 2, and the title is checked below.
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowOneInstituteBranchCoursePage"));
        auto *course = env.top<ShowOneInstituteBranchCoursePage>();
        QCOMPARE(course->courseId, 2);
        QCOMPARE(course->title, QStringLiteral("گرامر"));
    }

    // Titles only, both sides lower-cased; blanks are no search; a reload shows every course
    // until the text changes again.
    void searchFiltersTitlesUntilTheNextLoad()
    {
        CoursesEnvironment env;
        // The description "grammar" and the teacher's first name "Grammar" exist only so that the
        // later search for "grammar" proves that neither field is searched.
        Json first = courseJson(1, "english A1", "grammar");
        first["employee"] = employeeJson(5, "Grammar", "x");
        auto *page = openList(env, Json::array({first, courseJson(2, "فرانسه"), courseJson(3, "English B2")}));
        QTRY_COMPARE(page->courses().size(), 3);

        // The upper-case query matches "english A1" and "English B2" but not the Persian title, so
        // the comparison ignores case on both sides.
        search(page, QStringLiteral("ENGLISH"));
        QCOMPARE(cardTitles(page), (QStringList{"دوره english A1", "دوره English B2"}));
        // Only the description and the teacher contain this word, so nothing matches. The body
        // switches to the empty state with the not-found title and no action button.
        search(page, QStringLiteral("grammar"));
        QCOMPARE(bodyShown(page), ListBody::Shown::Empty);
        QTRY_COMPARE(emptyText(page, "emptyTitle"), QStringLiteral("دوره\u200Cای پیدا نشد"));
        QVERIFY(!emptyAction(page));
        // A query of three spaces counts as no search, so all three cards come back.
        search(page, QStringLiteral("   "));
        QCOMPARE(page->shownCourses().size(), 3);
        QCOMPARE(bodyShown(page), ListBody::Shown::Cards);

        search(page, QStringLiteral("b2"));
        QCOMPARE(cardTitles(page), QStringList{"دوره English B2"});
        // The refresh sends a second filter request. Its answer shows all 3 courses even though
        // the box still reads "b2", as the next check confirms.
        page->findChild<AppBarWidget *>()->inputs().onRefresh();
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranchCourses/filter").size(), 2);
        QTRY_COMPARE(page->shownCourses().size(), 3);
        QCOMPARE(page->findChild<SearchBox *>()->text(), QStringLiteral("b2"));
        // One more key makes the text "b22". The search is applied again and matches nothing.
        QTest::keyClick(page->findChild<SearchBox *>()->lineEdit(), Qt::Key_2);
        QCOMPARE(page->shownCourses().size(), 0);
        // The clear button empties the box, and the full list of 3 returns.
        page->findChild<SearchBox *>()->clearButton()->click();
        QCOMPARE(page->shownCourses().size(), 3);
    }

    // lists is the number of filter GETs expected in total: 2 when a successful delete triggers a
    // reload, 1 when the server refuses. A refusal with no message shows the page's own error
    // text.
    void deleteAsksThenSendsTheIdAndReloads_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("successes");
        QTest::addColumn<int>("lists");
        QTest::newRow("done") << QByteArray(R"({"isSuccess": true})") << QStringList{}
                              << QStringList{"دوره با موفقیت حذف شد"} << 2;
        QTest::newRow("refused without message")
            << QByteArray(R"({"isSuccess": false})") << QStringList{"خطا در حذف دوره"} << QStringList{} << 1;
        QTest::newRow("refused with message") << QByteArray(R"({"isSuccess": false, "message": "کلاس دارد"})")
                                              << QStringList{"کلاس دارد"} << QStringList{} << 1;
    }
    void deleteAsksThenSendsTheIdAndReloads()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, successes);
        QFETCH(int, lists);
        CoursesEnvironment env;
        // Stored as "false", so the page manages courses and each card has a delete button.
        env.app->preferences().values.insert("isTeacher", "false");
        // Served as raw text with a JSON content type, so each row's bytes reach the page exactly
        // as written.
        env.server->on("DELETE", "/api/InstituteBranchCourses/delete",
                       FakeResponse::text(answer, 200, "application/json"));
        auto *page = openList(env, Json::array({courseJson(41, "مکالمه")}));
        QTRY_VERIFY(findButton(page->findChild<ListBody *>()->card(0), "deleteButton"));

        findButton(page->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmCancel"));
        QCOMPARE(env.app->navigator()->findChild<QLabel *>("confirmTitle")->text(), QStringLiteral("حذف دوره"));
        overlayButton(*env.app, "confirmCancel")->click();
        QTRY_VERIFY(!overlayButton(*env.app, "confirmCancel"));
        // QTRY_COMPARE on a count of 0 passes at once. It is the idle wait before it that gives a
        // stray DELETE time to arrive after Cancel.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/InstituteBranchCourses/delete").size(), 0);

        findButton(page->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/InstituteBranchCourses/delete").size(), 1);
        // The body wraps the card's id 41 in an array under instituteBranchCourseIds.
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/InstituteBranchCourses/delete").first().json(),
                 Json::parse(R"({"instituteBranchCourseIds": [41]})"));
        // Adding the two lists checks both kinds of toast at once. In each row one of the expected
        // lists is empty.
        QTRY_COMPARE(env.app->errorToasts() + env.app->successToasts(), errors + successes);
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranchCourses/filter").size(), lists);
        QTRY_VERIFY(!page->isLoading());
    }

    // A slow answer of an earlier load never replaces the list of a later one.
    void lateOldAnswerDoesNotReplaceANewerList()
    {
        CoursesEnvironment env;
        // Counts filter GETs. The first answer is held, and every later one answers with the newer
        // list.
        std::atomic<int> gets = 0;
        env.server->on("GET", "/api/InstituteBranchCourses/filter", [&gets](const FakeRequest &) {
            if (++gets > 1)
                return FakeResponse::json(Json::array({courseJson(2, "تازه")}));
            // Held until the newer list shows: a delay would race it on a loaded machine.
            FakeResponse older = FakeResponse::json(Json::array({courseJson(1, "قدیمی")}));
            older.holdAt = {0};
            return older;
        });
        auto *page = new ShowAllInstituteBranchCoursePage(3, 12, 0);
        env.app->setPage(page);
        // Waits until the first request has arrived, so the second load is certainly the later
        // one.
        QTRY_COMPARE(gets.load(), 1);
        page->_loadCourses();
        QTRY_COMPARE(cardTitles(page), QStringList{"دوره تازه"});
        // The held first request is still outstanding, so the page still reports loading even
        // though the newer list is shown.
        QVERIFY(page->isLoading());
        // Releasing the older answer ends the loading state, but the newer list stays on screen.
        env.server->releaseHeld();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(cardTitles(page), QStringList{"دوره تازه"});
    }

    // A price past 32 bits is read, not a failure of the whole list.
    void bigPricesAreRead()
    {
        CoursesEnvironment env;
        Json course = courseJson(1, "گران");
        // 5,000,000,000 is above 4,294,967,295, the largest unsigned 32-bit value, so only a
        // 64-bit field holds it.
        course["priceTotal"] = 5000000000LL;
        auto *page = openList(env, Json::array({course}));
        QTRY_COMPARE(page->courses().size(), 1);
        QCOMPARE(page->courses().first().priceTotal, 5000000000LL);
        // No error toast means the large number did not make parsing of the list fail.
        QVERIFY(env.app->errorToasts().isEmpty());
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(CourseListTest)
#include "tst_courselist.moc"
