/*
 * Drives AppUpdateGate end to end through GateFixture: a loopback server answers the update check,
 * memory stores hold the put-off build, and ProbeLauncher takes the place of the browser opener.
 * The tests cover the cover shown while the gate starts, which must swallow clicks, keys and focus
 * meant for the page, the card's texts and buttons for optional and required updates, putting an
 * update off across restarts, re-checking, opening the download page, and a real app window
 * starting behind its gate. Calling start() again rebuilds the window over the same stores and
 * server, which stands for a restart.
 */
#include "Platform/BusyControl.h"
#include "GateFixture.h"

#include <QLabel>

#include "Platform/Launcher.h"
#include "Server/Addresses.h"
#include "TestApp.h"

namespace {
// Answers what the test set and notes how the card looked while it was asked.
class ProbeLauncher : public Launcher
{
public:
    // Records each URL and, once gate is set, notes whether the gate reports downloading, whether
    // the download button is usable and whether its spinner is visible at the moment of the call.
    // Then it throws or returns opens, as the test chose.
    bool openUrl(const QUrl &url) override
    {
        launches.append(url);
        if (gate) {
            downloadingDuringOpen = gate->downloading();
            auto *button = gate->findChild<QPushButton *>("updateDownloadButton");
            auto *spinner = gate->findChild<QWidget *>("updateDownloadSpinner");
            // A button counts as usable only if it is enabled and not marked busy, so either way
            // of blocking it satisfies the test.
            buttonEnabledDuringOpen = button->isEnabled() && !BusyControl::isBusy(button);
            spinnerShownDuringOpen = spinner->isVisibleTo(gate);
        }
        if (throws)
            throw std::runtime_error("no browser");
        return opens;
    }
    AppUpdateGate *gate = nullptr;
    bool opens = true;
    bool throws = false;
    QList<QUrl> launches;
    bool downloadingDuringOpen = false;
    bool buttonEnabledDuringOpen = true;
    bool spinnerShownDuringOpen = false;
};

// Ownership moves to Launcher::install; the raw pointer lets the test set up and read the probe
// afterwards.
ProbeLauncher *installProbe()
{
    auto launcher = std::make_unique<ProbeLauncher>();
    ProbeLauncher *raw = launcher.get();
    Launcher::install(std::move(launcher));
    return raw;
}

QString labelText(const GateFixture &f, const char *name)
{
    // The named label must exist under the gate, since find's result is used without a check.
    return f.find<QLabel>(name)->text();
}
} // namespace

