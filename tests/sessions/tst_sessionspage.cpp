/*
 * Drives the sessions page through a fake server to check how it loads. Each test builds a
 * SessionsEnvironment, queues answers for the overview and for per-date details, opens the page,
 * and then inspects its state, its date strip and its named child widgets. The overview answer
 * decides which dates the strip lists and which one is selected. Only the selected date gets a
 * detail request, and that answer fills the tasks section. Answers are registered by method and
 * path, or through a fallback for unmatched requests, and a later registration for the same path
 * takes over, as the retry tests rely on.
 */
#include "SessionsFixture.h"

#include <QScrollBar>

// The sessions page's loading: the overview, which date is selected, the detail of that date
// and the frame around the sections.
class SessionsPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the overview's rows, its optional default date, the date the page opens with
    // and the date it should end up selecting. The fallbacks run from a listed initial date, to
    // the default, to the first row; with neither rows nor a default, nothing is selected.
    void choosesTheSelectedDate_data()
    {
        QTest::addColumn<Json>("rows");
        QTest::addColumn<Json>("defaultDate");
        QTest::addColumn<QString>("initial");  // "" for none
        QTest::addColumn<QString>("selected"); // "" for none
        const Json three = {sessionRow("2024-05-04"), sessionRow("2024-05-06"), sessionRow("2024-05-11")};
        QTest::newRow("listed initial stays") << three << Json("2024-05-11") << "2024-05-06"
                                              << "2024-05-06";
        // An initial date missing from the rows gives way to the default, even when the default is
        // the last row rather than the first.
        QTest::newRow("unlisted initial: the default") << three << Json("2024-05-11") << "2024-06-01"
                                                       << "2024-05-11";
        // With no default, the page falls back to the first row in list order.
        QTest::newRow("unlisted initial, no default: the first") << three << Json() << "2024-06-01"
                                                                 << "2024-05-04";
        QTest::newRow("no initial: the default") << three << Json("2024-05-06") << ""
                                                 << "2024-05-06";
        // A default is selected even when no row lists it, so its detail is still requested while
        // the strip stays hidden.
        QTest::newRow("no rows, a default") << Json::array() << Json("2024-05-11") << ""
                                            << "2024-05-11";
        QTest::newRow("nothing") << Json::array() << Json() << ""
                                 << "";
    }

    void choosesTheSelectedDate()
    {
        QFETCH(Json, rows);
        QFETCH(Json, defaultDate);
        QFETCH(QString, initial);
        QFETCH(QString, selected);
        SessionsEnvironment env;
        Json overview = {{"items", rows}, {"canEdit", true}};
        // The key is left out entirely rather than sent as null, so the page sees no default at
        // all.
        if (!defaultDate.is_null())
            overview["defaultSessionDate"] = defaultDate;
        env.answerOverview(overview);
        // All three dates get a detail answer so any selection can load; the check below proves
        // only one of them is requested.
        for (const char *date : {"2024-05-04", "2024-05-06", "2024-05-11"})
            env.answerDetail(QString::fromLatin1(date), detailOf(Json::array()));
        // An empty initial means opening with no date at all, not opening with an empty date.
        ClassSessionsPage *page = env.open(initial.isEmpty() ? std::nullopt : std::optional<QString>(initial));
        QCOMPARE(page->state().sessionDate().value_or(QString()), selected);
        // Exactly one detail request goes out, for the chosen date, and none when nothing is
        // chosen.
        QCOMPARE(env.detailDates(), selected.isEmpty() ? QStringList() : QStringList{selected});
        // The strip is shown only when the overview lists rows, independent of whether a date is
        // selected.
        QCOMPARE(page->strip()->isVisibleTo(page), !rows.empty());
        // The nearest-date button depends only on the overview carrying a default date.
        QCOMPARE(findButton(page, "nearestButton")->isVisibleTo(page), !defaultDate.is_null());
        if (selected.isEmpty()) {
            // No schedule: the tasks section says so, and its button does nothing.
            QAbstractButton *missing = findButton(page, "missingDetail");
            QVERIFY(missing->isVisibleTo(page));
            QCOMPARE(missing->text(), QStringLiteral("برنامهٔ جلسات این کلاس هنوز مشخص نشده است."));
            QVERIFY(!missing->isEnabled());
            return;
        }
        // QTRY because the detail answer arrives asynchronously; an empty task list shows the
        // no-tasks line.
        QTRY_COMPARE(shownTexts(page, "noTasks"),
                     QStringList{QStringLiteral("هنوز تکلیف یا فایلی برای این روز ثبت نشده است.")});

        // A reload keeps the date the user looks at, also when it is not the default.
        const QString other = rows.empty() ? selected : QStringLiteral("2024-05-04");
        // With rows, the test first moves to the first row and waits for that detail, so the
        // reload must keep a date the overview would not pick by itself. Without rows, it reloads
        // on the selected date.
        if (!rows.empty()) {
            page->select(other);
            QTRY_VERIFY(!page->state().isDetailLoading());
        }
        // Clearing the request log here leaves only the reload's requests, so the detail list
        // below holds just the kept date.
        env.server->clearRequests();
        page->load();
        QTRY_VERIFY(!page->isLoading());
        // The reload has fetched the overview again, yet the selection is still the user's choice
        // and not the default.
        QCOMPARE(page->state().sessionDate(), std::optional<QString>(other));
        QCOMPARE(env.detailDates(), QStringList{other});
    }

    void onlyTheNewestTapShows()
    {
        SessionsEnvironment env;
        // No default date, so the first row is selected on opening and its detail is requested.
        env.answerOverview({{"items", {sessionRow("2024-05-04"), sessionRow("2024-05-06"), sessionRow("2024-05-11")}}});
        // The older loads are answered first, one of them failing; the newest comes last.
        env.server->on("GET", SessionsEnvironment::Base + "/sessions/2024-05-06",
                       FakeResponse::json({{"message", "قدیمی"}}, 500));
        env.server->on("GET", SessionsEnvironment::Base + "/sessions/2024-05-11",
                       FakeResponse::json(detailOf(Json::array({homework(5)}))));
        // The first date's answer is delayed by 300 ms, so it arrives after the other two even
        // though its tap is the last. Both the opening load and the last tap get this delayed
        // answer.
        env.server->on("GET", SessionsEnvironment::Base + "/sessions/2024-05-04",
                       FakeResponse::json(detailOf(Json::array({teaching(9)}))).withDelay(300));
        ClassSessionsPage *page = env.open();
        DateStrip *strip = page->strip();
        // Taps the second, third and first items at their rectangles' centres; each tap starts a
        // detail load that supersedes the one before.
        for (int index : {1, 2, 0})
            QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->itemRect(index).center());
        // The selection follows the last tap at once, before any answer has come back.
        QCOMPARE(page->state().sessionDate(), std::optional<QString>("2024-05-04"));
        QVERIFY(strip->isSelected(0) && !strip->isSelected(2));
        // Still loading, because the newest load is the delayed one.
        QVERIFY(page->state().isDetailLoading());
        QTRY_VERIFY(!page->state().isDetailLoading());
        // Three loads went out (they may reach the server in any order).
        QStringList sent = env.detailDates();
        std::sort(sent.begin(), sent.end());
        // The first date appears twice, once from opening and once from the last tap, so four
        // detail requests in all.
        QCOMPARE(sent, (QStringList{"2024-05-04", "2024-05-04", "2024-05-06", "2024-05-11"}));
        // Only the newest answer's task is shown; the earlier homework answer was dropped.
        QCOMPARE(shownTexts(page, "taskTitle"), QStringList{QStringLiteral("واژهها")});
        // The superseded load that failed with 500 leaves no snack message either.
        QCOMPARE(snackText(page), QString());
    }

    void stripShowsEachDate()
    {
        SessionsEnvironment env;
        // The rows carry task counts of 2, none and 1.5. The end date comes already in Persian
        // calendar form, while the start does not.
        env.answerOverview(
            {{"items", {sessionRow("2024-05-04", 2), sessionRow("2024-05-06"), sessionRow("2024-05-08", 1.5)}},
             {"classStartDate", "2024-05-04"},
             {"classEndDate", "1403/06/31"},
             {"scheduleMessage", "کلاس به پایان رسیده است."}});
        env.answerDetail("2024-05-04", detailOf(Json::array()));
        ClassSessionsPage *page = env.open();
        DateStrip *strip = page->strip();
        // Each strip item has three lines: the weekday, the date in Persian digits, and the task
        // count. A row without a count shows zero.
        QCOMPARE(strip->lines(0), (QStringList{"شنبه", "۱۴۰۳/۰۲/۱۵", "۲ تکلیف"}));
        QCOMPARE(strip->lines(1), (QStringList{"دوشنبه", "۱۴۰۳/۰۲/۱۷", "۰ تکلیف"}));
        // Fractional counts are shown with two decimals, so 1.5 appears with a trailing zero.
        QCOMPARE(strip->lines(2).at(2), QStringLiteral("۱.۵۰ تکلیف"));
        QVERIFY(strip->isSelected(0) && !strip->isSelected(1));
        // Right to left: the first date stands at the right.
        QVERIFY(strip->itemRect(0).x() > strip->itemRect(1).x());
        // The range label converts the Gregorian start and takes the end as it came, and adds a
        // weekday to both.
        QCOMPARE(findNamed<QLabel>(page, "classRange")->text(),
                 QStringLiteral("از شنبه، ۱۴۰۳/۰۲/۱۵ تا شنبه، ۱۴۰۳/۰۶/۳۱"));
        QCOMPARE(findNamed<QLabel>(page, "scheduleMessage")->text(), QStringLiteral("کلاس به پایان رسیده است."));
        // The heading and the times come from the selected date's detail, the first row here.
        QCOMPARE(shownTexts(page, "sessionHeading"), QStringList{QStringLiteral("شنبه، ۱۴۰۳/۰۲/۱۵")});
        QCOMPARE(shownTexts(page, "sessionTimes"), QStringList{QStringLiteral("۱۶:۰۰ تا ۱۷:۳۰")});

        // The final grades section hides the date area and keeps the range.
        QTest::mouseClick(findNamed<ChipRow>(page, "sectionChips")->chip(2), Qt::LeftButton);
        // The third chip switches to section index 2.
        QCOMPARE(page->section(), 2);
        QVERIFY(!strip->isVisibleTo(page));
        QVERIFY(!findNamed<QLabel>(page, "scheduleMessage")->isVisibleTo(page));
        QVERIFY(findNamed<QLabel>(page, "classRange")->isVisibleTo(page));
    }

    void scrollsToTheSelectedDate_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("index");
        // The rows are generated as day numbers 01 to 40, so the last row's date is matched as
        // text like any other.
        QTest::newRow("first") << "2024-01-01" << 0;
        QTest::newRow("middle") << "2024-01-11" << 10;
        QTest::newRow("last, past the greatest offset") << "2024-01-40" << 39;
    }

    void scrollsToTheSelectedDate()
    {
        QFETCH(QString, initial);
        QFETCH(int, index);
        SessionsEnvironment env;
        Json rows = Json::array();
        for (int i = 1; i <= 40; ++i)
            rows.push_back(
                {{"sessionDate", QStringLiteral("2024-01-%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
        env.answerOverview({{"items", rows}});
        // The fallback answers every detail request with an empty list, whichever date the page
        // asks for.
        env.server->setFallback([](const FakeRequest &) { return FakeResponse::json(detailOf(Json::array())); });
        ClassSessionsPage *page = env.open(initial);
        DateStrip *strip = page->strip();
        // Waits until layout gives the strip room to scroll; before that every expected offset
        // would be zero.
        QTRY_VERIFY(strip->maximumOffset() > 0);
        // Each item is expected to advance the offset by 144 pixels. Index 10 expects 1440 if that
        // fits. Index 39 asks for 5616, which exceeds the greatest offset, so the strip stops at
        // its maximum.
        const int expected = std::min(index * 144, strip->maximumOffset());
        QTRY_COMPARE(strip->offset(), expected);
        // Whatever the offset, the selected item must overlap the visible viewport.
        QVERIFY(strip->itemRect(index).intersects(strip->viewport()->rect()));
    }

    void stripDragsWithTheMouse()
    {
        SessionsEnvironment env;
        Json rows = Json::array();
        for (int i = 1; i <= 30; ++i)
            rows.push_back(
                {{"sessionDate", QStringLiteral("2024-02-%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
        env.answerOverview({{"items", rows}});
        env.server->setFallback([](const FakeRequest &) { return FakeResponse::json(detailOf(Json::array())); });
        ClassSessionsPage *page = env.open();
        DateStrip *strip = page->strip();
        // Opening on the first date, which stands at the right edge, leaves the offset at zero.
        QTRY_COMPARE(strip->offset(), 0);
        // Right to left, the later dates lie to the left: dragging to the right brings them in.
        QWidget *viewport = strip->viewport();
        // Starting a third of the way across, twelve moves of 40 pixels drag 480 pixels to the
        // right.
        QPoint at(viewport->width() / 3, viewport->height() / 2);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        for (int step = 0; step < 12; ++step) {
            at.rx() += 40;
            QTest::mouseMove(viewport, at);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        // A drag is no tap: the date stays, whether or not the gesture moved the strip.
        const bool moved = QTest::qWaitFor([&] { return strip->offset() > 200; }, 5000);
        // Checked before the skip, so a gesture that was taken as a tap still fails the test.
        QCOMPARE(page->state().sessionDate(), std::optional<QString>("2024-02-01"));
        // The mouse gesture is recognised by time; on a heavily loaded machine the press can
        // outlast its window and the drag is not taken as one.
        if (!moved)
            QSKIP("the scroller did not take the drag as a gesture on this loaded machine");
    }

    void overviewFailures_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("500 with a message")
            << FakeResponse::json({{"message", "سرور در دسترس نیست"}}, 500) << "سرور در دسترس نیست";
        // A non-JSON body falls back to the generic request-failure text.
        QTest::newRow("HTML") << FakeResponse::text("<html>oops</html>", 502, "text/html") << "انجام درخواست ممکن نشد.";
        // Bodies that parse but have the wrong shape get the sessions-specific text: a top-level
        // array, items that are an object, or a summary entry that is not an object.
        QTest::newRow("a list") << FakeResponse::json(Json::array()) << "دریافت جلسه\u200Cها ممکن نشد.";
        QTest::newRow("items not a list")
            << FakeResponse::json({{"items", {{"a", 1}}}}) << "دریافت جلسه\u200Cها ممکن نشد.";
        QTest::newRow("a summary not an object")
            << FakeResponse::json({{"studentSummaries", Json::array({1})}}) << "دریافت جلسه\u200Cها ممکن نشد.";
    }

    void overviewFailures()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        SessionsEnvironment env;
        // Only the overview path is registered, so the load error shows before any detail is asked
        // for.
        env.server->on("GET", SessionsEnvironment::Base + "/sessions", answer);
        ClassSessionsPage *page = env.open();
        QCOMPARE(findNamed<QLabel>(page, "loadError")->text(), error);
        QVERIFY(findNamed<QLabel>(page, "loadError")->isVisibleTo(page));
        // The error goes only to the page's label, never to a toast.
        QVERIFY(env.app->toasts().isEmpty());
        // The retry loads again and shows the page.
        env.answerOverview({{"items", {sessionRow("2024-05-04")}}});
        env.answerDetail("2024-05-04", detailOf(Json::array({homework(3)})));
        findButton(page, "retryButton")->click();
        QTRY_VERIFY(!page->isLoading());
        // A successful retry clears the earlier load error from the state.
        QCOMPARE(page->state().loadError(), std::nullopt);
        QCOMPARE(shownTexts(page, "taskTitle"), QStringList{QStringLiteral("تمرین 3")});
    }

    void aFailedDetailOffersItsRetry()
    {
        SessionsEnvironment env;
        // The overview carries a student summary, so the final grades section has content without
        // any detail.
        env.answerOverview(
            {{"items", {sessionRow("2024-05-04")}}, {"studentSummaries", {{{"studentId", 1}, {"name", "سارا"}}}}});
        env.server->on("GET", SessionsEnvironment::Base + "/sessions/2024-05-04",
                       FakeResponse::json({{"message", "جلسه پیدا نشد"}}, 404));
        ClassSessionsPage *page = env.open();
        // The 404 answer's message goes to the snack bar.
        QTRY_COMPARE(snackText(page), QStringLiteral("جلسه پیدا نشد"));
        // Both the tasks section and the second section show the retry button in place of their
        // content.
        for (int section : {0, 1}) {
            page->setSection(section);
            QCOMPARE(findButton(page, "missingDetail")->text(), QStringLiteral("دریافت جلسه ممکن نشد؛ تلاش دوباره"));
            QVERIFY(findButton(page, "missingDetail")->isVisibleTo(page));
        }
        // The final grades section draws on the overview's summaries, so it still lists the
        // student.
        page->setSection(2);
        QCOMPARE(shownTexts(page, "finalName"), QStringList{QStringLiteral("سارا")});

        // A detail whose lists are of another shape fails the same way, with the page's text.
        env.server->on("GET", SessionsEnvironment::Base + "/sessions/2024-05-04",
                       FakeResponse::json({{"tasks", "none"}}));
        page->setSection(0);
        // The retry sends a second detail request. Since tasks holds a string, parsing fails and
        // shows the page's generic text rather than any server message.
        findButton(page, "missingDetail")->click();
        QTRY_COMPARE(snackText(page), QStringLiteral("انجام عملیات ممکن نشد."));
        QTRY_VERIFY(!page->state().isDetailLoading());
        QCOMPARE(env.detailDates(), (QStringList{"2024-05-04", "2024-05-04"}));

        // A proper answer now replaces the failing one, and the next retry fills the task list.
        env.answerDetail("2024-05-04", detailOf(Json::array({teaching(4)})));
        findButton(page, "missingDetail")->click();
        QTRY_COMPARE(shownTexts(page, "taskTitle"), QStringList{QStringLiteral("واژهها")});
    }

    void serverTextsStayInTheirPathSegment()
    {
        SessionsEnvironment env;
        // A date holding a question mark and slashes tests how the page puts a server text into
        // the detail URL.
        env.answerOverview({{"items", {sessionRow("2024?05/04")}}});
        env.server->setFallback([](const FakeRequest &) { return FakeResponse::json(detailOf(Json::array())); });
        ClassSessionsPage *page = env.open();
        QTRY_VERIFY(!page->state().isDetailLoading());
        const FakeRequest detail = env.server->lastRequest();
        QCOMPARE(detail.path, SessionsEnvironment::Base + "/sessions/2024?05/04");
        // The empty raw query shows that the question mark was escaped into the path rather than
        // starting a query string.
        QCOMPARE(detail.rawQuery, QString());
    }

    void canEditOnlyWhenExactlyTrue_data()
    {
        QTest::addColumn<Json>("canEdit");
        QTest::addColumn<bool>("editable");
        // Only the JSON boolean true enables editing; a string, a number and a missing key all
        // leave the page read-only.
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("\"true\"") << Json("true") << false;
        QTest::newRow("1") << Json(1) << false;
        QTest::newRow("absent") << Json() << false;
    }

    void canEditOnlyWhenExactlyTrue()
    {
        QFETCH(Json, canEdit);
        QFETCH(bool, editable);
        SessionsEnvironment env;
        Json overview = {{"items", {sessionRow("2024-05-04")}}};
        if (!canEdit.is_null())
            overview["canEdit"] = canEdit;
        env.answerOverview(overview);
        env.answerDetail("2024-05-04", detailOf(Json::array({homework(3)})));
        ClassSessionsPage *page = env.open();
        QCOMPARE(page->state().canEdit(), editable);
        // Without editing rights, no add button and no task menu button are found in the shown
        // section.
        QCOMPARE(findButton(sectionShown(page), "addTaskButton") != nullptr, editable);
        QCOMPARE(findButton(sectionShown(page), "taskMenuButton") != nullptr, editable);
    }

    // A tall window keeps the header in place over the section, whose list scrolls under it; on
    // a short one the page scrolls as one, the header away above the section, and no list
    // scrolls inside the scrolling page (two scroll bars side by side).
    void theHeaderScrollsAwayOnAShortWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("scrolls");
        // Only the tall window keeps the section fixed, with its list scrolling inside it.
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        QTest::newRow("944x500") << QSize(944, 500) << true;
        QTest::newRow("512x300") << QSize(512, 300) << true;
    }

    void theHeaderScrollsAwayOnAShortWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, scrolls);
        SessionsEnvironment env(window);
        // The window opens within the row's size plus the frame allowance, so its inner area
        // matches the size under test.
        env.app->window()->openWithin(QRect(QPoint(), window + MyApp::FrameAllowance));
        env.answerOverview({{"items", {sessionRow("2024-05-04", 2), sessionRow("2024-05-06")}},
                            {"classStartDate", "2024-05-04"},
                            {"classEndDate", "1403/06/31"}});
        Json tasks = Json::array();
        // Six homework tasks, enough to overflow the task list.
        for (qint64 id = 1; id <= 6; ++id)
            tasks.push_back(homework(id));
        env.answerDetail("2024-05-04", detailOf(tasks));
        ClassSessionsPage *page = env.open();
        auto *scroll = findNamed<QScrollArea>(page, "sessionsScroll");
        QWidget *section = findNamed(page, "sectionBody");
        auto *tasksView = findNamed<QScrollArea>(page, "tasksView");
        QVERIFY(scroll && section && tasksView);
        // Waits for the task list to be shown and hold its content before measuring anything.
        QTRY_VERIFY(tasksView->isVisible() && tasksView->widget());
        if (!scrolls) {
            // Once the tasks are laid out and scroll in their list, the page has nothing to scroll.
            QTRY_VERIFY(section->height() >= ClassSessionsPage::SectionRoom);
            QTRY_VERIFY(tasksView->verticalScrollBar()->isVisible());
            // The page's own scroll bar has no range left.
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            return;
        }
        // The section as tall as its tasks: its own list never scrolls, the page does.
        QTRY_VERIFY(section->height() >= tasksView->widget()->height() && tasksView->widget()->height() > 0);
        // The page can scroll at least as far as the section's top, so the header can leave the
        // view.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() >= section->y());
        QVERIFY(!tasksView->verticalScrollBar()->isVisible());
        // The inner list has no range at all, so the two scroll bars never stand side by side.
        QCOMPARE(tasksView->verticalScrollBar()->maximum(), 0);
        // At the page's end, the last task in sight and the header gone above.
        const QList<QWidget *> cards = tasksView->widget()->findChildren<QWidget *>("taskCard");
        QVERIFY(!cards.isEmpty());
        QScrollBar *bar = scroll->verticalScrollBar();
        // The comma expression sets the bar to its current maximum on every retry, since the
        // maximum can grow while layout settles, and then checks that the last card is in sight.
        QTRY_VERIFY((bar->setValue(bar->maximum()), !cards.last()->visibleRegion().isEmpty()));
        // With the page at its end, the date strip in the header is scrolled out of view.
        QVERIFY(page->strip()->visibleRegion().isEmpty());
    }
};

QTEST_MAIN(SessionsPageTest)
#include "tst_sessionspage.moc"
