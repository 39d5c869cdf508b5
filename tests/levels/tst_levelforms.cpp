/*
 * Exercises the add and edit level forms against a fake server: a blank name is stopped before any
 * request, the exact JSON body each form sends, which answers count as success, typed text
 * surviving the loading state, and the level list reloading only after a form closes with a save.
 * Forms are either set as the page or pushed on the navigator, whose returned future reports how
 * the form closed.
 */
#include "LevelsFixture.h"

#include "Component/FormBody.h"

namespace {
LevelList levelRecord(int levelId, const QString &name, int instituteId)
{
    // Builds the record an edit form starts from through the same JSON decoding that real answers
    // use.
    return LevelList::fromJson(levelJson(levelId, name, instituteId));
}

InputStyles *nameField(QWidget *page)
{
    return page->findChild<InputStyles *>("levelNameField");
}
} // namespace

class LevelFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankNameSendsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        // Spaces and a tab count as blank, so the name is judged after trimming.
        QTest::newRow("blanks") << QStringLiteral("   \t ");
    }

    void blankNameSendsNothing()
    {
        QFETCH(QString, typed);
        LevelsEnvironment env;
        auto *page = new AddLevelPage(12);
        env.app->setPage(page);
        typeText(nameField(page), typed);
        findButton(page, "saveButton")->click();
        // Two messages are expected: a toast and a shorter error line under the field.
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"لطفاً نام مقطع را وارد کنید"});
        QCOMPARE(nameField(page)->shownError(), QStringLiteral("نام مقطع را وارد کنید"));
        QVERIFY(waitForRoadsIdle());
        // No request of any kind reached the server.
        QCOMPARE(env.server->requestCount(), 0);
        // The next keystroke clears the error line.
        typeText(nameField(page), typed + QStringLiteral("ا"));
        QCOMPARE(nameField(page)->shownError(), QString());
    }

    // The exact bodies, and success only for the JSON true.
    void saves_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("add saved") << false << QByteArray(R"({"isSuccess": true})") << true
                                   << QStringLiteral("مقطع با موفقیت اضافه شد");
        QTest::newRow("add true as text")
            << false << QByteArray(R"({"isSuccess": "true"})") << false << QStringLiteral("خطا در ثبت مقطع");
        // A refusal's own message becomes the toast; without one each form falls back to its own
        // error text.
        QTest::newRow("add refused") << false << QByteArray(R"({"isSuccess": false, "message": "تکراری است"})") << false
                                     << QStringLiteral("تکراری است");
        // A list where an object is expected gives the shared FormatFailure text.
        QTest::newRow("add answered a list")
            << false << QByteArray("[1, 2]") << false << QString::fromUtf8(FormatFailure::Text);
        QTest::newRow("edit saved") << true << QByteArray(R"({"isSuccess": true})") << true
                                    << QStringLiteral("مقطع با موفقیت ویرایش شد");
        // With a text true and a message, the message is shown as for any other failure.
        QTest::newRow("edit true as text")
            << true << QByteArray(R"({"isSuccess": "true", "message": "نه"})") << false << QStringLiteral("نه");
        QTest::newRow("edit refused silently")
            << true << QByteArray(R"({"isSuccess": false})") << false << QStringLiteral("خطا در ویرایش مقطع");
    }

    void saves()
    {
        QFETCH(bool, edit);
        QFETCH(QByteArray, answer);
        QFETCH(bool, closes);
        QFETCH(QString, toast);
        LevelsEnvironment env;
        // Add posts to the add path and edit puts to the update path; both get the same raw JSON
        // answer.
        const QString path = edit ? QStringLiteral("/api/Levels/update") : QStringLiteral("/api/Levels/add");
        env.server->on(edit ? "PUT" : "POST", path, FakeResponse::text(answer, 200, "application/json"));
        // A placeholder base page lets the form be pushed, so closing it resolves the future
        // returned by push.
        env.app->setPage(new QWidget);
        // The edit record belongs to institute 33 while add uses 12, so each body shows which
        // institute its form sends.
        QWidget *page = edit ? static_cast<QWidget *>(new EditLevelPage(levelRecord(5, "قدیمی", 33)))
                             : static_cast<QWidget *>(new AddLevelPage(12));
        const QFuture<QVariant> closed = env.app->navigator()->push(page);
        // The typed name has outer spaces and markup: the expected body has the spaces trimmed and
        // the markup kept as plain text.
        typeText(nameField(page), QStringLiteral("  مقطع <b>نو</b>  "));
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->toasts(), QStringList{toast});

        const QList<FakeRequest> sent = requestsTo(*env.server, edit ? "PUT" : "POST", path);
        QCOMPARE(sent.size(), 1);
        const QByteArray expected =
            edit ? QByteArray(R"({"items":[{"levelId":5,"instituteId":33,"name":"مقطع <b>نو</b>"}]})")
                 : QByteArray(R"({"items":[{"instituteId":12,"name":"مقطع <b>نو</b>"}]})");
        QCOMPARE(sent[0].body, expected);
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        // On success the form closes with true; otherwise it stays open with the untrimmed text
        // still in the field.
        if (closes) {
            QTRY_VERIFY(closed.isFinished());
            QCOMPARE(closed.result(), QVariant(true));
        } else {
            QTRY_VERIFY(!nameField(page)->isHidden() && nameField(page)->isVisible());
            QVERIFY(!closed.isFinished());
            QCOMPARE(nameField(page)->lineEdit()->text(), QStringLiteral("  مقطع <b>نو</b>  "));
        }
    }

    void editStartsWithTheNameAndSendsItUnchanged()
    {
        LevelsEnvironment env;
        env.server->on("PUT", "/api/Levels/update", FakeResponse::json({{"isSuccess", true}}));
        auto *page = new EditLevelPage(levelRecord(5, "الف", 12));
        env.app->setPage(page);
        QCOMPARE(nameField(page)->lineEdit()->text(), QStringLiteral("الف"));
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "PUT", "/api/Levels/update").size(), 1);
        // The starting name goes out unchanged without the user typing anything.
        QCOMPARE(requestsTo(*env.server, "PUT", "/api/Levels/update")[0].json()["items"][0]["name"], "الف");
    }

    void typedTextSurvivesTheLoadingIndicator()
    {
        LevelsEnvironment env;
        env.server->on("POST", "/api/Levels/add",
                       FakeResponse::json({{"isSuccess", false}, {"message", "نشد"}}).withDelay(300));
        auto *page = new AddLevelPage(12);
        env.app->setPage(page);
        typeText(nameField(page), QStringLiteral("مقطع یک"));
        findButton(page, "saveButton")->click();
        auto *body = page->findChild<FormBody *>();
        QTRY_VERIFY(body->isLoading());
        QVERIFY(!nameField(page)->isVisible());
        // A second press cannot reach the hidden button; a direct call is refused while saving.
        page->form()->save();
        QTRY_VERIFY(!body->isLoading());
        QTRY_VERIFY(nameField(page)->isVisible());
        QCOMPARE(nameField(page)->lineEdit()->text(), QStringLiteral("مقطع یک"));
        // The form's stored value matches the visible text, so the loading indicator reset
        // neither.
        QCOMPARE(page->form()->value("levelNameField"), QStringLiteral("مقطع یک"));
        QVERIFY(waitForRoadsIdle());
        // Only one request arrived, so the refused direct save sent nothing.
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/Levels/add").size(), 1);
        QCOMPARE(env.app->errorToasts(), QStringList{"نشد"});
    }

    // The list reloads only when its form closed with true.
    void listReloadsOnlyAfterASave_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("save");
        QTest::newRow("add saved") << false << true;
        QTest::newRow("add left by back") << false << false;
        QTest::newRow("edit saved") << true << true;
        QTest::newRow("edit left by back") << true << false;
    }

    void listReloadsOnlyAfterASave()
    {
        QFETCH(bool, edit);
        QFETCH(bool, save);
        LevelsEnvironment env;
        env.server->on("POST", "/api/Levels/add", FakeResponse::json({{"isSuccess", true}}));
        env.server->on("PUT", "/api/Levels/update", FakeResponse::json({{"isSuccess", true}}));
        // The list's first load is one GET; a save must add exactly one more.
        auto *list = env.openList(Json::array({levelJson(1, "الف")}));
        QTRY_COMPARE(cardNames(list).size(), 1);
        findButton(list, edit ? "editButton" : "addLevelButton")->click();
        const QString formName = edit ? QStringLiteral("EditLevelPage") : QStringLiteral("AddLevelPage");
        QTRY_COMPARE(topPageName(env.app->navigator()), formName);
        QWidget *form = env.app->navigator()->topPage();
        if (save) {
            typeText(nameField(form), QStringLiteral("ب"));
            findButton(form, "saveButton")->click();
        } else {
            // maybePop stands for the back action in the left-by-back rows.
            env.app->navigator()->maybePop();
        }
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllLevelsPage"));
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Levels/filter").size(), save ? 2 : 1);
        QVERIFY(waitForRoadsIdle());
        // Counted again after roads are idle, so a late extra reload would also fail the test.
        QCOMPARE(requestsTo(*env.server, "GET", "/api/Levels/filter").size(), save ? 2 : 1);
    }
};

QTEST_MAIN(LevelFormsTest)
#include "tst_levelforms.moc"
