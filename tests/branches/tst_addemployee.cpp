/*
 * Drives AddEmployeePage through the navigator against the fake server, checking what it
 * validates, what it sends and when it closes. Each test builds a BranchesEnvironment, opens the
 * page with openForm, types through fillTeacherForm and presses the save button. The creation POST
 * goes to EmployeeAddPath. When its answer names a new id, a second POST to BranchLinksPath
 * carries the branch links. The future returned by the navigator push is the page's outcome: it
 * finishes with true after a full success and stays unfinished while a refused form stays open.
 * The environment's toast lists and the server's request log are the shared state every check
 * reads.
 */
#include "TeachersFixture.h"

#include <QFuture>

#include "Component/FormBody.h"
#include "Component/OutlinedField.h"

namespace {
// Creation answer reused by the tests that need links to follow: an integer employeeId 40 in the
// first data element, the shape linksAfterCreation shows is needed for links to go out.
const Json CreatedWithId = Json::parse(R"({"isSuccess": true, "data": [{"employeeId": 40}]})");

// Pairs the pushed page with the future the navigator returns for it, so tests can take both at
// once with auto [form, closed].
struct OpenedForm {
    AddEmployeePage *page = nullptr;
    QFuture<QVariant> closed;
};

// A plain QWidget is set as the base page before the push, so the form sits on top of it;
// leftWhileSavingShowsNothing relies on this when it expects depth 1 after closing the form. The
// default branch ids {5, 9} are what links would carry; linksAfterCreation passes its own list.
OpenedForm openForm(BranchesEnvironment &env, QList<int> branchIds = {5, 9})
{
    env.app->setPage(new QWidget);
    OpenedForm opened;
    opened.page = new AddEmployeePage(12, branchIds, 0);
    opened.closed = env.app->navigator()->push(opened.page);
    return opened;
}

// Reads back every field text in AddEmployeeFields order, the same order the texts are typed in,
// so the result compares directly with validTeacherTexts().
QStringList fieldTexts(QWidget *form)
{
    QStringList texts;
    for (const char *name : AddEmployeeFields)
        texts << findField(form, name)->text();
    return texts;
}
} // namespace

class AddEmployeeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checked as typed, in this order; the national code before the mobile above it.
    void checksInOrder_data()
    {
        QTest::addColumn<QStringList>("texts"); // name, last name, mobile, national code, user name, password
        QTest::addColumn<QString>("toast");     // empty: the form is sent
        QTest::newRow("nothing") << QStringList{"", "", "", "", "", ""} << "لطفاً نام را وارد کنید";
        QTest::newRow("no last name") << QStringList{"a", "", "", "", "", ""} << "لطفاً نام خانوادگی را وارد کنید";
        QTest::newRow("no code, no mobile") << QStringList{"a", "b", "", "", "", ""} << "لطفاً کد ملی را وارد کنید";
        // These two rows fix the order of checks. With a mobile and no code, the national code
        // toast shows. With a code and no mobile, the mobile toast shows. So the national code is
        // checked first although its field comes later.
        QTest::newRow("mobile but no code")
            << QStringList{"a", "b", "0912", "", "abc", "123456"} << "لطفاً کد ملی را وارد کنید";
        QTest::newRow("code but no mobile")
            << QStringList{"a", "b", "", "1", "abc", "123456"} << "لطفاً موبایل را وارد کنید";
        // User name "ab" is 2 characters against a minimum of 3, and password "12345" is 5 against
        // 6; the "shortest accepted" row raises each by one and is sent.
        QTest::newRow("user name of 2") << QStringList{"a", "b", "0912", "1", "ab", "123456"}
                                        << "نام کاربری باید حداقل 3 کاراکتر باشد";
        QTest::newRow("password of 5") << QStringList{"a", "b", "0912", "1", "abc", "12345"}
                                       << "رمز عبور باید حداقل ۶ کاراکتر باشد";
        QTest::newRow("shortest accepted") << QStringList{"a", "b", "0912", "1", "abc", "123456"} << "";
        // Only emptiness is checked here: "   " is 3 characters and six spaces make 6, so
        // untrimmed blanks meet every rule and the form is sent.
        QTest::newRow("blanks count as typed") << QStringList{"  ", " ", " ", " ", "   ", "      "} << "";
    }

    void checksInOrder()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, toast);
        BranchesEnvironment env;
        // The server would accept every row, so a row that ends in a toast proves validation
        // stopped before any request, not that the server refused.
        env.server->on("POST", EmployeeAddPath, FakeResponse::json({{"isSuccess", true}}));
        auto [form, closed] = openForm(env);
        fillTeacherForm(form, texts);
        findButton(form, "saveButton")->click();
        // An empty toast column means the form passed: exactly one POST goes out and the page
        // closes.
        if (toast.isEmpty()) {
            QTRY_COMPARE(requestsTo(*env.server, "POST", EmployeeAddPath).size(), 1);
            QTRY_VERIFY(closed.isFinished());
            return;
        }
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // Waiting for idle before reading the count means a late send would still be seen.
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(env.server->requestCount(), 0);
        QVERIFY(!form->isLoading());
        // Toasts only: no field shows its error line.
        for (InputStyles *field : form->findChildren<InputStyles *>())
            QVERIFY(field->shownError().isEmpty());
    }

    // Keys in their order, the texts untrimmed, "codeMeli" with a capital M.
    void sendsTheTextsAsTyped()
    {
        BranchesEnvironment env;
        env.server->on("POST", EmployeeAddPath, FakeResponse::json({{"isSuccess", true}}));
        auto [form, closed] = openForm(env);
        QStringList labels;
        for (const char *name : AddEmployeeFields)
            labels << findField(form, name)->findChild<OutlinedField *>(QStringLiteral("inputOutline"))->label();
        // Each label ends in a space, and the labels follow the same field order as the typed
        // texts.
        QCOMPARE(labels, (QStringList{"نام ", "نام خانوادگی ", "موبایل ", "کدملی ", "نام کاربری ", "پسوورد "}));
        QCOMPARE(findField(form, "employeePasswordField")->lineEdit()->echoMode(), QLineEdit::Password);

        // Leading and trailing spaces are typed on purpose; the expected body keeps them, so
        // nothing is trimmed before sending.
        fillTeacherForm(form, {" علی ", "رضایی", "0912 ", "1", "Ali ", "12345 "});
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", EmployeeAddPath).size(), 1);
        // Compared byte for byte, so key order and spacing count as well as values; instituteId 12
        // is the first argument openForm gives AddEmployeePage.
        QCOMPARE(requestsTo(*env.server, "POST", EmployeeAddPath)[0].body,
                 QByteArray(R"({"items":[{"instituteId":12,"name":" علی ","lastName":"رضایی","userName":"Ali ",)"
                            R"("password":"12345 ","code":1,"codeMeli":"1","mobile":"0912 ","typeEmployee":0}]})"));
    }

    // The links go out only for an institute administrator whose creation answer names the new
    // teacher by an integer id; every success ends with the toast and true.
    void linksAfterCreation_data()
    {
        QTest::addColumn<QString>("isBranchAdmin"); // "" = absent
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("linked");
        const QByteArray noData = R"({"isSuccess": true})";
        const QByteArray emptyData = R"({"isSuccess": true, "data": []})";
        const QByteArray withId = R"({"isSuccess": true, "data": [{"employeeId": 40}]})";
        // Each flag value gives three rows. Only the id row can link, and only when the flag is
        // not the text "true", so "false" and an absent key behave alike.
        for (const QString &flag : {QStringLiteral("true"), QStringLiteral("false"), QString()}) {
            // An empty flag names its rows "absent".
            const QByteArray prefix = (flag.isEmpty() ? QStringLiteral("absent") : flag).toUtf8();
            QTest::newRow(prefix + ", no data") << flag << noData << false;
            QTest::newRow(prefix + ", empty data") << flag << emptyData << false;
            QTest::newRow(prefix + ", an id") << flag << withId << (flag != QLatin1String("true"));
        }
        // With the flag at "false", three answers skip the links: an id given as text, a first
        // element without employeeId, and an element that is not an object.
        QTest::newRow("id as text") << "false" << QByteArray(R"({"isSuccess": true, "data": [{"employeeId": "40"}]})")
                                    << false;
        QTest::newRow("id missing") << "false" << QByteArray(R"({"isSuccess": true, "data": [{"name": "x"}]})")
                                    << false;
        QTest::newRow("element not an object")
            << "false" << QByteArray(R"({"isSuccess": true, "data": [40]})") << false;
    }

    void linksAfterCreation()
    {
        QFETCH(QString, isBranchAdmin);
        QFETCH(QByteArray, answer);
        QFETCH(bool, linked);
        BranchesEnvironment env;
        // An empty column removes the key instead of storing an empty value, so the absent rows
        // really lack it.
        if (isBranchAdmin.isEmpty())
            env.app->preferences().values.remove(QStringLiteral("isBranchAdmin"));
        else
            env.app->preferences().values[QStringLiteral("isBranchAdmin")] = isBranchAdmin;
        // FakeResponse::text hands over the row's bytes unchanged, including the malformed
        // answers.
        env.server->on("POST", EmployeeAddPath, FakeResponse::text(answer, 200, "application/json"));
        env.server->on("POST", BranchLinksPath, FakeResponse::json({{"isSuccess", true}}));
        // Branch ids are given as 9, 5, 7 and the expected links keep that order, each paired with
        // employeeId 40 from the answer.
        auto [form, closed] = openForm(env, {9, 5, 7});
        fillTeacherForm(form, validTeacherTexts());
        findButton(form, "saveButton")->click();
        QTRY_VERIFY(closed.isFinished());
        // Whether or not links went out, success closes the page with true and exactly one success
        // toast.
        QCOMPARE(closed.result(), QVariant(true));
        QCOMPARE(env.app->successToasts(), QStringList{"کارمند با موفقیت اضافه شد"});
        const QList<FakeRequest> links = requestsTo(*env.server, "POST", BranchLinksPath);
        QCOMPARE(links.size(), linked ? 1 : 0);
        if (linked)
            QCOMPARE(links[0].json(), Json::parse(R"({"items": [{"instituteBranchId": 9, "employeeId": 40},
                                                                 {"instituteBranchId": 5, "employeeId": 40},
                                                                 {"instituteBranchId": 7, "employeeId": 40}]})"));
        // After idle the total must be 2 requests with links and 1 without, so nothing extra was
        // sent.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env.server->requestCount(), linked ? 2 : 1);
    }

    void refusedCreationKeepsTheForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << 200 << QByteArray(R"({"isSuccess": false})") << "خطا در ثبت کارمند";
        // Only a boolean true counts as success: the string "true", even with an id, gets the
        // generic failure toast.
        QTest::newRow("true as text") << 200 << QByteArray(R"({"isSuccess": "true", "data": [{"employeeId": 4}]})")
                                      << "خطا در ثبت کارمند";
        // A refusal carrying a message shows that message instead of the generic one; the 500 row
        // does the same.
        QTest::newRow("user name taken") << 200
                                         << QByteArray(R"({"isSuccess": false, "message": "نام کاربری تکراری است"})")
                                         << "نام کاربری تکراری است";
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "خطای سرور"})") << "خطای سرور";
    }

    // The form comes back showing what will be sent again.
    void refusedCreationKeepsTheForm()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        BranchesEnvironment env;
        env.server->on("POST", EmployeeAddPath, FakeResponse::text(answer, status, "application/json"));
        auto [form, closed] = openForm(env);
        fillTeacherForm(form, validTeacherTexts());
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // Both the page and its FormBody must leave loading, or the second press below would be
        // ignored.
        QTRY_VERIFY(!form->isLoading());
        QVERIFY(!form->findChild<FormBody *>()->isLoading());
        // A refused creation leaves the future unfinished: the page stays open.
        QVERIFY(!closed.isFinished());
        QCOMPARE(fieldTexts(form), validTeacherTexts());
        // No links go out when the creation failed.
        QVERIFY(requestsTo(*env.server, "POST", BranchLinksPath).isEmpty());
        // A second press sends the creation again, so a refusal does not lock the form.
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", EmployeeAddPath).size(), 2);
    }

    // The teacher exists once the creation went through: a save after failed links sends the
    // links alone.
    void failedLinksAreSentAloneNextTime()
    {
        BranchesEnvironment env;
        env.server->on("POST", EmployeeAddPath, FakeResponse::json(CreatedWithId));
        // The links route answers 500 with a message, which becomes the only error toast.
        env.server->on("POST", BranchLinksPath, FakeResponse::json({{"message", "پیوند ثبت نشد"}}, 500));
        auto [form, closed] = openForm(env);
        fillTeacherForm(form, validTeacherTexts());
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"پیوند ثبت نشد"});
        QTRY_VERIFY(!form->isLoading());
        // No success toast and no close: the employee was created but the save is not finished.
        QVERIFY(env.app->successToasts().isEmpty());
        QVERIFY(!closed.isFinished());

        // Registering the route again makes the next links request succeed.
        env.server->on("POST", BranchLinksPath, FakeResponse::json({{"isSuccess", true}}));
        findButton(form, "saveButton")->click();
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        QVERIFY(waitForRoadsIdle());
        // Still one creation request: the second press skipped the creation and sent only the
        // links.
        QTRY_COMPARE(requestsTo(*env.server, "POST", EmployeeAddPath).size(), 1);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "POST", BranchLinksPath).size(), 2);
        // The resent links reuse employeeId 40 from the first creation answer, so the id is kept
        // across presses.
        QCOMPARE(requestsTo(*env.server, "POST", BranchLinksPath)[1].json()["items"][0]["employeeId"], Json(40));
        QCOMPARE(env.app->successToasts(), QStringList{"کارمند با موفقیت اضافه شد"});
    }

    // From the creation to the end of the links the form stays hidden and a press does nothing.
    void oneLoadingStateOverBothRequests()
    {
        BranchesEnvironment env;
        // Both answers are delayed 300 ms so that presses can land while each request is in
        // flight.
        env.server->on("POST", EmployeeAddPath, FakeResponse::json(CreatedWithId).withDelay(300));
        env.server->on("POST", BranchLinksPath, FakeResponse::json({{"isSuccess", true}}).withDelay(300));
        auto [form, closed] = openForm(env);
        fillTeacherForm(form, validTeacherTexts());
        auto *body = form->findChild<FormBody *>();
        findButton(form, "saveButton")->click();
        QTRY_VERIFY(body->isLoading());
        // save() is called directly, past the button, and must still send nothing while the
        // creation is pending.
        form->form()->save();
        // A first links request means the creation has been answered.
        QTRY_COMPARE(requestsTo(*env.server, "POST", BranchLinksPath).size(), 1);
        // The creation has been answered; the links are on their way.
        QVERIFY(body->isLoading());
        form->form()->save();
        QTRY_VERIFY(closed.isFinished());
        QVERIFY(waitForRoadsIdle());
        // Each route saw one request, so both extra saves were dropped.
        QTRY_COMPARE(requestsTo(*env.server, "POST", EmployeeAddPath).size(), 1);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "POST", BranchLinksPath).size(), 1);
    }

    void leftWhileSavingShowsNothing()
    {
        BranchesEnvironment env;
        env.server->on("POST", EmployeeAddPath, FakeResponse::json(CreatedWithId).withDelay(200));
        auto [form, closed] = openForm(env);
        fillTeacherForm(form, validTeacherTexts());
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", EmployeeAddPath).size(), 1);
        // The form is closed while the 200 ms creation answer is still pending.
        env.app->navigator()->close(form);
        QTRY_VERIFY(closed.isFinished());
        QVERIFY(waitForRoadsIdle());
        // The late answer shows no toast and sends no links. With the default preferences,
        // CreatedWithId does lead to links, as failedLinksAreSentAloneNextTime shows.
        QVERIFY(env.app->successToasts().isEmpty());
        QVERIFY(requestsTo(*env.server, "POST", BranchLinksPath).isEmpty());
        // Only the base QWidget pushed under the form by openForm remains.
        QCOMPARE(env.app->navigator()->depth(), 1);
    }
};

QTEST_MAIN(AddEmployeeTest)
#include "tst_addemployee.moc"
