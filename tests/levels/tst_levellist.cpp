/*
 * Tests the level list page against a fake server: load order and count, the empty state, a failed
 * reload that keeps the old cards, which of two overlapping loads wins, what the log shows of an
 * answer that fails to decode, long names, leaving mid-load, and the delete flow from confirmation
 * to reload. Most tests open the list through LevelsEnvironment::openList, change the server's
 * answer, and trigger another load by refresh, by _loadLevels or by a saved form. They then wait
 * for roads to go idle before counting requests or toasts.
 */
#include "LevelsFixture.h"

#include <QNetworkReply>

#include <atomic>
#include <mutex>

#include "../roads/RoadHarness.h"
#include "Component/AppBarWidget.h"
#include "Component/EmptyState.h"
#include "Platform/BidiText.h"

class LevelListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsTheInstitutesLevelsInAnswerOrder()
    {
        LevelsEnvironment env;
        const Json levels =
            Json::array({levelJson(7, "پیشرفته"), levelJson(3, "<b>مقدماتی</b>"), levelJson(5, "میانی")});
        auto *page = env.openList(levels, 12);
        QTRY_COMPARE(cardNames(page), (QStringList{"پیشرفته", "<b>مقدماتی</b>", "میانی"}));
        // The count label uses Persian digits.
        QCOMPARE(countText(page), QStringLiteral("۳"));
        // levels() follows the same order as the cards.
        QCOMPARE(page->levels().at(1).levelId, 3);

        const QList<FakeRequest> gets = requestsTo(*env.server, "GET", "/api/Levels/filter");
        QCOMPARE(gets.size(), 1);
        // The institute id is the only query parameter.
        QCOMPARE(gets[0].rawQuery, QStringLiteral("instituteId=12"));
        // The app bar offers the list's refresh, which asks again.
        auto *bar = page->findChild<AppBarWidget *>();
        QVERIFY(bar->inputs().onRefresh);
        QVERIFY(!bar->inputs().showProfile);
        bar->inputs().onRefresh();
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Levels/filter").size(), 2);
        // After the refresh the cards are back, and no error toast appeared.
        QTRY_COMPARE(bodyShown(page), ListBody::Shown::Cards);
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    void emptyAnswerShowsTheEmptyStateWithoutRefresh()
    {
        LevelsEnvironment env;
        auto *page = env.openList(Json::array());
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Levels/filter").size(), 1);
        // An empty array shows the empty state with a zero count, and the app bar offers no
        // refresh.
        QTRY_COMPARE(bodyShown(page), ListBody::Shown::Empty);
        QCOMPARE(countText(page), QStringLiteral("۰"));
        auto *empty = page->findChild<EmptyState *>();
        QCOMPARE(empty->findChild<QLabel *>("emptyTitle")->text(), QStringLiteral("هیچ مقطعی وجود ندارد"));
        QVERIFY(findButton(empty, "emptyAction"));
        QVERIFY(findButton(page, "addLevelButton")->isVisible());
        QVERIFY(!page->findChild<AppBarWidget *>()->inputs().onRefresh);
        // The empty state's button opens the add form.
        findButton(empty, "emptyAction")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddLevelPage"));
    }

    // A failed reload keeps the cards that were there and toasts once.
    void failedReloadKeepsTheOldList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // The first element is valid, but one bad element rejects the whole answer.
        QTest::newRow("one malformed element")
            << 200
            << QByteArray(
                   R"([{"levelId": 9, "instituteId": 12, "name": "خوب", "createDate": "2024-01-01T00:00:00", "updateDate": "2024-01-01T00:00:00"}, {"levelId": "x", "name": "بد"}])")
            << QString::fromUtf8(FormatFailure::Text);
        // An object wrapping items is not accepted in place of a bare array.
        QTest::newRow("an object, not a list")
            << 200 << QByteArray(R"({"items": []})") << QString::fromUtf8(FormatFailure::Text);
        // On a 500 the server's message is shown instead of the format text.
        QTest::newRow("server refusal") << 500 << QByteArray(R"({"message": "سرور در دسترس نیست"})")
                                        << QStringLiteral("سرور در دسترس نیست");
    }

    void failedReloadKeepsTheOldList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        LevelsEnvironment env;
        auto *page = env.openList(Json::array({levelJson(1, "الف"), levelJson(2, "ب")}));
        QTRY_COMPARE(cardNames(page), (QStringList{"الف", "ب"}));
        env.server->on("GET", "/api/Levels/filter", FakeResponse::text(body, status, "application/json"));
        // Marks the page's expected debug line as expected, so it is not printed among the test
        // output.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Load Level Error : "));
        page->_loadLevels();
        QTRY_COMPARE(env.app->errorToasts().size(), 1);
        QTRY_COMPARE(bodyShown(page), ListBody::Shown::Cards);
        QCOMPARE(env.app->errorToasts().first(), toast);
        QCOMPARE(cardNames(page), (QStringList{"الف", "ب"}));
        // The count still shows two, the size of the old list.
        QCOMPARE(countText(page), QStringLiteral("۲"));
        QVERIFY(waitForRoadsIdle());
        // Counted again after roads are idle, so a second toast from the same failure would fail
        // the test.
        QCOMPARE(env.app->errorToasts().size(), 1);
    }

    // A slow first load must not bury the reload that followed it: the newest load's answer is
    // the one shown, and the indicator stays while any of them is still in flight.
    void newestLoadWins()
    {
        LevelsEnvironment env;
        // stored and gets are changed by the server handlers and read by the test, hence the mutex
        // and the atomic.
        std::mutex mutex;
        Json stored = Json::array({levelJson(1, "الف")});
        std::atomic<int> gets = 0;
        env.server->on("GET", "/api/Levels/filter", [&](const FakeRequest &) {
            std::lock_guard lock(mutex);
            // The first answer is held until the reload has been shown.
            if (++gets == 1)
                return FakeResponse::held(QByteArray::fromStdString(stored.dump()), 0, true, "application/json");
            return FakeResponse::json(stored);
        });
        env.server->on("POST", "/api/Levels/add", [&](const FakeRequest &request) {
            std::lock_guard lock(mutex);
            // The add handler appends the posted name as level 2, so every later GET returns both
            // levels.
            stored.push_back(
                levelJson(2, QString::fromStdString(request.json()["items"][0]["name"].get<std::string>())));
            return FakeResponse::json({{"isSuccess", true}});
        });
        int listAnswers = 0;
        // Counts list replies at the network manager, which hears them before the page; the window
        // as context ends the connection with it.
        QObject::connect(&JsonHttpClient::network(), &QNetworkAccessManager::finished, env.app->window(),
                         [&listAnswers](QNetworkReply *reply) {
                             if (reply->url().path() == QLatin1String("/api/Levels/filter"))
                                 ++listAnswers;
                         });
        auto *page = new ShowAllLevelsPage(12);
        env.app->setPage(page);
        QTRY_COMPARE(gets.load(), 1);

        findButton(page, "addLevelButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddLevelPage"));
        QWidget *form = env.app->navigator()->topPage();
        typeText(form->findChild<InputStyles *>("levelNameField"), QStringLiteral("ب"));
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllLevelsPage"));

        // The reload answered first; the first load is still out, so the indicator stays.
        QTRY_COMPARE(listAnswers, 1);
        // Two GETs: the held first load and the reload after the save.
        QCOMPARE(gets.load(), 2);
        // The reload has been answered, yet the page still shows loading because the first request
        // is open.
        QCOMPARE(bodyShown(page), ListBody::Shown::Loading);
        QVERIFY(page->isLoading());

        env.server->releaseHeld();
        // Ten seconds allow the released reply to be delivered.
        QTRY_COMPARE_WITH_TIMEOUT(listAnswers, 2, 10000);
        // The page hears the reply after the network manager's signal: wait for the screen.
        QTRY_COMPARE(bodyShown(page), ListBody::Shown::Cards);
        QVERIFY(!page->isLoading());
        // Both names show: the stale one-level first answer, arriving last, did not replace the
        // reload's two.
        QCOMPARE(cardNames(page), (QStringList{"الف", "ب"}));
        QCOMPARE(countText(page), QStringLiteral("۲"));
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    // What the console gets of an answer that does not fit: where it broke, never its text.
    void failedDecodeLogsNoBodyText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail");
        // Each body holds a marker text; the log must show a byte position or a field path but
        // never any of the body's text.
        QTest::newRow("not JSON") << QByteArray("[{\"levelId\": 1, \"password\": \"s3cr3t-pass")
                                  << QStringLiteral("not JSON: stopped at byte ");
        // The 0xff byte makes the body invalid UTF-8, which is reported the same way as malformed
        // JSON.
        QTest::newRow("not UTF-8") << QByteArray("[{\"name\": \"s3cr3t-pass\xff\"}]")
                                   << QStringLiteral("not JSON: stopped at byte ");
        // Element 1 has a string levelId, so the detail names the element index and the field.
        QTest::newRow("a field of another type")
            << QByteArray(
                   R"([{"levelId": 1, "instituteId": 12, "name": "x", "createDate": "2024-03-01T10:00:00", "updateDate": "2024-03-01T10:00:00"}, {"levelId": "s3cr3t-pass", "name": "y"}])")
            << QStringLiteral("answer[1]: field \"levelId\"");
    }

    void failedDecodeLogsNoBodyText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        LevelsEnvironment env;
        LogCapture log;
        env.server->on("GET", "/api/Levels/filter", FakeResponse::text(body, 200, "application/json"));
        auto *page = new ShowAllLevelsPage(12);
        env.app->setPage(page);
        QTRY_COMPARE(env.app->errorToasts(), QStringList{QString::fromUtf8(FormatFailure::Text)});
        const QStringList lines = log.lines();
        // The detail is expected on the line right after the error line that carries the format
        // text.
        const qsizetype first = lines.indexOf(QStringLiteral("Load Level Error : ") + FormatFailure::Text);
        QVERIFY2(first >= 0, qPrintable(lines.join('\n')));
        QVERIFY2(first + 1 < lines.size() && lines[first + 1].startsWith(detail), qPrintable(lines.join('\n')));
        // No captured line may contain the marker, not only the two checked above.
        for (const QString &line : lines)
            QVERIFY2(!line.contains(QLatin1String("s3cr3t")), qPrintable(line));
    }

    void countStaysWhileLoading()
    {
        LevelsEnvironment env;
        auto *page = env.openList(Json::array({levelJson(1, "الف")}));
        QTRY_COMPARE(cardNames(page).size(), 1);
        // The next load answers an empty list after 400 ms, leaving time to see the loading state.
        env.server->on("GET", "/api/Levels/filter", FakeResponse::json(Json::array()).withDelay(400));
        page->_loadLevels();
        QTRY_COMPARE(bodyShown(page), ListBody::Shown::Loading);
        // While loading, the count keeps the old value 1 and refresh is withdrawn from the bar.
        QCOMPARE(countText(page), QStringLiteral("۱"));
        QVERIFY(!page->findChild<AppBarWidget *>()->inputs().onRefresh);
        QTRY_COMPARE(bodyShown(page), ListBody::Shown::Empty);
        // The count drops to 0 only once the empty answer arrives.
        QCOMPARE(countText(page), QStringLiteral("۰"));
    }

    void longNameIsCutAfterTwoLines()
    {
        LevelsEnvironment env;
        QString longName;
        // Forty repeats make a name far longer than two lines at this window width.
        for (int i = 0; i < 40; ++i)
            longName += QStringLiteral("مقطع بسیار طولانی ");
        auto *page = env.openList(Json::array({levelJson(1, longName.trimmed())}));
        QTRY_COMPARE(cardNames(page).size(), 1);
        auto *label = page->findChild<ClampedLabel *>("levelName");
        // Waits for layout to give the label a real width, since line breaking depends on it.
        QTRY_VERIFY(label->width() > 50);
        const QStringList lines = label->lines();
        QCOMPARE(lines.size(), 2);
        // U+2026 is the ellipsis that ends the clamped second line.
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
    }

    void leavingWhileLoadingChangesNothing()
    {
        LevelsEnvironment env;
        env.server->on("GET", "/api/Levels/filter",
                       FakeResponse::json(Json::array({levelJson(1, "الف")})).withDelay(300));
        // The list is pushed over a placeholder so it can be popped while its 300 ms request is
        // out; the late answer must raise no toast.
        env.app->setPage(new QWidget);
        env.app->navigator()->push(new ShowAllLevelsPage(12));
        QVERIFY(env.server->waitForRequests(1));
        env.app->navigator()->pop();
        QVERIFY(waitForRoadsIdle());
        QVERIFY(env.app->toasts().isEmpty());
    }

    // Delete: only a confirmed question sends; only the JSON true reloads.
    void deleteOutcomes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("successToast");
        QTest::addColumn<QString>("errorToast");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("deleted") << QByteArray(R"({"isSuccess": true})") << 200
                                 << QStringLiteral("مقطع با موفقیت حذف شد") << QString() << true;
        QTest::newRow("refused with message") << QByteArray(R"({"isSuccess": false, "message": "در کلاس استفاده شده"})")
                                              << 200 << QString() << QStringLiteral("در کلاس استفاده شده") << false;
        QTest::newRow("refused without message")
            << QByteArray(R"({"isSuccess": false})") << 200 << QString() << QStringLiteral("خطا در حذف") << false;
        // A text true is not success, and neither is a refusal: both show the error toast and skip
        // the reload.
        QTest::newRow("true as text") << QByteArray(R"({"isSuccess": "true"})") << 200 << QString()
                                      << QStringLiteral("خطا در حذف") << false;
        // A 403 is handled as a failed request, and the body's message is shown.
        QTest::newRow("road failure") << QByteArray(R"({"message": "حذف مجاز نیست"})") << 403 << QString()
                                      << QStringLiteral("حذف مجاز نیست") << false;
    }

    void deleteOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, successToast);
        QFETCH(QString, errorToast);
        QFETCH(bool, reloads);
        LevelsEnvironment env;
        env.server->on("DELETE", "/api/Levels/delete", FakeResponse::text(answer, status, "application/json"));
        // The first card's name holds markup, to check that the question shows it as plain text.
        auto *page = env.openList(Json::array({levelJson(4, "<i>الف</i>"), levelJson(8, "ب")}));
        QTRY_COMPARE(cardNames(page).size(), 2);

        // Deletes the first card, which is level 4.
        findButton(page->findChild<ListBody *>()->cards().at(0), "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        auto *message = env.app->navigator()->topOverlay()->findChild<QLabel *>("confirmMessage");
        QCOMPARE(BidiText::withoutIsolates(message->text()),
                 QStringLiteral("آیا از حذف «<i>الف</i>» مطمئن هستید؟\nاین عملیات قابل بازگشت نیست."));
        QCOMPARE(message->textFormat(), Qt::PlainText);
        overlayButton(*env.app, "confirmAccept")->click();

        QTRY_COMPARE(requestsTo(*env.server, "DELETE", "/api/Levels/delete").size(), 1);
        // The body names the ids in a levelIds array, here just 4.
        QCOMPARE(requestsTo(*env.server, "DELETE", "/api/Levels/delete")[0].json(),
                 Json::parse(R"({"levelIds": [4]})"));
        if (!successToast.isEmpty())
            QTRY_COMPARE(env.app->successToasts(), QStringList{successToast});
        else
            QTRY_COMPARE(env.app->errorToasts(), QStringList{errorToast});
        // Waiting past loading lets a reload, when there is one, finish before GETs are counted.
        QTRY_VERIFY(bodyShown(page) != ListBody::Shown::Loading);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(requestsTo(*env.server, "GET", "/api/Levels/filter").size(), reloads ? 2 : 1);
        QCOMPARE(env.app->errorToasts().size(), errorToast.isEmpty() ? 0 : 1);
        // Two cards in every row: a reload gets the same fake list, so success and failure look
        // alike on screen.
        QCOMPARE(cardNames(page).size(), 2);
    }

    void cancelledOrDismissedDeleteSendsNothing_data()
    {
        QTest::addColumn<bool>("tapOutside");
        QTest::newRow("cancel") << false;
        QTest::newRow("tap outside") << true;
    }

    void cancelledOrDismissedDeleteSendsNothing()
    {
        QFETCH(bool, tapOutside);
        LevelsEnvironment env;
        auto *page = env.openList(Json::array({levelJson(4, "الف")}));
        QTRY_COMPARE(cardNames(page).size(), 1);
        findButton(page, "deleteButton")->click();
        QTRY_VERIFY(env.app->navigator()->topOverlay());
        if (tapOutside)
            QTest::mouseClick(env.app->navigator()->topOverlay()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        else
            overlayButton(*env.app, "confirmCancel")->click();
        // Either way the overlay closes and no DELETE is sent.
        QTRY_COMPARE(env.app->navigator()->overlayCount(), 0);
        QVERIFY(waitForRoadsIdle());
        QVERIFY(requestsTo(*env.server, "DELETE", "/api/Levels/delete").isEmpty());
    }
};

QTEST_MAIN(LevelListTest)
#include "tst_levellist.moc"
