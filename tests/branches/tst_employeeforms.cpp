/*
 * Tests the two employee forms, AddBranchEmployeePage for creating a branch staff account and
 * EditEmployeePage for changing an existing employee, against a fake server. Fields are filled by
 * object name through typeLine, fillAccount or the fixture's typeInto, then the save button is
 * clicked. Each test then checks either the exact request sent or the toast, field errors and form
 * state left after a refusal. Refused input must send nothing, checked by letting traffic settle
 * and counting zero requests.
 */
#include "BranchesFixture.h"

#include "Activity/AddBranchEmployeePage.h"
#include "Activity/EditEmployeePage.h"

namespace {
// The create path used unless the signed-in account is a branch administrator.
const QString CreatePath = QStringLiteral("/api/branch-admin/create");

void typeLine(QWidget *page, const char *name, const QString &text)
{
    // Sets the text and then emits textEdited by hand, because QLineEdit::setText alone does not
    // emit that signal.
    auto *edit = findNamed<QLineEdit>(page, name);
    // QVERIFY2 reports the missing field's name; on failure it returns from this helper only.
    QVERIFY2(edit, name);
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

void fillAccount(QWidget *page, const QStringList &texts)
{
    // texts must hold five entries in this order: first name, last name, user name, password,
    // mobile.
    const char *names[] = {"firstNameField", "lastNameField", "userNameField", "passwordField", "mobileField"};
    for (int i = 0; i < 5; ++i)
        typeLine(page, names[i], texts.at(i));
}

// A fixed employee, id 8 in institute 12, whose values the edit tests expect back in the request
// body.
EmployeeList employeeRecord()
{
    EmployeeList employee;
    employee.employeeId = 8;
    employee.instituteId = 12;
    employee.name = QStringLiteral("مریم");
    employee.lastName = QStringLiteral("احمدی");
    employee.userName = QStringLiteral("maryam");
    employee.typeEmployee = 1;
    return employee;
}
} // namespace

class EmployeeFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- the staff account of a branch --------------------------------------------------------

