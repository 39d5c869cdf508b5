/*
 * Drives the all-students page against a fake server and checks what it requests, shows and
 * toasts. Each test builds a fresh StudentsEnvironment and opens the list with a canned student
 * array. It waits with QTRY_ macros for the asynchronous load, then acts through card buttons, the
 * search box, the navigator's pages and its overlays. Requests are counted per method and path on
 * the fake server, so a reload shows up as a second GET to /api/Students/Filter. Data-driven cases
 * pair a _data method with the test of the same name through QFETCH columns.
 */
#include "StudentsFixture.h"

#include "../roads/RoadHarness.h"
#include "Component/AppBarWidget.h"
#include "Component/EmptyState.h"
#include "Component/SearchBox.h"
#include "Platform/BidiText.h"

namespace {
// Three records with ids 1 to 3, used by most tests. The third first name carries markup that the
// cards are expected to show unchanged, and the user names mix cases for the search rows.
Json threeStudents()
{
    return Json::array({studentJson(1, "سارا", "کریمی", "sara_k"), studentJson(2, "رضا", "محمدی", "RezaM"),
                        studentJson(3, "<b>نگار</b>", "احمدی", "negar")});
}

} // namespace

// Qt Test class: each private slot runs as one test, and QTEST_MAIN below builds the application
// and runs them in declaration order, _data slots feeding their namesakes.
class StudentListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The branch goes out as sent (0 included); without a branch adding goes through the picker.
    void opensByBranch_data()
    {
        QTest::addColumn<int>("branchId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("addPage");
        QTest::newRow("institute administrator")
            << 0 << QStringLiteral("instituteBranchId=0") << QStringLiteral("StudentBranchPickerPage");
        QTest::newRow("branch administrator")
            << 5 << QStringLiteral("instituteBranchId=5") << QStringLiteral("AddStudentPage");
    }

    void opensByBranch()
    {
        QFETCH(int, branchId);
        QFETCH(QString, query);
        QFETCH(QString, addPage);
        StudentsEnvironment env;
        env.server->on("GET", "/api/InstituteBranches/filter", FakeResponse::json(Json::array()));
        // An empty answer puts the body in its Empty state, which is where the add action checked
        // below is offered.
        auto *page = env.openList(Json::array(), branchId, 3);
        // QTRY_COMPARE polls while the event loop runs, so the GET is counted only once the page
        // has actually sent it.
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(bodyShown(page), ListBody::Shown::Empty);
        const QList<FakeRequest> gets = requestsTo(*env.server, "GET", "/api/Students/Filter");
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].rawQuery, query);
        QCOMPARE(emptyTitle(page), QStringLiteral("هنوز هنرجویی ثبت نشده"));
        // With nothing loaded the app bar gets no refresh handler; cardsShowTheNamesAsPlainText
        // checks that one exists once cards are shown.
        QVERIFY(!page->findChild<AppBarWidget *>()->inputs().onRefresh);

        // Both the empty state's action and the addStudentButton are tried, and each must open the
        // same page for the branch in the row.
        QAbstractButton *action = visibleEmptyAction(page);
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("افزودن هنرجو"));
        action->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), addPage);
        // Leaving it without a save reloads nothing.
        env.app->navigator()->close(env.app->navigator()->topPage());
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllStudentsPage"));
        findButton(page, "addStudentButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), addPage);
        env.app->navigator()->close(env.app->navigator()->topPage());
        // Waiting for idle lets any pending request finish first, so a reload caused by closing
        // the add page would be counted as a second GET.
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 1);
    }

    void cardsShowTheNamesAsPlainText()
    {
        StudentsEnvironment env;
        auto *page = env.openList(threeStudents());
        // Each full name is the first name, a space, then the last name; the third keeps its tags
        // as text.
        QTRY_COMPARE(cardNames(page), (QStringList{"سارا کریمی", "رضا محمدی", "<b>نگار</b> احمدی"}));
        auto *body = page->findChild<ListBody *>();
        // Two columns, the first at the right.
        QWidget *first = body->card(0);
        QWidget *second = body->card(1);
        QTRY_VERIFY(first->width() > 0);
        // Cards have a fixed height of 220 while their width comes from layout, hence the wait for
        // a positive width before comparing geometry.
        QCOMPARE(first->height(), 220);
        QCOMPARE(first->y(), second->y());
        // Positions are compared in global coordinates; the first card's left edge lies to the
        // right of the second's, which puts card 0 in the right-hand column.
        QVERIFY(first->mapToGlobal(QPoint()).x() > second->mapToGlobal(QPoint()).x());
        // The third card wraps to a second row below the first two.
        QVERIFY(body->card(2)->y() > first->y());
        QVERIFY(page->findChild<AppBarWidget *>()->inputs().onRefresh);
        // Three well-formed records raise no error toast.
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    // A record without a name says it has none, and its number tells it from another such one.
    void aCardWithoutANameShowsWhatIdentifiesTheStudent()
    {
        StudentsEnvironment env;
        // Id 4 has no names, id 7 only a blank first name, which counts as no name, and id 8 only
        // a last name, shown alone with no leading space.
        const Json students = Json::array(
            {studentJson(4, "", "", "ali_r"), studentJson(7, " ", "", ""), studentJson(8, "", "رضایی", "x")});
        auto *page = env.openList(students);
        // The nameless label embeds each record's id (4 and 7) in Persian digits, so the two cards
        // read differently.
        QTRY_COMPARE(cardNames(page), (QStringList{"بدون نام (شمارهٔ ۴)", "بدون نام (شمارهٔ ۷)", "رضایی"}));
    }

    void searches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("searching");
        // Matching runs over first name, space, last name and over any part of the user name,
        // ignoring Latin case ("REZAm" finds RezaM) and surrounding blanks; blanks alone are not a
        // search and keep all three.
        QTest::newRow("first name, blank, start of last name")
            << QStringLiteral("سارا ک") << QStringList{"سارا کریمی"} << true;
        QTest::newRow("part of a user name") << QStringLiteral("ara_") << QStringList{"سارا کریمی"} << true;
        QTest::newRow("Latin capitals") << QStringLiteral("REZAm") << QStringList{"رضا محمدی"} << true;
        QTest::newRow("padded") << QStringLiteral("  negar ") << QStringList{"<b>نگار</b> احمدی"} << true;
        QTest::newRow("blanks only") << QStringLiteral("   ")
                                     << QStringList{"سارا کریمی", "رضا محمدی", "<b>نگار</b> احمدی"} << false;
        // A search matching nothing still counts as searching and leaves no cards.
        QTest::newRow("no hit") << QStringLiteral("zzz") << QStringList{} << true;
    }

    void searches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(bool, searching);
        StudentsEnvironment env;
        auto *page = env.openList(threeStudents());
        QTRY_COMPARE(cardNames(page).size(), 3);
        // The comparison right after search uses no QTRY, so the filter must have taken effect by
        // the time search returns.
        search(page, text);
        QCOMPARE(cardNames(page), shown);
        QCOMPARE(page->isSearching(), searching);
        // The clear button shows for any typed text, blanks included.
        QVERIFY(searchBox(page)->clearButton()->isVisible());
        // Only the no-hit row gets here: its empty state uses a different title from the
        // unfiltered one and offers no add action.
        if (shown.isEmpty()) {
            QCOMPARE(bodyShown(page), ListBody::Shown::Empty);
            QCOMPARE(emptyTitle(page), QStringLiteral("هنرجویی پیدا نشد"));
            QVERIFY(!visibleEmptyAction(page));
        }
        // The clear button shows everyone again.
        searchBox(page)->clearButton()->click();
        QCOMPARE(cardNames(page).size(), 3);
        QVERIFY(!page->isSearching());
        QCOMPARE(searchBox(page)->text(), QString());
    }

    void blanksKeepTheNotSearchingWording()
    {
        StudentsEnvironment env;
        auto *page = env.openList(Json::array());
        QTRY_COMPARE(bodyShown(page), ListBody::Shown::Empty);
        // Blanks over an empty list leave the unfiltered title and add action in place, matching
        // the blanks-only row in which isSearching stays false.
        search(page, QStringLiteral("  "));
        QCOMPARE(emptyTitle(page), QStringLiteral("هنوز هنرجویی ثبت نشده"));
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
        // Only a JSON boolean true counts as success; the string "true" falls back to the generic
        // error toast. A refusal's message or a 500's message becomes the toast, and only success
        // triggers a reload.
        QTest::newRow("deleted") << QByteArray(R"({"isSuccess": true})") << 200
                                 << QStringLiteral("هنرجو با موفقیت حذف شد") << QString() << true;
        QTest::newRow("true as text") << QByteArray(R"({"isSuccess": "true"})") << 200 << QString()
                                      << QStringLiteral("خطا در حذف هنرجو") << false;
        QTest::newRow("refused with message") << QByteArray(R"({"isSuccess": false, "message": "در کلاس است"})") << 200
                                              << QString() << QStringLiteral("در کلاس است") << false;
        QTest::newRow("server error") << QByteArray(R"({"message": "خطای سرور"})") << 500 << QString()
                                      << QStringLiteral("خطای سرور") << false;
    }

    // A delete made while searching: the reloaded list is shown whole, the box keeps its text.
    void deleteOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, successToast);
        QFETCH(QString, errorToast);
        QFETCH(bool, reloads);
        StudentsEnvironment env;
        env.server->on("DELETE", "/api/Students/Delete", FakeResponse::text(answer, status, "application/json"));
        auto *page = env.openList(threeStudents());
        QTRY_COMPARE(cardNames(page).size(), 3);
        search(page, QStringLiteral("رضا"));
        QCOMPARE(cardNames(page), QStringList{"رضا محمدی"});

        // While filtered, the only card is Reza's, id 2, so card 0 here is that record.
        findButton(page->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        QWidget *dialog = env.app->navigator()->topOverlay();
        QCOMPARE(dialog->findChild<QLabel *>("confirmTitle")->text(), QStringLiteral("حذف دانش\u200Cآموز"));
        // The confirm message wraps the name in bidi isolates, which are stripped before
        // comparing.
        QCOMPARE(BidiText::withoutIsolates(dialog->findChild<QLabel *>("confirmMessage")->text()),
                 QStringLiteral("آیا از حذف رضا محمدی مطمئن هستید؟"));
        overlayButton(*env.app, "confirmAccept")->click();

        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/Students/Delete").size(), 1);
        // The DELETE body lists ids in a studentIds array, here just [2].
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/Students/Delete")[0].json(),
                 Json::parse(R"({"studentIds": [2]})"));
        if (!successToast.isEmpty())
            QTRY_COMPARE(env.app->successToasts(), QStringList{successToast});
        else
            QTRY_COMPARE(env.app->errorToasts(), QStringList{errorToast});
        // One GET is the initial load; success adds exactly one reload, a failure none.
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), reloads ? 2 : 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(searchBox(page)->text(), QStringLiteral("رضا"));
        // After a successful reload all three cards show even though the box still holds the text,
        // so the filter is not reapplied to the fresh list; after a failure the single filtered
        // card stays.
        QCOMPARE(cardNames(page).size(), reloads ? 3 : 1);
        if (reloads) {
            // The next change of the text filters again.
            search(page, QStringLiteral("سارا"));
            QCOMPARE(cardNames(page), QStringList{"سارا کریمی"});
        }
    }

    void tapOutsideTheDialogDeletesNothing()
    {
        StudentsEnvironment env;
        auto *page = env.openList(threeStudents());
        QTRY_COMPARE(cardNames(page).size(), 3);
        findButton(page->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        // A click at (2, 2) in the overlay's parent lands outside the dialog, which must close it
        // without sending a DELETE.
        QTest::mouseClick(env.app->navigator()->topOverlay()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_COMPARE(env.app->navigator()->overlayCount(), 0);
        // Waiting for idle means a late DELETE would still be caught by the check below.
        QVERIFY(waitForRoadsIdle());
        QVERIFY(requestsTo(*env.server, "DELETE", "/api/Students/Delete").isEmpty());
    }

    // A failed load toasts once and writes nothing to the console; the list keeps what it had.
    void failedLoadIsOnlyToasted_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // A non-array answer and an element whose studentId is a string are both format failures
        // toasted with FormatFailure::Text; a 500 toasts the server's message.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"items": []})") << QString::fromUtf8(FormatFailure::Text);
        QTest::newRow("bad element") << 200 << QByteArray(R"([{"studentId": "x"}])")
                                     << QString::fromUtf8(FormatFailure::Text);
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "نشد"})") << QStringLiteral("نشد");
    }

    void failedLoadIsOnlyToasted()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        StudentsEnvironment env;
        auto *page = env.openList(threeStudents());
        QTRY_COMPARE(cardNames(page).size(), 3);
        // Capture starts only after the first load, so only the output of the failing reload is
        // checked.
        LogCapture log;
        // The failing answer is installed only after the first load has shown its cards, so only
        // the reload below meets it.
        env.server->on("GET", "/api/Students/Filter", FakeResponse::text(body, status, "application/json"));
        // _loadStudents is called directly, reloading without any user action.
        page->_loadStudents();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->isLoading());
        // The three cards from before survive the failed reload.
        QCOMPARE(cardNames(page).size(), 3);
        // The road's own lines are all.
        for (const QString &line : log.lines())
            QVERIFY2(line.startsWith(QLatin1String("GET /api/Students/Filter: ")) ||
                         line.startsWith(QLatin1String("Request failed: ")),
                     qPrintable(line));
    }

    void editThatSavedReloads()
    {
        StudentsEnvironment env;
        env.server->on("PUT", "/api/Students/update", FakeResponse::json({{"isSuccess", true}}));
        auto *page = env.openList(threeStudents());
        QTRY_COMPARE(cardNames(page).size(), 3);
        // Card 1 is the second record, so the form must hold student id 2.
        findButton(page->findChild<ListBody *>()->card(1), "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditStudentPage"));
        auto *form = qobject_cast<EditStudentPage *>(env.app->navigator()->topPage());
        QCOMPARE(form->student.studentId, 2);
        findButton(form, "saveButton")->click();
        // A successful PUT returns to the list, which then reloads exactly once.
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllStudentsPage"));
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 2);
    }
};

QTEST_MAIN(StudentListTest)
#include "tst_studentlist.moc"
