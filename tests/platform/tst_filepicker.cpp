/*
 * Tests the file picker through its coroutine. `pick` starts one pick and writes its answer into
 * an Outcome. Each test then finds the dialog it opened among the top-level windows, accepts or
 * rejects it, and waits with QTRY until `done` is set. The pickers are a QtFilePicker with a
 * chosen pattern style, the one FilePicker::instance() hands out after install, or TestFilePicker,
 * which answers from what was set up without any dialog. Every Outcome lives on the test's stack,
 * so each test waits for `done` before it returns and the coroutine never writes to a gone object.
 */
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <QCoro/QCoroTask>

#include "Platform/FilePicker.h"
#include "TestFilePicker.h"

namespace {
// What one pick answered, filled in when it has: a test waits on `done`.
struct Outcome {
    // Set last, after `file` or `failure`, so a test that sees it true reads the whole answer.
    bool done = false;
    // Stays empty on a cancel and on a failure; holds a value only when the picker answered with a
    // file.
    std::optional<PickedFile> file;
    // Empty unless pickFile threw FilePickerFailure; a cancel leaves it blank.
    QString failure;
};

// Callers drop the returned task: the body runs until pickFile suspends and control goes back to
// the test while the pick is open, so `outcome` must outlive the pick.
QCoro::Task<> pick(FilePicker *picker, QWidget *parent, FilePicker::Request request, Outcome *outcome)
{
    // Only FilePickerFailure is caught here; any other exception skips the line that sets `done`,
    // and the QTRY waiting on it times out.
    try {
        outcome->file = co_await picker->pickFile(parent, request);
    } catch (const FilePickerFailure &e) {
        outcome->failure = QString::fromUtf8(e.what());
    }
    outcome->done = true;
}

// Null until the picker's dialog is shown, so tests poll it with QTRY_VERIFY before they touch it.
QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Empty on a failed open or a short write; QFile closes as it leaves scope, so the bytes are on
// disk before a dialog reads the size.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}
} // namespace

class FilePickerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extensionsMatchInAnyCase_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("lower") << QStringList{"csv"} << "a.csv" << true;
        QTest::newRow("upper") << QStringList{"csv"} << "DATA.CSV" << true;
        QTest::newRow("mixed, second of several") << QStringList{"pdf", "docx"} << "Report.DocX" << true;
        // The whole suffix is compared, not a prefix: "csvx" is not "csv".
        QTest::newRow("longer suffix") << QStringList{"csv"} << "a.csvx" << false;
        QTest::newRow("name only") << QStringList{"csv"} << "csv" << false;
        // Only the text after the last dot counts, so "a.csv.exe" is an exe.
        QTest::newRow("inner dot only") << QStringList{"csv"} << "a.csv.exe" << false;
        // An empty list lets any name through.
        QTest::newRow("any file") << QStringList{} << "anything" << true;
    }

    void extensionsMatchInAnyCase()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QCOMPARE(FilePicker::allows(extensions, name), allowed);
    }

    // The dialog's name filters are the options its native helper is handed (Windows' own
    // dialog, a desktop's portal): each system's in the patterns that system reads.
    void theDialogIsGivenPatternsItsSystemReads_data()
    {
        using Patterns = QtFilePicker::Patterns;
        QTest::addColumn<Patterns>("patterns");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("filters");
        const QString label = QStringLiteral("فایل\u200Cهای مجاز");
        // Wildcards lowercases each extension and leaves case to the system: "MP4" and "DocX"
        // become *.mp4 and *.docx.
        QTest::newRow("windows: wildcards only, matched there in any case")
            << Patterns::Wildcards << QStringList{"csv", "MP4", "DocX"} << QStringList{label + " (*.csv *.mp4 *.docx)"};
        // CharacterClasses puts each letter in brackets with both of its cases and leaves a digit
        // as it is: "mp4" becomes *.[mM][pP]4.
        QTest::newRow("elsewhere: every letter both ways") << Patterns::CharacterClasses << QStringList{"csv", "mp4"}
                                                           << QStringList{label + " (*.[cC][sS][vV] *.[mM][pP]4)"};
        // With no extensions the dialog keeps the filters a fresh QFileDialog has.
        QTest::newRow("windows: any file, no filter")
            << Patterns::Wildcards << QStringList{} << QFileDialog().nameFilters();
        QTest::newRow("elsewhere: any file, no filter")
            << Patterns::CharacterClasses << QStringList{} << QFileDialog().nameFilters();
    }

    void theDialogIsGivenPatternsItsSystemReads()
    {
        QFETCH(QtFilePicker::Patterns, patterns);
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, filters);
        QWidget window;
        window.show();
        QtFilePicker picker(patterns);
        FilePicker::Request request;
        request.extensions = extensions;
        Outcome outcome;
        pick(&picker, &window, request, &outcome);
        QTRY_VERIFY(openDialog());
        // Read while the dialog is open; rejecting it and waiting for `done` ends the pick before
        // `outcome` and `window` leave scope.
        QCOMPARE(openDialog()->nameFilters(), filters);
        openDialog()->reject();
        QTRY_VERIFY(outcome.done);
    }

    void theSeamsPickerWritesThisSystemsPatterns()
    {
#ifdef Q_OS_WIN
        const QString expected = QStringLiteral("فایل\u200Cهای مجاز (*.csv)");
#else
        const QString expected = QStringLiteral("فایل\u200Cهای مجاز (*.[cC][sS][vV])");
#endif
        QWidget window;
        window.show();
        // After install(nullptr), instance() gives a picker whose patterns follow this build's
        // system, as `expected` does.
        FilePicker::install(nullptr);
        FilePicker::Request request;
        request.extensions = {"csv"};
        Outcome outcome;
        pick(&FilePicker::instance(), &window, request, &outcome);
        QTRY_VERIFY(openDialog());
        QCOMPARE(openDialog()->nameFilters(), QStringList{expected});
        openDialog()->reject();
        QTRY_VERIFY(outcome.done);
    }

    void theDialogIsAwaitedNotRunInALoop()
    {
        QTemporaryDir dir;
        // An upper-case name against a lower-case extension, which the pick must still take.
        const QString path = writeFile(dir, "Students.CSV", "name\n");
        QWidget window;
        window.show();
        QtFilePicker picker;
        FilePicker::Request request;
        request.extensions = {"csv"};
        Outcome outcome;
        pick(&picker, &window, request, &outcome);
        // Control is back here while the dialog is open: no nested event loop.
        QVERIFY(!outcome.done);
        QTRY_VERIFY(openDialog());
        QFileDialog *dialog = openDialog();
        // Modal to the given window only, not to the whole application.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(outcome.done);
        QVERIFY(outcome.file);
        QCOMPARE(outcome.file->name, QStringLiteral("Students.CSV"));
        QCOMPARE(outcome.file->path, QFileInfo(path).absoluteFilePath());
        // The size is the byte count on disk: "name\n" is five.
        QCOMPARE(outcome.file->size, qint64(5));
    }

    void cancellingAnswersNothing()
    {
        QWidget window;
        window.show();
        QtFilePicker picker;
        Outcome outcome;
        pick(&picker, &window, {}, &outcome);
        QTRY_VERIFY(openDialog());
        openDialog()->reject();
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.file);
        QVERIFY(outcome.failure.isEmpty());
    }

    // selectFile types a .txt name past the csv filter; the pick ends with a failure message, not
    // a cancel.
    void aTypedNameOfAnotherTypeIsRefused()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "notes.txt", "x");
        QWidget window;
        window.show();
        QtFilePicker picker;
        FilePicker::Request request;
        request.extensions = {"csv"};
        Outcome outcome;
        pick(&picker, &window, request, &outcome);
        QTRY_VERIFY(openDialog());
        openDialog()->selectFile(path);
        QMetaObject::invokeMethod(openDialog(), "accept");
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.file);
        QVERIFY(!outcome.failure.isEmpty());
    }

    void aWindowClosedUnderTheDialogEndsThePick()
    {
        // On the heap, so it can be deleted while the dialog is still open above it.
        auto *window = new QWidget;
        window->show();
        QtFilePicker picker;
        Outcome outcome;
        pick(&picker, window, {}, &outcome);
        QTRY_VERIFY(openDialog());
        delete window;
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.file);
    }

    void theTestPickerAnswersWhatWasSetUp()
    {
        // Installing the test picker makes it what FilePicker::instance() returns until
        // install(nullptr) at the end.
        TestFilePicker *picker = TestFilePicker::install();
        QCOMPARE(&FilePicker::instance(), static_cast<FilePicker *>(picker));
        QTemporaryDir dir;
        const QString path = writeFile(dir, "a.pdf", "12345678");
        FilePicker::Request request;
        request.extensions = {"pdf"};

        // An answer given as a path is read from disk: name and size come from the file, 8 bytes
        // here.
        picker->setNextFile(path);
        Outcome fromDisk;
        pick(picker, nullptr, request, &fromDisk);
        QVERIFY(!fromDisk.done); // from the event loop, as a dialog answers
        QTRY_VERIFY(fromDisk.done);
        QCOMPARE(fromDisk.file->name, QStringLiteral("a.pdf"));
        QCOMPARE(fromDisk.file->size, qint64(8));

        // An answer given whole is passed on as it stands: 20971521 comes back although the path
        // does not exist.
        picker->setNextFile(PickedFile{"big.mp4", "/nowhere/big.mp4", 20971521});
        Outcome given;
        pick(picker, nullptr, request, &given);
        QTRY_VERIFY(given.done);
        QCOMPARE(given.file->size, qint64(20971521));

        Outcome unset; // each answer serves one pick; then the user cancels
        pick(picker, nullptr, request, &unset);
        QTRY_VERIFY(unset.done);
        QVERIFY(!unset.file);

        // The next pick throws, and its message reaches `failure` unchanged.
        picker->failNext(QStringLiteral("خراب"));
        Outcome failed;
        pick(picker, nullptr, request, &failed);
        QTRY_VERIFY(failed.done);
        QCOMPARE(failed.failure, QStringLiteral("خراب"));

        // Every pick is counted, the cancelled and the failed ones too, and each request is kept
        // in order.
        QCOMPARE(picker->picks(), 4);
        QCOMPARE(picker->requests().first().extensions, QStringList{"pdf"});
        FilePicker::install(nullptr);
    }
};

QTEST_MAIN(FilePickerTest)
#include "tst_filepicker.moc"
