/*
 * Tests the account centre page, its role-based usage guide and its share and support actions,
 * against a fake server and test doubles for the clipboard, the share facility and the URL
 * launcher. Before every test, init makes a fresh server, points Addresses at it and installs the
 * three doubles. Each test then builds its own TestApp and fills preferences before creating the
 * page, because the page reads role and names while it is built. The data-driven tests pair a
 * _data table with a slot that fetches the same columns in the same order.
 */
#include "AccountsFixture.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "Activity/AccountCenterPage.h"
#include "Activity/UsageGuidePage.h"
#include "Component/AccountTile.h"
#include "Component/AppBarWidget.h"
#include "Component/DistributionActions.h"
#include "DateConvert/DateHelper.h"
#include "Message/SnackBar.h"
#include "TestClipboard.h"
#include "TestLauncher.h"
#include "TestShareFacility.h"

using Prefs = QMap<QString, QString>;

namespace {
// True only if the named widget exists and would be visible once the page is; isVisibleTo measures
// against the page, so the result does not depend on the window itself being on screen.
bool shown(QWidget *page, const char *name)
{
    QWidget *widget = findNamed(page, name);
    return widget && widget->isVisibleTo(page);
}

// Reads the title through the property system, so any widget named appBarTitle works; a missing
// title gives an empty string, and QCOMPARE then reports a mismatch instead of crashing.
QString barTitle(QWidget *page)
{
    auto *title = findNamed<QWidget>(page, "appBarTitle");
    return title ? title->property("text").toString() : QString();
}
} // namespace

class AccountCentreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Set in init from each double's install() and used by the tests to script answers and read
    // back what was recorded.
    TestClipboard *clipboard = nullptr;
    TestShareFacility *share = nullptr;
    TestLauncher *launcher = nullptr;

