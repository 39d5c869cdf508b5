/*
 * Tests the navigator's page stack and the futures its calls return. Each test builds a TestApp,
 * sets a root page and then pushes, replaces, resets or closes. It then checks the visible top
 * page, the depth and the overlay count. Results travel from a page's removal into a QFuture. The
 * awaitResult coroutine copies that result into test locals, and the test polls those locals with
 * QTRY macros. PageGuard lets a coroutine started on a page learn after an await whether the page
 * is still in the stack or already removed.
 */
#include <QtTest>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include "Platform/PageGuard.h"
#include "TestApp.h"

namespace {
// A page whose coroutine awaits something and then touches the page, as a real page does.
class WaitingPage : public QWidget
{
public:
    WaitingPage() { setObjectName("WaitingPage"); }
    // Holds a PageGuard on itself across a sleep of ms milliseconds. It then increments
    // resumedShown if the guard still reports the page as shown, or resumedGone if it does not. It
    // touches the page only in the shown case.
    QCoro::Task<> waitThenTouch(int ms, int *resumedShown, int *resumedGone)
    {
        const PageGuard guard(this);
        co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
        if (!guard) {
            ++*resumedGone;
            co_return;
        }
        touched = true;
        ++*resumedShown;
    }
    bool touched = false;
};

// Counts back requests and always answers true. The tests expect that answer to keep the page on
// the stack.
class GuardedPage : public QWidget, public BackHandler
{
public:
    GuardedPage() { setObjectName("Hub"); }
    bool handleBackRequest() override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

// Awaits the future, stores its result and sets done. It writes through pointers into the caller's
// frame, so each test must wait for done before its locals go out of scope.
QCoro::Task<> awaitResult(QFuture<QVariant> future, QVariant *out, bool *done)
{
    const QVariant result = co_await future;
    *out = result;
    *done = true;
}
} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pushCompletesWithThePopResult()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        QVariant result;
        bool done = false;
        // The page pushed here completes this future with the value it is popped with. The
        // pop(true) below therefore yields QVariant(true).
        awaitResult(app.navigator()->push(makePlaceholderPage("Form")), &result, &done);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Form"));
        QVERIFY(app.navigator()->pop(true));
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant(true));
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
    }

    void everyRemovalCompletesTheFutureOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("replace") << "replace";
        QTest::newRow("reset") << "reset";
        QTest::newRow("window closed") << "close";
    }

    // However the covered page leaves the stack, its future gets exactly one result.
    // pushReplacement passes 5 as the result of the replaced page, while a reset or a closed
    // window gives an empty QVariant.
    void everyRemovalCompletesTheFutureOnce()
    {
        QFETCH(QString, how);
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        QVariant result = "unset";
        bool done = false;
        auto future = app.navigator()->push(makePlaceholderPage("Covered"));
        awaitResult(future, &result, &done);
        if (how == "replace")
            app.navigator()->pushReplacement(makePlaceholderPage("Next"), 5);
        else if (how == "reset")
            app.navigator()->pushAndRemoveUntil(makePlaceholderPage("Only"));
        else
            app.close();
        QTRY_VERIFY(done);
        QCOMPARE(future.resultCount(), 1);
        QCOMPARE(result, how == "replace" ? QVariant(5) : QVariant());
    }

    void lastPageIsNeverPopped()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Only"));
        // With one page, both pop() and maybePop() leave the stack untouched and depth stays 1.
        QVERIFY(!app.navigator()->pop());
        app.navigator()->maybePop();
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Only"));
    }

    void popGuardRunsItsActionInstead()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        auto *hub = new GuardedPage;
        app.navigator()->push(hub);
        // maybePop() asks the BackHandler first. Its true answer keeps Hub on top and raises asked
        // to 1.
        app.navigator()->maybePop();
        QCOMPARE(hub->asked, 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Hub"));
        // An explicit pop is the page's own decision and is not guarded.
        QVERIFY(app.navigator()->pop());
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
    }

    void removedPageIsGoneForItsCoroutines()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        auto *page = new WaitingPage;
        app.navigator()->push(page);
        int shown = 0, gone = 0;
        // The coroutine sleeps 50 ms, so the pop below happens while it is suspended. It resumes
        // to find the page gone and bumps gone rather than shown.
        page->waitThenTouch(50, &shown, &gone);
        QVERIFY(app.navigator()->pop());
        QVERIFY(!PageGuard::isShown(page)); // marked before its deletion runs
        QTRY_COMPARE(gone, 1);
        QCOMPARE(shown, 0);
    }

    void coveredPageIsStillShown()
    {
        TestApp app;
        auto *page = new WaitingPage;
        app.setPage(page);
        int shown = 0, gone = 0;
        page->waitThenTouch(20, &shown, &gone);
        // Covering a page with another one does not make its guard fail, so the coroutine resumes
        // on the shown path after 20 ms.
        app.navigator()->push(makePlaceholderPage("Cover"));
        QTRY_COMPARE(shown, 1);
        QVERIFY(page->touched);
    }

    void dialogsAreAwaitedAndClosedByReset()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        auto *content = makePlaceholderPage("Dialog");
        content->setFixedSize(200, 100);
        QVariant result = "unset";
        bool done = false;
        // The second argument false means a tap outside the dialog does not close it, as the
        // barrier click below checks.
        awaitResult(app.navigator()->showDialog(content, false), &result, &done);
        QCOMPARE(app.navigator()->overlayCount(), 1);
        // A press outside a dialog that does not close on a tap outside keeps it open.
        QWidget *barrier = app.navigator()->findChild<QWidget *>("overlayBarrier");
        QVERIFY(barrier);
        // The point (2, 2) lies on the barrier, outside the 200×100 content.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(app.navigator()->overlayCount(), 1);
        QPointer<QWidget> watched = content;
        // A reset also closes the overlay. Its future completes with an empty QVariant, and the
        // content is deleted later, which the QPointer observes.
        app.navigator()->pushAndRemoveUntil(makePlaceholderPage("Other"));
        QVERIFY(!PageGuard::isShown(content));
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant());
        QCOMPARE(app.navigator()->overlayCount(), 0);
        QTRY_VERIFY(watched.isNull());
    }

    void tapOutsideClosesWhenAllowed()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        auto *content = makePlaceholderPage("Dialog");
        content->setFixedSize(200, 100);
        QVariant result = "unset";
        bool done = false;
        awaitResult(app.navigator()->showDialog(content, true), &result, &done);
        QWidget *barrier = app.navigator()->findChild<QWidget *>("overlayBarrier");
        // The point (5, 5) falls inside the content, so the click does not reach the barrier.
        QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(5, 5)); // inside: stays
        QCOMPARE(app.navigator()->overlayCount(), 1);
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant());
        // pop() closes the top overlay before any page.
        awaitResult(app.navigator()->showDialog(makePlaceholderPage("Second"), true), &result, &done);
        // The overlay takes the value 3 and closes, while Root stays as the only page.
        QVERIFY(app.navigator()->pop(3));
        QCOMPARE(app.navigator()->overlayCount(), 0);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
    }
};

QTEST_MAIN(NavigatorTest)
#include "tst_navigator.moc"
