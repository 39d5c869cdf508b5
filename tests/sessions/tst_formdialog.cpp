/*
 * Runs the same two checks against each of the four dialogs built on FormDialog: final grade, new
 * task, changed task and task grades. Each dialog is opened directly through its static open with
 * a fixed class path, date, task and one student, and run() records in a shared Outcome when it
 * returns and whether it saved. table() gives each dialog the method and path its save sends, the
 * field to type in and the text. One test holds a 409 answer to show that nothing closes the
 * dialog while it saves and that the refusal then appears over the kept text; the other shows that
 * cancel sends no request.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>

#include "Platform/BusyControl.h"
#include "Activity/SessionTaskDialog.h"
#include "Activity/TaskGradesDialog.h"
#include "Component/ClassLearning.h"
#include "Component/FormDialog.h"
#include "FakeServer.h"
#include "RoadIdle.h"
#include "Server/Addresses.h"
#include "Server/LearningApi.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {

// Shared by the openers and the expected paths in table(), so the two always agree.
const QString Base = QStringLiteral("/api/learning/classes/7");

Json sara()
{
    // Serves as the final grade summary and as the only student of the task grades dialog.
    return {{"studentId", 4}, {"name", "سارا"}, {"lastName", "محمدی"}, {"finalScore", 12}};
}

// The dialogs that stand in a FormDialog, as their openers open them.
enum class Dialog { FinalGrade, NewTask, EditTask, TaskGrades };

QCoro::Task<bool> openDialog(Dialog which)
{
    const QString date = QStringLiteral("2024-05-04");
    const Json task = {{"sessionTaskId", 3}, {"isHomework", true}, {"title", "تمرین"}, {"description", ""}};
    const Json summary = sara();
    const QList<Json> students{summary};
    // The new task dialog gets no task; the changed task gets id 3, which the expected paths
    // ending in /tasks/3 rely on.
    const std::optional<Json> none;
    bool saved = false;
    switch (which) {
    case Dialog::FinalGrade:
        saved = co_await FinalGradeDialog::open(Base, summary);
        break;
    case Dialog::NewTask:
        saved = co_await SessionTaskDialog::open(Base, date, none);
        break;
    case Dialog::EditTask:
        saved = co_await SessionTaskDialog::open(Base, date, task);
        break;
    case Dialog::TaskGrades:
        saved = co_await TaskGradesDialog::open(Base, task, students);
        break;
    }
    co_return saved;
}

struct Outcome {
    bool done = false;
    bool saved = false;
};

QCoro::Task<> run(Dialog which, std::shared_ptr<Outcome> outcome)
{
    // Every exception is swallowed so done is still set; a failure shows only as saved staying
    // false.
    try {
        outcome->saved = co_await openDialog(which);
    } catch (...) {
    }
    outcome->done = true;
}

QString fieldText(QWidget *dialog, const char *field)
{
    QWidget *found = findNamed(dialog, field);
    QLineEdit *edit = found ? found->findChild<QLineEdit *>() : nullptr;
    // A missing field or line edit gives a marker text, so the comparison fails visibly instead of
    // matching an empty field.
    return edit ? edit->text() : QStringLiteral("<no field>");
}

} // namespace

// Lets Dialog be a QTest data column.
Q_DECLARE_METATYPE(Dialog)

// Every dialog on FormDialog: nothing closes it while it saves, a refusal shows on its error line
// over what was typed, and cancel sends nothing.
class FormDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;

    FormDialog *open(Dialog which, std::shared_ptr<Outcome> outcome)
    {
        run(which, outcome);
        FormDialog *dialog = nullptr;
        // The cast is retried inside QTRY_VERIFY until a FormDialog is the top overlay; the lambda
        // keeps its bare return out of this function.
        [&] { QTRY_VERIFY(dialog = qobject_cast<FormDialog *>(app->navigator()->topOverlay())); }();
        return dialog;
    }

    // Both data functions share this table, so each test runs once for every dialog.
    static void table()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("final grade") << Dialog::FinalGrade << "PUT" << Base + "/homework-final"
                                     << QByteArray("finalScoreField") << "19";
        QTest::newRow("new task") << Dialog::NewTask << "POST" << Base + "/sessions/2024-05-04/tasks"
                                  << QByteArray("titleField") << "تمرین فصل ۲";
        QTest::newRow("changed task") << Dialog::EditTask << "PUT" << Base + "/tasks/3" << QByteArray("titleField")
                                      << "تمرین تازه";
        QTest::newRow("task grades") << Dialog::TaskGrades << "PUT" << Base + "/tasks/3/grades"
                                     << QByteArray("scoreField") << "۱۷٫۵";
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        app->credentials().values["access_token"] = "t";
        app->preferences().values = {{"isLogin", "true"}};
        app->setPage(makePlaceholderPage("Sessions"));
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void refusesToCloseWhileSavingThenShowsTheRefusal_data() { table(); }
    void refusesToCloseWhileSavingThenShowsTheRefusal()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, field);
        QFETCH(QString, typed);
        // The held answer is not sent until releaseHeld, which keeps the save in flight; its
        // status is set to 409 afterwards.
        FakeResponse refusal = FakeResponse::held(JsonText::dump({{"message", "ثبت در این جلسه بسته شده است"}}), 0,
                                                  true, "application/json");
        refusal.status = 409;
        server->on(method, path, refusal);
        auto outcome = std::make_shared<Outcome>();
        FormDialog *form = open(dialog, outcome);
        QVERIFY(form);
        typeInto(form, field.constData(), typed);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(form->isSaving());
        // Waiting for the request first ensures the checks below run while it is truly
        // outstanding.
        QVERIFY(server->waitForRequests(1));

        // Nothing the user does closes it while it sends.
        QVERIFY(!form->cancelButton()->isEnabled());
        QVERIFY(!form->saveButton()->isEnabled() || BusyControl::isBusy(form->saveButton()));
        // Cancel, Escape, a click near the parent's corner, maybePop and pop are each tried while
        // the save is held.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QTest::keyClick(form, Qt::Key_Escape);
        QTest::mouseClick(form->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        app->navigator()->maybePop();
        QVERIFY(!app->navigator()->pop());
        QCOMPARE(app->navigator()->topOverlay(), form);

        // The refusal: the server's words on the error line, everything typed kept, save again.
        server->releaseHeld();
        QTRY_VERIFY(!form->isSaving());
        QVERIFY(form->errorLine()->isVisibleTo(form));
        QCOMPARE(form->errorLine()->text(), QStringLiteral("ثبت در این جلسه بسته شده است"));
        QCOMPARE(fieldText(form, field.constData()), typed);
        QVERIFY(form->saveButton()->isEnabled());
        QVERIFY(!outcome->done);
        // Still one request: the refusal is not retried.
        QCOMPARE(server->requestCount(), 1);

        // Idle again: Escape closes it with no answer.
        QTest::keyClick(form, Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->saved);
        QVERIFY(waitForRoadsIdle());
    }

    void cancelSendsNothing_data() { table(); }
    void cancelSendsNothing()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QByteArray, field);
        QFETCH(QString, typed);
        auto outcome = std::make_shared<Outcome>();
        FormDialog *form = open(dialog, outcome);
        QVERIFY(form);
        typeInto(form, field.constData(), typed);
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->saved);
        QCOMPARE(app->navigator()->overlayCount(), 0);
        QVERIFY(waitForRoadsIdle());
        // No request at all, since these dialogs are opened without a first GET and cancel sends
        // nothing.
        QCOMPARE(server->requestCount(), 0);
    }
};

QTEST_MAIN(FormDialogTest)
#include "tst_formdialog.moc"
