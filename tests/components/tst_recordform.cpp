/*
 * Drives each record form page through one refused save and one accepted save against a fake
 * server. formPage builds a page by name from fixed records whose ids reappear in the expected
 * bodies. Each data row names the field values to type, one field to spoil, the toast and
 * under-field text the refusal must show, and the method, path and exact body of the write.
 * badValueThenSave pushes the page, checks that the refusal sends nothing and leaves the page
 * open, then restores the field and checks the single request and the page's true result.
 */
#include <QFuture>
#include <QtTest>

#include "Activity/AddEmployeePage.h"
#include "Activity/AddInstituteBranchCoursePage.h"
#include "Activity/AddInstituteBranchPage.h"
#include "Activity/AddLevelPage.h"
#include "Activity/AddStudentPage.h"
#include "Activity/EditEmployeePage.h"
#include "Component/InputStyles.h"
#include "Component/RecordForm.h"
#include "ListHelpers.h"
#include "RoadIdle.h"
#include "Platform/Navigator.h"
#include "ServerApp.h"
#include "UiHelpers.h"

namespace {
// Returns a new page for the given name, and any name not matched earlier yields the course edit
// page. The ids set here (institute 12, level and branch 5, student 7 in branch 4 with code 3,
// employee 8, course 9) are the ones the expected bodies carry.
QWidget *formPage(const QString &name)
{
    if (name == "AddLevelPage")
        return new AddLevelPage(12);
    if (name == "EditLevelPage") {
        LevelList level;
        level.levelId = 5;
        level.instituteId = 12;
        level.name = QStringLiteral("الف");
        return new EditLevelPage(level);
    }
    if (name == "AddInstituteBranchPage")
        return new AddInstituteBranchPage(12);
    if (name == "EditInstituteBranchPage") {
        InstituteBranchList branch;
        branch.instituteBranchId = 5;
        branch.instituteId = 12;
        branch.name = QStringLiteral("قدیم");
        return new EditInstituteBranchPage(branch);
    }
    if (name == "AddStudentPage")
        return new AddStudentPage(4);
    // The student record is built for every name past this point but used only by EditStudentPage.
    StudentList student;
    student.studentId = 7;
    student.instituteBranchId = 4;
    student.code = 3;
    // This stored password never appears in a body: the edit student rows expect either null or
    // the newly typed password.
    student.password = QStringLiteral("never shown");
    if (name == "EditStudentPage")
        return new EditStudentPage(student);
    if (name == "AddEmployeePage")
        return new AddEmployeePage(12, {}, 0);
    EmployeeList employee;
    employee.employeeId = 8;
    employee.instituteId = 12;
    employee.name = QStringLiteral("علی");
    employee.lastName = QStringLiteral("رضایی");
    employee.typeEmployee = 1;
    if (name == "EditEmployeePage")
        return new EditEmployeePage(employee);
    // The course's teacher is the employee above, which is why the course body carries employeeId
    // 8.
    InstituteBranchCourseList course;
    course.instituteBranchCourseId = 9;
    course.employeeId = 8;
    course.employee = employee;
    return new EditInstituteBranchCoursePage(course);
}

// Field object names, each paired with the value typed into it. Index 11 is the password's value,
// which the edit student rows replace. The first name's trailing space and the user name's leading
// space test trimming.
const QStringList StudentTexts{"nameField",      "سارا ",      "lastNameField", "کریمی", "mobileField",   "0912",
                               "codeMeliField",  "0011111111", "userNameField", " sara", "passwordField", "secret1",
                               "codePostiField", "",           "addressField",  "تهران"};
} // namespace

