/*
 * Exercises the dialog for creating and editing a session's tasks, against a fake server and a
 * test file picker. Before each test, init opens the page on one date with editing allowed and one
 * homework task, and installs the picker; cleanup drops the environment afterwards. Helpers find
 * the open dialog as the top overlay holding a SessionTaskDialog, open it from the add button, and
 * queue picked files before clicking the file button. The tests check the multipart or JSON
 * request a save sends, the checks made before sending, the file size limit, and how a pending
 * upload behaves when the page stack is reset.
 */
#include "Platform/BusyControl.h"
#include "SessionsFixture.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include "Activity/SessionTaskDialog.h"
#include "Component/FormDialog.h"
#include "Component/InputStyles.h"
#include "Component/SegmentedChoice.h"
#include "TestFilePicker.h"

namespace {

// The creation endpoint for the one date every test opens on.
const QString TasksPath = SessionsEnvironment::Base + "/sessions/2024-05-04/tasks";

// Writes a file of the given size into the temporary directory and returns its path, or an empty
// string if the file cannot be opened.
QString writeFile(const QTemporaryDir &dir, const QString &name, qint64 size, char fill = 'x')
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Small files get real fill bytes so tests can compare their contents; larger ones are only
    // resized, which keeps sizes like 50 MB cheap.
    if (size <= 4096)
        file.write(QByteArray(size, fill));
    else
        file.resize(size); // sparse: as large as needed, written in an instant
    return path;
}

} // namespace

// The task editor of a session date: creating with an optional file, editing, its checks.
class TaskEditorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionsEnvironment> env;
    TestFilePicker *picker = nullptr;
    // One temporary directory serves the whole test object, so files from earlier tests stay until
    // the object goes.
    QTemporaryDir dir;
    ClassSessionsPage *page = nullptr;

    // The open task dialog (the overlay), or nothing.
    FormDialog *dialog() const
    {
        auto *form = qobject_cast<FormDialog *>(env->app->navigator()->topOverlay());
        // The top overlay counts only if it is a FormDialog holding a SessionTaskDialog; any other
        // overlay gives nullptr.
        return form && form->findChild<SessionTaskDialog *>() ? form : nullptr;
    }
    static SessionTaskDialog *body(FormDialog *editor) { return editor->findChild<SessionTaskDialog *>(); }
    QString error() const
    {
        auto *label = findNamed<QLabel>(dialog(), "taskError");
        // A hidden error label reads as no error, whatever text it still holds.
        return label->isVisibleTo(dialog()) ? label->text() : QString();
    }
    FormDialog *openCreate()
    {
        findButton(sectionShown(page), "addTaskButton")->click();
        // The lambda lets QTRY_VERIFY, which returns from its enclosing function on failure, be
        // used inside a function that returns a pointer.
        [&] { QTRY_VERIFY(dialog()); }();
        return dialog();
    }
    // The description and the file button under it stand apart, whatever lines show below.
    static bool rowsApart(QWidget *editor)
    {
        QWidget *description = findNamed<QPlainTextEdit>(editor, "descriptionField");
        QWidget *file = findButton(editor, "pickFileButton");
        const QRect above(description->mapTo(editor, QPoint()), description->size());
        const QRect below(file->mapTo(editor, QPoint()), file->size());
        // True only when the file button's rectangle does not overlap the description and starts
        // at or below its bottom edge.
        return !above.intersects(below) && below.top() >= above.bottom();
    }
    void pick(const QString &path)
    {
        // The picker hands this path to the next click of the file button.
        picker->setNextFile(path);
        findButton(dialog(), "pickFileButton")->click();
    }

