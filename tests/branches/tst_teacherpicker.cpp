/*
 * Tests the branch picker that comes before the add-teacher form for an institute administrator.
 * openPicker answers the branch filter, sets a plain base page and pushes the picker, keeping the
 * future the navigator returns, so tests can see what the picker finally closes with. Tests tick
 * rows or their check boxes, then follow continue into AddEmployeePage and, on save, check the
 * employee-add and branch-link requests. shownBody reads the stacked widget's current page, to
 * tell the tile list from the no-branches text.
 */
#include "TeachersFixture.h"

#include <QFuture>
#include <QStackedWidget>

namespace {
const QString BranchesPath = QStringLiteral("/api/InstituteBranches/filter");

Json twoBranches()
{
    // Branch 9 has an ampersand in its name, which must show verbatim in a plain-text label. Its
    // address is emptied so the no-address text is shown.
    Json empty = branchJson(9, QStringLiteral("B & C"));
    empty["address"] = "";
    return Json::array({branchJson(5, QStringLiteral("شعبه الف")), empty});
}

QWidget *shownBody(TeacherBranchPickerPage *picker)
{
    return picker->findChild<QStackedWidget *>()->currentWidget();
}

struct OpenedPicker {
    TeacherBranchPickerPage *page = nullptr;
    // Finishes with the value the picker closes with; it stays unfinished while the picker is
    // open.
    QFuture<QVariant> closed;
};

OpenedPicker openPicker(BranchesEnvironment &env, const Json &answer)
{
    env.server->on("GET", BranchesPath, FakeResponse::json(answer));
    // The base page stays under the picker, so after form and picker close the depth is 1.
    env.app->setPage(new QWidget);
    OpenedPicker opened;
    opened.page = new TeacherBranchPickerPage(12);
    opened.closed = env.app->navigator()->push(opened.page);
    return opened;
}
} // namespace

class TeacherPickerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsShowNameAndAddressAsPlainText()
    {
        BranchesEnvironment env;
        auto [picker, closed] = openPicker(env, twoBranches());
        QTRY_COMPARE(branchTiles(picker).size(), 2);
        // The picker sends InstituteId with a capital I, unlike the list's instituteId.
        QCOMPARE(requestsTo(*env.server, "GET", BranchesPath).value(0).rawQuery, QStringLiteral("InstituteId=12"));
        QCOMPARE(findNamed<QLabel>(branchTiles(picker)[1], "branchName")->text(), QStringLiteral("B & C"));
        QCOMPARE(findNamed<QLabel>(branchTiles(picker)[1], "branchName")->textFormat(), Qt::PlainText);
        QCOMPARE(findNamed<QLabel>(branchTiles(picker)[0], "branchAddress")->text(), QStringLiteral("خیابان یک"));
        QCOMPARE(findNamed<QLabel>(branchTiles(picker)[1], "branchAddress")->text(), QStringLiteral("بدون آدرس"));
        QCOMPARE(findNamed<QLabel>(picker, "pickerHeading")->text(),
                 QStringLiteral("شعبه\u200Cهای محل فعالیت استاد را انتخاب کنید"));

        // Continue only with a tick; the row and its box toggle alike.
        QAbstractButton *next = findButton(picker, "continueButton");
        QCOMPARE(next->text(), QStringLiteral("ادامه و افزودن استاد"));
        QVERIFY(!next->isEnabled());
        // A click at mid-width, 10 pixels down on the row, ticks it the same way its check box
        // does.
        QTest::mouseClick(branchTiles(picker)[1], Qt::LeftButton, {}, QPoint(branchTiles(picker)[1]->width() / 2, 10));
        QVERIFY(branchCheck(picker, 1)->isChecked());
        QVERIFY(next->isEnabled());
        branchCheck(picker, 1)->click();
        QVERIFY(!next->isEnabled());
        // Unticking the only tick leaves an empty id list.
        QCOMPARE(picker->picker()->selectedBranchIds(), QList<int>{});
        // Nothing to continue with: no form opens.
        picker->picker()->continueWithSelection();
        QCOMPARE(env.app->navigator()->topPage(), picker);
    }

    // A tick appends, an untick removes: the form and its link request get the tick order.
    void ticksReachTheLinkBodyInTheirOrder_data()
    {
        QTest::addColumn<QList<int>>("clicks"); // rows clicked, in turn
        QTest::addColumn<QList<int>>("branchIds");
        // Rows 1 then 0 give ids 9 then 5: tick order, not row order.
        QTest::newRow("B, A") << QList<int>{1, 0} << QList<int>{9, 5};
        // Unticking B drops 9, and ticking it again appends it after 5.
        QTest::newRow("B, A, untick B, tick B") << QList<int>{1, 0, 1, 1} << QList<int>{5, 9};
    }

    void ticksReachTheLinkBodyInTheirOrder()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, branchIds);
        BranchesEnvironment env;
        // The add answer returns employee id 40, which every link item must carry.
        env.server->on("POST", EmployeeAddPath,
                       FakeResponse::json({{"isSuccess", true}, {"data", Json::array({{{"employeeId", 40}}})}}));
        env.server->on("POST", BranchLinksPath, FakeResponse::json({{"isSuccess", true}}));
        auto [picker, closed] = openPicker(env, twoBranches());
        QTRY_COMPARE(branchTiles(picker).size(), 2);
        for (const int row : clicks)
            branchCheck(picker, row)->click();
        QCOMPARE(picker->picker()->selectedBranchIds(), branchIds);
        findButton(picker, "continueButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddEmployeePage"));
        auto *form = qobject_cast<AddEmployeePage *>(env.app->navigator()->topPage());
        QCOMPARE(form->instituteId, 12);
        QCOMPARE(form->branchIds, branchIds);
        // The form adds type 0, the same typeEmployee the list filters on.
        QCOMPARE(form->typeEmployee, 0);

        fillTeacherForm(form, validTeacherTexts());
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", BranchLinksPath).size(), 1);
        Json items = Json::array();
        // One expected item per ticked branch, in tick order.
        for (const int id : branchIds)
            items.push_back({{"instituteBranchId", id}, {"employeeId", 40}});
        QCOMPARE(requestsTo(*env.server, "POST", BranchLinksPath)[0].json(), Json({{"items", items}}));
        // Form and picker close; the opener hears true.
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        // Both form and picker are gone, leaving only the base page from openPicker.
        QCOMPARE(env.app->navigator()->depth(), 1);
        QCOMPARE(env.app->successToasts(), QStringList{"کارمند با موفقیت اضافه شد"});
    }

    void backFromTheFormKeepsTheTicks()
    {
        BranchesEnvironment env;
        auto [picker, closed] = openPicker(env, twoBranches());
        QTRY_COMPARE(branchTiles(picker).size(), 2);
        // Ticks row 1, branch 9.
        branchCheck(picker, 1)->click();
        findButton(picker, "continueButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddEmployeePage"));
        findButton(env.app->navigator()->topPage(), "appBarBack")->click();
        QTRY_COMPARE(env.app->navigator()->topPage(), picker);
        // Back from the form returns to the picker without closing it, so the future has no result
        // yet.
        QVERIFY(!closed.isFinished());
        QVERIFY(branchCheck(picker, 1)->isChecked());
        QVERIFY(!branchCheck(picker, 0)->isChecked());
        QCOMPARE(picker->picker()->selectedBranchIds(), QList<int>{9});
        QVERIFY(findButton(picker, "continueButton")->isEnabled());
        // Loaded once only.
        QVERIFY(waitForRoadsIdle());
        // Coming back does not fetch branches again.
        QTRY_COMPARE(requestsTo(*env.server, "GET", BranchesPath).size(), 1);
    }

    // Whatever the answer held, no branches means the one text and no button.
    void noBranches_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("none") << 200 << QByteArray("[]") << QStringList{};
        // An object where a list is expected shows no branches and no toast, unlike the teacher
        // list, which toasts that case.
        QTest::newRow("an object") << 200 << QByteArray(R"({"items": [{"instituteBranchId": 1}]})") << QStringList{};
        // A string branch id in the element toasts the format-failure text.
        QTest::newRow("a bad element") << 200 << QByteArray(R"([{"instituteBranchId": "1"}])")
                                       << QStringList{QString::fromUtf8(FormatFailure::Text)};
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "خطای سرور"})") << QStringList{"خطای سرور"};
    }

    void noBranches()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, toasts);
        BranchesEnvironment env;
        env.server->on("GET", BranchesPath, FakeResponse::text(body, status, "application/json"));
        auto *picker = env.push(new TeacherBranchPickerPage(12));
        QTRY_VERIFY(!picker->isLoading());
        // The stacked body shows the no-branches label instead of tiles.
        QCOMPARE(shownBody(picker), findNamed<QLabel>(picker, "noBranchesText"));
        QCOMPARE(findNamed<QLabel>(picker, "noBranchesText")->text(), QStringLiteral("ابتدا یک شعبه ثبت کنید."));
        QVERIFY(!findButton(picker, "continueButton")->isVisible());
        QTRY_COMPARE(env.app->errorToasts(), toasts);
    }
};

QTEST_MAIN(TeacherPickerTest)
#include "tst_teacherpicker.moc"
