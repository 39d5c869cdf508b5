/*
 * Tests the add and edit student forms: what they accept, the error toast and inline line they
 * show, and the exact JSON body they send. Each test builds a StudentsEnvironment, registers
 * success answers for the add and update routes and sets a blank page underneath. It then pushes
 * the form through the navigator; the future the push returns finishes with true when a save
 * closes the form. typeAll fills fields by object name in the listed order, so a later pair for
 * the same field overrides an earlier one. validatesAndSends then checks the toast, every field's
 * shown error and the single recorded request.
 */
#include "StudentsFixture.h"

#include <QClipboard>

#include "Component/FormBody.h"

namespace {
// "field=value" pairs, typed in this order over what the form holds.
using Typed = QStringList;

// Valid text for every required field. Rows append pairs to change one field, and the postal code
// and address stay empty.
const Typed validAdd{"nameField=سارا",           "lastNameField=کریمی", "mobileField=0912",
                     "codeMeliField=0011111111", "userNameField=sara",  "passwordField=secret1"};

// The body validAdd produces: branch 5 from the page, code fixed at 1, and the empty postal code
// and address sent as empty strings.
const QByteArray validAddBody =
    R"({"items":[{"instituteBranchId":5,"name":"سارا","lastName":"کریمی","userName":"sara","password":"secret1","mobile":"0912","codePosti":"","codemeli":"0011111111","code":1,"address":""}]})";

// password is spliced in as raw JSON, so callers pass null or a quoted string. The rest mirrors
// student 2 from studentJson, and here the key is spelled codeMeli while the add body spells it
// codemeli.
QByteArray editBody(const QByteArray &password, const QByteArray &code = "0011111111")
{
    return R"({"items":[{"studentId":2,"instituteBranchId":5,"name":"رضا","lastName":"محمدی","userName":"reza","password":)" +
           password + R"(,"mobile":"09120000000","codePosti":"1234567890","codeMeli":")" + code +
           R"(","code":7,"address":"تهران"}]})";
}

// Replaces every occurrence of from, so from must appear in only one field of the valid body.
QByteArray addBodyWith(const QByteArray &from, const QByteArray &to)
{
    QByteArray body = validAddBody;
    return body.replace(from, to);
}

void typeAll(QWidget *page, const Typed &typed)
{
    for (const QString &pair : typed) {
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        // Splits at the first '=', so a value may itself contain '='. The text goes into the field
        // found by the name before it.
        typeText(findField(page, pair.left(at).toLatin1().constData()), pair.mid(at + 1));
    }
}
} // namespace

class StudentFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What is typed, then the first toast, the field whose error line shows (none: no line
    // anywhere), and the exact body sent (empty: nothing sent).
    void validatesAndSends_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("toast");
        // lineField names the single field whose error line must show lineText. Every other field
        // must show no error.
        QTest::addColumn<QString>("lineField");
        QTest::addColumn<QString>("lineText");
        QTest::addColumn<QByteArray>("body");

        const QString codeLength = QStringLiteral("کد ملی باید ۱۰ رقم باشد");
        const QString added = QStringLiteral("هنرجو با موفقیت اضافه شد");
        const QString edited = QStringLiteral("دانش\u200Cآموز با موفقیت ویرایش شد");
        QTest::newRow("add: empty postal code and address")
            << false << validAdd << added << QString() << QString() << validAddBody;
        // A name of spaces trims to nothing and is refused before any request.
        QTest::newRow("add: blank name") << false << (validAdd + Typed{"nameField=   "})
                                         << QStringLiteral("لطفاً نام را وارد کنید") << QString() << QString()
                                         << QByteArray();
        // Characters that show nothing are as good as blank.
        QTest::newRow("add: a name of zero-width non-joiners")
            << false << (validAdd + Typed{"nameField=\u200C\u200C"}) << QStringLiteral("لطفاً نام را وارد کنید")
            << QString() << QString() << QByteArray();
        // Zero-width joiner, right-to-left mark, byte order mark and word joiner count as blank,
        // just like the spaces around them.
        QTest::newRow("add: a last name of joiners, marks and a byte order mark")
            << false << (validAdd + Typed{"lastNameField= \u200D\u200F\uFEFF\u2060 "})
            << QStringLiteral("لطفاً نام خانوادگی را وارد کنید") << QString() << QString() << QByteArray();
        QTest::newRow("add: code of 9") << false << (validAdd + Typed{"codeMeliField=001111111"}) << codeLength
                                        << QString() << QString() << QByteArray();
        QTest::newRow("add: code of 11") << false << (validAdd + Typed{"codeMeliField=00111111111"}) << codeLength
                                         << QString() << QString() << QByteArray();
        // The code before the phone, although the phone stands above it.
        QTest::newRow("add: no code, no phone")
            << false << (validAdd + Typed{"codeMeliField=", "mobileField="})
            << QStringLiteral("لطفاً کد ملی را وارد کنید") << QString() << QString() << QByteArray();
        // The code is checked only for length 10, so ten letters pass and are sent as typed.
        QTest::newRow("add: ten letters") << false << (validAdd + Typed{"codeMeliField=abcdefghij"}) << added
                                          << QString() << QString() << addBodyWith("0011111111", "abcdefghij");
        // Surrounding spaces are trimmed before the length check and before sending.
        QTest::newRow("add: padded code") << false << (validAdd + Typed{"codeMeliField=  0011111111 "}) << added
                                          << QString() << QString() << validAddBody;
        // Numbers go in ASCII digits whichever were typed, as the registration sends them.
        QTest::newRow("add: Persian and Arabic-Indic digits")
            << false
            << (validAdd + Typed{"mobileField=۰٩۱2", "codeMeliField=٠٠۱۱111111", "codePostiField= ۱٢٣4567890 "})
            << added << QString() << QString() << addBodyWith(R"("codePosti":"")", R"("codePosti":"1234567890")");
        // Length is counted after trimming: " ab " is 2 characters and is refused against the
        // minimum of 3.
        QTest::newRow("add: user name of 2")
            << false << (validAdd + Typed{"userNameField= ab "})
            << QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر باشد") << QString() << QString() << QByteArray();
        // "  abc123  " trims to 6 characters, exactly the minimum, and is sent trimmed.
        QTest::newRow("add: padded 6-character password")
            << false << (validAdd + Typed{"passwordField=  abc123  "}) << added << QString() << QString()
            << addBodyWith("secret1", "abc123");
        QTest::newRow("add: password of 5")
            << false << (validAdd + Typed{"passwordField=abc12"})
            << QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد") << QString() << QString() << QByteArray();

        // On edit a blank password means keep the old one, and it is sent as JSON null.
        QTest::newRow("edit: blank new password")
            << true << Typed{"passwordField=   "} << edited << QString() << QString() << editBody("null");
        QTest::newRow("edit: new password padded")
            << true << Typed{"passwordField= abc123 "} << edited << QString() << QString() << editBody(R"("abc123")");
        QTest::newRow("edit: Persian and Arabic-Indic digits")
            << true << Typed{"mobileField=٠٩۱۲0000000", "codeMeliField=۰۰11111111", "codePostiField=١٢٣۴۵67890"}
            << edited << QString() << QString() << editBody("null");
        // Edit rows can show an inline line under the failing field as well as the toast, while
        // add rows show none. U+3164 also counts as invisible here.
        QTest::newRow("edit: a name of invisible characters")
            << true << Typed{"nameField=\u200C\u200B\u3164"} << QStringLiteral("لطفاً نام را وارد کنید")
            << QStringLiteral("nameField") << QStringLiteral("نام را وارد کنید") << QByteArray();
        // A non-joiner between letters is kept and sent. Only a name made wholly of invisible
        // characters counts as blank.
        QTest::newRow("edit: a name with a zero-width non-joiner inside")
            << true << Typed{"nameField=رضا\u200Cعلی"} << edited << QString() << QString()
            << editBody("null").replace("\"name\":\"رضا\"", "\"name\":\"رضا\u200Cعلی\"");
        // A 9-digit code gives the length toast, while the field's own line shows a shorter text
        // than the toast.
        QTest::newRow("edit: code of 9") << true << Typed{"codeMeliField=001111111"} << codeLength
                                         << QStringLiteral("codeMeliField") << QStringLiteral("کد ملی را وارد کنید")
                                         << QByteArray();
        QTest::newRow("edit: blank mobile")
            << true << Typed{"mobileField= "} << QStringLiteral("لطفاً شماره تماس را وارد کنید")
            << QStringLiteral("mobileField") << QStringLiteral("شماره تماس را وارد کنید") << QByteArray();
        QTest::newRow("edit: blank user name")
            << true << Typed{"userNameField=  "} << QStringLiteral("لطفاً نام کاربری را وارد کنید")
            << QStringLiteral("userNameField") << QStringLiteral("نام کاربری را وارد کنید") << QByteArray();
        // A user name or password that is too short gives a toast but no inline line, unlike the
        // blank fields above.
        QTest::newRow("edit: user name of 2")
            << true << Typed{"userNameField=ab"} << QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر باشد") << QString()
            << QString() << QByteArray();
        QTest::newRow("edit: new password of 3")
            << true << Typed{"passwordField=abc"} << QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد") << QString()
            << QString() << QByteArray();
    }

    void validatesAndSends()
    {
        QFETCH(bool, edit);
        QFETCH(Typed, typed);
        QFETCH(QString, toast);
        QFETCH(QString, lineField);
        QFETCH(QString, lineText);
        QFETCH(QByteArray, body);
        StudentsEnvironment env;
        env.server->on("POST", "/api/Students/add", FakeResponse::json({{"isSuccess", true}}));
        env.server->on("PUT", "/api/Students/update", FakeResponse::json({{"isSuccess", true}}));
        // A plain page under the form, so the navigator has a page to return to when the form
        // closes.
        env.app->setPage(new QWidget);
        // The edit page starts from student 2 in branch 5, which editBody mirrors field for field.
        QWidget *page = edit ? static_cast<QWidget *>(
                                   new EditStudentPage(StudentList::fromJson(studentJson(2, "رضا", "محمدی", "reza"))))
                             : static_cast<QWidget *>(new AddStudentPage(5));
        const QFuture<QVariant> closed = env.app->navigator()->push(page);
        typeAll(page, typed);
        findButton(page, "saveButton")->click();
        // A saved form closes, and the test's waits may delete it meanwhile: its fields are read
        // only while it stands.
        const QPointer<QWidget> shown(page);
        QTRY_COMPARE(env.app->toasts(), QStringList{toast});

        // If the page is already gone no field is checked. Only a save that closes the form
        // removes it.
        for (InputStyles *field : shown ? shown->findChildren<InputStyles *>() : QList<InputStyles *>()) {
            const QString expected = field->objectName() == lineField ? lineText : QString();
            QCOMPARE(field->shownError(), expected);
        }
        const QString path = edit ? QStringLiteral("/api/Students/update") : QStringLiteral("/api/Students/add");
        // An empty body means a refusal. After waiting for idle, no request at all reached the
        // server and the form's future is still open.
        if (body.isEmpty()) {
            QVERIFY(waitForRoadsIdle());
            QCOMPARE(env.server->requestCount(), 0);
            QVERIFY(!closed.isFinished());
            return;
        }
        // Exactly one request to that method and path, compared byte for byte. The form then
        // closes with true.
        const QList<FakeRequest> sent = requestsTo(*env.server, edit ? "PUT" : "POST", path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, body);
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
    }

    // A NUL pasted from the clipboard into a name does not travel.
    void aPastedControlIsNotSent()
    {
        StudentsEnvironment env;
        env.server->on("POST", "/api/Students/add", FakeResponse::json({{"isSuccess", true}}));
        env.app->setPage(new QWidget);
        auto *page = new AddStudentPage(5);
        env.app->navigator()->push(page);
        typeAll(page, validAdd);
        QLineEdit *name = findField(page, "nameField")->lineEdit();
        // The pasted text has a NUL and a unit separator among the letters. It replaces the whole
        // name, yet the body sent equals validAddBody, so the form's name ends up the same as the
        // valid one.
        QGuiApplication::clipboard()->setText(QStringLiteral("سا\u0000را\u001F"));
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/Students/add").size(), 1);
        QCOMPARE(requestsTo(*env.server, "POST", "/api/Students/add")[0].body, validAddBody);
    }

    void editStartsFromTheRecordButNotItsPassword()
    {
        StudentsEnvironment env;
        auto *page = new EditStudentPage(StudentList::fromJson(studentJson(2, "رضا", "محمدی", "reza")));
        env.app->setPage(page);
        QCOMPARE(findField(page, "nameField")->text(), QStringLiteral("رضا"));
        QCOMPARE(findField(page, "codeMeliField")->text(), QStringLiteral("0011111111"));
        QCOMPARE(findField(page, "codePostiField")->text(), QStringLiteral("1234567890"));
        // The password field starts empty even though the record carries one, and it masks what is
        // typed.
        QCOMPARE(findField(page, "passwordField")->text(), QString());
        QCOMPARE(findField(page, "passwordField")->lineEdit()->echoMode(), QLineEdit::Password);
    }

    // A refused save keeps the page and what was typed, shown again after the indicator.
    void refusedSaveKeepsTheTexts_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        // isSuccess false with no message shows the page's own error text.
        QTest::newRow("refused") << QByteArray(R"({"isSuccess": false})") << 200 << QStringLiteral("خطا در ثبت هنرجو");
        // The string "true" is not success, so the server's message is shown.
        QTest::newRow("true as text") << QByteArray(R"({"isSuccess": "true", "message": "تکراری"})") << 200
                                      << QStringLiteral("تکراری");
        // On a 500 the message from the body becomes the toast.
        QTest::newRow("server error") << QByteArray(R"({"message": "سرور"})") << 500 << QStringLiteral("سرور");
    }

    void refusedSaveKeepsTheTexts()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, toast);
        StudentsEnvironment env;
        env.server->on("POST", "/api/Students/add",
                       FakeResponse::text(answer, status, "application/json").withDelay(200));
        env.app->setPage(new QWidget);
        auto *page = new AddStudentPage(5);
        const QFuture<QVariant> closed = env.app->navigator()->push(page);
        typeAll(page, validAdd);
        findButton(page, "saveButton")->click();
        auto *body = page->findChild<FormBody *>();
        QTRY_VERIFY(body->isLoading());
        // A second save during loading sends nothing more; only one add request is recorded.
        page->form()->save(); // refused while saving
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!body->isLoading());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/Students/add").size(), 1);
        QVERIFY(!closed.isFinished());
        // After the refusal both the visible field and the form's stored password still hold what
        // was typed.
        QCOMPARE(findField(page, "userNameField")->text(), QStringLiteral("sara"));
        QCOMPARE(page->form()->value("passwordField"), QStringLiteral("secret1"));
    }
};

QTEST_MAIN(StudentFormsTest)
#include "tst_studentforms.moc"