private Q_SLOTS:
    // The base URL is redirected before any page exists, so every request a page makes reaches
    // this test's server.
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        clipboard = TestClipboard::install();
        share = TestShareFacility::install();
        launcher = TestLauncher::install();
    }
    // Only the server is destroyed here, so the handlers registered on it end with the test that
    // added them.
    void cleanup() { server.reset(); }

    // Each row maps preferences to the expected name, avatar letter, role line and visible cards:
    // teachers get neither the contact nor the attendance card, branch admins get attendance only,
    // and institutes get both. Absent names fall back per role, and the last row shows that
    // isTeacher wins when both flags are set.
    void profileFromPreferences_data()
    {
        QTest::addColumn<Prefs>("prefs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("teacherRole");
        QTest::addColumn<bool>("contact");
        QTest::addColumn<bool>("attendance");
        // Preferences hold strings, so a flag counts only as the literal text "true".
        const QString t = "true";
        QTest::newRow("teacher named") << Prefs{{"isTeacher", t},
                                                {"employeeName", "علی"},
                                                {"employeeLastName", "رضایی"}}
                                       << "علی رضایی"
                                       << "ع" << true << false << false;
        QTest::newRow("teacher first name only") << Prefs{{"isTeacher", t}, {"employeeName", "علی"}} << "علی"
                                                 << "ع" << true << false << false;
        QTest::newRow("teacher unnamed") << Prefs{{"isTeacher", t}} << ""
                                         << "و" << true << false << false;
        QTest::newRow("branch named") << Prefs{{"isBranchAdmin", t}, {"branchName", "شعبه غرب"}} << "شعبه غرب"
                                      << "ش" << false << false << true;
        QTest::newRow("branch unnamed") << Prefs{{"isBranchAdmin", t}} << "مدیریت شعبه"
                                        << "م" << false << false << true;
        QTest::newRow("institute named") << Prefs{{"instituteName", "موسسه نمونه"}} << "موسسه نمونه"
                                         << "م" << false << true << true;
        QTest::newRow("institute unnamed") << Prefs{} << "موسسه آموزشی"
                                           << "م" << false << true << true;
        QTest::newRow("both flags: teacher first")
            << Prefs{{"isTeacher", t}, {"isBranchAdmin", t}, {"employeeName", "علی"}, {"branchName", "شعبه"}} << "علی"
            << "ع" << true << false << false;
    }

    // The role line and the chats subtitle each have two texts, switched only by the teacher role,
    // so a branch admin reads the same as an institute.
    void profileFromPreferences()
    {
        QFETCH(Prefs, prefs);
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QFETCH(bool, teacherRole);
        QFETCH(bool, contact);
        QFETCH(bool, attendance);
        // Preferences are set before the page is created; setting them afterwards would not change
        // what the constructor already read.
        TestApp app;
        app.preferences().values = prefs;
        auto *page = new AccountCenterPage;
        app.setPage(page);
        QCOMPARE(findNamed<QLabel>(page, "displayName")->text(), name);
        QCOMPARE(findNamed<QLabel>(page, "avatarLetter")->text(), avatar);
        QCOMPARE(findNamed<QLabel>(page, "roleLine")->text(),
                 teacherRole ? QStringLiteral("حساب استاد") : QStringLiteral("حساب موسسه و شعبه\u200Cها"));
        QCOMPARE(shown(page, "contactCard"), contact);
        QCOMPARE(shown(page, "attendanceCard"), attendance);
        QCOMPARE(findNamed<AccountTile>(page, "chatsTile")->subtitle(),
                 teacherRole ? QStringLiteral("کلاس\u200Cهای شما و پیام هنرجویان")
                             : QStringLiteral("همه کلاس\u200Cهای شعبه\u200Cها و پیام\u200Cها"));
        // Offered to every role, the student import among them.
        for (const char *always : {"guideTile", "passwordTile", "chatsTile", "directTile", "importTile", "termsTile",
                                   "privacyTile", "shareTile", "supportTile", "aboutTile"})
            QVERIFY2(shown(page, always), always);
        // The app bar title is the same for every role.
        QCOMPARE(barTitle(page), QStringLiteral("حساب کاربری"));
    }

    // Checks that every listed tile is enabled, then follows three of them to the page each
    // pushes. Closing the pushed page must bring the account centre back on top before the next
    // click, so each click lands on a shown page.
    void tilesOpenOnlyBuiltPages()
    {
        TestApp app;
        auto *page = new AccountCenterPage;
        app.setPage(page);
        for (const char *live : {"contactTile", "guideTile", "passwordTile", "chatsTile", "directTile", "importTile",
                                 "termsTile", "privacyTile", "attendanceTile"})
            QVERIFY2(findButton(page, live)->isEnabled(), live);
        findButton(page, "guideTile")->click();
        // Polled, because the push need not finish within the click.
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("UsageGuidePage"));
        app.navigator()->close(app.navigator()->topPage());
        QTRY_COMPARE(app.navigator()->topPage(), page);
        findButton(page, "termsTile")->click();
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LegalDocumentPage"));
        app.navigator()->close(app.navigator()->topPage());
        QTRY_COMPARE(app.navigator()->topPage(), page);
        findButton(page, "attendanceTile")->click();
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("AttendanceReportPage"));
    }

    // The avatar letter is the first whole grapheme, not the first UTF-16 unit. A base letter with
    // a combining mark stays together, and U+1D49C lies outside the basic plane, so it is a
    // surrogate pair that must not be split. An empty name falls back to the same letter as the
    // unnamed teacher row above.
    void avatarTakesAWholeGrapheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("plain") << "مریم"
                               << "م";
        QTest::newRow("combining mark") << QString::fromUtf8("بّهار") << QString::fromUtf8("بّ");
        QTest::newRow("outside the basic plane")
            << QString::fromUcs4(U"\U0001D49Cda") << QString::fromUcs4(U"\U0001D49C");
        QTest::newRow("empty") << ""
                               << "و";
    }

    void avatarTakesAWholeGrapheme()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        // avatarLetter is static, so this test needs neither an app nor a page.
        QCOMPARE(AccountCenterPage::avatarLetter(name), letter);
    }

    // A hub page sits under the account centre, giving a depth of 2. Dismissing the confirmation
    // by clicking the barrier, or by pressing cancel, must leave the page, the depth and the token
    // in place. Accepting must replace the whole stack with LoginPage at depth 1, empty the
    // credentials and remove isLogin.
    void signOutAsksFirst()
    {
        TestApp app;
        app.credentials().values["access_token"] = "t";
        app.preferences().values = {{"isLogin", "true"}};
        auto *hub = new QWidget;
        hub->setObjectName("Hub");
        app.setPage(hub);
        app.navigator()->push(new AccountCenterPage);
        QWidget *page = app.navigator()->topPage();
        QWidget *barrier = nullptr;

        // A tap outside and "انصراف" both keep everything.
        QTest::mouseClick(findButton(page, "signOutButton"), Qt::LeftButton);
        // The assignment inside the double parentheses keeps the barrier found by the poll for the
        // click below.
        QTRY_VERIFY((barrier = app.navigator()->findChild<QWidget *>("overlayBarrier")));
        QTRY_VERIFY(overlayButton(app, "confirmAccept"));
        QCOMPARE(overlayButton(app, "confirmCancel")->text(), QStringLiteral("انصراف"));
        // Clicks the barrier itself at (2, 2), its corner, rather than any dialog button.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_COMPARE(app.navigator()->overlayCount(), 0);
        QTest::mouseClick(findButton(page, "signOutButton"), Qt::LeftButton);
        QTRY_VERIFY(overlayButton(app, "confirmCancel"));
        QTest::mouseClick(overlayButton(app, "confirmCancel"), Qt::LeftButton);
        QTRY_COMPARE(app.navigator()->overlayCount(), 0);
        QCOMPARE(app.navigator()->topPage(), page);
        QCOMPARE(app.navigator()->depth(), 2);
        QVERIFY(app.credentials().values.contains("access_token"));

        QTest::mouseClick(findButton(page, "signOutButton"), Qt::LeftButton);
        QTRY_VERIFY(overlayButton(app, "confirmAccept"));
        QCOMPARE(overlayButton(app, "confirmAccept")->text(), QStringLiteral("خروج"));
        QTest::mouseClick(overlayButton(app, "confirmAccept"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app.navigator()->depth(), 1);
        // Polled, because the credentials may be cleared after the login page is already on top.
        QTRY_VERIFY(app.credentials().values.isEmpty());
        QVERIFY(!app.preferences().values.contains("isLogin"));
    }

    // As on the account centre, the teacher flag wins over the branch flag; teachers get 7
    // sections, branch admins 6 and institutes 5.
    void guidePerRole_data()
    {
        QTest::addColumn<Prefs>("prefs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstHeading");
        QTest::newRow("teacher") << Prefs{{"isTeacher", "true"}} << "راهنمای استاد" << 7 << "شروع کار و کلاس\u200Cها";
        QTest::newRow("teacher and branch") << Prefs{{"isTeacher", "true"}, {"isBranchAdmin", "true"}}
                                            << "راهنمای استاد" << 7 << "شروع کار و کلاس\u200Cها";
        QTest::newRow("branch") << Prefs{{"isBranchAdmin", "true"}} << "راهنمای مدیر شعبه" << 6 << "دسترسی شعبه";
        QTest::newRow("institute") << Prefs{} << "راهنمای مؤسسه" << 5 << "ساختار مؤسسه";
    }

    void guidePerRole()
    {
        QFETCH(Prefs, prefs);
        QFETCH(QString, title);
        QFETCH(int, count);
        QFETCH(QString, firstHeading);
        TestApp app;
        app.preferences().values = prefs;
        auto *page = new UsageGuidePage;
        app.setPage(page);
        QCOMPARE(barTitle(page), title);
        // findChildren must return the cards in section order, since each card is compared with
        // sections().at(i) by index.
        const QList<GuideSectionCard *> cards = page->findChildren<GuideSectionCard *>();
        QCOMPARE(cards.size(), count);
        QCOMPARE(cards.first()->heading(), firstHeading);
        for (int i = 0; i < cards.size(); ++i) {
            QVERIFY(!cards[i]->isExpanded());
            // The numbers start at 1 and are written in Persian digits, so card 0 shows
            // persianDigits(1).
            QCOMPARE(findNamed<QLabel>(cards[i], "sectionNumber")->text(), DateHelper::persianDigits(i + 1));
            QCOMPARE(cards[i]->body(), page->sections().at(i).second);
        }
        // Cards open and close on their own; the chevron at the header's end turns to tell which.
        const auto chevron = [&](int card) {
            return findNamed<QLabel>(cards[card], "sectionChevron")->pixmap().toImage();
        };
        // Card 1's closed chevron image serves as the reference: opening card 1 must change its
        // pixmap while card 0 keeps the closed one, and closing card 1 again must restore it.
        const QImage closed = chevron(1);
        QVERIFY(!closed.isNull());
        findButton(cards[1], "sectionHeader")->click();
        QVERIFY(cards[1]->isExpanded());
        QVERIFY(!cards[0]->isExpanded());
        QVERIFY(chevron(1) != closed);
        QCOMPARE(chevron(0), closed);
        auto *body = findNamed<QTextEdit>(cards[1], "sectionBody");
        QVERIFY(body->isReadOnly());
        // The opened body must be justified with a block line height of 180.
        QCOMPARE(body->document()->firstBlock().blockFormat().alignment(), Qt::AlignJustify);
        QCOMPARE(body->document()->firstBlock().blockFormat().lineHeight(), 180.0);
        findButton(cards[1], "sectionHeader")->click();
        QVERIFY(!cards[1]->isExpanded());
        QCOMPARE(chevron(1), closed);
    }

    // sectionsOf takes the role as a string and returns heading and body pairs. Index 6 is the
    // last of the teacher's 7 sections, and index 4 is the last of the institute's 5.
    void guideTextsExact()
    {
        // Two texts spelled out here, so a slip in the tables shows.
        QCOMPARE(
            UsageGuidePage::sectionsOf("teacher").at(6).second,
            QStringLiteral("از حساب کاربری می\u200Cتوانید راهنما را دوباره باز کنید، رمز عبور را تغییر دهید و با گزینهٔ "
                           "خروج، نشست خود را ببندید."));
        QCOMPARE(UsageGuidePage::sectionsOf("institute").at(4).first, QStringLiteral("گفت\u200Cوگو و فایل"));
    }

    // The share answer is kept as an int and cast back in the test. When sharing works, the
    // clipboard is untouched and no notice appears. When only sharing fails, the text goes to the
    // clipboard with the fallback notice. When both fail, a dialog shows the text instead.
    void sharing_data()
    {
        QTest::addColumn<int>("shareAnswer");
        QTest::addColumn<bool>("clipboardTakes");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("share works") << int(TestShareFacility::Answer::Shares) << true << "" << false;
        QTest::newRow("share fails, clipboard works")
            << int(TestShareFacility::Answer::Fails) << true << DistributionActions::ShareFallbackNotice << false;
        QTest::newRow("both fail") << int(TestShareFacility::Answer::Fails) << false << "" << true;
    }

    void sharing()
    {
        QFETCH(int, shareAnswer);
        QFETCH(bool, clipboardTakes);
        QFETCH(QString, notice);
        QFETCH(bool, dialog);
        share->setAnswer(TestShareFacility::Answer(shareAnswer));
        clipboard->setAnswer(clipboardTakes);
        TestApp app;
        auto *page = new AccountCenterPage;
        app.setPage(page);
        auto *actions = page->findChild<DistributionActions *>();
        // The share row takes no tap until resolving ends, so a click before that would record
        // nothing.
        QTRY_VERIFY(!actions->isResolving());
        const QString text =
            QStringLiteral(
                "با «وسک موسسه» مدیریت شعبه\u200Cها، کلاس\u200Cها و ارتباط با هنرجویان را ساده\u200Cتر کنید.\n"
                "برای آشنایی و شروع، این لینک را باز کنید:\n") +
            QStringLiteral(INSTITUTE_PORTAL_URL);
        // The shared text is the fixed invitation followed by the INSTITUTE_PORTAL_URL macro.
        QTest::mouseClick(actions->shareTile(), Qt::LeftButton);
        // The dialog holds the action until it closes.
        QTRY_VERIFY(!actions->isBusy() || app.navigator()->overlayCount() == 1);
        QCOMPARE(share->texts(), QStringList{text});
        // The share was given an anchor along with its text.
        QVERIFY(share->anchors().first().has_value());
        QCOMPARE(clipboard->texts(),
                 shareAnswer == int(TestShareFacility::Answer::Shares) ? QStringList() : QStringList{text});
        SnackBar *bar = SnackBar::current(page);
        QCOMPARE(bar ? bar->text() : QString(), notice);
        QCOMPARE(app.navigator()->overlayCount(), dialog ? 1 : 0);
        if (dialog) {
            QCOMPARE(findNamed<QLabel>(app.navigator()->topOverlay(), "copyDialogText")->text(), text);
            QCOMPARE(findNamed<QLabel>(app.navigator()->topOverlay(), "copyDialogTitle")->text(),
                     QStringLiteral("کپی اطلاعات"));
            // While the copy dialog is open the action stays busy; only closing the dialog frees
            // it.
            QVERIFY(actions->isBusy());
            QTest::mouseClick(overlayButton(app, "copyDialogClose"), Qt::LeftButton);
            QTRY_COMPARE(app.navigator()->overlayCount(), 0);
            QTRY_VERIFY(!actions->isBusy());
        }
    }

    // Runs the support tile with a launcher that opens a mail client and with one that fails.
    void support_data()
    {
        QTest::addColumn<bool>("mailOpens");
        QTest::newRow("mail client") << true;
        QTest::newRow("no mail client") << false;
    }

    // The tile shows INSTITUTE_SUPPORT_EMAIL and launches a mailto link with a fixed subject. When
    // the launch fails, the address goes to the clipboard and a snack bar says so; when it
    // succeeds, neither happens.
    void support()
    {
        QFETCH(bool, mailOpens);
        launcher->setAnswer(mailOpens);
        TestApp app;
        auto *page = new AccountCenterPage;
        app.setPage(page);
        auto *actions = page->findChild<DistributionActions *>();
        QCOMPARE(actions->supportTile()->subtitle(), QStringLiteral(INSTITUTE_SUPPORT_EMAIL));
        QTest::mouseClick(actions->supportTile(), Qt::LeftButton);
        QTRY_COMPARE(launcher->launches().size(), 1);
        QTRY_VERIFY(!actions->isBusy());
        const QUrl mail = launcher->launches().first();
        // The byte-for-byte check fixes the wire form of the subject (UTF-8 percent-encoding, %20
        // for spaces), and the next check decodes it back to the readable subject.
        QCOMPARE(mail.toEncoded(),
                 QByteArray("mailto:" INSTITUTE_SUPPORT_EMAIL "?subject=%D9%BE%D8%B4%D8%AA%DB%8C%D8%A8%D8%A7"
                            "%D9%86%DB%8C%20%D9%88%D8%B3%DA%A9%20%D9%85%D9%88%D8%B3%D8%B3%D9%87"));
        QCOMPARE(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("پشتیبانی وسک موسسه"));
        QCOMPARE(clipboard->texts(), mailOpens ? QStringList() : QStringList{QStringLiteral(INSTITUTE_SUPPORT_EMAIL)});
        SnackBar *bar = SnackBar::current(page);
        QCOMPARE(bar ? bar->text() : QString(),
                 mailOpens ? QString() : QStringLiteral("برنامهٔ ایمیل در دسترس نیست؛ نشانی پشتیبانی کپی شد."));
    }

    // Puts DistributionActions on a bare page, with no account centre around it. Both the tile
    // click and a direct share() call are ignored while resolving, so the guard sits in the action
    // and not only in the tile's state. A share held open by the Holds answer then keeps the
    // action busy, and a second share tap, the support tile and support() all do nothing.
    // Releasing it ends the action without any clipboard fallback.
    void noTapBeforeResolveOrWhileBusy()
    {
        TestApp app;
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *actions = new DistributionActions(page);
        column->addWidget(actions);
        app.setPage(page);
        // Not resolved yet: the share row takes no tap.
        QVERIFY(actions->isResolving());
        actions->shareTile()->click();
        actions->share();
        QTRY_VERIFY(!actions->isResolving());
        QCOMPARE(share->texts().size(), 0);

        share->setAnswer(TestShareFacility::Answer::Holds);
        actions->shareTile()->click();
        QTRY_VERIFY(actions->isBusy());
        actions->shareTile()->click();
        actions->supportTile()->click();
        actions->support();
        QCOMPARE(share->texts().size(), 1);
        QCOMPARE(launcher->launches().size(), 0);
        share->release();
        QTRY_VERIFY(!actions->isBusy());
        QVERIFY(clipboard->texts().isEmpty());
    }
};

// QTEST_MAIN runs each private slot in turn, with init before it and cleanup after it.
QTEST_MAIN(AccountCentreTest)
#include "tst_accountcentre.moc"
