#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Component/FormDialog.h"
#include "Component/InputStyles.h"
#include "Component/PageFrame.h"
#include "Component/RecordForm.h"
#include "Message/ShowToastError.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {

// A column of `rows` fixed rows of 60: content of a known height.
QWidget *tallColumn(int rows, QWidget *parent = nullptr)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    for (int i = 0; i < rows; ++i) {
        auto *row = new QLabel(QStringLiteral("ردیف %1").arg(i), column);
        row->setFixedHeight(60);
        layout->addWidget(row);
    }
    return column;
}

// A dialog body of `rows` rows with a field last.
class TallBody : public QWidget
{
public:
    explicit TallBody(int rows, int width = 0)
    {
        FormDialog::Inputs inputs;
        inputs.title = QStringLiteral("تکلیف");
        inputs.bodyWidth = width;
        inputs.check = [] { return std::optional<QString>(); };
        form = new FormDialog(std::move(inputs));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tallColumn(rows, this));
        last = new QPushButton(QStringLiteral("آخرین"), this);
        last->setObjectName(QStringLiteral("lastInBody"));
        layout->addWidget(last);
        form->setBody(this);
    }
    FormDialog *form;
    QPushButton *last;
};

bool inside(const QWidget *widget, const QWidget *window)
{
    return window->rect().contains(windowRect(widget));
}

} // namespace