// Every form page on the one form: a bad value is refused with its toast (and its line under the
// field where the page shows one) and sends nothing; the good value then sends the page's body,
// byte for byte, and the page closes with true.
class RecordFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badValueThenSave_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("texts"); // field, good value, field, good value, ...
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("line");  // under the field; "" where the page shows none
        QTest::addColumn<QString>("write"); // method and path
        QTest::addColumn<QByteArray>("body");

        // The level name is typed with a space at each end and sent trimmed. The bad value, a
        // space and a tab, counts as empty.
        const QStringList level{"levelNameField", " مقطع یک "};
        QTest::newRow("add level") << "AddLevelPage" << level << "levelNameField"
                                   << " \t"
                                   << "لطفاً نام مقطع را وارد کنید"
                                   << "نام مقطع را وارد کنید"
                                   << "POST /api/Levels/add"
                                   << QByteArray(R"({"items":[{"instituteId":12,"name":"مقطع یک"}]})");
        QTest::newRow("edit level") << "EditLevelPage" << level << "levelNameField"
                                    << ""
                                    << "لطفاً نام مقطع را وارد کنید"
                                    << "نام مقطع را وارد کنید"
                                    << "PUT /api/Levels/update"
                                    << QByteArray(R"({"items":[{"levelId":5,"instituteId":12,"name":"مقطع یک"}]})");

        const QStringList branch{"branchNameField",  " مرکزی ", "branchAddressField",    "خیابان",
                                 "branchPhoneField", "021",     "branchPostalCodeField", "99"};
        // Bodies are compared byte for byte, so key order and key case, such as this row's
        // InstituteId, are part of the check.
        QTest::newRow("add branch") << "AddInstituteBranchPage" << branch << "branchPhoneField"
                                    << " "
                                    << "لطفاً شماره تلفن را وارد کنید"
                                    << "شماره تلفن را وارد کنید"
                                    << "POST /api/InstituteBranches/add"
                                    << QByteArray(R"({"items":[{"InstituteId":12,"name":"مرکزی","address":"خیابان",)"
                                                  R"("phone":"021","codePosti":"99"}]})");
        QTest::newRow("edit branch") << "EditInstituteBranchPage" << branch << "branchPhoneField"
                                     << ""
                                     << "لطفاً تلفن را وارد کنید"
                                     << "تلفن را وارد کنید"
                                     << "PUT /api/InstituteBranches/update"
                                     << QByteArray(R"({"items":[{"instituteBranchId":5,"name":"مرکزی",)"
                                                   R"("address":"خیابان","phone":"021","codePosti":"99"}]})");

        // The add body sends code 1 and spells its key codemeli, while the edit bodies send the
        // record's code 3 under codeMeli.
        QTest::newRow("add student") << "AddStudentPage" << StudentTexts << "codeMeliField"
                                     << "123"
                                     << "کد ملی باید ۱۰ رقم باشد"
                                     << ""
                                     << "POST /api/Students/add"
                                     << QByteArray(R"({"items":[{"instituteBranchId":4,"name":"سارا",)"
                                                   R"("lastName":"کریمی","userName":"sara","password":"secret1",)"
                                                   R"("mobile":"0912","codePosti":"","codemeli":"0011111111",)"
                                                   R"("code":1,"address":"تهران"}]})");
        QStringList student = StudentTexts;
        // An empty password is sent as null.
        student[11] = QString(); // no new password: the old one stays
        QTest::newRow("edit student, national code")
            << "EditStudentPage" << student << "codeMeliField"
            << "123"
            << "کد ملی باید ۱۰ رقم باشد"
            << "کد ملی را وارد کنید"
            << "PUT /api/Students/update"
            << QByteArray(R"({"items":[{"studentId":7,"instituteBranchId":4,)"
                          R"("name":"سارا","lastName":"کریمی","userName":"sara",)"
                          R"("password":null,"mobile":"0912","codePosti":"",)"
                          R"("codeMeli":"0011111111","code":3,"address":"تهران"}]})");
        // A typed password is trimmed: " secret1 " is sent as secret1.
        student[11] = QStringLiteral(" secret1 ");
        QTest::newRow("edit student, password")
            << "EditStudentPage" << student << "passwordField"
            << "abc"
            << "رمز عبور باید حداقل ۶ کاراکتر باشد"
            << ""
            << "PUT /api/Students/update"
            << QByteArray(R"({"items":[{"studentId":7,"instituteBranchId":4,)"
                          R"("name":"سارا","lastName":"کریمی","userName":"sara",)"
                          R"("password":"secret1","mobile":"0912","codePosti":"",)"
                          R"("codeMeli":"0011111111","code":3,"address":"تهران"}]})");

        // The add teacher page sends its values untrimmed, spaces included, and accepts a
        // one-digit national code. Only the user name is spoiled, with two characters.
        QTest::newRow("add teacher") << "AddEmployeePage"
                                     << QStringList{"employeeNameField",     " علی ", "employeeLastNameField", "رضایی",
                                                    "employeeMobileField",   "0912 ", "employeeCodeMeliField", "1",
                                                    "employeeUserNameField", "Ali ",  "employeePasswordField", "12345 "}
                                     << "employeeUserNameField"
                                     << "ab"
                                     << "نام کاربری باید حداقل 3 کاراکتر باشد"
                                     << ""
                                     << "POST /api/Employees/Add"
                                     << QByteArray(R"({"items":[{"instituteId":12,"name":" علی ","lastName":"رضایی",)"
                                                   R"("userName":"Ali ","password":"12345 ","code":1,"codeMeli":"1",)"
                                                   R"("mobile":"0912 ","typeEmployee":0}]})");
        // The edit teacher page trims the name and user name and sends null for an empty password.
        // Mobile and national code are neither typed nor in the body.
        QTest::newRow("edit employee") << "EditEmployeePage" << QStringList{"employeeNameField",     " علی ",
                                                                            "employeeLastNameField", "رضایی",
                                                                            "employeeUserNameField", " ali ",
                                                                            "employeePasswordField", ""}
                                       << "employeeLastNameField"
                                       << " "
                                       << "لطفاً نام خانوادگی را وارد کنید"
                                       << "نام خانوادگی را وارد کنید"
                                       << "PUT /api/Employees/update"
                                       << QByteArray(R"({"items":[{"employeeId":8,"instituteId":12,"name":"علی",)"
                                                     R"("lastName":"رضایی","userName":"ali","password":null,)"
                                                     R"("typeEmployee":1}]})");
        // The price is typed as 015 and sent as the number 15, while 12a is refused as not a
        // number.
        QTest::newRow("edit course") << "EditInstituteBranchCoursePage"
                                     << QStringList{"courseTitleField", " ریاضی ", "courseDescriptionField", "جبر",
                                                    "coursePriceField", "015"}
                                     << "coursePriceField"
                                     << "12a"
                                     << "هزینه دوره باید عدد باشد"
                                     << "هزینه دوره را وارد کنید"
                                     << "PUT /api/InstituteBranchCourses/update"
                                     << QByteArray(R"({"items":[{"instituteBranchCourseId":9,"employeeId":8,)"
                                                   R"("title":"ریاضی","description":"جبر","priceTotal":15}]})");
    }

    void badValueThenSave()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, texts);
        QFETCH(QString, field);
        QFETCH(QString, bad);
        QFETCH(QString, toast);
        QFETCH(QString, line);
        QFETCH(QString, write);
        QFETCH(QByteArray, body);
        // write is split at its first space: "POST /api/Levels/add" gives POST and
        // /api/Levels/add.
        const QString method = write.section(QLatin1Char(' '), 0, 0);
        const QString path = write.section(QLatin1Char(' '), 1);
        ServerApp env;
        env.openWindow(QSize(700, 900));
        // Any GET to the employee filter is answered with an empty array.
        env.server->on("GET", "/api/Employees/filter", FakeResponse::json(Json::array()));
        // The write under test is answered with success, so only the page's own check can refuse
        // the save.
        env.server->on(method, path, FakeResponse::json({{"isSuccess", true}}));
        env.app->setPage(new QWidget);
        QWidget *form = formPage(page);
        const QFuture<QVariant> closed = env.app->navigator()->push(form);
        auto *recordForm = form->findChild<RecordForm *>();
        // Typing waits until the form has finished loading.
        QTRY_VERIFY(!recordForm->isLoading());

        // Values go in as name and value pairs; a trailing name with no value after it is skipped.
        for (qsizetype i = 0; i + 1 < texts.size(); i += 2)
            typeInto(form, texts[i].toLatin1().constData(), texts[i + 1]);
        // The spoiled value replaces the good one typed just before.
        typeInto(form, field.toLatin1().constData(), bad);
        findButton(form, "saveButton")->click();
        // Exactly one toast must appear, and it must be the expected one.
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QCOMPARE(findField(form, field.toLatin1().constData())->shownError(), line);
        // Pending requests are allowed to finish before checking that nothing was sent, so a late
        // write would still be caught.
        QVERIFY(waitForRoadsIdle());
        QVERIFY(requestsTo(*env.server, method, path).isEmpty());
        QVERIFY(!closed.isFinished());

        // The good value is the entry after the field's name in texts, so the field must be listed
        // there.
        typeInto(form, field.toLatin1().constData(), texts.at(texts.indexOf(field) + 1));
        findButton(form, "saveButton")->click();
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        const QList<FakeRequest> sent = requestsTo(*env.server, method, path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, body);
        // The toast list still holds only the first refusal, so the accepted save raised no new
        // error.
        QCOMPARE(env.app->errorToasts(), QStringList{toast});
    }
};

QTEST_MAIN(RecordFormTest)
#include "tst_recordform.moc"
