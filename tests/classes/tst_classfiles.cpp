/*
 * Tests ShowClassFilesPage, which lists a class record's files as cards. The page shows the
 * record's own files at once, then loads the filter route for the class and replaces both its
 * items and the record's list when the answer is a usable array. A card opens or closes when its
 * head row is tapped, and only one card is open at a time. Delete asks for confirmation in an
 * overlay, then sends a DELETE and removes the card locally. Edit pushes ClassFileFormPage and
 * reloads only when the form closes with a value. While a load runs, delete and edit do nothing.
 */
#include "ClassHubFixture.h"

#include <QStackedWidget>

#include "Activity/ClassFileFormPage.h"
#include "Activity/ShowClassFilesPage.h"
#include "Component/ClampedLabel.h"
#include "Component/LearningFileTile.h"
#include "Platform/BidiText.h"

// Registering FakeResponse lets it serve as a data column for the load and delete rows.
Q_DECLARE_METATYPE(FakeResponse)

namespace {
const QString FilterPath = QStringLiteral("/api/ClassFiles/filter");
const QString DeletePath = QStringLiteral("/api/ClassFiles/delete");

// The three files have ids 1 to 3 in order and types 0, 1 and 0; they are the default record and
// the default first answer.
Json threeFiles()
{
    return Json::array({classFileJson(1, "اول", 0), classFileJson(2, "دوم", 1), classFileJson(3, "سوم", 0)});
}

QStringList titles(ShowClassFilesPage *page)
{
    QStringList shown;
    // titles reads the page's items while recordTitles reads the shared record, so comparing both
    // checks that the page writes its changes through to the record.
    for (const ClassFileList &file : page->items())
        shown << file.title;
    return shown;
}

QStringList recordTitles(const ClassList &record)
{
    QStringList shown;
    for (const ClassFileList &file : record.classFiles)
        shown << file.title;
    return shown;
}

void tapHead(ClassFileCard *card)
{
    // The click lands at a fixed point in the card's head row, which toggles the card.
    QTest::mouseClick(card->headRow(), Qt::LeftButton, {}, QPoint(30, 20));
}
} // namespace

class ClassFilesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubEnvironment> env;

    // The close future from push is dropped, since no test here waits for this page to close.
    ShowClassFilesPage *open(std::shared_ptr<ClassList> record)
    {
        auto *page = new ShowClassFilesPage(std::move(record));
        env->push(page);
        return page;
    }

    // A page over the three files, its first load answered with the same three.
    ShowClassFilesPage *openLoaded(std::shared_ptr<ClassList> record = hubClass(threeFiles()))
    {
        // The route is set before the page opens, so the first load is answered at once.
        env->server->on("GET", FilterPath, FakeResponse::json(threeFiles()));
        auto *page = open(std::move(record));
        const bool loaded = QTest::qWaitFor(
            [&] { return requestsTo(*env->server, "GET", FilterPath).size() == 1 && !page->isLoading(); });
        // A timeout returns null, so the caller's QVERIFY(page) fails the test instead of it using
        // a half-loaded page.
        return loaded ? page : nullptr;
    }

    // The user asks to delete card `index` and answers the question.
    void deleteCard(ShowClassFilesPage *page, int index, const char *answer)
    {
        // A closed card's button is not on screen; its press is the same.
        findButton(page->cards().at(index), "deleteButton")->click();
        QTRY_VERIFY(env->app->navigator()->topOverlay());
        // "outside" clicks the overlay barrier near its corner, which must dismiss the question
        // like a cancel; any other answer names an overlay button.
        if (QByteArray(answer) == "outside") {
            QWidget *barrier = env->app->navigator()->findChild<QWidget *>("overlayBarrier");
            QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            overlayButton(*env->app, answer)->click();
        }
        // Waiting for the overlay to close makes sure the answer was taken before the test checks
        // its results.
        QTRY_VERIFY(!env->app->navigator()->topOverlay());
    }