// What the gate shows and what its card's buttons do.
class CardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Late mode with a 400 ms delay keeps the gate initialising long enough to try every way
    // through the cover.
    void coverSwallowsClicksKeysAndFocus()
    {
        GateFixture f;
        f.host->mode = TestAppMetadata::Mode::Late;
        f.host->delayMs = 400;
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()));
        f.start();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QVERIFY(f.gate->initialising());
        QVERIFY(f.showing("updateGateSpinner"));

        QTest::mouseClick(f.button, Qt::LeftButton);
        QWidget *barrier = f.find("updateGateBarrier");
        // The click aims at the button's centre, mapped into gate coordinates, but the barrier
        // lies on top there and must take it.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, f.button->mapTo(f.gate, f.button->rect().center()));
        QWidget *focused = QApplication::focusWidget();
        // Focus may rest nowhere or outside the page, but never on a page widget, so typing below
        // cannot reach the field.
        QVERIFY(!focused || !f.page->isAncestorOf(focused));
        // Keys go to whatever holds focus, or to the window if nothing does; Tab, Space and Return
        // check that focus cannot be moved onto the button and pressed.
        QTest::keyClicks(focused ? focused : f.window.get(), "abc");
        QTest::keyClick(focused ? focused : f.window.get(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!f.page->isAncestorOf(QApplication::focusWidget()));
        // No click or key got through, while the page stayed built and shown underneath.
        QCOMPARE(f.clicks, 0);
        QCOMPARE(f.field->text(), QString());
        QVERIFY(f.page->isVisible()); // still built underneath

        // Once start-up ends the barrier goes away, and the same click and typing now reach the
        // page.
        f.startedUp();
        QTRY_VERIFY(!f.showing("updateGateBarrier"));
        QTest::mouseClick(f.button, Qt::LeftButton);
        QCOMPARE(f.clicks, 1);
        f.field->setFocus();
        QTest::keyClicks(f.field, "abc");
        QCOMPARE(f.field->text(), QStringLiteral("abc"));
    }

    void focusReturnsToThePageWhenTheCoverLifts()
    {
        GateFixture f;
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()).withDelay(300));
        f.start();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.startedUp();
        f.field->setFocus();
        f.field->setText("نوشته");
        // Minimum 58 lies above build 57, so this answer is a required update and the card takes
        // focus from the field.
        f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 58)));
        f.gate->_check(true);
        QTRY_VERIFY(f.showing("updateCard"));
        QVERIFY(!f.field->hasFocus());
        // With no update in the answer, the recheck lifts the block, and focus must return to the
        // field with its text untouched.
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()));
        QTest::mouseClick(f.find<QPushButton>("updateRecheckButton"), Qt::LeftButton);
        QTRY_VERIFY(!f.gate->blocked());
        QTRY_VERIFY(f.field->hasFocus());
        QCOMPARE(f.field->text(), QStringLiteral("نوشته"));
    }

    void cardTexts_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version"); // "" = no version line
        QTest::addColumn<QString>("message"); // "" = no message line
        QTest::newRow("all given") << QByteArray("{}") << "نسخهٔ تازه"
                                   << "نسخهٔ 2.4.0"
                                   << "رفع چند خطا";
        // A null or blank title falls back to a fixed title, and padding around the title and
        // message is trimmed.
        QTest::newRow("no title") << QByteArray(R"({"title": null})") << "نسخهٔ جدید وِسک آماده است"
                                  << "نسخهٔ 2.4.0"
                                  << "رفع چند خطا";
        QTest::newRow("blank title") << QByteArray(R"({"title": "   "})") << "نسخهٔ جدید وِسک آماده است"
                                     << "نسخهٔ 2.4.0"
                                     << "رفع چند خطا";
        QTest::newRow("padded texts") << QByteArray(R"({"title": "  تازه  ", "message": "\n خبر \n"})") << "تازه"
                                      << "نسخهٔ 2.4.0"
                                      << "خبر";
        QTest::newRow("no version, no message")
            << QByteArray(R"({"latestVersion": "", "message": "  "})") << "نسخهٔ تازه"
            << ""
            << "";
        // Markup must show literally, which the plain-text label format checked in cardTexts
        // ensures.
        QTest::newRow("markup stays text")
            << QByteArray(R"({"title": "<b>x</b>", "message": "<img src=a>"})") << "<b>x</b>"
            << "نسخهٔ 2.4.0"
            << "<img src=a>";
    }
    void cardTexts()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QString, title);
        QFETCH(QString, version);
        QFETCH(QString, message);
        GateFixture f;
        Json answer = updateAnswer(60, 55);
        // Merges the row's keys over the base answer, so only the changed fields differ.
        answer.update(Json::parse(changes.toStdString()));
        f.server.on("GET", CheckPath, FakeResponse::json(answer));
        f.start();
        f.startedUp();
        QVERIFY(f.showing("updateCard"));
        QCOMPARE(labelText(f, "updateTitle"), title);
        QCOMPARE(f.find<QLabel>("updateTitle")->textFormat(), Qt::PlainText);
        QCOMPARE(f.find<QLabel>("updateMessage")->textFormat(), Qt::PlainText);
        // A version or message line is hidden when its expected text is empty, and its text is
        // compared only when it is shown.
        QCOMPARE(f.showing("updateVersion"), !version.isEmpty());
        if (!version.isEmpty())
            QCOMPARE(labelText(f, "updateVersion"), version);
        QCOMPARE(f.showing("updateMessage"), !message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(labelText(f, "updateMessage"), message);
        QVERIFY(!f.showing("updateError"));
        QCOMPARE(f.find<QPushButton>("updateDownloadButton")->text(), QStringLiteral("دریافت از سایت وِسک"));
    }

    void optionalCardIsPutOffForItsLatestBuild()
    {
        GateFixture f;
        // Minimum 55 is below build 57, so the update is optional: Later is offered and Recheck is
        // not.
        f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 55)));
        f.start();
        f.startedUp();
        QVERIFY(f.showing("updateCard"));
        QCOMPARE(labelText(f, "updateLead"), QStringLiteral("نسخهٔ تازهٔ برنامه را از سایت وِسک دریافت کنید."));
        QVERIFY(!f.showing("updateRecheckButton"));
        QVERIFY(f.showing("updateLaterButton"));
        QCOMPARE(f.find<QPushButton>("updateLaterButton")->text(), QStringLiteral("بعداً دانلود می\u200Cکنم"));
        // Even an optional card disables the page until it is put off.
        QVERIFY(!f.page->isEnabled());

        QTest::mouseClick(f.find<QPushButton>("updateLaterButton"), Qt::LeftButton);
        // Putting off stores the latest build number as text under the dismissed key and lifts the
        // cover at once.
        QCOMPARE(f.stores.preferences->values.value(DismissedKey), QStringLiteral("60"));
        QVERIFY(!f.showing("updateGateBarrier"));
        QVERIFY(f.page->isEnabled());

        // Across a restart it stays put off for 60, and comes back for 61.
        f.start();
        // The rebuilt gate reads the stored 60 and does not block; an answer with latest 61 no
        // longer matches it and brings the card back.
        f.startedUp();
        QVERIFY(!f.gate->blocked());
        f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(61, 55)));
        f.start();
        f.startedUp();
        QVERIFY(f.showing("updateCard"));
    }

    void requiredCardOffersOnlyTheRecheck()
    {
        GateFixture f;
        // The stored 60 must not matter here, because minimum 58 above build 57 makes the update
        // required.
        f.stores.preferences->values[DismissedKey] = QStringLiteral("60");
        f.server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 58)));
        f.start();
        f.startedUp();
        QVERIFY(f.showing("updateCard"));
        QCOMPARE(labelText(f, "updateLead"),
                 QStringLiteral("برای ادامهٔ استفاده، برنامه را از سایت وِسک به\u200Cروزرسانی کنید."));
        QVERIFY(!f.showing("updateLaterButton"));
        auto *recheck = f.find<QPushButton>("updateRecheckButton");
        QVERIFY(f.showing("updateRecheckButton"));
        QCOMPARE(recheck->text(), QStringLiteral("بررسی دوباره"));
        f.gate->_later(); // has no effect on a required update
        QVERIFY(f.showing("updateCard"));
        // The stored value is unchanged, so _later neither hid the card nor wrote the key.
        QCOMPARE(f.stores.preferences->values.value(DismissedKey), QStringLiteral("60"));

        // A failing re-check shows its text; while it runs, the button waits with a spinner.
        f.server.on("GET", CheckPath, FakeResponse::empty(500).withDelay(300));
        // The 300 ms delay keeps the check running long enough to see the waiting button and its
        // spinner right after the click.
        QTest::mouseClick(recheck, Qt::LeftButton);
        QVERIFY(f.gate->checking());
        // Either a disabled button or a busy mark counts as waiting.
        QVERIFY(!recheck->isEnabled() || BusyControl::isBusy(recheck));
        QVERIFY(f.showing("updateRecheckSpinner"));
        QTRY_VERIFY(!f.gate->checking());
        QVERIFY(recheck->isEnabled());
        QVERIFY(!f.showing("updateRecheckSpinner"));
        QVERIFY(f.showing("updateError"));
        QCOMPARE(labelText(f, "updateError"),
                 QStringLiteral("بررسی نسخه ممکن نشد. اتصال اینترنت را بررسی و دوباره تلاش کنید."));
        // A failed check leaves the block from the previous answer in place.
        QVERIFY(f.gate->blocked());

        // The next manual check clears the text while it runs; a valid answer without an
        // update lifts the block.
        f.server.on("GET", CheckPath, FakeResponse::json(noUpdateAnswer()).withDelay(200));
        // The 200 ms delay lets the test see the error cleared before the answer lands.
        QTest::mouseClick(recheck, Qt::LeftButton);
        QVERIFY(!f.showing("updateError"));
        QTRY_VERIFY(!f.gate->blocked());
        QVERIFY(f.page->isEnabled());
    }

    void download_data()
    {
        QTest::addColumn<QVariant>("downloadUrl"); // an invalid QVariant stands for no key
        QTest::addColumn<int>("launcher");         // 1 opens, 0 opens nothing, -1 fails
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QString>("error");
        const QString noAddress = QStringLiteral("نشانی دریافت نسخه در دسترس نیست؛ با پشتیبانی تماس بگیرید.");
        const QString notOpened = QStringLiteral("باز کردن صفحهٔ دانلود ممکن نشد. دوباره تلاش کنید.");
        // Only an https address with a host passes; every other form shows the no-address text,
        // and the launcher is never called.
        QTest::newRow("https") << QVariant("https://vesk.example/download?v=2") << 1 << true << QString();
        QTest::newRow("plain http") << QVariant("http://vesk.example/download") << 1 << false << noAddress;
        QTest::newRow("no host") << QVariant("https:///download") << 1 << false << noAddress;
        QTest::newRow("not an address") << QVariant("https://vesk example/ d") << 1 << false << noAddress;
        QTest::newRow("other scheme") << QVariant("file:///etc/passwd") << 1 << false << noAddress;
        QTest::newRow("empty") << QVariant("") << 1 << false << noAddress;
        QTest::newRow("absent") << QVariant() << 1 << false << noAddress;
        // When the launcher returns false or throws, the URL was still handed over, and the gate
        // shows the could-not-open text instead of failing.
        QTest::newRow("nothing opened it") << QVariant("https://vesk.example/download") << 0 << true << notOpened;
        QTest::newRow("launcher fails") << QVariant("https://vesk.example/download") << -1 << true << notOpened;
    }
    void download()
    {
        QFETCH(QVariant, downloadUrl);
        QFETCH(int, launcher);
        QFETCH(bool, launched);
        QFETCH(QString, error);
        GateFixture f;
        ProbeLauncher *probe = installProbe();
        // A launcher value of 1 makes openUrl return true, 0 makes it return false, and -1 makes
        // it throw.
        probe->opens = launcher == 1;
        probe->throws = launcher < 0;
        Json answer = updateAnswer(60, 58);
        // The key is removed first, so the absent row sends none and every other row puts its own
        // text back.
        answer.erase("downloadUrl");
        if (downloadUrl.isValid())
            answer["downloadUrl"] = downloadUrl.toString().toStdString();
        f.server.on("GET", CheckPath, FakeResponse::json(answer));
        f.start();
        f.startedUp();
        // The probe gets the gate only after start-up, so it notes the gate's state only for the
        // click below.
        probe->gate = f.gate;
        QTest::mouseClick(f.find<QPushButton>("updateDownloadButton"), Qt::LeftButton);
        QCOMPARE(probe->launches.size(), launched ? 1 : 0);
        if (launched) {
            QCOMPARE(probe->launches.first(), QUrl(downloadUrl.toString()));
            // While openUrl runs, the gate reports downloading, the button is unusable and its
            // spinner is visible; after it returns, downloading is off and the button is enabled
            // again.
            QVERIFY(probe->downloadingDuringOpen);
            QVERIFY(!probe->buttonEnabledDuringOpen);
            QVERIFY(probe->spinnerShownDuringOpen);
        }
        QVERIFY(!f.gate->downloading());
        QVERIFY(f.find<QPushButton>("updateDownloadButton")->isEnabled());
        QCOMPARE(f.showing("updateError"), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(labelText(f, "updateError"), error);
        // Opening the page changes nothing else: a required update still blocks.
        QVERIFY(f.showing("updateCard"));
        // Removes the probe before the fixture and its gate go away.
        Launcher::install(nullptr);
    }

    // Builds the real app against a local server by swapping the base address. The inner scope
    // ends the app before the address is restored.
    void windowStartsBehindItsGate()
    {
        FakeServer server;
        server.on("GET", CheckPath, FakeResponse::json(updateAnswer(60, 58)));
        const QString previous = Addresses::BaseUrl;
        Addresses::setBaseUrlForTests(server.baseUrl());
        TestAppMetadata::install(TestAppMetadata::info(Package, 57));
        {
            TestApp app;
            AppUpdateGate *gate = app.window()->updateGate();
            QCOMPARE(gate->packageId, QStringLiteral(INSTITUTE_PACKAGE_ID));
            QVERIFY(gate->initialising());
            QTRY_VERIFY(!gate->initialising());
            // Minimum 58 over build 57 makes the update required, so the navigator stays disabled
            // while its pages still load beneath.
            QVERIFY(gate->_required());
            QVERIFY(!app.navigator()->isEnabled());
            // The pages go on underneath: the splash page has made way for the sign-in page.
            QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        }
        Addresses::setBaseUrlForTests(previous);
    }
};

QTEST_MAIN(CardTest)
#include "tst_card.moc"
