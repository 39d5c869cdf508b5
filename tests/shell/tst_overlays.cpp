/*
 * Tests dialogs and other overlays shown by the navigator over real pages and plain placeholder
 * pages. It checks keyboard focus, disabling, closing rules and ownership. A FakeServer is created
 * before each test and destroyed after it, and Addresses points at it so real pages load their
 * data from it. Overlays are awaited through small coroutines that write results into test locals.
 * Tests then poll those locals, and tabOutside confirms that Tab never leaves the top overlay.
 * Several tests use BackHandler pages to check that back requests, Escape and barrier taps go
 * through the content's handleBackRequest before anything closes.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddLevelPage.h"
#include "Activity/ShowAllLevelsPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Component/AppBarWidget.h"
#include "Component/ConfirmDialog.h"
#include "Component/InputStyles.h"
#include "Component/JalaliDateDialog.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Platform/PageGuard.h"
#include "TestApp.h"

namespace {

// Awaits the future, stores its result and sets done. The test polls done before reading the
// result.
QCoro::Task<> awaitResult(QFuture<QVariant> future, QVariant *out, bool *done)
{
    const QVariant result = co_await future;
    *out = result;
    *done = true;
}

// Awaits a confirmation dialog built from look. It writes 1 for confirmed and 0 otherwise, so -1
// in the caller means no answer yet.
QCoro::Task<> ask(ConfirmDialogLook look, int *answer)
{
    const bool confirmed = co_await askConfirmation(look);
    *answer = confirmed ? 1 : 0;
}

// Builds a confirmation look with fixed texts. Only closeOnTapOutside varies between callers.
ConfirmDialogLook question(bool closeOnTapOutside = false)
{
    ConfirmDialogLook look;
    look.title = QStringLiteral("حذف");
    look.message = QStringLiteral("مطمئن هستید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = QStringLiteral("حذف");
    look.closeOnTapOutside = closeOnTapOutside;
    return look;
}

// Returns the widget holding keyboard focus in the app's window, or null when nothing has focus.
QWidget *focused(TestApp &app)
{
    return app.window()->focusWidget();
}

// A page with two buttons; the second holds the focus, as a user who tabbed there left it.
QWidget *pageWithButtons(const char *name, QPushButton **second)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    auto *first = new QPushButton(QStringLiteral("یک"), page);
    first->setObjectName(QStringLiteral("first"));
    *second = new QPushButton(QStringLiteral("دو"), page);
    (*second)->setObjectName(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(*second);
    return page;
}

// A page whose back is guarded and whose bar keeps the default back.
class GuardedBarPage : public QWidget, public BackHandler
{
public:
    GuardedBarPage()
    {
        setObjectName(QStringLiteral("Guarded"));
        auto *layout = new QVBoxLayout(this);
        AppBarWidget::Inputs inputs;
        inputs.title = QStringLiteral("صفحه");
        layout->addWidget(new AppBarWidget(inputs, this));
        layout->addStretch(1);
    }
    // Counts back requests and answers true. barBackIsABackRequest expects that answer to keep
    // this page on top after a click on the bar's back button.
    bool handleBackRequest() override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

// A dialog's content that keeps itself open while it saves, as the learning dialogs do.
class SavingContent : public QWidget, public BackHandler
{
public:
    SavingContent() { setObjectName(QStringLiteral("Saving")); }
    // Refuses a close while saving is true; otherwise the overlay may close.
    bool handleBackRequest() override { return saving; }
    bool saving = false;
};

} // namespace

class OverlaysTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;

    // Presses Tab a number of times; every widget that takes the focus must lie inside the
    // top overlay. Answers the names of those that did not.
    static QStringList tabOutside(TestApp &app, int presses = 12)
    {
        // When nothing has focus, Tab is sent to the window itself so that focus has somewhere to
        // start from. Only a widget that gets focus outside the overlay and its descendants is
        // recorded, so an empty list means focus stayed inside it for every press.
        QStringList outside;
        QWidget *overlay = app.navigator()->topOverlay();
        for (int i = 0; i < presses; ++i) {
            QWidget *target = focused(app) ? focused(app) : app.window();
            QTest::keyClick(target, Qt::Key_Tab);
            QWidget *now = focused(app);
            if (now && !(overlay == now || overlay->isAncestorOf(now)))
                outside << now->objectName();
        }
        return outside;
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
    }
    void cleanup()
    {
        // Drops cached connections and lets pending events run before the server is destroyed, so
        // nothing is left talking to it.
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        server.reset();
    }

    void deleteQuestionHoldsTheKeyboard()
    {
        TestApp app(QSize(700, 900));
        // Builds one level record in the JSON shape the fake server returns for the filter
        // request. Only id and name differ.
        const auto level = [](int id, const char *name) {
            return Json{{"levelId", id},
                        {"instituteId", 12},
                        {"name", name},
                        {"createDate", "2024-03-01T10:00:00"},
                        {"updateDate", "2024-03-02T10:00:00"}};
        };
        const Json levels = Json::array({level(1, "یک"), level(2, "دو")});
        server->on("GET", "/api/Levels/filter", FakeResponse::json(levels));
        auto *page = new ShowAllLevelsPage(12);
        app.setPage(page);
        // Waits first for the two levels to load and then for both cards' delete buttons. Clicking
        // before the buttons exist would find nothing.
        QTRY_COMPARE(page->levels().size(), 2);
        QTRY_VERIFY(page->findChildren<QAbstractButton *>("deleteButton").size() == 2);
        // Taken before the delete click. Cancelling must send no delete and no reload, so the
        // count must come back to this value.
        const qsizetype loads = server->requestCount();
        page->findChildren<QAbstractButton *>("deleteButton").first()->click();
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);

        // Under the question nothing takes the focus: not the bar's refresh, not the next card.
        QCOMPARE(tabOutside(app), QStringList());
        auto *refresh = page->findChild<QAbstractButton *>("appBarRefresh");
        QVERIFY(refresh);
        // The question disables the page's refresh button and the other card's delete button, not
        // just the focus chain.
        QVERIFY(!refresh->isEnabled());
        QVERIFY(!page->findChildren<QAbstractButton *>("deleteButton").last()->isEnabled());
        QTest::keyClick(focused(app), Qt::Key_Escape);
        QTRY_COMPARE(app.navigator()->overlayCount(), 0);
        QVERIFY(waitForRoadsIdle());
        // Equal to loads, so cancelling the question sent no further request to the server.
        QTRY_COMPARE(server->requestCount(), loads);
        QTRY_VERIFY(refresh->isEnabled());
    }

    void signOutQuestionHoldsTheKeyboard()
    {
        TestApp app(QSize(600, 900));
        app.credentials().values["access_token"] = "t";
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);
        // With the hub as the only page, a back request opens a question instead of popping.
        // Escape then keeps both the hub and the access token.
        app.navigator()->maybePop();
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);
        QCOMPARE(tabOutside(app), QStringList());
        QWidget *levels = hub->findChild<QWidget *>("levelsCard");
        QVERIFY(levels);
        QVERIFY(!levels->isEnabled());
        QTest::keyClick(focused(app), Qt::Key_Escape);
        QTRY_COMPARE(app.navigator()->overlayCount(), 0);
        QCOMPARE(app.navigator()->pages(), QList<QWidget *>{hub});
        QVERIFY(app.credentials().values.contains("access_token"));
        QVERIFY(levels->isEnabled());
    }

    // A question opens on the button that changes nothing: Enter at once cancels.
    void dialogKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("fromConfirm");
        QTest::addColumn<int>("answer");
        // The rows cover both Enter keys and Escape from the default cancel button, which give 0.
        // Enter or Space with focus on confirm gives 1.
        QTest::newRow("Enter cancels") << int(Qt::Key_Return) << false << 0;
        QTest::newRow("keypad Enter cancels") << int(Qt::Key_Enter) << false << 0;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false << 0;
        QTest::newRow("Enter on confirm confirms") << int(Qt::Key_Return) << true << 1;
        QTest::newRow("Space on confirm confirms") << int(Qt::Key_Space) << true << 1;
    }
    void dialogKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, fromConfirm);
        QFETCH(int, answer);
        TestApp app;
        QPushButton *second = nullptr;
        app.setPage(pageWithButtons("Root", &second));
        second->setFocus();
        QCOMPARE(focused(app), second);

        int result = -1;
        ask(question(), &result);
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);
        auto *confirm = app.navigator()->topOverlay()->findChild<QPushButton *>("confirmAccept");
        auto *cancel = app.navigator()->topOverlay()->findChild<QPushButton *>("confirmCancel");
        QCOMPARE(focused(app), cancel); // opens on its default button
        if (fromConfirm) {
            confirm->setFocus();
            QCOMPARE(focused(app), confirm);
        }
        // Sends the key to whichever of the two buttons holds focus.
        QTest::keyClick(focused(app), Qt::Key(key));
        QTRY_COMPARE(result, answer);
        QCOMPARE(app.navigator()->overlayCount(), 0);
        // The focus is back where it was.
        QTRY_COMPARE(focused(app), second);
        QVERIFY(second->isEnabled());
    }

    void dateDialogOpensOnConfirmAndEscapeCancels()
    {
        TestApp app;
        QPushButton *second = nullptr;
        app.setPage(pageWithButtons("Root", &second));
        second->setFocus();
        QVariant result = "unset";
        bool done = false;
        auto *dialog = new JalaliDateDialog(QStringLiteral("1403/01/05"));
        OverlayOptions options;
        options.closeOnTapOutside = true;
        // Setting defaultButton makes the dialog open with focus on its confirm button instead of
        // another one, as the next check expects.
        options.defaultButton = dialog->confirmButton();
        awaitResult(app.navigator()->showDialog(dialog, options), &result, &done);
        QCOMPARE(focused(app), dialog->confirmButton());
        QTest::keyClick(focused(app), Qt::Key_Escape);
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant());
        QCOMPARE(focused(app), second);
    }

    void nestedOverlaysGiveTheFocusBackInTurn()
    {
        TestApp app;
        QPushButton *second = nullptr;
        app.setPage(pageWithButtons("Root", &second));
        second->setFocus();
        int lower = -1, upper = -1;
        ask(question(), &lower);
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);
        // Remembered so the test can check that focus returns here when the upper question closes.
        QWidget *lowerCancel = focused(app);
        ask(question(), &upper);
        QTRY_COMPARE(app.navigator()->overlayCount(), 2);
        // While the upper question is open, the lower one's buttons are disabled as well.
        QVERIFY(!lowerCancel->isEnabled());
        QCOMPARE(tabOutside(app), QStringList());
        QTest::keyClick(focused(app), Qt::Key_Escape);
        QTRY_COMPARE(upper, 0);
        QCOMPARE(focused(app), lowerCancel);
        // Return on the lower cancel button cancels that question, and focus then falls back to
        // the page's second button.
        QTest::keyClick(focused(app), Qt::Key_Return);
        QTRY_COMPARE(lower, 0);
        QCOMPARE(focused(app), second);

        // The lower one closing first hands the page's cover to the one above.
        ask(question(), &lower);
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);
        QWidget *first = app.navigator()->topOverlay();
        ask(question(), &upper);
        QTRY_COMPARE(app.navigator()->overlayCount(), 2);
        // Closing the lower overlay while the upper one is open keeps the page disabled. The upper
        // overlay now covers the page, and only its closing enables the page again.
        QVERIFY(app.navigator()->closeOverlay(first, false));
        QVERIFY(!second->isEnabled());
        QTest::keyClick(focused(app), Qt::Key_Escape);
        QTRY_COMPARE(app.navigator()->overlayCount(), 0);
        QVERIFY(second->isEnabled());
    }

    void busyOverlayRefusesToClose_data()
    {
        QTest::addColumn<bool>("byHandler");
        QTest::newRow("marked busy") << false;
        QTest::newRow("its content keeps it open") << true;
    }

    // An overlay can be held open in two ways: the navigator's busy flag, or content whose
    // handleBackRequest answers true. Either way Escape, a barrier tap, maybePop() and pop() all
    // leave it open.
    void busyOverlayRefusesToClose()
    {
        QFETCH(bool, byHandler);
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        app.navigator()->push(makePlaceholderPage("Form"));
        auto *content = new SavingContent;
        content->setFixedSize(200, 100);
        QVariant result = "unset";
        bool done = false;
        OverlayOptions options;
        options.closeOnTapOutside = true;
        awaitResult(app.navigator()->showDialog(content, options), &result, &done);
        if (byHandler) {
            content->saving = true;
        } else {
            app.navigator()->setOverlayBusy(content, true);
            QVERIFY(app.navigator()->isOverlayBusy(content));
        }

        QTest::keyClick(content, Qt::Key_Escape);
        QTest::mouseClick(app.navigator()->findChild<QWidget *>("overlayBarrier"), Qt::LeftButton, {}, QPoint(2, 2));
        app.navigator()->maybePop();
        QVERIFY(!app.navigator()->pop());
        // Lets any queued close run before the test checks that nothing completed the future.
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QCOMPARE(app.navigator()->overlayCount(), 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Form"));

        if (byHandler) {
            // Done saving: Escape cancels again.
            content->saving = false;
            // With saving false, the same Escape that was refused before now closes the dialog
            // with an empty result.
            QTest::keyClick(content, Qt::Key_Escape);
            QTRY_VERIFY(done);
            QCOMPARE(result, QVariant());
            return;
        }
        // Its own close, by identity, still works.
        QVERIFY(app.navigator()->close(content, 7));
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant(7));
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Form"));
    }

    void busyOverlayGoesWithAReset()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        auto *content = makePlaceholderPage("Saving");
        QVariant result = "unset";
        bool done = false;
        awaitResult(app.navigator()->showDialog(content, true), &result, &done);
        app.navigator()->setOverlayBusy(content, true);
        // A reset closes even a busy overlay, and the new top page ends up enabled.
        app.navigator()->pushAndRemoveUntil(makePlaceholderPage("LoginPage"));
        QTRY_VERIFY(done);
        QCOMPARE(app.navigator()->overlayCount(), 0);
        QVERIFY(app.navigator()->topPage()->isEnabled());
    }

    void notDismissibleOverlayIgnoresEscapeAndBack()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        auto *content = makePlaceholderPage("Must answer");
        bool done = false;
        QVariant result;
        OverlayOptions options;
        options.dismissible = false;
        // With dismissible false, Escape and maybePop() are ignored. pop(2) still closes the
        // overlay and delivers 2.
        awaitResult(app.navigator()->showDialog(content, options), &result, &done);
        QTest::keyClick(content, Qt::Key_Escape);
        app.navigator()->maybePop();
        QCOMPARE(app.navigator()->overlayCount(), 1);
        QVERIFY(app.navigator()->pop(2)); // the code's own pop still closes it
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant(2));
    }

    void closeRemovesExactlyThatPage()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        QVariant formResult = "unset", dialogResult = "unset";
        bool formDone = false, dialogDone = false;
        QPointer<QWidget> form = makePlaceholderPage("Form");
        // Form is covered by Above, and a dialog is then opened while Above is on top. Closing
        // Form must leave Above, the dialog and the depth of 2 as they are.
        awaitResult(app.navigator()->push(form), &formResult, &formDone);
        app.navigator()->push(makePlaceholderPage("Above"));
        awaitResult(app.navigator()->showDialog(makePlaceholderPage("Dialog"), false), &dialogResult, &dialogDone);

        QVERIFY(app.navigator()->close(form, true));
        QVERIFY(!PageGuard::isShown(form)); // marked gone at once
        QTRY_VERIFY(formDone);
        QCOMPARE(formResult, QVariant(true));
        QCOMPARE(app.navigator()->overlayCount(), 1);
        QVERIFY(!dialogDone);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Above"));
        QCOMPARE(app.navigator()->depth(), 2);
        // Once Form has left the stack, close() on it returns false and removes nothing else.
        QVERIFY(!app.navigator()->close(form, true)); // gone already: nothing else closes
        QTRY_VERIFY(form.isNull());

        app.navigator()->closeAllOverlays();
        QTRY_VERIFY(dialogDone);
        // Closes Above, leaving Root. A second close() on Root fails because the last page never
        // closes.
        QVERIFY(app.navigator()->close(app.navigator()->topPage()));
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
        QVERIFY(!app.navigator()->close(app.navigator()->topPage())); // never the last page
    }

    void savedFormClosesItselfUnderAnOverlay()
    {
        TestApp app(QSize(700, 900));
        server->on("POST", "/api/Levels/add",
                   FakeResponse::held(R"({"isSuccess": true})", 0, true, "application/json"));
        app.setPage(makePlaceholderPage("Opener"));
        auto *form = new AddLevelPage(12);
        QVariant result = "unset";
        bool done = false;
        awaitResult(app.navigator()->push(form), &result, &done);
        QLineEdit *edit = form->findChild<InputStyles *>("levelNameField")->lineEdit();
        edit->setText(QStringLiteral("مقطع یک"));
        // setText() does not emit textEdited, so the signal is emitted by hand for the form to see
        // the typed name.
        Q_EMIT edit->textEdited(edit->text());
        form->findChild<QAbstractButton *>("saveButton")->click();
        QVERIFY(server->waitForRequests(1));

        // A dialog opened over the form is the form's: it goes with the form, never over the opener.
        QVariant dialogResult = "unset";
        bool dialogDone = false;
        // The dialog opens while the form is on top, so it closes together with the form when the
        // save ends. Its result is empty.
        awaitResult(app.navigator()->showDialog(makePlaceholderPage("Other"), false), &dialogResult, &dialogDone);
        server->releaseHeld();
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant(true));
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Opener"));
        QTRY_VERIFY(dialogDone); // the awaiting coroutine writes into this frame
        QCOMPARE(dialogResult, QVariant());
        QCOMPARE(app.navigator()->overlayCount(), 0);
        QVERIFY(app.navigator()->topPage()->isEnabled());
    }

    void aPagesDialogClosesWithIt_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the page closes itself") << false;
        QTest::newRow("the page is replaced") << true;
    }

    // A question opened while Form is on top closes unanswered, with answer 0, whether Form closes
    // itself or pushReplacement swaps it for Next. The new top page is enabled afterwards.
    void aPagesDialogClosesWithIt()
    {
        QFETCH(bool, replaced);
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        QWidget *form = makePlaceholderPage("Form");
        app.navigator()->push(form);
        int answer = -1;
        ask(question(), &answer);
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);
        if (replaced)
            app.navigator()->pushReplacement(makePlaceholderPage("Next"));
        else
            QVERIFY(app.navigator()->close(form, true));
        QTRY_COMPARE(answer, 0); // closed unanswered
        QCOMPARE(app.navigator()->overlayCount(), 0);
        QCOMPARE(topPageName(app.navigator()), replaced ? QStringLiteral("Next") : QStringLiteral("Root"));
        QVERIFY(app.navigator()->topPage()->isEnabled());
    }

    void anOverlayGoesOnlyWithWhatItWasOpenedFor()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        QWidget *form = makePlaceholderPage("Form");
        app.navigator()->push(form);
        // Opened for the page under the form, as a field of that page opens its picker; and a
        // second one opened from inside the first.
        OverlayOptions forRoot;
        // owner ties the outer overlay to Root rather than to Form. The inner overlay's owner is a
        // button inside the outer overlay, so the inner one belongs to the outer one.
        forRoot.owner = app.navigator()->pages().first();
        QWidget *outer = makePlaceholderPage("Outer");
        auto *field = new QPushButton(outer);
        bool outerDone = false, innerDone = false;
        QVariant outerResult, innerResult;
        awaitResult(app.navigator()->showDialog(outer, forRoot), &outerResult, &outerDone);
        OverlayOptions forField;
        forField.owner = field;
        awaitResult(app.navigator()->showDialog(makePlaceholderPage("Inner"), forField), &innerResult, &innerDone);

        // Closing Form leaves both overlays, since neither belongs to it. Closing outer then also
        // closes inner with an empty result, while outer gets 3.
        QVERIFY(app.navigator()->close(form, true));
        QCOMPARE(app.navigator()->overlayCount(), 2);
        QVERIFY(app.navigator()->closeOverlay(outer, 3));
        QTRY_VERIFY(outerDone && innerDone);
        QCOMPARE(outerResult, QVariant(3));
        QCOMPARE(innerResult, QVariant());
        QCOMPARE(app.navigator()->overlayCount(), 0);
        QVERIFY(app.navigator()->topPage()->isEnabled());
    }

    void barBackIsABackRequest()
    {
        TestApp app;
        app.setPage(makePlaceholderPage("Root"));
        auto *page = new GuardedBarPage;
        app.navigator()->push(page);
        // The bar's default back button goes through the page's handleBackRequest, whose true
        // answer keeps Guarded on top.
        QTest::mouseClick(page->findChild<QAbstractButton *>("appBarBack"), Qt::LeftButton);
        QCOMPARE(page->asked, 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Guarded"));
    }
};

QTEST_MAIN(OverlaysTest)
#include "tst_overlays.moc"