private Q_SLOTS:
    // A fresh environment for each row keeps routes, toasts and the navigator stack apart.
    void init() { env = std::make_unique<HubEnvironment>(); }
    void cleanup() { env.reset(); }

    void theRecordsFilesShowAtOnceThenTheLoadedOnes()
    {
        const auto record = hubClass(threeFiles());
        // The delayed load lets the test first see the record's three files, and then the two
        // loaded ones replace them.
        env->server->on(
            "GET", FilterPath,
            FakeResponse::json(Json::array({classFileJson(2, "دوم", 1), classFileJson(7, "تازه", 1)})).withDelay(300));
        auto *page = open(record);
        QCOMPARE(titles(page), (QStringList{"اول", "دوم", "سوم"}));
        // filesScroll being current means the list itself is shown, not a loading or empty view.
        QVERIFY(page->findChild<QStackedWidget *>()->currentWidget()->objectName() == "filesScroll");
        // The first card starts open, and it stays at index 0 after the loaded list replaces the
        // cards.
        QVERIFY(page->cards().at(0)->isOpen());
        QVERIFY(page->cards().at(0)->body()->isVisible());
        QVERIFY(!page->cards().at(1)->body()->isVisible());
        QTRY_VERIFY(page->isLoading());
        QTRY_COMPARE(titles(page), (QStringList{"دوم", "تازه"}));
        QCOMPARE(recordTitles(*record), (QStringList{"دوم", "تازه"}));
        QCOMPARE(page->openCard(), 0);
        const FakeRequest request = requestsTo(*env->server, "GET", FilterPath).value(0);
        // The load asks for the page's class through the classIds query value.
        QCOMPARE(request.queryValues("classIds"), QStringList{"9"});

        // Head rows end in the type's word; the tile downloads by the page's class and the file's id.
        ClassFileCard *first = page->cards().at(0);
        // withoutIsolates strips the bidi isolate marks so the plain text can be compared: the
        // title, " - ", then the type's word.
        QCOMPARE(BidiText::withoutIsolates(first->findChild<ClampedLabel *>("cardTitle")->text()),
                 QStringLiteral("دوم - تمرین"));
        auto *tile = first->findChild<LearningFileTile *>("cardTile");
        // The download link joins class 9 with the file's own id, here 2.
        QCOMPARE(tile->file.at("file").get<std::string>(), "/api/portal/classes/9/files/2/download");
        QCOMPARE(tile->file.at("fileName").get<std::string>(), "uploads/a.pdf");
        QCOMPARE(
            BidiText::withoutIsolates(ShowClassFilesPage::headText(ClassFileList::fromJson(classFileJson(1, "x", 0)))),
            QStringLiteral("x - تکلیف"));
    }

    void aRecordWithoutFilesWaitsForTheLoad()
    {
        // An empty record shows nothing until the delayed empty answer arrives; then the empty
        // label with EmptyText appears.
        env->server->on("GET", FilterPath, FakeResponse::json(Json::array()).withDelay(200));
        auto *page = open(hubClass());
        QTRY_VERIFY(page->isLoading());
        QVERIFY(page->findChild<QStackedWidget *>()->currentWidget()->objectName() != "filesScroll");
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(label(page, "filesEmpty")->isVisible());
        QCOMPARE(label(page, "filesEmpty")->text(), ShowClassFilesPage::EmptyText);
    }

    void answersWithoutAListKeepTheFiles_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("toast");
        // Non-object entries are skipped without a toast. An object answer keeps the current files
        // and shows its message, or LoadFailedText when the message is empty. An empty body or a
        // scalar also shows LoadFailedText. An array holding one malformed object keeps the old
        // list whole and shows FormatFailure::Text.
        QTest::newRow("non-objects skipped")
            << FakeResponse::json(Json::array({1, "x", classFileJson(5, "پنجم", 1), nullptr})) << QStringList{"پنجم"}
            << "";
        QTest::newRow("object with a message") << FakeResponse::json({{"message", "دسترسی ندارید"}})
                                               << QStringList{"اول", "دوم", "سوم"} << "دسترسی ندارید";
        QTest::newRow("empty message") << FakeResponse::json({{"message", ""}}) << QStringList{"اول", "دوم", "سوم"}
                                       << ShowClassFilesPage::LoadFailedText;
        QTest::newRow("empty body") << FakeResponse::text("", 200, "application/json")
                                    << QStringList{"اول", "دوم", "سوم"} << ShowClassFilesPage::LoadFailedText;
        QTest::newRow("scalar") << FakeResponse::json(42) << QStringList{"اول", "دوم", "سوم"}
                                << ShowClassFilesPage::LoadFailedText;
        QTest::newRow("a bad object") << FakeResponse::json(
                                             Json::array({classFileJson(5, "پنجم", 1), Json{{"title", 12}}}))
                                      << QStringList{"اول", "دوم", "سوم"} << FormatFailure::Text;
    }

    void answersWithoutAListKeepTheFiles()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, shown);
        QFETCH(QString, toast);
        const auto record = hubClass(threeFiles());
        env->server->on("GET", FilterPath, answer);
        auto *page = open(record);
        QTRY_COMPARE(requestsTo(*env->server, "GET", FilterPath).size(), 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(titles(page), shown);
        QCOMPARE(recordTitles(*record), shown);
        QTRY_COMPARE(env->app->errorToasts(), toast.isEmpty() ? QStringList{} : QStringList{toast});
    }

    void deletesAskFirstAndRemoveLocally_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("openAfter");
        QTest::addColumn<QString>("toast");
        const FakeResponse yes = FakeResponse::json({{"isSuccess", true}});
        const QStringList all{"اول", "دوم", "سوم"};
        // Columns: the card opened first, the card deleted, the overlay answer, the server reply,
        // the titles left, the open index expected after, and the toast. Cancel and outside send
        // nothing.
        QTest::newRow("cancelled") << 0 << 0 << QByteArray("confirmCancel") << yes << all << 0 << "";
        QTest::newRow("tap outside") << 0 << 0 << QByteArray("outside") << yes << all << 0 << "";
        QTest::newRow("confirmed") << 0 << 0 << QByteArray("confirmAccept") << yes << QStringList{"دوم", "سوم"} << 0
                                   << ShowClassFilesPage::DeletedText;
        QTest::newRow("refused") << 0 << 0 << QByteArray("confirmAccept")
                                 << FakeResponse::json({{"isSuccess", false}, {"message", "اجازه ندارید"}}) << all << 0
                                 << "اجازه ندارید";
        QTest::newRow("refused without message")
            << 0 << 0 << QByteArray("confirmAccept") << FakeResponse::json({{"isSuccess", false}, {"message", nullptr}})
            << all << 0 << ShowClassFilesPage::DeleteFailedText;
        // Deleting the open last card leaves no card open (-1). Deleting card 0 while card 1 is
        // open keeps the open index at 1, so the card now at index 1 is open.
        QTest::newRow("the last one, open") << 2 << 2 << QByteArray("confirmAccept") << yes << QStringList{"اول", "دوم"}
                                            << -1 << ShowClassFilesPage::DeletedText;
        QTest::newRow("one above the open one") << 1 << 0 << QByteArray("confirmAccept") << yes
                                                << QStringList{"دوم", "سوم"} << 1 << ShowClassFilesPage::DeletedText;
    }

    void deletesAskFirstAndRemoveLocally()
    {
        QFETCH(int, open);
        QFETCH(int, deleted);
        QFETCH(QByteArray, answer);
        QFETCH(FakeResponse, reply);
        QFETCH(QStringList, left);
        QFETCH(int, openAfter);
        QFETCH(QString, toast);
        const auto record = hubClass(threeFiles());
        env->server->on("DELETE", DeletePath, reply);
        auto *page = openLoaded(record);
        QVERIFY(page);
        // Card 0 is already open after the load, so a tap is needed only for the other cards.
        if (open != 0)
            tapHead(page->cards().at(open));
        QCOMPARE(page->openCard(), open);
        deleteCard(page, deleted, answer.constData());
        if (answer == "confirmAccept")
            QTRY_COMPARE(requestsTo(*env->server, "DELETE", DeletePath).size(), 1);
        QTRY_VERIFY(!page->isLoading());
        QTRY_COMPARE(titles(page), left);
        QCOMPARE(recordTitles(*record), left);
        QCOMPARE(page->openCard(), openAfter);
        for (int i = 0; i < page->cards().size(); ++i)
            QCOMPARE(page->cards().at(i)->isOpen(), i == openAfter);
        QTRY_COMPARE(env->app->toasts(), toast.isEmpty() ? QStringList{} : QStringList{toast});
        QVERIFY(waitForRoadsIdle());
        // Ids run 1 to 3 in card order, so the body names the deleted card's index plus one.
        if (answer == "confirmAccept")
            QCOMPARE(requestsTo(*env->server, "DELETE", DeletePath).value(0).json(),
                     (Json{{"classFileIds", {deleted + 1}}}));
        else
            QCOMPARE(requestsTo(*env->server, "DELETE", DeletePath).size(), 0);
        // Deleting never reloads.
        QCOMPARE(requestsTo(*env->server, "GET", FilterPath).size(), 1);
    }

    void oneCardOpensAtATime()
    {
        auto *page = openLoaded();
        QVERIFY(page);
        // Opening card 2 closes card 0; tapping card 2 again leaves none open (-1) and hides every
        // body.
        tapHead(page->cards().at(2));
        QCOMPARE(page->openCard(), 2);
        QVERIFY(!page->cards().at(0)->isOpen());
        tapHead(page->cards().at(2));
        QCOMPARE(page->openCard(), -1);
        for (ClassFileCard *card : page->cards())
            QVERIFY(!card->body()->isVisible());
    }

    // A reload that leaves a file as it was keeps its card, so a download there goes on.
    void aReloadKeepsTheCardsOfUnchangedFiles()
    {
        // Card pointers are kept before the refresh, so the test can tell cards that were kept
        // from cards that were rebuilt.
        auto *page = openLoaded();
        QVERIFY(page);
        const QList<ClassFileCard *> before = page->cards();
        Json changed = threeFiles();
        // Only the second file's title changes, so only its card should be rebuilt.
        changed[1]["title"] = "دوم تازه";
        env->server->on("GET", FilterPath, FakeResponse::json(changed));
        QTest::mouseClick(findNamed<QAbstractButton>(page, "appBarRefresh"), Qt::LeftButton);
        QTRY_COMPARE(titles(page), (QStringList{"اول", "دوم تازه", "سوم"}));
        QCOMPARE(page->cards().at(0), before.at(0));
        QCOMPARE(page->cards().at(2), before.at(2));
        QVERIFY(page->cards().at(1) != before.at(1));
        // The open state of card 0 survives the reload.
        QVERIFY(page->cards().at(0)->isOpen());
    }

    // One request at a time: a delete or edit asked while a load runs is ignored.
    void nothingElseStartsWhileALoadRuns()
    {
        // The 400 ms delay keeps the load running while the delete and edit are tried.
        env->server->on("GET", FilterPath, FakeResponse::json(threeFiles()).withDelay(400));
        auto *page = open(hubClass(threeFiles()));
        QTRY_VERIFY(page->isLoading());
        QVERIFY(!findButton(page->cards().at(0), "deleteButton")->isEnabled());
        // Calling the handlers directly gets past the disabled button; they must still open no
        // overlay and push no page.
        page->_delete(page->items().at(0));
        page->_edit(page->items().at(0));
        QCoreApplication::processEvents();
        QVERIFY(!env->app->navigator()->topOverlay());
        QCOMPARE(env->app->navigator()->topPage(), page);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(findButton(page->cards().at(0), "deleteButton")->isEnabled());
    }

    void editReloadsOnlyAfterASave_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("closed without saving") << false;
        QTest::newRow("saved") << true;
    }

    void editReloadsOnlyAfterASave()
    {
        QFETCH(bool, saved);
        auto *page = openLoaded();
        QVERIFY(page);
        // The edit button opens the form for class 9 over file 1, the first card's record.
        findButton(page->cards().at(0), "editButton")->click();
        QTRY_VERIFY(qobject_cast<ClassFileFormPage *>(env->app->navigator()->topPage()));
        auto *form = qobject_cast<ClassFileFormPage *>(env->app->navigator()->topPage());
        QCOMPARE(form->classId, 9);
        QCOMPARE(form->classFile->classFileId, 1);
        // Closing with true stands for a save and must trigger a second load; closing with an
        // invalid value must not.
        env->app->navigator()->close(form, saved ? QVariant(true) : QVariant());
        QTRY_COMPARE(env->app->navigator()->topPage(), page);
        QTRY_COMPARE(requestsTo(*env->server, "GET", FilterPath).size(), saved ? 2 : 1);
        // Checking the count again after the network goes idle catches a reload that arrives late.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env->server, "GET", FilterPath).size(), saved ? 2 : 1);
    }
};

QTEST_MAIN(ClassFilesTest)
#include "tst_classfiles.moc"
