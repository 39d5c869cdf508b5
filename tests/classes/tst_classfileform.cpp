/*
 * Drives ClassFileFormPage through a fresh HubEnvironment for each test and checks what one press
 * of the submit button sends, shows and returns. Each test opens the form for class 9, either
 * empty to add a file or over record 41 to edit it. It fills the fields through helpers that fire
 * the widgets' own signals, then reads the server's recorded requests, the app's toasts and the
 * future that finishes when the page closes. That future carries true after a successful save and
 * an invalid QVariant when the user leaves with the back button.
 */
#include "ClassHubFixture.h"

#include "Activity/ClassFileFormPage.h"
#include "Component/FormBody.h"
#include "Component/LabeledDropdown.h"
#include "Component/LearningFileTile.h"

// Registering FakeResponse with QMetaType lets it serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(FakeResponse)

namespace {
// The add route is only answered for POST and the update route only for PUT, so a request with the
// wrong method or path finds no answer and the save cannot close the page.
const QString AddPath = QStringLiteral("/api/ClassFiles/add");
const QString UpdatePath = QStringLiteral("/api/ClassFiles/update");

// The record has id 41 and type 1, which makes the page use the update route;
// theEditFormShowsTheRecordAndItsFile passes an empty path to get a record without a file.
ClassFileList editedFile(const QString &file = QStringLiteral("uploads/class-files/9/old.pdf"))
{
    return ClassFileList::fromJson(classFileJson(41, "قدیمی", 1, file));
}

void typeTitle(QWidget *page, const QString &text)
{
    // setText alone does not emit textEdited, so the signal is emitted by hand to make the page
    // react as it would to typing.
    auto *field = findNamed<QLineEdit>(page, "titleField");
    field->setText(text);
    Q_EMIT field->textEdited(text);
}

void typeDescription(QWidget *page, const QString &text)
{
    findNamed<QPlainTextEdit>(page, "descriptionField")->setPlainText(text);
}

void chooseType(QWidget *page, int index)
{
    auto *box = findNamed<LabeledDropdown>(page, "typeDropdown");
    box->comboBox()->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted by hand to mimic a user's choice.
    Q_EMIT box->comboBox()->activated(index);
}

QString partText(const FakeRequest &request, const QString &name)
{
    const FakePart *part = request.part(name);
    return part ? QString::fromUtf8(part->content) : QStringLiteral("<none>");
}
} // namespace

class ClassFileFormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubEnvironment> env;

    // The page goes to env->push, which returns a future that finishes when the page closes; the
    // caller keeps that future only when it passes a pointer.
    ClassFileFormPage *open(std::optional<ClassFileList> file, QFuture<QVariant> *closed = nullptr)
    {
        auto *page = new ClassFileFormPage(9, std::move(file));
        const QFuture<QVariant> future = env->push(page);
        if (closed)
            *closed = future;
        return page;
    }

    // The picker is loaded before the click, and the helper waits until the page holds the file
    // and the button shows its name.
    void pick(ClassFileFormPage *page, const QString &name, const QByteArray &bytes = "pdf bytes")
    {
        env->picker->setNextFile(env->makeFile(name, bytes));
        findButton(page, "pickFileButton")->click();
        QTRY_VERIFY(page->pickedFile());
        QCOMPARE(findButton(page, "pickFileButton")->text(), name);
    }

