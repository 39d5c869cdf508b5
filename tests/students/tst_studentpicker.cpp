/*
 * Checks the page that chooses a branch before a student is added: it requests the institute's
 * branches, shows one card per branch or a hint when none can be shown, and hands the chosen
 * branch id to the add form. Tests drive the page alone through setPage, or reach it from the
 * all-students list through the navigator, and they count requests on the fake server. The two
 * helpers find the branch cards and the hint label by object name.
 */
#include "StudentsFixture.h"

#include <QStackedWidget>

namespace {
// All clickable branch cards, found by the object name branchCard, in the order findChildren
// returns them.
QList<QAbstractButton *> branchCards(QWidget *page)
{
    return page->findChildren<QAbstractButton *>("branchCard");
}

QLabel *noBranches(QWidget *page)
{
    return page->findChild<QLabel *>("noBranchesText");
}
} // namespace

class StudentPickerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheInstitutesBranches()
    {
        StudentsEnvironment env;
        env.server->on("GET", "/api/InstituteBranches/filter",
                       FakeResponse::json(Json::array(
                           {branchJson(4, "شعبه <b>مرکزی</b>", "تهران، انقلاب"), branchJson(9, "شعبه غرب", "")})));
        // The constructor's 3 reaches the request as InstituteId=3, and the page reports loading
        // right after setPage, before any answer arrives.
        auto *page = new StudentBranchPickerPage(3);
        env.app->setPage(page);
        QVERIFY(page->isLoading());
        QTRY_COMPARE(branchCards(page).size(), 2);
        QVERIFY(!page->isLoading());
        const QList<FakeRequest> gets = requestsTo(*env.server, "GET", "/api/InstituteBranches/filter");
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].rawQuery, QStringLiteral("InstituteId=3"));
        QWidget *first = branchCards(page).at(0);
        QCOMPARE(first->findChild<QLabel *>("branchName")->text(), QStringLiteral("شعبه <b>مرکزی</b>"));
        // The name label is forced to plain text, so the tags in branch 4's name show literally.
        QCOMPARE(first->findChild<QLabel *>("branchName")->textFormat(), Qt::PlainText);
        QCOMPARE(first->findChild<QLabel *>("branchAddress")->text(), QStringLiteral("تهران، انقلاب"));
        // A branch with an empty address shows a fixed placeholder line in its place.
        QCOMPARE(branchCards(page).at(1)->findChild<QLabel *>("branchAddress")->text(),
                 QStringLiteral("آماده ثبت هنرجو"));
        QVERIFY(!noBranches(page)->isVisible());
    }

    // No branch to offer: the hint to add one; an unreadable answer is also toasted, once.
    void showsTheHintWithoutBranches_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("toasts");
        // An empty array is not an error and shows the hint with no toast; a non-array answer or a
        // branch missing its name is a format failure toasted with FormatFailure::Text; a 500
        // toasts its message.
        QTest::newRow("no branches") << 200 << QByteArray("[]") << QStringList{};
        QTest::newRow("not a list") << 200 << QByteArray(R"({"items": []})")
                                    << QStringList{QString::fromUtf8(FormatFailure::Text)};
        QTest::newRow("a branch without a name") << 200 << QByteArray(R"([{"instituteBranchId": 1}])")
                                                 << QStringList{QString::fromUtf8(FormatFailure::Text)};
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "خطا"})") << QStringList{"خطا"};
    }

    void showsTheHintWithoutBranches()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, toasts);
        StudentsEnvironment env;
        env.server->on("GET", "/api/InstituteBranches/filter", FakeResponse::text(body, status, "application/json"));
        auto *page = new StudentBranchPickerPage(3);
        env.app->setPage(page);
        QTRY_VERIFY(noBranches(page)->isVisible());
        QCOMPARE(noBranches(page)->text(), QStringLiteral("ابتدا یک شعبه ثبت کنید."));
        QVERIFY(branchCards(page).isEmpty());
        // The toasts are checked again once the roads are idle, so a second toast for the same
        // failure would fail the test.
        QTRY_COMPARE(env.app->errorToasts(), toasts);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(env.app->errorToasts(), toasts);
    }

    // From the list of all branches: back from the form keeps the picker; a save closes both
    // and the list reloads.
    void addsThroughThePicker()
    {
        StudentsEnvironment env;
        env.server->on("GET", "/api/InstituteBranches/filter",
                       FakeResponse::json(Json::array({branchJson(4, "الف", "")})));
        env.server->on("POST", "/api/Students/add", FakeResponse::json({{"isSuccess", true}}));
        // With branch 0 the list routes adding through the picker instead of the form.
        auto *list = env.openList(Json::array(), 0, 3);
        QTRY_COMPARE(bodyShown(list), ListBody::Shown::Empty);
        findButton(list, "addStudentButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("StudentBranchPickerPage"));
        QWidget *picker = env.app->navigator()->topPage();
        QTRY_COMPARE(branchCards(picker).size(), 1);

        branchCards(picker).at(0)->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddStudentPage"));
        // The card built for branch 4 opens the form with branchId 4.
        QCOMPARE(qobject_cast<AddStudentPage *>(env.app->navigator()->topPage())->branchId, 4);
        findButton(env.app->navigator()->topPage(), "appBarBack")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("StudentBranchPickerPage"));
        // Going back keeps the same picker widget with its card, and no second branch request is
        // sent.
        QCOMPARE(branchCards(picker).size(), 1);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranches/filter").size(), 1);

        branchCards(picker).at(0)->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddStudentPage"));
        QWidget *form = env.app->navigator()->topPage();
        typeInto(form, "nameField", QStringLiteral("سارا"));
        typeInto(form, "lastNameField", QStringLiteral("کریمی"));
        typeInto(form, "mobileField", QStringLiteral("0912"));
        typeInto(form, "codeMeliField", QStringLiteral("0011111111"));
        typeInto(form, "userNameField", QStringLiteral("sara"));
        typeInto(form, "passwordField", QStringLiteral("secret1"));
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllStudentsPage"));
        // The POST body wraps the new student in an items array that carries the picked branch id.
        QCOMPARE(requestsTo(*env.server, "POST", "/api/Students/add")[0].json()["items"][0]["instituteBranchId"], 4);
        // A successful save closes both the form and the picker, and the list reloads once, adding
        // one GET to its first.
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 2);
    }
};

QTEST_MAIN(StudentPickerTest)
#include "tst_studentpicker.moc"
