/*
 * Tests ChangePasswordPage pushed above a page named Hub, with access_token "t" stored and the
 * server stubbed at "/" + ChangePasswordPage::Path. Local checks run before any request and report
 * through a single error toast. A save the page accepts closes it back to Hub with a success
 * toast; a refused one keeps the page and its input. fill types all three fields, and the tests
 * read state through isSaving, the named fields and buttons, and the app's toast lists.
 */
#include "AccountsFixture.h"

#include "Activity/ChangePasswordPage.h"

// Registered so FakeResponse can be a QTest data column.
Q_DECLARE_METATYPE(FakeResponse)

class PasswordChangeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;
    ChangePasswordPage *page = nullptr;

    void fill(const QString &current, const QString &next, const QString &repeat)
    {
        typeInto(page, "currentPasswordField", current);
        typeInto(page, "newPasswordField", next);
        typeInto(page, "repeatPasswordField", repeat);
    }

    // Prefixes "/" to ChangePasswordPage::Path to form the path the fake server matches.
    QString path() const { return "/" + ChangePasswordPage::Path; }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        app->credentials().values["access_token"] = "t";
        auto *hub = new QWidget;
        hub->setObjectName("Hub");
        app->setPage(hub);
        app->navigator()->push(new ChangePasswordPage);
        page = qobject_cast<ChangePasswordPage *>(app->navigator()->topPage());
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void inputs_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("toast"); // empty: sent
        // The new password must be 6 to 256 long inclusive: 5 and 257 fail, 6 and 256 pass.
        const QString six(6, 'a'), five(5, 'a'), max(256, 'b'), over(257, 'b');
        QTest::newRow("6 passes") << "old" << six << six << "";
        QTest::newRow("256 passes") << "old" << max << max << "";
        QTest::newRow("5 fails") << "old" << five << five << "رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.";
        QTest::newRow("257 fails") << "old" << over << over << "رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.";
        // Checks run in order: the empty current password is reported even though the new one is
        // too short and the repeat differs.
        QTest::newRow("empty current first") << "" << five << "x"
                                             << "رمز فعلی را وارد کنید.";
        // Only a truly empty current password is refused; spaces alone count as entered.
        QTest::newRow("blank current counts") << "   " << six << six << "";
        QTest::newRow("repeat differs") << "old" << six << "aaaaab"
                                        << "تکرار رمز جدید یکسان نیست.";
        // Spaces are sent as typed, not trimmed.
        QTest::newRow("blanks kept") << " o ld "
                                     << "  new pass  "
                                     << "  new pass  "
                                     << "";
        // Six UTF-16 units, though three characters on screen.
        QTest::newRow("surrogate pairs") << "old" << QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600")
                                         << QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600") << "";
    }

    void inputs()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeat);
        QFETCH(QString, toast);
        server->on("POST", path(), FakeResponse::json(Json::object()));
        fill(current, next, repeat);
        QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        if (!toast.isEmpty()) {
            QTRY_COMPARE(app->errorToasts(), QStringList{toast});
            QVERIFY(waitForRoadsIdle());
            // Settling first means a request sent after the toast would still fail the zero count.
            QTRY_COMPARE(server->requestCount(), 0);
            return;
        }
        QVERIFY(server->waitForRequests(1));
        // The body holds only currentPassword and newPassword, as JsonText serializes them; the
        // repeat is never sent.
        QCOMPARE(server->lastRequest().body,
                 JsonText::dump(Json{{"currentPassword", current.toStdString()}, {"newPassword", next.toStdString()}}));
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("Hub"));
    }

    // A reply closes the page unless it has a failing status or isSuccess false. A message in the
    // reply replaces the fixed success or failure text.
    void answers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("closes");
        QTest::newRow("{}") << FakeResponse::json(Json::object()) << "رمز عبور با موفقیت تغییر کرد."
                            << "" << true;
        QTest::newRow("message") << FakeResponse::json({{"message", "انجام شد"}}) << "انجام شد"
                                 << "" << true;
        QTest::newRow("isSuccess true") << FakeResponse::json({{"isSuccess", true}}) << "رمز عبور با موفقیت تغییر کرد."
                                        << "" << true;
        QTest::newRow("isSuccess false") << FakeResponse::json({{"isSuccess", false}}) << ""
                                         << "رمز عبور تغییر نکرد." << false;
        QTest::newRow("isSuccess false, message")
            << FakeResponse::json({{"isSuccess", false}, {"message", "رمز فعلی اشتباه است"}}) << ""
            << "رمز فعلی اشتباه است" << false;
        QTest::newRow("400 with message") << FakeResponse::json({{"message", "رمز فعلی اشتباه است."}}, 400) << ""
                                          << "رمز فعلی اشتباه است." << false;
        // "*" accepts any single error text for a 500 without a message.
        QTest::newRow("500") << FakeResponse::json(Json::object(), 500) << ""
                             << "*" << false;
    }

    void answers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, success);
        QFETCH(QString, error);
        QFETCH(bool, closes);
        server->on("POST", path(), answer);
        fill("old pass", "new pass", "new pass");
        QTest::mouseClick(findButton(page, "saveButton"), Qt::LeftButton);
        if (closes) {
            QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("Hub"));
            QCOMPARE(app->successToasts(), QStringList{success});
            QVERIFY(app->errorToasts().isEmpty());
            return;
        }
        QTRY_COMPARE(app->errorToasts().size(), 1);
        if (error != "*")
            QCOMPARE(app->errorToasts().first(), error);
        // Once saving ends, the page stays on top with the typed text and an enabled save button.
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(app->successToasts().isEmpty());
        QCOMPARE(app->navigator()->topPage(), page);
        // Nothing typed is lost.
        QCOMPARE(findField(page, "newPasswordField")->text(), QStringLiteral("new pass"));
        QVERIFY(findButton(page, "saveButton")->isEnabled());
    }

    void whileSavingNothingLeavesOrResends()
    {
        // The 400 ms delay holds the save in flight. During it the navigator's maybePop, the
        // page's _back and a second save must all leave the page on top and add no request.
        server->on("POST", path(), FakeResponse::json(Json::object()).withDelay(400));
        fill("old pass", "new pass", "new pass");
        QTest::keyClick(findField(page, "repeatPasswordField")->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(page->isSaving());
        QVERIFY(!findField(page, "currentPasswordField")->isEnabled());
        QVERIFY(!findButton(page, "obscureToggle")->isEnabled());
        QVERIFY(!findButton(page, "saveButton")->isEnabled());
        app->navigator()->maybePop();
        page->_back();
        page->save();
        QCOMPARE(app->navigator()->topPage(), page);
        QVERIFY(server->waitForRequests(1));
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("Hub"));
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 1);
    }

    // Return on the first two fields only moves focus, sending nothing. The toggle then switches
    // to Normal echo, keeps the typed text, adds the no-predictive-text hint and changes its
    // label.
    void enterMovesOnAndToggleShows()
    {
        server->on("POST", path(), FakeResponse::json(Json::object()));
        QLineEdit *first = findField(page, "currentPasswordField")->lineEdit();
        QCOMPARE(first->echoMode(), QLineEdit::Password);
        QVERIFY(first->inputMethodHints() & Qt::ImhSensitiveData);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(findField(page, "newPasswordField")->lineEdit()->hasFocus());
        QTest::keyClick(findField(page, "newPasswordField")->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(findField(page, "repeatPasswordField")->lineEdit()->hasFocus());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 0);

        typeInto(page, "currentPasswordField", "secret");
        QCOMPARE(findButton(page, "obscureToggle")->text(), QStringLiteral("نمایش رمزها"));
        findButton(page, "obscureToggle")->click();
        QCOMPARE(first->echoMode(), QLineEdit::Normal);
        QCOMPARE(first->text(), QStringLiteral("secret"));
        QVERIFY(first->inputMethodHints() & Qt::ImhNoPredictiveText);
        QCOMPARE(findButton(page, "obscureToggle")->text(), QStringLiteral("پنهان کردن رمزها"));
        // Back while idle leaves.
        app->navigator()->maybePop();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("Hub"));
    }

    // The save button runs across the column under the fields, 52 high (it stood 176 wide at
    // the column's left edge).
    void saveButtonSpansTheColumn()
    {
        QAbstractButton *save = findButton(page, "saveButton");
        QWidget *field = findField(page, "repeatPasswordField");
        // Waiting for a field wider than 300 ensures layout has run before the sizes are compared.
        QTRY_VERIFY(save->isVisible() && field->width() > 300);
        QCOMPARE(save->height(), 52);
        QCOMPARE(windowRect(save).left(), windowRect(field).left());
        QCOMPARE(windowRect(save).right(), windowRect(field).right());
    }
};

QTEST_MAIN(PasswordChangeTest)
#include "tst_passwordchange.moc"