private Q_SLOTS:
    // A new environment for each test row keeps server routes, toasts and picker state from
    // leaking into the next row.
    void init() { env = std::make_unique<HubEnvironment>(); }
    void cleanup() { env.reset(); }

    void saveSendsOneMultipartForm_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("changeFile");
        // Every save sends these four parts; an add appends File, and an edit appends ClassFileId
        // and ChangeFile, plus File only when a new file was picked.
        const QStringList four{"Items[0].ClassId", "Items[0].ClassFileType", "Items[0].Title", "Items[0].Description"};
        QTest::newRow("add a homework") << false << 0 << true << "POST" << (four + QStringList{"Items[0].File"})
                                        << "<none>";
        QTest::newRow("add an exercise") << false << 1 << true << "POST" << (four + QStringList{"Items[0].File"})
                                         << "<none>";
        QTest::newRow("edit, file kept") << true << 0 << false << "PUT"
                                         << (four + QStringList{"Items[0].ClassFileId", "Items[0].ChangeFile"})
                                         << "false";
        QTest::newRow("edit, file replaced")
            << true << 1 << true << "PUT"
            << (four + QStringList{"Items[0].ClassFileId", "Items[0].ChangeFile", "Items[0].File"}) << "true";
    }

    void saveSendsOneMultipartForm()
    {
        QFETCH(bool, editing);
        QFETCH(int, type);
        QFETCH(bool, picked);
        QFETCH(QString, method);
        QFETCH(QStringList, parts);
        QFETCH(QString, changeFile);
        // Only this row's method and path are given an answer.
        const QString path = editing ? UpdatePath : AddPath;
        env->server->on(method, path, FakeResponse::json({{"isSuccess", true}}));
        QFuture<QVariant> closed;
        auto *page = open(editing ? std::optional(editedFile()) : std::nullopt, &closed);
        QCOMPARE(findButton(page, "submitButton")->text(),
                 editing ? ClassFileFormPage::EditText : ClassFileFormPage::AddText);
        // Surrounding blanks are trimmed away, but the markup inside must reach the Title part
        // untouched.
        typeTitle(page, QStringLiteral("  تمرین <i>دو</i>  "));
        // Leading and trailing newlines and spaces are trimmed, leaving only the word.
        typeDescription(page, QStringLiteral("\n بخوانید \n"));
        chooseType(page, type);
        // The quotes and non-ASCII characters in the name must come through unchanged in the File
        // part's file name.
        const QString sheet = fileNameHere(QStringLiteral("برگه \"۱\".pdf"));
        if (picked)
            pick(page, sheet);
        findButton(page, "submitButton")->click();
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(closed.result(), QVariant(true));
        QCOMPARE(env->app->successToasts(),
                 QStringList{editing ? ClassFileFormPage::EditedText : ClassFileFormPage::AddedText});

        const QList<FakeRequest> sent = requestsTo(*env->server, method, path);
        // The whole save must be a single multipart request.
        QCOMPARE(sent.size(), 1);
        const FakeRequest &request = sent[0];
        // The part names are compared in order against the row's list.
        QCOMPARE(partNames(request), parts);
        QCOMPARE(partText(request, "Items[0].ClassId"), QStringLiteral("9"));
        QCOMPARE(partText(request, "Items[0].ClassFileType"), QString::number(type));
        QCOMPARE(partText(request, "Items[0].Title"), QStringLiteral("تمرین <i>دو</i>"));
        QCOMPARE(partText(request, "Items[0].Description"), QStringLiteral("بخوانید"));
        QCOMPARE(partText(request, "Items[0].ChangeFile"), changeFile);
        if (editing)
            QCOMPARE(partText(request, "Items[0].ClassFileId"), QStringLiteral("41"));
        if (picked) {
            const FakePart *file = request.part("Items[0].File");
            QCOMPARE(file->fileName.value_or(QString()), sheet);
            QCOMPARE(file->content, QByteArray("pdf bytes"));
        }
    }

    void checksStopTheSaveBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("titleError");
        QTest::addColumn<bool>("descriptionError");
        QTest::addColumn<QStringList>("toasts");
        // Empty and blank-only fields both raise the two field errors without a toast; the no-file
        // toast appears only once the title and description pass.
        QTest::newRow("both empty") << ""
                                    << "" << true << true << QStringList{};
        QTest::newRow("blanks only") << "   "
                                     << " \n " << true << true << QStringList{};
        QTest::newRow("no description") << "نام"
                                        << "" << false << true << QStringList{};
        QTest::newRow("no file") << "نام"
                                 << "متن" << false << false << QStringList{ClassFileFormPage::NoFileText};
    }

    void checksStopTheSaveBeforeAnythingIsSent()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(bool, titleError);
        QFETCH(bool, descriptionError);
        QFETCH(QStringList, toasts);
        auto *page = open(std::nullopt);
        typeTitle(page, title);
        typeDescription(page, description);
        findButton(page, "submitButton")->click();
        // Processing events lets the error labels take their new visibility before it is read.
        QCoreApplication::processEvents();
        QCOMPARE(label(page, "titleError")->isVisible(), titleError);
        QCOMPARE(label(page, "descriptionError")->isVisible(), descriptionError);
        if (titleError)
            QCOMPARE(label(page, "titleError")->text(), ClassFileFormPage::TitleError);
        if (descriptionError)
            QCOMPARE(label(page, "descriptionError")->text(), ClassFileFormPage::DescriptionError);
        QCOMPARE(env->app->errorToasts(), toasts);
        // The message stays while typing, until the next press.
        typeTitle(page, QStringLiteral("x"));
        // Typing again does not hide the title error; it stays until the next press.
        QCOMPARE(label(page, "titleError")->isVisible(), titleError);
        // Waiting for the network to go idle makes the zero-request count final, rather than a
        // count taken before a late send.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
    }

    void aSaveThatFailsKeepsTheForm_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("toast");
        // A string "true" is not boolean true and counts as a refusal. A non-empty message is
        // shown as given, while an empty or null message falls back to FailedText. A status-500
        // answer shows its message.
        QTest::newRow("isSuccess as text")
            << FakeResponse::json({{"isSuccess", "true"}}) << ClassFileFormPage::FailedText;
        QTest::newRow("refused with a message")
            << FakeResponse::json({{"isSuccess", false}, {"message", "حجم زیاد است"}}) << "حجم زیاد است";
        QTest::newRow("refused, empty message")
            << FakeResponse::json({{"isSuccess", false}, {"message", ""}}) << ClassFileFormPage::FailedText;
        QTest::newRow("refused, null message")
            << FakeResponse::json({{"isSuccess", false}, {"message", nullptr}}) << ClassFileFormPage::FailedText;
        QTest::newRow("server error") << FakeResponse::json({{"message", "خرابی"}}, 500) << "خرابی";
    }

    void aSaveThatFailsKeepsTheForm()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, toast);
        env->server->on("POST", AddPath, answer);
        QFuture<QVariant> closed;
        auto *page = open(std::nullopt, &closed);
        typeTitle(page, QStringLiteral("نام"));
        typeDescription(page, QStringLiteral("متن"));
        chooseType(page, 1);
        pick(page, QStringLiteral("a.pdf"));
        findButton(page, "submitButton")->click();
        QTRY_COMPARE(env->app->errorToasts(), QStringList{toast});
        // After a failure, loading ends but the page stays open, keeping the fields, type 1
        // (train) and the picked file name.
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!closed.isFinished());
        QCOMPARE(findNamed<QLineEdit>(page, "titleField")->text(), QStringLiteral("نام"));
        QCOMPARE(findNamed<QPlainTextEdit>(page, "descriptionField")->toPlainText(), QStringLiteral("متن"));
        QCOMPARE(page->type(), ClassFileType::train);
        QCOMPARE(findButton(page, "pickFileButton")->text(), QStringLiteral("a.pdf"));
        QVERIFY(!findNamed<FormBody>(page, "formBody")->isLoading());
    }

    void aPickedFileGoneBeforeTheSaveSendsNothing()
    {
        QFuture<QVariant> closed;
        auto *page = open(std::optional(editedFile()), &closed);
        typeTitle(page, QStringLiteral("نام"));
        pick(page, QStringLiteral("gone.pdf"));
        // Deleting the picked file from disk makes the page fail with the client's unreadable-file
        // text and send no request.
        QVERIFY(QFile::remove(page->pickedFile()->path));
        findButton(page, "submitButton")->click();
        QTRY_COMPARE(env->app->errorToasts(), QStringList{JsonHttpClient::FileUnreadableText});
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
        QVERIFY(!closed.isFinished());
        QCOMPARE(findButton(page, "pickFileButton")->text(), QStringLiteral("gone.pdf"));
        QCOMPARE(findNamed<QLineEdit>(page, "titleField")->text(), QStringLiteral("نام"));
    }

    void theEditFormShowsTheRecordAndItsFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("tile");
        QTest::newRow("with a file") << "uploads/class-files/9/old.pdf" << true;
        QTest::newRow("without one") << "" << false;
    }

    void theEditFormShowsTheRecordAndItsFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, tile);
        // The tile appears only when the record has a file path. Its download link is built from
        // class 9 and file id 41, and its file name is the stored path.
        auto *page = open(std::optional(editedFile(file)));
        QCOMPARE(findNamed<QLineEdit>(page, "titleField")->text(), QStringLiteral("قدیمی"));
        QCOMPARE(findNamed<QPlainTextEdit>(page, "descriptionField")->toPlainText(), QStringLiteral("درباره قدیمی"));
        QCOMPARE(findNamed<LabeledDropdown>(page, "typeDropdown")->currentText(), QStringLiteral("تمرین"));
        // In edit mode the pick button reads ReplaceText, whereas an empty form shows PickText.
        QCOMPARE(findButton(page, "pickFileButton")->text(), ClassFileFormPage::ReplaceText);
        auto *shown = findNamed<LearningFileTile>(page, "currentFileTile");
        QCOMPARE(bool(shown), tile);
        if (shown) {
            QCOMPARE(shown->file.at("file").get<std::string>(), "/api/portal/classes/9/files/41/download");
            QCOMPARE(QString::fromStdString(shown->file.at("fileName").get<std::string>()), file);
        }
    }

    void thePickerOffersTheThirteenTypes()
    {
        auto *page = open(std::nullopt);
        QCOMPARE(findButton(page, "pickFileButton")->text(), ClassFileFormPage::PickText);
        findButton(page, "pickFileButton")->click();
        QTRY_COMPARE(env->picker->picks(), 1);
        // The picker must be asked for exactly these thirteen extensions, in this order.
        QCOMPARE(env->picker->requests().value(0).extensions,
                 (QStringList{"pdf", "doc", "docx", "ppt", "pptx", "xls", "xlsx", "zip", "rar", "jpg", "jpeg", "png",
                              "mp4"}));
        // Cancelled: nothing changes.
        QCoreApplication::processEvents();
        QVERIFY(!page->pickedFile());
    }

    // The upload goes on unseen: the answer finds the form gone and touches nothing.
    void leavingMidSaveLetsTheSaveFinishUnseen()
    {
        // The log counts 200 answers on the add route, which proves the upload finished after the
        // page had gone.
        RoadLog answers(QStringLiteral("POST /api/ClassFiles/add: 200"));
        // The 300 ms delay keeps the save loading long enough for the back press to land during
        // it.
        env->server->on("POST", AddPath, FakeResponse::json({{"isSuccess", true}}).withDelay(300));
        QFuture<QVariant> closed;
        auto *page = open(std::nullopt, &closed);
        typeTitle(page, QStringLiteral("نام"));
        typeDescription(page, QStringLiteral("متن"));
        pick(page, QStringLiteral("a.pdf"));
        findButton(page, "submitButton")->click();
        QTRY_VERIFY(page->isLoading());
        QTest::mouseClick(findNamed<QAbstractButton>(page, "appBarBack"), Qt::LeftButton);
        QTRY_VERIFY(closed.isFinished());
        // An invalid result means the page closed without reporting a save; the later answer
        // raises no toast.
        QVERIFY(!closed.result().isValid());
        QTRY_COMPARE(answers.count(), 1);
        QCoreApplication::processEvents();
        QVERIFY(env->app->toasts().isEmpty());
    }

    void leavingAfterTypingSendsNothing()
    {
        QFuture<QVariant> closed;
        auto *page = open(std::nullopt, &closed);
        typeTitle(page, QStringLiteral("نام"));
        // Leaving before pressing submit closes the page with no result and sends no request.
        QTest::mouseClick(findNamed<QAbstractButton>(page, "appBarBack"), Qt::LeftButton);
        QTRY_VERIFY(closed.isFinished());
        QVERIFY(!closed.result().isValid());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class lives in this
// .cpp file.
QTEST_MAIN(ClassFileFormTest)
#include "tst_classfileform.moc"
