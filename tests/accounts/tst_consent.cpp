/*
 * Checks the legal-document reader and the registration consent gate, using a TestApp that init
 * builds fresh with a login placeholder as its root and cleanup destroys. Tests push a
 * LegalDocumentPage through openReader and can keep the QFuture returned by the navigator's push,
 * so they can check the value the reader closes with. The read rule is driven through the reader's
 * scroll area. The button named readButton is expected to stay disabled until the vertical bar is
 * within 24 pixels of its maximum, and to stay enabled after that. The gate test reads both
 * documents with readToTheEnd before the accept box and continue button lead to the registration
 * form.
 */
#include "VerificationFixture.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

#include "Activity/LegalDocumentPage.h"
#include "Activity/RegisterInstitutePage.h"
#include "Activity/RegistrationConsentPage.h"
#include "Component/AppBarWidget.h"

namespace {
// One section of a few words, so the reader has no scroll range and can count the text as read
// without any scrolling.
LegalDocument shortDocument()
{
    return {QStringLiteral("کوتاه"), {{QStringLiteral("یک"), QStringLiteral("متن کوتاه.")}}};
}

// A document about three screens long in a window of 700 pixels.
LegalDocument longDocument()
{
    // Twelve sections of 400 repeated letters each; theEndIsWithin24Pixels relies on this giving a
    // bar maximum above 100 at both window sizes it tries.
    LegalDocument document{QStringLiteral("بلند"), {}};
    for (int i = 0; i < 12; ++i)
        document.sections.append({QStringLiteral("بخش"), QString(400, QChar(0x0628))});
    return document;
}

QScrollBar *scrollBarOf(QWidget *page)
{
    // Precondition: the page holds a QScrollArea named documentScroll, because the result of
    // findChild is used without a check.
    return page->findChild<QScrollArea *>(QStringLiteral("documentScroll"))->verticalScrollBar();
}
} // namespace

class ConsentTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestApp> app;

    // Pushes a new reader onto the app's navigator. Passing closed lets a test wait on the push
    // future for the reader's closing value. With requireRead false the reader has no bottom
    // button, as documentsHaveTheirHeadings checks.
    LegalDocumentPage *openReader(LegalDocument document, bool requireRead, QFuture<QVariant> *closed = nullptr)
    {
        auto *reader = new LegalDocumentPage(std::move(document), requireRead);
        QFuture<QVariant> future = app->navigator()->push(reader);
        if (closed)
            *closed = future;
        return reader;
    }

    // Reads the reader on top to its end and presses its button.
    void readToTheEnd()
    {
        // Works on whatever page is on top, so it must be called right after a tile has pushed a
        // reader; the cast fails the test otherwise.
        auto *reader = qobject_cast<LegalDocumentPage *>(app->navigator()->topPage());
        QVERIFY(reader);
        QScrollBar *bar = scrollBarOf(reader);
        // Waits for the page to be shown so the scroll range is laid out before the bar is moved
        // to its maximum.
        QTRY_VERIFY(reader->isVisible());
        bar->setValue(bar->maximum());
        QTRY_VERIFY(findButton(reader, "readButton")->isEnabled());
        press(reader, "readButton");
        // Waits until the reader has left the top, so the caller's next press reaches the gate
        // underneath.
        QTRY_VERIFY(app->navigator()->topPage() != reader);
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets its own 800 by 700 window, so resizes made in one test never carry into
        // the next.
        app = std::make_unique<TestApp>(QSize(800, 700));
        // The placeholder root gives every pushed page something beneath it to return to.
        app->setPage(makePlaceholderPage(QStringLiteral("LoginPage")));
    }
    void cleanup() { app.reset(); }

    void documentsHaveTheirHeadings()
    {
        QCOMPARE(LegalDocument::terms().title, QStringLiteral("قوانین و مقررات"));
        // Both built-in documents are checked for their exact titles and for their section
        // headings in order; each terms section must also have a non-empty body.
        QStringList terms;
        for (const auto &[heading, body] : LegalDocument::terms().sections) {
            terms.append(heading);
            QVERIFY(!body.isEmpty());
        }
        QCOMPARE(terms, (QStringList{"دربارهٔ وسک", "ثبت\u200Cنام مؤسسه", "اطلاعات حساب و مسئولیت\u200Cها",
                                     "کلاس، تکلیف و گفتگو", "پشتیبانی و تغییر شرایط"}));
        QCOMPARE(LegalDocument::privacy().title, QStringLiteral("حریم خصوصی"));
        QStringList privacy;
        for (const auto &[heading, body] : LegalDocument::privacy().sections)
            privacy.append(heading);
        QCOMPARE(privacy, (QStringList{"اطلاعات دریافتی", "هدف پردازش", "دسترسی به اطلاعات", "مجوزهای دستگاه",
                                       "امنیت و مدت نگهداری", "اصلاح، حذف و ارتباط"}));
        // The privacy reader, opened without requireRead, must show the version line and the
        // document title in its app bar.
        auto *reader = openReader(LegalDocument::privacy(), false);
        QCOMPARE(labelText(reader, "versionLine"), QStringLiteral("نسخهٔ ۱ • ۱۱ مهر ۱۴۰۵"));
        QCOMPARE(reader->findChild<AppBarWidget *>()->inputs().title, QStringLiteral("حریم خصوصی"));
        // From the account centre: no bottom button at all.
        QVERIFY(!findButton(reader, "readButton"));
    }

    void aShortTextCountsAsReadAtOnce()
    {
        QFuture<QVariant> closed;
        // The document is shorter than the window, so the button enables with no scrolling and
        // shows ReadText; pressing it must finish the push future with true.
        auto *reader = openReader(shortDocument(), true, &closed);
        QTRY_VERIFY(findButton(reader, "readButton")->isEnabled());
        QCOMPARE(findButton(reader, "readButton")->text(), LegalDocumentPage::ReadText);
        press(reader, "readButton");
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
    }

    // Runs the threshold check at two window sizes, so the 24-pixel rule is tied to the bar's
    // maximum rather than to one layout.
    void theEndIsWithin24Pixels_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800 by 700") << QSize(800, 700);
        QTest::newRow("420 by 500") << QSize(420, 500);
    }

    void theEndIsWithin24Pixels()
    {
        QFETCH(QSize, window);
        app->window()->resize(window);
        auto *reader = openReader(longDocument(), true);
        QScrollBar *bar = scrollBarOf(reader);
        // Waits for layout to give the long text a real scroll range before checking that the
        // button starts disabled.
        QTRY_VERIFY(bar->maximum() > 100);
        runQueued(); // the first frame's check has run
        QVERIFY(!findButton(reader, "readButton")->isEnabled());
        QCOMPARE(findButton(reader, "readButton")->text(), LegalDocumentPage::UnreadText);
        // Example: with a maximum of 500, a value of 475 is 25 short and stays unread, while 476
        // is 24 short and counts as the end.
        bar->setValue(bar->maximum() - 25);
        QVERIFY(!reader->reachedEnd());
        bar->setValue(bar->maximum() - 24);
        QVERIFY(reader->reachedEnd());
        QVERIFY(findButton(reader, "readButton")->isEnabled());
        bar->setValue(0); // once read, it stays read
        QVERIFY(findButton(reader, "readButton")->isEnabled());
    }

    void enlargingUntilItFitsCountsAsRead()
    {
        // Four short sections in a 400-high window give the bar more than 24 pixels of range. The
        // window is then grown to 1400 until the range is 0, and the reader must count that as
        // read without any scrolling.
        app->window()->resize(800, 400);
        LegalDocument document{QStringLiteral("میانه"), {}};
        for (int i = 0; i < 4; ++i)
            document.sections.append({QStringLiteral("بخش"), QStringLiteral("متن.")});
        auto *reader = openReader(document, true);
        QScrollBar *bar = scrollBarOf(reader);
        QTRY_VERIFY(bar->maximum() > 24);
        runQueued();
        QVERIFY(!reader->reachedEnd());
        app->window()->resize(800, 1400);
        QTRY_COMPARE(bar->maximum(), 0);
        QTRY_VERIFY(findButton(reader, "readButton")->isEnabled());
    }

    void theGateOpensTheFormOnlyWhenBothAreReadAndAccepted()
    {
        // The consent page is found as a child of RegisterInstitutePage. Its accept box stays
        // disabled until both documents are read, and continue needs the box ticked.
        auto *page = new RegisterInstitutePage;
        app->navigator()->push(page);
        auto *gate = page->findChild<RegistrationConsentPage *>();
        QVERIFY(gate);
        auto *box = gate->findChild<QCheckBox *>(QStringLiteral("acceptBox"));
        QCOMPARE(box->text(), RegistrationConsentPage::AcceptText);
        QVERIFY(!box->isEnabled());
        QVERIFY(!findButton(gate, "continueButton")->isEnabled());

        // Leaving the terms by the app bar's back leaves them unread.
        press(gate, "termsTile");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LegalDocumentPage"));
        auto *reader = app->navigator()->topPage();
        QCOMPARE(reader->findChild<AppBarWidget *>()->inputs().title, QStringLiteral("قوانین و مقررات"));
        press(reader, "appBarBack");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RegisterInstitutePage"));
        // runQueued lets any queued result from the closed reader arrive before the test checks
        // that the terms stayed unread.
        runQueued();
        QVERIFY(!gate->termsRead());
        QVERIFY(!box->isEnabled());

        press(gate, "termsTile");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LegalDocumentPage"));
        readToTheEnd();
        QTRY_VERIFY(gate->termsRead());
        // Reading one document is not enough: the box stays disabled until the privacy document is
        // read too.
        QVERIFY(!box->isEnabled());
        press(gate, "privacyTile");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LegalDocumentPage"));
        readToTheEnd();
        QTRY_VERIFY(gate->privacyRead());
        QVERIFY(box->isEnabled());

        // Ticking, unticking and ticking again checks that continue follows the box both ways and
        // ends enabled.
        box->click();
        QVERIFY(findButton(gate, "continueButton")->isEnabled());
        box->click();
        QVERIFY(!findButton(gate, "continueButton")->isEnabled());
        box->click();
        press(gate, "continueButton");
        // The QPointer goes null once the gate is deleted, which is how the test sees that
        // continue removed the gate and showed the form step.
        QPointer<RegistrationConsentPage> gone(gate);
        QTRY_VERIFY(!gone);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("formStep"))->isVisible());
        QCOMPARE(page->findChild<AppBarWidget *>()->inputs().title, QStringLiteral("ثبت\u200Cنام مؤسسه"));
    }
};

QTEST_MAIN(ConsentTest)
#include "tst_consent.moc"