private Q_SLOTS:
    void init()
    {
        // A fresh environment and picker for each test, so registered answers and logged requests
        // never carry over.
        env = std::make_unique<SessionsEnvironment>();
        picker = TestFilePicker::install();
        env->answerOverview({{"items", {sessionRow("2024-05-04")}}, {"canEdit", true}});
        env->answerDetail("2024-05-04", detailOf(Json::array({homework(3)})));
        page = env->open();
    }
    void cleanup()
    {
        // The page pointer is cleared along with the environment, so no test sees a page from an
        // earlier one.
        page = nullptr;
        env.reset();
    }

    void createSendsItsPartsInOrder_data()
    {
        QTest::addColumn<bool>("teaching");
        QTest::addColumn<QString>("fileName"); // "" for none
        QTest::addColumn<QByteArray>("contentType");
        // The kind choice, the file name and the content type the upload must carry. The extension
        // is matched regardless of case, and an unknown one gets the generic binary type.
        QTest::newRow("homework with a PDF") << false << "جزوه.pdf" << QByteArray("application/pdf");
        QTest::newRow("content with an image") << true << "shape.PNG" << QByteArray("image/png");
        QTest::newRow("an unknown extension") << false << "notes.zzq" << QByteArray("application/octet-stream");
        QTest::newRow("no file") << true << "" << QByteArray();
    }

    void createSendsItsPartsInOrder()
    {
        QFETCH(bool, teaching);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contentType);
        env->server->on("POST", TasksPath, FakeResponse::json({{"sessionTaskId", 8}}));
        FormDialog *editor = openCreate();
        QCOMPARE(findNamed<QLabel>(editor, "dialogTitle")->text(), QStringLiteral("محتوای جلسهٔ ۱۴۰۳/۰۲/۱۵"));
        QCOMPARE(findButton(editor, "pickFileButton")->text(), QStringLiteral("انتخاب فایل • اختیاری"));
        // Segment 1 selects teaching content, which is sent as isHomework false.
        if (teaching)
            findNamed<SegmentedChoice>(editor, "taskKind")->segment(1)->click();
        // A title with spaces around it and a description of only whitespace test trimming.
        typeInto(editor, "titleField", QStringLiteral("  تمرین فصل ۲ "));
        findNamed<QPlainTextEdit>(editor, "descriptionField")->setPlainText(QStringLiteral(" \n"));
        if (!fileName.isEmpty()) {
            pick(writeFile(dir, fileName, 300, 'p'));
            // The file button shows the picked name once the pick has been taken in.
            QTRY_COMPARE(findButton(editor, "pickFileButton")->text(), fileName);
        }
        // The reload after saving gets a second task, so two cards prove the page loaded again.
        env->answerDetail("2024-05-04", detailOf({homework(3), homework(8)}));
        // Clearing here makes the POST the first logged request.
        env->server->clearRequests();
        findButton(editor, "saveButton")->click();
        QTRY_COMPARE(env->app->navigator()->overlayCount(), 0);
        QTRY_COMPARE(shownCards(page, "taskCard").size(), 2); // the page loaded again

        const FakeRequest post = env->server->requests().first();
        QCOMPARE(post.method, QStringLiteral("POST"));
        QCOMPARE(post.path, TasksPath);
        QStringList names;
        for (const FakePart &part : post.parts)
            names << part.name;
        // The fields always come in this order; the file part comes last, and only when a file was
        // picked.
        QStringList expected{"title", "description", "isHomework"};
        if (!fileName.isEmpty())
            expected << "file";
        QCOMPARE(names, expected);
        // The title is trimmed, and a whitespace-only description becomes an empty part rather
        // than a missing one.
        QCOMPARE(post.part("title")->content, QStringLiteral("تمرین فصل ۲").toUtf8());
        QCOMPARE(post.part("description")->content, QByteArray());
        // isHomework is the inverse of the teaching choice.
        QCOMPARE(post.part("isHomework")->content, teaching ? QByteArray("false") : QByteArray("true"));
        if (!fileName.isEmpty()) {
            const FakePart *file = post.part("file");
            QCOMPARE(file->fileName, std::optional<QString>(fileName));
            QCOMPARE(file->contentType, contentType);
            // The 300 bytes of 'p' written by writeFile come through unchanged.
            QCOMPARE(file->content, QByteArray(300, 'p'));
        }
    }

    void editSendsTitleAndDescriptionOnly()
    {
        env->server->on("PUT", SessionsEnvironment::Base + "/tasks/3", FakeResponse::json({{"message", "ok"}}));
        chooseFromMenu(shownCards(page, "taskCard").first(), QStringLiteral("edit"));
        QTRY_VERIFY(dialog());
        FormDialog *editor = dialog();
        QCOMPARE(findNamed<QLabel>(editor, "dialogTitle")->text(), QStringLiteral("ویرایش تمرین 3"));
        // Editing offers neither the kind choice nor a file, only the title and the description.
        QVERIFY(!findNamed<SegmentedChoice>(editor, "taskKind"));
        QVERIFY(!findButton(editor, "pickFileButton"));
        // The fields start from the existing task's title and description.
        QCOMPARE(findField(editor, "titleField")->text(), QStringLiteral("تمرین 3"));
        QCOMPARE(findNamed<QPlainTextEdit>(editor, "descriptionField")->toPlainText(), QStringLiteral("صفحهٔ ۴۵"));
        typeInto(editor, "titleField", QStringLiteral("تمرین تازه"));
        findNamed<QPlainTextEdit>(editor, "descriptionField")->setPlainText(QStringLiteral("   "));
        env->server->clearRequests();
        findButton(editor, "saveButton")->click();
        QTRY_COMPARE(env->app->navigator()->overlayCount(), 0);
        const FakeRequest put = env->server->requests().first();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        QCOMPARE(put.header("Content-Type"), QByteArray("application/json"));
        // The PUT body is JSON with exactly these two keys, in this order, and the whitespace
        // description trimmed to empty.
        QCOMPARE(put.body, QStringLiteral(R"({"title":"تمرین تازه","description":""})").toUtf8());
    }

    void checksBeforeSending()
    {
        FormDialog *editor = openCreate();
        // A title made only of spaces counts as empty.
        typeInto(editor, "titleField", QStringLiteral("   "));
        env->server->clearRequests();
        findButton(editor, "saveButton")->click();
        // The check shows its error on the field at once, and the dialog never enters its saving
        // state.
        QCOMPARE(findField(editor, "titleField")->shownError(), QStringLiteral("عنوان را وارد کنید."));
        QVERIFY(!editor->isSaving());
        // The request count is trusted only after waitForRoadsIdle reports true.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
        // Cancel: no result, no reload.
        findButton(editor, "cancelButton")->click();
        QTRY_COMPARE(env->app->navigator()->overlayCount(), 0);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
    }

    void fileSizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << qint64(0) << false;
        // 52428800 is 50 × 1024 × 1024; the limit includes that size, and a zero-byte file is
        // refused.
        QTest::newRow("exactly 50 MB") << qint64(52428800) << true;
        QTest::newRow("one byte more") << qint64(52428801) << false;
    }

    void fileSizes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        FormDialog *editor = openCreate();
        // A small first file gives the dialog a pick that a refused second pick must leave in
        // place.
        pick(writeFile(dir, QStringLiteral("first.pdf"), 10));
        QTRY_COMPARE(body(editor)->pickedName(), QStringLiteral("first.pdf"));
        if (size > 52428800) {
            // Refused by the size the picker reports: the file is never read.
            picker->setNextFile(PickedFile{QStringLiteral("huge.mp4"), dir.filePath("absent.mp4"), size});
            findButton(editor, "pickFileButton")->click();
        } else {
            pick(writeFile(dir, QStringLiteral("second.mp4"), size));
        }
        if (accepted) {
            QTRY_COMPARE(body(editor)->pickedName(), QStringLiteral("second.mp4"));
            QCOMPARE(error(), QString());
            return;
        }
        // Empty and oversized files get the same message.
        QTRY_COMPARE(error(), QStringLiteral("فایل باید غیرخالی و حداکثر ۵۰ مگابایت باشد."));
        // The earlier pick stays both in the dialog and on the button.
        QCOMPARE(body(editor)->pickedName(), QStringLiteral("first.pdf"));
        QCOMPARE(findButton(editor, "pickFileButton")->text(), QStringLiteral("first.pdf"));
    }

    void pickerFailureAndRefusedSave()
    {
        FormDialog *editor = openCreate();
        // The picker's own failure text is not shown; the dialog shows its fixed text instead.
        picker->failNext(QStringLiteral("خوانده نشد"));
        findButton(editor, "pickFileButton")->click();
        QTRY_COMPARE(error(), QStringLiteral("انتخاب فایل انجام نشد."));
        // The error line moves the file row down without overlapping the description.
        QTRY_VERIFY(rowsApart(editor));

        // A 200 answer that is an array rather than an object counts as a failed save.
        env->server->on("POST", TasksPath, FakeResponse::json(Json::array()));
        typeInto(editor, "titleField", QStringLiteral("عنوان"));
        findButton(editor, "saveButton")->click();
        QTRY_COMPARE(error(), QStringLiteral("ارسال کامل نشد؛ دوباره تلاش کنید."));
        // After the failure, the dialog leaves its saving state, keeps what was typed and can save
        // again.
        QVERIFY(!editor->isSaving());
        QCOMPARE(findField(editor, "titleField")->text(), QStringLiteral("عنوان"));
        QVERIFY(findButton(editor, "saveButton")->isEnabled());

        // The later registration answers the next click; a 400 carrying a message shows that
        // message.
        env->server->on("POST", TasksPath, FakeResponse::json({{"message", "عنوان تکراری است"}}, 400));
        findButton(editor, "saveButton")->click();
        QTRY_COMPARE(error(), QStringLiteral("عنوان تکراری است"));
    }

    void uploadProgressAndAResetMidUpload()
    {
        // The POST never gets an answer, so the dialog stays in its saving state for the rest of
        // the test.
        env->server->on("POST", TasksPath, FakeResponse::never());
        FormDialog *editor = openCreate();
        typeInto(editor, "titleField", QStringLiteral("ویدئو"));
        // 3000 bytes stays under writeFile's 4096-byte threshold, so the body has real content.
        pick(writeFile(dir, QStringLiteral("clip.bin"), 3000));
        QTRY_COMPARE(body(editor)->pickedName(), QStringLiteral("clip.bin"));
        findButton(editor, "saveButton")->click();
        QVERIFY(editor->isSaving());
        QVERIFY(findNamed<QProgressBar>(editor, "uploadProgress")->isVisibleTo(editor));
        QCOMPARE(findNamed<QLabel>(editor, "sendingText")->text(), QStringLiteral("در حال ارسال..."));
        QTRY_VERIFY(rowsApart(editor));
        for (const char *name : {"saveButton", "cancelButton", "pickFileButton"})
            QVERIFY2(!findButton(editor, name)->isEnabled() || BusyControl::isBusy(findButton(editor, name)), name);
        // Progress reaches 1.0 once the body has gone out, even though no answer ever comes.
        QTRY_COMPARE(body(editor)->progress(), std::optional<qreal>(1.0));
        // Nothing the user does closes it while it sends.
        QTest::keyClick(editor, Qt::Key_Escape);
        env->app->navigator()->maybePop();
        // Neither Escape nor maybePop removes the dialog while it sends.
        QCOMPARE(env->app->navigator()->topOverlay(), editor);
        // A sign-out resets the stack: the dialog goes, and the answer that never comes finds
        // nothing to touch.
        env->app->navigator()->pushAndRemoveUntil(makePlaceholderPage(QStringLiteral("LoginPage")));
        QTRY_COMPARE(env->app->navigator()->overlayCount(), 0);
        // The reset leaves the placeholder page on top.
        QCOMPARE(topPageName(env->app->navigator()), QStringLiteral("LoginPage"));
    }
};

QTEST_MAIN(TaskEditorTest)
#include "tst_taskeditor.moc"