    void accountChecks_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("sent");
        // Five characters fail and six pass the password minimum.
        QTest::newRow("password of 5") << QStringList{"a", "b", "cc", "12345", ""} << false;
        QTest::newRow("password of 6") << QStringList{"a", "b", "cc", "123456", ""} << true;
        // Six blanks pass: the password length is counted untrimmed here.
        QTest::newRow("six blanks") << QStringList{"a", "b", "cc", "      ", ""} << true;
        // A name made only of blanks counts as empty.
        QTest::newRow("name of blanks") << QStringList{"  ", "b", "cc", "123456", ""} << false;
        QTest::newRow("no last name") << QStringList{"a", "", "cc", "123456", ""} << false;
        // A tab counts as blank in the user name too.
        QTest::newRow("user name of blanks") << QStringList{"a", "b", " \t", "123456", ""} << false;
    }

    void accountChecks()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, sent);
        BranchesEnvironment env;
        env.server->on("POST", CreatePath, FakeResponse::json({{"isSuccess", true}}));
        auto *page = env.push(new AddBranchEmployeePage(3, QStringLiteral("مرکزی")));
        fillAccount(page, texts);
        findButton(page, "saveButton")->click();
        if (sent) {
            QTRY_COMPARE(requestsTo(*env.server, "POST", CreatePath).size(), 1);
            // The password reaches the server exactly as typed, blanks included.
            QCOMPARE(QString::fromStdString(env.server->lastRequest().json()["password"].get<std::string>()),
                     texts.at(3));
        } else {
            // Every refused row gets the same single combined message.
            QTRY_COMPARE(env.app->errorToasts(),
                         QStringList{"نام، نام خانوادگی، نام کاربری و رمز حداقل ۶ کاراکتری لازم است"});
            QVERIFY(waitForRoadsIdle());
            // requestCount covers every method and path, so nothing at all was sent.
            QCOMPARE(env.server->requestCount(), 0);
        }
    }

    // The body in the table's order and types, names trimmed, the password as typed; the path
    // follows who is signed in, read at the save.
    void accountBody_data()
    {
        // isBranchAdmin false, absent and true: only "true" switches the save to the branch-admin
        // employees path.
        QTest::addColumn<QString>("branchAdmin");
        QTest::addColumn<QString>("path");
        QTest::newRow("institute administrator") << "false"
                                                 << "/api/branch-admin/create";
        QTest::newRow("flag absent") << QString() << "/api/branch-admin/create";
        QTest::newRow("branch administrator") << "true"
                                              << "/api/branch-admin/employees";
    }

    void accountBody()
    {
        QFETCH(QString, branchAdmin);
        QFETCH(QString, path);
        BranchesEnvironment env;
        env.server->on("POST", path, FakeResponse::json({{"isSuccess", true}}));
        auto *page = env.push(new AddBranchEmployeePage(3, QStringLiteral("مرکزی")));
        // The branch line shows the name passed to the constructor after a fixed prefix.
        QCOMPARE(findNamed<QLabel>(page, "branchLine")->text(), QStringLiteral("شعبه مرکزی"));
        QCOMPARE(findNamed<QLineEdit>(page, "passwordField")->echoMode(), QLineEdit::Password);
        // The flag changes after the page is built but before the save, so the path must be chosen
        // at save time.
        env.app->preferences().values.remove("isBranchAdmin");
        if (!branchAdmin.isNull())
            env.app->preferences().values.insert("isBranchAdmin", branchAdmin);
        // Blanks around the names and a tab after the last name test trimming; the password keeps
        // its spaces.
        fillAccount(page, {QStringLiteral(" سارا "), QStringLiteral("کریمی\t"), QStringLiteral(" sara "),
                           QStringLiteral(" pass 1 "), QString()});
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", path).size(), 1);
        const FakeRequest request = env.server->lastRequest();
        // Keys come in a fixed order, with the branch id and code as numbers, empty strings for
        // mobile and codemeli, and code set to 1.
        QCOMPARE(request.body,
                 QByteArray(R"({"instituteBranchId":3,"name":"سارا","lastName":"کریمی","userName":"sara",)"
                            R"("password":" pass 1 ","mobile":"","codemeli":"","code":1})"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // tok-1 is the token the environment starts with.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        // Accepted: closes without a toast.
        QTRY_VERIFY(env.app->navigator()->topPage() != page);
        QVERIFY(env.app->toasts().isEmpty());
    }

    void accountWithoutTokenSendsNoAuthorization()
    {
        BranchesEnvironment env;
        // Without any credentials the create request must carry no Authorization header.
        env.app->credentials().values.clear();
        env.server->on("POST", CreatePath, FakeResponse::json({{"isSuccess", true}}));
        auto *page = env.push(new AddBranchEmployeePage(3, QStringLiteral("مرکزی")));
        fillAccount(page, {"a", "b", "cc", "123456", "0912"});
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.server->requestCount(), qsizetype(1));
        QVERIFY(!env.server->lastRequest().hasHeader("Authorization"));
        // The typed mobile number is sent as a string, not as a number.
        QCOMPARE(env.server->lastRequest().json()["mobile"], Json("0912"));
    }

    // A refusal (401 included) or an unreadable success keeps the form and the session.
    void accountFailuresKeepTheForm_data()
    {
        // Non-2xx answers toast the server's message when present, else a fixed create-failure
        // text; a 200 that is empty or not JSON toasts FormatFailure::Text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // Unlike a 401 on the staff list, this one signs nobody out, as the credential checks at
        // the end show.
        QTest::newRow("401 with message")
            << 401 << QByteArray(R"({"message": "اجازه ندارید"})") << QStringLiteral("اجازه ندارید");
        QTest::newRow("400 without message") << 400 << QByteArray("{}") << QStringLiteral("ثبت کارمند انجام نشد");
        QTest::newRow("500 HTML") << 500 << QByteArray("<html>oops</html>") << QStringLiteral("ثبت کارمند انجام نشد");
        QTest::newRow("200 empty body") << 200 << QByteArray() << QString::fromUtf8(FormatFailure::Text);
        QTest::newRow("200 not JSON") << 200 << QByteArray("done") << QString::fromUtf8(FormatFailure::Text);
    }

    void accountFailuresKeepTheForm()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        BranchesEnvironment env;
        // Every row is labelled application/json, so the body alone decides whether it parses.
        env.server->on("POST", CreatePath, FakeResponse::text(body, status, "application/json"));
        auto *page = env.push(new AddBranchEmployeePage(3, QStringLiteral("مرکزی")));
        fillAccount(page, {"a", "b", "cc", "123456", ""});
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // After the failure the form stays on top with its input, and the button is enabled again
        // with its normal label.
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(env.app->navigator()->topPage(), page);
        QCOMPARE(findNamed<QLineEdit>(page, "userNameField")->text(), QStringLiteral("cc"));
        QVERIFY(findButton(page, "saveButton")->isEnabled());
        QCOMPARE(findButton(page, "saveButton")->text(), QStringLiteral("ثبت کارمند شعبه"));
        // The token and the isLogin preference are left as the environment set them.
        QCOMPARE(env.app->credentials().values.value("access_token"), QStringLiteral("tok-1"));
        QCOMPARE(env.app->preferences().values.value("isLogin"), QStringLiteral("true"));
    }

    void accountSecondPressWhileSavingSendsNothing()
    {
        BranchesEnvironment env;
        // The 300 ms delay keeps the first save pending while a second click and a direct save()
        // call are tried.
        env.server->on("POST", CreatePath, FakeResponse::json({{"message", "x"}}, 400).withDelay(300));
        auto *page = env.push(new AddBranchEmployeePage(3, QStringLiteral("مرکزی")));
        fillAccount(page, {"a", "b", "cc", "123456", ""});
        auto *save = findButton(page, "saveButton");
        save->click();
        // The saving state, the busy label and the disabled button all take effect synchronously
        // on the first click.
        QVERIFY(page->isSaving());
        QCOMPARE(save->text(), QStringLiteral("در حال ثبت..."));
        QVERIFY(!save->isEnabled());
        save->click();
        // Calling save() directly bypasses the disabled button, so the saving state alone must
        // block it.
        page->save();
        QTRY_COMPARE(env.app->errorToasts().size(), 1);
        // Only the first save reached the server, and it produced exactly one toast.
        QCOMPARE(env.server->requestCount(), qsizetype(1));
    }

    // ---- editing an employee ------------------------------------------------------------------

    void editChecks_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("errorField");
        QTest::addColumn<QString>("errorLine");
        // Each row breaks one rule; the three empty-field rows also mark their field, while the
        // length rows only toast.
        QTest::newRow("name of blanks") << QStringList{"  ", "b", "ccc", ""} << QStringLiteral("لطفاً نام را وارد کنید")
                                        << "employeeNameField" << QStringLiteral("نام را وارد کنید");
        QTest::newRow("no last name") << QStringList{"a", "", "ccc", ""}
                                      << QStringLiteral("لطفاً نام خانوادگی را وارد کنید") << "employeeLastNameField"
                                      << QStringLiteral("نام خانوادگی را وارد کنید");
        QTest::newRow("no user name") << QStringList{"a", "b", " ", ""}
                                      << QStringLiteral("لطفاً نام کاربری را وارد کنید") << "employeeUserNameField"
                                      << QStringLiteral("نام کاربری را وارد کنید");
        // The user name is trimmed before its length check, so " cc " counts as two.
        QTest::newRow("user name of 2") << QStringList{"a", "b", " cc ", ""}
                                        << QStringLiteral("نام کاربری باید حداقل 3 کاراکتر باشد") << QString()
                                        << QString();
        // The password is trimmed for its length check, so " 12345 " counts as five.
        QTest::newRow("password of 5") << QStringList{"a", "b", "ccc", " 12345 "}
                                       << QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد") << QString()
                                       << QString();
    }

    void editChecks()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, toast);
        QFETCH(QString, errorField);
        QFETCH(QString, errorLine);
        BranchesEnvironment env;
        auto *page = env.push(new EditEmployeePage(employeeRecord()));
        const char *names[] = {"employeeNameField", "employeeLastNameField", "employeeUserNameField",
                               "employeePasswordField"};
        for (int i = 0; i < 4; ++i)
            typeInto(page, names[i], texts.at(i));
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // Only the named field shows an error line; every other field must show none.
        for (const char *name : names)
            QCOMPARE(findField(page, name)->shownError(), errorField == QLatin1String(name) ? errorLine : QString());
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(env.server->requestCount(), 0);
    }

    void editBody_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("sentPassword");
        // An empty or blank-only password is sent as JSON null, while a real one keeps its
        // surrounding blanks.
        QTest::newRow("left empty") << QString() << QByteArray("null");
        QTest::newRow("blanks only") << QStringLiteral("    ") << QByteArray("null");
        QTest::newRow("with blanks around") << QStringLiteral(" pass12 ") << QByteArray(R"(" pass12 ")");
    }

    void editBody()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, sentPassword);
        BranchesEnvironment env;
        env.server->on("PUT", "/api/Employees/update", FakeResponse::json({{"isSuccess", true}}));
        auto *page = env.push(new EditEmployeePage(employeeRecord()));
        // The form starts from employeeRecord with the password field empty and masked.
        QCOMPARE(findField(page, "employeeNameField")->text(), QStringLiteral("مریم"));
        QVERIFY(findField(page, "employeePasswordField")->text().isEmpty());
        QCOMPARE(findField(page, "employeePasswordField")->lineEdit()->echoMode(), QLineEdit::Password);
        typeInto(page, "employeeNameField", QStringLiteral(" مریم "));
        typeInto(page, "employeeUserNameField", QStringLiteral("maryam2 "));
        typeInto(page, "employeePasswordField", password);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.server->requestCount(), qsizetype(1));
        // One record wrapped in items, keys in a fixed order: name and user name arrive trimmed,
        // while lastName and typeEmployee come unchanged from the record.
        QCOMPARE(env.server->lastRequest().body,
                 QByteArray(R"({"items":[{"employeeId":8,"instituteId":12,"name":"مریم","lastName":"احمدی",)"
                            R"("userName":"maryam2","password":)") +
                     sentPassword + QByteArray(R"(,"typeEmployee":1}]})"));
        QTRY_VERIFY(env.app->navigator()->topPage() != page);
        // A successful edit closes the page and shows exactly one success toast.
        QCOMPARE(env.app->successToasts(), QStringList{"کارمند با موفقیت ویرایش شد"});
    }

    void editRefusedKeepsTheForm()
    {
        BranchesEnvironment env;
        // isSuccess false on an HTTP 200 counts as a refusal.
        env.server->on("PUT", "/api/Employees/update", FakeResponse::json({{"isSuccess", false}}));
        auto *page = env.push(new EditEmployeePage(employeeRecord()));
        typeInto(page, "employeeLastNameField", QStringLiteral("کریمی"));
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"خطا در ویرایش کارمند"});
        // Loading ends, and the form stays on top with the typed last name still in place.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(env.app->navigator()->topPage(), page);
        QCOMPARE(findField(page, "employeeLastNameField")->text(), QStringLiteral("کریمی"));
    }
};

// Each test file builds its own executable, with its own main and moc include.
QTEST_MAIN(EmployeeFormsTest)
#include "tst_employeeforms.moc"
