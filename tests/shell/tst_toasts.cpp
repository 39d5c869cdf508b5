/*
 * Tests ShowToastError and ToastHost. It covers dropping a repeated text within 2 s, showing a
 * RequestFailure only once, stripping "Exception: " prefixes, and showing nothing for a page that
 * is gone or null. It also checks that only one toast shows at a time and closes after
 * ToastHost::DurationMs, that a toast stands below the app bar and any tabs under it and off the
 * controls in use, that clicks pass through it, and that long text is cut to three plain lines.
 * init swaps the monotonic clock for a lambda that reads g_now, so a test moves time by assigning
 * it instead of waiting.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "TuningScope.h"
#include "Component/AppBarWidget.h"
#include "Component/PageFrame.h"

#include "Message/RequestFailure.h"
#include "Message/ShowToastError.h"
#include "Platform/Clock.h"
#include "Platform/PageGuard.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {
// Fake monotonic time in milliseconds, returned by the clock that init installs.
qint64 g_now = 1'000'000;
}

class ToastTest : public QObject
{
    Q_OBJECT

    std::optional<TuningScope> clock;

private Q_SLOTS:
    void init()
    {
        clock.emplace();
        // Reset so each test starts from the same base, whatever the previous test did to it.
        g_now = 1'000'000;
        (*clock)->monotonicClock = [] { return g_now; };
    }
    void cleanup() { clock.reset(); }

    void repeatsWithinTwoSecondsAreDropped_data()
    {
        // Steps: "e:TEXT@ms" an error, "s:TEXT@ms" a success, each at a time from the start.
        QTest::addColumn<QStringList>("steps");
        // Texts in the order app.toasts() should record them; the last one must be the toast still
        // visible.
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("same text at 1.9 s") << QStringList{"e:A@0", "e:A@1900"} << QStringList{"A"};
        QTest::newRow("same text at 2.5 s") << QStringList{"e:A@0", "e:A@2500"} << QStringList{"A", "A"};
        // At exactly 2000 ms the text is shown again, so only a gap under 2000 ms counts as a
        // repeat.
        QTest::newRow("exactly 2 s is not a repeat") << QStringList{"e:A@0", "e:A@2000"} << QStringList{"A", "A"};
        // The second A follows B, not A, so it is shown: only the text just before it is compared.
        QTest::newRow("A B A") << QStringList{"e:A@0", "e:B@500", "e:A@1000"} << QStringList{"A", "B", "A"};
        // The second A is dropped even though a success came between, so a success does not end
        // the repeat window of an error.
        QTest::newRow("success between repeats")
            << QStringList{"e:A@0", "s:OK@500", "e:A@1000"} << QStringList{"A", "OK"};
        // The drop at 1500 does not restart the window: 2100 is measured from 0, so the third A is
        // shown.
        QTest::newRow("dropped repeat keeps the first time")
            << QStringList{"e:A@0", "e:A@1500", "e:A@2100"} << QStringList{"A", "A"};
        // "Exception: " is stripped before comparing, so "A" 100 ms later is a repeat.
        QTest::newRow("prefix removed before comparing")
            << QStringList{"e:Exception: A@0", "e:A@100"} << QStringList{"A"};
    }

    void repeatsWithinTwoSecondsAreDropped()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        TestApp app;
        QWidget *page = makePlaceholderPage("Page");
        app.setPage(page);
        for (const QString &step : steps) {
            const QString kind = step.left(1);
            // Text lies between the "k:" prefix and the last '@'; for "e:Exception: A@0" the '@'
            // is at 14, giving mid(2, 12) = "Exception: A".
            const QString text = step.mid(2, step.lastIndexOf('@') - 2);
            // The number after the last '@' is an offset from the base time.
            g_now = 1'000'000 + step.mid(step.lastIndexOf('@') + 1).toLongLong();
            if (kind == "e")
                ShowToastError::showUnSuccess(text, page);
            else
                ShowToastError::showSuccess(text, page);
        }
        QCOMPARE(app.toasts(), shown);
        QCOMPARE(app.visibleToast(), shown.last());
    }

    void requestFailureIsShownOnce()
    {
        TestApp app;
        QWidget *page = makePlaceholderPage("Page");
        app.setPage(page);
        const RequestFailure failure("مشکل در ارتباط با سرور.");
        ShowToastError::showError(failure, page);
        g_now += 10'000; // even long after, the same failure stays silent
        ShowToastError::showError(failure, page);
        // The failure records that it was shown, which is what silences the second call.
        QVERIFY(failure.shown);
        QCOMPARE(app.errorToasts(), QStringList{"مشکل در ارتباط با سرور."});
    }

    void generalErrorsShowTheirMessageAlone()
    {
        TestApp app;
        QWidget *page = makePlaceholderPage("Page");
        app.setPage(page);
        ShowToastError::showError(std::runtime_error("Exception: no app"), page);
        g_now += 3000;
        // Only the "Exception: " part is removed, wherever it stands: "Error: Exception: bad"
        // becomes "Error: bad".
        ShowToastError::showError(std::runtime_error("Error: Exception: bad"), page);
        QCOMPARE(app.errorToasts(), (QStringList{"no app", "Error: bad"}));
    }

    void goneOrMissingContextShowsNothing()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        QWidget *page = makePlaceholderPage("Closed");
        app.navigator()->push(page);
        app.navigator()->pop();
        const RequestFailure failure("x");
        ShowToastError::showError(failure, page);
        ShowToastError::showSuccess("done", page);
        // A null context also shows nothing.
        ShowToastError::showUnSuccess("y", nullptr);
        QVERIFY(app.toasts().isEmpty());
        QVERIFY(failure.shown); // marked even though nothing could be shown
    }

    void oneToastAtATimeClosingAfterFourSeconds_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow window") << 800;
        QTest::newRow("wide window, the pages framed") << 1000;
    }

    void oneToastAtATimeClosingAfterFourSeconds()
    {
        QFETCH(int, width);
        TestApp app(QSize(width, 700));
        QWidget *page = makePlaceholderPage("Page");
        app.setPage(page);
        ShowToastError::showUnSuccess("first", page);
        ShowToastError::showSuccess("second", page);
        // The second toast replaces the first, leaving one toast label in the window.
        QTRY_COMPARE(app.window()->findChildren<QLabel *>("toastText").size(), 1);
        QWidget *toast = app.window()->toastHost()->current();
        QVERIFY(toast && toast->isVisible());
        QCOMPARE(toast->objectName(), QStringLiteral("successToast"));
        // Toast width is capped at 400 in both window widths.
        QVERIFY(toast->width() <= 400);
        // Top left of the pages (the end side in right to left), just below their app bar.
        QCOMPARE(toast->pos(), app.navigator()->mapTo(app.window(), QPoint(16, AppBarWidget::BarHeight + 8)));
        // Allows 2000 ms beyond ToastHost::DurationMs before the toast must be gone.
        QTRY_VERIFY_WITH_TIMEOUT(app.window()->toastHost()->current() == nullptr, ToastHost::DurationMs + 2000);
    }

    // A bar with tabs under it: the toast stands below the tabs, which stay in sight.
    void aToastLeavesTheTabsOfTheBarInSight()
    {
        TestApp app;
        auto *page = new QWidget;
        auto *tabs = new QTabBar;
        tabs->addTab(QStringLiteral("در حال برگزاری"));
        tabs->addTab(QStringLiteral("تاریخچه"));
        PageFrame::Inputs inputs;
        inputs.objectName = QStringLiteral("TabbedPage");
        inputs.bar.title = QStringLiteral("کلاس‌ها");
        inputs.bar.bottom = tabs;
        const PageFrame frame(page, std::move(inputs));
        AppBarWidget *bar = frame.appBar();
        frame.column()->addStretch(1);
        app.setPage(page);
        // Waits until the tabs have made the bar taller than BarHeight, so the check below
        // measures from the real bottom of the bar.
        QTRY_VERIFY(bar->isVisible() && bar->height() > AppBarWidget::BarHeight);
        ShowToastError::showUnSuccess(QStringLiteral("خطا"), page);
        QWidget *toast = app.window()->toastHost()->current();
        QVERIFY(toast);
        // The first row below the bar is its bottom + 1; 8 more is the same gap used below a bar
        // without tabs.
        QCOMPARE(toast->y(), windowRect(bar).bottom() + 1 + 8);
    }

    // What stands under a toast keeps its clicks (a retry after a failure is not lost).
    void clicksGoThroughAToast()
    {
        TestApp app;
        QWidget *page = makePlaceholderPage("Page");
        auto *under = new QPushButton(QStringLiteral("تلاش دوباره"), page);
        app.setPage(page);
        ShowToastError::showUnSuccess(QStringLiteral("مشکل در ارتباط با سرور."), page);
        QWidget *toast = app.window()->toastHost()->current();
        QTRY_VERIFY(toast && toast->isVisible());
        // Places the button under the toast's center, in page coordinates.
        under->setGeometry(QRect(page->mapFrom(app.window(), toast->geometry().center()), QSize(40, 20)));
        under->show();
        // Raised so the toast is certainly on top; the hit test below then shows that the toast
        // does not catch the point.
        toast->raise();
        const QPoint inWindow = toast->geometry().center() + QPoint(5, 5);
        QCOMPARE(app.window()->childAt(inWindow), under);
        QSignalSpy clicked(under, &QPushButton::clicked);
        // Clicked through the window handle at window coordinates, so the click has to get past
        // the toast to reach the button.
        QTest::mouseClick(app.window()->windowHandle(), Qt::LeftButton, {}, inWindow);
        QCOMPARE(clicked.size(), 1);
    }

    // A toast stands where it hides no control; on a page full of them, off the focused one and
    // the one just pressed, and it moves off a control the focus goes to under it.
    void aToastKeepsOffTheControlsInUse_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("pressButton"); // a button that takes no focus, pressed at the top
        QTest::newRow("room below a short form") << 5 << false;
        QTest::newRow("a full form, its first field focused") << 30 << false;
        QTest::newRow("a full form, a button just pressed") << 30 << true;
    }

    void aToastKeepsOffTheControlsInUse()
    {
        QFETCH(int, fields);
        QFETCH(bool, pressButton);
        TestApp app(QSize(800, 600));
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("FormPage"));
        app.setPage(page);
        QTRY_VERIFY(page->isVisible() && page->height() > 500);
        // Rows from the top, where a toast stands first: a button, then the fields (as many as
        // the page holds when `fields` is more).
        auto *button = new QPushButton(QStringLiteral("بازخوانی"), page);
        // The button takes no focus, so the toast has to keep off it because it was just pressed,
        // not because it holds the focus.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(0, 60, page->width(), 36);
        button->show();
        QList<QLineEdit *> edits;
        // Rows 40 tall every 44 from y = 100, stopping at `fields` or when the next row would pass
        // the page bottom; 5 rows take 100 to 316.
        for (int y = 100; edits.size() < fields && y + 40 <= page->height(); y += 44) {
            edits << new QLineEdit(page);
            edits.last()->setGeometry(0, y, page->width(), 40);
            edits.last()->show();
        }
        // The cast gives both branches of the conditional one type.
        QWidget *inUse = pressButton ? static_cast<QWidget *>(button) : edits.first();
        if (pressButton)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            edits.first()->setFocus();
        // A pressed button takes no focus, so that case has nothing to wait for.
        QTRY_VERIFY(pressButton || edits.first()->hasFocus());
        ShowToastError::showUnSuccess(QStringLiteral("نام کاربری یا رمز عبور اشتباه است"), page);
        QWidget *toast = app.window()->toastHost()->current();
        QVERIFY(toast);
        const auto covered = [&] {
            QStringList found;
            // Reports each covered edit's index in edits; the button, not being an edit, shows as
            // -1.
            for (QWidget *control : page->findChildren<QWidget *>())
                if ((qobject_cast<QLineEdit *>(control) || qobject_cast<QPushButton *>(control)) &&
                    windowRect(control).intersects(toast->geometry()))
                    found << QString::number(edits.indexOf(control));
            return found;
        };
        QVERIFY(!windowRect(inUse).intersects(toast->geometry()));
        // With a short form there is room below it, so the toast covers no control at all.
        if (fields < 10) {
            QCOMPARE(covered(), QStringList());
            return;
        }
        // The focus goes to a field the toast stands over: the toast goes off it.
        QLineEdit *under = nullptr;
        // Keeps the last edit the toast overlaps, then moves the focus to it.
        for (QLineEdit *edit : std::as_const(edits))
            if (windowRect(edit).intersects(toast->geometry()))
                under = edit;
        QVERIFY(under);
        under->setFocus();
        QTRY_VERIFY(!windowRect(under).intersects(toast->geometry()));
        // Moving off the focused field must not push the toast past the bottom of the pages.
        QVERIFY(toast->geometry().bottom() <=
                app.navigator()->mapTo(app.window(), QPoint(0, app.navigator()->height())).y());
    }

    void longTextIsCutToThreeLinesAndPlain()
    {
        TestApp app;
        QWidget *page = makePlaceholderPage("Page");
        app.setPage(page);
        // Leading markup that must come back literally, followed by 60 words that are too long for
        // three lines.
        QString text = "<b>x</b> ";
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("کلمه ");
        ShowToastError::showUnSuccess(text, page);
        auto *label = app.window()->toastHost()->current()->findChild<QLabel *>("toastText");
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->text().startsWith("<b>x</b>"));
        // Two line breaks mean three lines, the last ending with the ellipsis checked next.
        QCOMPARE(label->text().count('\n'), 2);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
    }
};

QTEST_MAIN(ToastTest)
#include "tst_toasts.moc"
