/*
 * Tests SnackBar placement and lifetime. A bar shown from a page or from a widget inside it sits
 * along the page's bottom edge at full width, as plain text, and does not take focus. A second bar
 * replaces the first, and each bar goes when its time runs out or when its page goes. init
 * shortens snackBarDuration to 300 ms through a TuningScope held in an optional; it is rebuilt
 * before each test and reset after, so no test's tuning reaches the next.
 */
#include <QtTest>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "TuningScope.h"
#include "Message/SnackBar.h"
#include "TestApp.h"

class SnackBarTest : public QObject
{
    Q_OBJECT

    std::optional<TuningScope> timing;

private Q_SLOTS:
    void init()
    {
        timing.emplace();
        (*timing)->snackBarDuration = std::chrono::milliseconds(300);
    }
    void cleanup() { timing.reset(); }

    void showsPlainTextAtTheBottomOfItsPage()
    {
        TestApp app(QSize(700, 600));
        QWidget *page = makePlaceholderPage("Profile");
        auto *inner = new QPushButton(QStringLiteral("ذخیره"), page);
        page->layout()->addWidget(inner);
        app.setPage(page);
        inner->setFocus();
        // Shown from a button inside the page, yet the bar's parent must be the page itself.
        SnackBar *bar = SnackBar::show(inner, QStringLiteral("<b>شماره موبایل ذخیره شد.</b>"));
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), page);
        auto *label = bar->findChild<QLabel *>("snackBarText");
        // The markup in the text must be shown literally, not rendered.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(bar->text(), QStringLiteral("<b>شماره موبایل ذخیره شد.</b>"));
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->geometry().bottom(), page->rect().bottom());
        QCOMPARE(bar->width(), page->width());
        QCOMPARE(app.window()->focusWidget(), inner); // never takes the focus
        // It follows its page's size.
        app.window()->resize(500, 500);
        QTRY_COMPARE(bar->width(), page->width());
        QTRY_COMPARE(bar->geometry().bottom(), page->rect().bottom());
    }

    void theNextReplacesItAndItGoesAfterItsTime()
    {
        TestApp app;
        QWidget *page = makePlaceholderPage("Profile");
        app.setPage(page);
        QPointer<SnackBar> first = SnackBar::show(page, QStringLiteral("یک"));
        QPointer<SnackBar> second = SnackBar::show(page, QStringLiteral("دو"));
        // Only one bar exists on the page after the second show.
        QCOMPARE(page->findChildren<SnackBar *>().size(), 1);
        QCOMPARE(SnackBar::current(page), second.data());
        QCOMPARE(second->text(), QStringLiteral("دو"));
        // The 300 ms duration from init removes the second bar.
        QTRY_VERIFY(second.isNull());
        QVERIFY(!SnackBar::current(page));
    }

    void itGoesWithItsPage()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        QWidget *page = makePlaceholderPage("Profile");
        app.navigator()->push(page);
        // Restores the default duration for this test, so the bar's removal after the pop comes
        // from its page going, not from the 300 ms timer.
        TuningScope tuning;
        tuning->snackBarDuration = Tuning().snackBarDuration;
        QPointer<SnackBar> bar = SnackBar::show(page, QStringLiteral("ذخیره شد"));
        QVERIFY(app.navigator()->pop());
        QVERIFY(!SnackBar::show(page, QStringLiteral("دیر"))); // a page that went shows nothing
        QTRY_VERIFY(bar.isNull());
        QVERIFY(!SnackBar::current(app.navigator()->topPage()));
    }

    void aDialogsNoticeShowsOnThePageUnderIt()
    {
        TestApp app;
        QWidget *page = makePlaceholderPage("Root");
        app.setPage(page);
        auto *content = makePlaceholderPage("Dialog");
        app.navigator()->showDialog(content, true);
        SnackBar *bar = SnackBar::show(content, QStringLiteral("نشد"));
        QVERIFY(bar);
        // The notice shown from the dialog's content is parented to the page under the dialog.
        QCOMPARE(bar->parentWidget(), page);
    }
};

QTEST_MAIN(SnackBarTest)
#include "tst_snackbar.moc"