// Every window size and display scale: the window opens on the screen, dialogs taller than the
// window scroll inside with their buttons in view, a field in error is shown, and a toast stays
// with its page and off the controls near the top.
class SmallWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWindowOpensWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large screen: the preferred size") << QRect(0, 0, 1920, 1040) << QSize(1280, 800);
        QTest::newRow("1366x768 with a panel") << QRect(0, 0, 1366, 740) << QSize(1280, 700);
        QTest::newRow("1366x768 at 150 %") << QRect(0, 0, 911, 493) << QSize(895, 453);
        QTest::newRow("1024x600 at 200 %") << QRect(0, 0, 512, 300) << QSize(496, 260);
        QTest::newRow("second screen to the right") << QRect(1920, 0, 1024, 600) << QSize(1008, 560);
    }

    void theWindowOpensWithinTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        const QRect geometry = MyApp::openingGeometry(available);
        QCOMPARE(geometry.size(), size);
        // With its title bar and borders, the whole frame stands on the free area.
        const QRect frame = geometry.adjusted(-MyApp::FrameAllowance.width() / 2,
                                              -(MyApp::FrameAllowance.height() - MyApp::FrameAllowance.width() / 2),
                                              MyApp::FrameAllowance.width() / 2, MyApp::FrameAllowance.width() / 2);
        QVERIFY2(
            available.contains(frame),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        MyApp window;
        window.openWithin(available);
        QCOMPARE(window.size(), size);
        QVERIFY(window.minimumWidth() <= size.width() && window.minimumHeight() <= size.height());
    }

    // Content far taller than the window: the body scrolls, the title and buttons stay in view.
    // A body of fixed width scrolls sideways only where the window is narrower than it, not
    // because the bar that scrolls it down takes room.
    void aTallDialogScrollsItsBodyAndKeepsItsButtons_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("sideways");
        QTest::newRow("900x500, tall") << QSize(900, 500) << 12 << 0 << true << false;
        QTest::newRow("900x500, tall, fixed width") << QSize(900, 500) << 12 << 520 << true << false;
        QTest::newRow("512x300, tall") << QSize(512, 300) << 12 << 0 << true << false;
        QTest::newRow("512x300, tall, wider than the window") << QSize(512, 300) << 12 << 520 << true << true;
        QTest::newRow("1280x800, short") << QSize(1280, 800) << 3 << 0 << false << false;
    }

    void aTallDialogScrollsItsBodyAndKeepsItsButtons()
    {
        QFETCH(QSize, window);
        QFETCH(int, rows);
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        QFETCH(bool, sideways);
        TestApp app(window);
        app.window()->setMinimumSize(window.boundedTo(MyApp::SmallestSize));
        app.window()->resize(window);
        app.setPage(makePlaceholderPage(QStringLiteral("Page")));
        auto *body = new TallBody(rows, width);
        body->form->show();
        QTRY_VERIFY(body->form->isVisible());
        QWidget *shell = app.window();
        QTRY_VERIFY2(inside(body->form, shell),
                     qPrintable(QStringLiteral("%1 in %2").arg(windowRect(body->form).height()).arg(shell->height())));
        QVERIFY(inside(body->form->findChild<QLabel *>(QStringLiteral("dialogTitle")), shell));
        QVERIFY(inside(body->form->saveButton(), shell));
        QVERIFY(inside(body->form->cancelButton(), shell));
        auto *scroll = body->form->findChild<QScrollArea *>(QStringLiteral("dialogScroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
        QTRY_COMPARE(scroll->horizontalScrollBar()->maximum() > 0, sideways);
        // The last row of the body is reached by scrolling.
        scroll->ensureWidgetVisible(body->last);
        const QRect last(body->last->mapTo(scroll->viewport(), QPoint()), body->last->size());
        QVERIFY2(last.top() >= 0 && last.bottom() <= scroll->viewport()->height(),
                 qPrintable(
                     QStringLiteral("%1+%2 in %3").arg(last.y()).arg(last.height()).arg(scroll->viewport()->height())));
    }

    // Any other overlay's content that is taller than the window scrolls in the layer.
    void tallOverlayContentScrollsInTheLayer()
    {
        TestApp app(QSize(900, 500));
        app.setPage(makePlaceholderPage(QStringLiteral("Page")));
        QWidget *content = tallColumn(12);
        auto *last = new QPushButton(QStringLiteral("تأیید"), content);
        content->layout()->addWidget(last);
        app.navigator()->showDialog(content, false);
        QTRY_VERIFY(content->isVisible());
        auto *bar = app.window()->findChild<QScrollBar *>(QStringLiteral("overlayScrollBar"));
        QVERIFY(bar && bar->isVisible());
        // Not squeezed: the rows keep their height.
        QVERIFY(content->height() >= content->minimumSizeHint().height());
        QVERIFY(!inside(last, app.window()));
        last->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(inside(last, app.window()));
        bar->setValue(0);
        QTRY_VERIFY(!inside(last, app.window()));
        wheelOver(content->findChildren<QLabel *>().first(), 20);
        QTRY_VERIFY(inside(last, app.window()));
    }

    // A form scrolled away from a field that a check refuses comes back to it.
    void aRefusedFieldIsScrolledIntoView()
    {
        TestApp app(QSize(900, 500));
        auto *page = new QWidget;
        RecordForm::Inputs inputs;
        for (int i = 0; i < 8; ++i)
            inputs.fields.append({QStringLiteral("field%1").arg(i), QStringLiteral("فیلد %1").arg(i),
                                  QStringLiteral("خطا"), KeyboardKind::text, QStringLiteral("x")});
        inputs.fields.first().start.clear();
        inputs.checks = {{QStringLiteral("field0"), RecordForm::filled(), QStringLiteral("فیلد اول را پر کنید")}};
        auto *form = new RecordForm(page, std::move(inputs));
        app.setPage(page);
        auto *scroll = page->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        InputStyles *first = form->field(QStringLiteral("field0"));
        QVERIFY(
            !scroll->viewport()->rect().intersects(QRect(first->mapTo(scroll->viewport(), QPoint()), first->size())));
        QVERIFY(!form->passesChecks());
        QCOMPARE(app.errorToasts(), QStringList{"فیلد اول را پر کنید"});
        QVERIFY(scroll->viewport()->rect().contains(QRect(first->mapTo(scroll->viewport(), QPoint()), first->size())));
    }

    // A toast goes with its page when another page comes on top; a success whose page closed
    // stays, under the next page's bar.
    void aToastGoesWithItsPage_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<bool>("stays");
        QTest::newRow("error, another page pushed") << false << false << false;
        QTest::newRow("error, its page closed") << false << true << false;
        QTest::newRow("success, another page pushed") << true << false << false;
        QTest::newRow("success, its page closed") << true << true << true;
    }

    void aToastGoesWithItsPage()
    {
        QFETCH(bool, success);
        QFETCH(bool, closeFirst);
        QFETCH(bool, stays);
        TestApp app;
        app.setPage(makePlaceholderPage(QStringLiteral("Root")));
        QWidget *page = makePlaceholderPage(QStringLiteral("Form"));
        app.navigator()->push(page);
        if (success)
            ShowToastError::showSuccess(QStringLiteral("ذخیره شد"), page);
        else
            ShowToastError::showUnSuccess(QStringLiteral("خطا"), page);
        QVERIFY(app.window()->toastHost()->current());
        if (closeFirst)
            app.navigator()->close(page);
        else
            app.navigator()->push(makePlaceholderPage(QStringLiteral("Next")));
        QCOMPARE(app.window()->toastHost()->current() != nullptr, stays);
    }

    // A control just below the bar, where a toast would stand (a date to choose): the toast
    // stands below it.
    void aToastStandsOffTheControlUnderTheBar()
    {
        TestApp app(QSize(900, 600));
        auto *page = new QWidget;
        PageFrame::Inputs inputs;
        inputs.objectName = QStringLiteral("DatedPage");
        inputs.bar.title = QStringLiteral("حضور و غیاب");
        const PageFrame frame(page, std::move(inputs));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 12, 16, 12);
        auto *choose = new QPushButton(QStringLiteral("انتخاب تاریخ"), page);
        choose->setFixedSize(300, 40);
        row->addStretch(1);
        row->addWidget(choose);
        frame.column()->addLayout(row);
        frame.column()->addStretch(1);
        app.setPage(page);
        QTRY_VERIFY(choose->isVisible());
        ShowToastError::showUnSuccess(QStringLiteral("برای این تاریخ جلسه‌ای نیست"), page);
        QWidget *toast = app.window()->toastHost()->current();
        QVERIFY(toast);
        QVERIFY(!toast->geometry().intersects(windowRect(choose)));
        QVERIFY(toast->y() > windowRect(frame.bar()).bottom());
        QVERIFY(toast->y() < app.window()->height() / 2);
    }
};

QTEST_MAIN(SmallWindowTest)
#include "tst_smallwindow.moc"
