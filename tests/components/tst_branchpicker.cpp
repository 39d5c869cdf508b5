#include <QFuture>
#include <QLabel>
#include <QtTest>

#include "Activity/AddEmployeePage.h"
#include "Activity/AddStudentPage.h"
#include "Activity/StudentBranchPickerPage.h"
#include "Activity/TeacherBranchPickerPage.h"
#include "Component/BranchPicker.h"
#include "ListHelpers.h"
#include "Platform/Navigator.h"
#include "RoadIdle.h"
#include "ServerApp.h"
#include "UiHelpers.h"

namespace {
Json pickerBranch(int id, const char *name, const char *address)
{
    return Json{{"instituteBranchId", id},
                {"instituteId", 12},
                {"name", name},
                {"address", address},
                {"phone", "021"},
                {"codePosti", "1"},
                {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"}};
}

QWidget *pickerPage(bool many)
{
    return many ? static_cast<QWidget *>(new TeacherBranchPickerPage(12)) : new StudentBranchPickerPage(12);
}

// The branch ids the opened form was given.
QList<int> formBranchIds(QWidget *form)
{
    if (auto *student = qobject_cast<AddStudentPage *>(form))
        return {student->branchId};
    if (auto *teacher = qobject_cast<AddEmployeePage *>(form))
        return teacher->branchIds;
    return {};
}
} // namespace

// Both pickers on the one component: the institute's branches load once, as plain text; the
// choice (one tap, or ticks in their order and continue) opens the form through its link; back
// from the form keeps the picker and its choice; a form closed with true closes the picker with
// true.
class BranchPickerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooseOpenAndClose_data()
    {
        QTest::addColumn<bool>("many");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("noAddress");
        QTest::addColumn<QList<int>>("clicks"); // cards pressed, in turn
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<int>>("branchIds");
        QTest::newRow("one") << false << "branchCard"
                             << "آماده ثبت هنرجو" << QList<int>{1} << "AddStudentPage" << QList<int>{9};
        QTest::newRow("many") << true << "branchTile"
                              << "بدون آدرس" << QList<int>{1, 0, 1, 1} << "AddEmployeePage" << QList<int>{5, 9};
    }

    void chooseOpenAndClose()
    {
        QFETCH(bool, many);
        QFETCH(QString, card);
        QFETCH(QString, noAddress);
        QFETCH(QList<int>, clicks);
        QFETCH(QString, form);
        QFETCH(QList<int>, branchIds);
        ServerApp env;
        env.openWindow(QSize(700, 900));
        env.server->on("GET", "/api/InstituteBranches/filter",
                       FakeResponse::json(Json::array(
                           {pickerBranch(5, "شعبه <b>الف</b>", "خیابان یک"), pickerBranch(9, "B & C", "")})));
        env.app->setPage(new QWidget);
        QWidget *page = pickerPage(many);
        const QFuture<QVariant> closed = env.app->navigator()->push(page);
        auto *picker = page->findChild<BranchPicker *>();
        QVERIFY(picker->isLoading());
        QTRY_COMPARE(page->findChildren<QAbstractButton *>(card).size(), 2);
        QVERIFY(!picker->isLoading());
        QCOMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranches/filter").value(0).rawQuery,
                 QStringLiteral("InstituteId=12"));
        const QList<QAbstractButton *> cards = page->findChildren<QAbstractButton *>(card);
        QCOMPARE(findNamed<QLabel>(cards[0], "branchName")->text(), QStringLiteral("شعبه <b>الف</b>"));
        QCOMPARE(findNamed<QLabel>(cards[0], "branchName")->textFormat(), Qt::PlainText);
        QCOMPARE(findNamed<QLabel>(cards[0], "branchAddress")->text(), QStringLiteral("خیابان یک"));
        QCOMPARE(findNamed<QLabel>(cards[1], "branchAddress")->text(), noAddress);

        const auto choose = [&] {
            for (const int at : clicks)
                QTest::mouseClick(cards[at], Qt::LeftButton, {}, QPoint(cards[at]->width() / 2, 10));
            if (many) {
                QCOMPARE(picker->selectedBranchIds(), branchIds);
                findButton(page, "continueButton")->click();
            }
        };
        choose();
        QTRY_COMPARE(topPageName(env.app->navigator()), form);
        QCOMPARE(formBranchIds(env.app->navigator()->topPage()), branchIds);

        findButton(env.app->navigator()->topPage(), "appBarBack")->click();
        QTRY_COMPARE(env.app->navigator()->topPage(), page);
        QVERIFY(!closed.isFinished());
        if (many)
            QCOMPARE(picker->selectedBranchIds(), branchIds);
        else
            choose();
        if (many)
            findButton(page, "continueButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), form);
        QCOMPARE(formBranchIds(env.app->navigator()->topPage()), branchIds);

        env.app->navigator()->close(env.app->navigator()->topPage(), true);
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        QCOMPARE(env.app->navigator()->depth(), 1);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranches/filter").size(), 1);
    }
};

QTEST_MAIN(BranchPickerTest)
#include "tst_branchpicker.moc"
