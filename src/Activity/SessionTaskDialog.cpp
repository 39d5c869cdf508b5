/*
 * Builds the body of a FormDialog that either creates a task for one session date or edits an
 * existing task. With no `_task`, the dialog offers a homework/content choice and an optional
 * file. With a `_task`, it prefills the title and description and can change only those two. The
 * constructor hands the FormDialog its validator (check), its save action (send) and a saving hook
 * that clears the progress and refreshes. pick() loads the chosen file into memory within the size
 * limit. send() either posts a multipart form and reports upload progress through setProgress, or
 * puts a JSON body to the task's address.
 */
#include "Activity/SessionTaskDialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/ClassLearning.h"
#include "Component/FontStyles.h"
#include "Component/FormDialog.h"
#include "Component/InputStyles.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "Component/SegmentedChoice.h"
#include "DateConvert/DateHelper.h"
#include "Message/CircularProgress.h"
#include "Platform/BidiText.h"
#include "Platform/Digits.h"
#include "Platform/FilePicker.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"
#include "Platform/TypedText.h"

// Matching is by extension only, not by content: "notes.pdf" gives "application/pdf". An unknown
// extension, or one that resolves to the default type, gives octet-stream.
QByteArray SessionTaskDialog::contentTypeOf(const QString &fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QByteArrayLiteral("application/octet-stream");
    return type.name().toLatin1();
}

SessionTaskDialog::SessionTaskDialog(QString basePath, QString sessionDate, std::optional<Json> task)
    : _basePath(std::move(basePath)), _sessionDate(std::move(sessionDate)), _task(std::move(task))
{
    using Palette::Muted;
    using Palette::TextDark;
    using Palette::Violet;
    FormDialog::Inputs inputs;
    inputs.name = QStringLiteral("sessionTaskDialog");
    // An edit is titled with the task's current title; a new task is titled with the session date
    // converted to a Persian date.
    inputs.title = _task ? QStringLiteral("ویرایش ") + LearningRead::textOr(*_task, "title")
                         : QStringLiteral("محتوای جلسهٔ ") + DateHelper::toPersianDate(_sessionDate);
    inputs.bodyWidth = ContentWidth;
    inputs.errorName = QStringLiteral("taskError");
    inputs.check = [this] { return check(); };
    inputs.save = [this] { return send(); };
    inputs.failedText = SaveFailedText;
    // The hook runs when saving starts and when it ends. Clearing `_progress` at the start makes
    // the bar indeterminate until the first upload report arrives.
    inputs.onSaving = [this](bool saving) {
        if (saving)
            _progress.reset();
        refresh();
    };
    _form = new FormDialog(std::move(inputs));

    const FontStyles fonts;
    auto *fields = BoxLayouts::column(this, 10);
    if (!_task) {
        // Index 0 is homework, which matches the default `_homework = true`.
        _kind = new SegmentedChoice({HomeworkText, ContentText}, 0, this);
        _kind->setObjectName(QStringLiteral("taskKind"));
        connect(_kind, &SegmentedChoice::chosenChanged, this, [this](int index) { _homework = index == 0; });
        fields->addWidget(_kind);
    }
    InputStyles::Inputs titleInputs;
    titleInputs.label = TitleLabel;
    titleInputs.errorText = TitleMissingText;
    titleInputs.initialValue = _task ? LearningRead::textOr(*_task, "title") : QString();
    _title = new InputStyles(titleInputs, this);
    _title->setObjectName(QStringLiteral("titleField"));
    // The counter shows the current length out of TitleLimit in Persian digits, for example 12
    // characters as "۱۲/۲۰۰". The max length keeps the first number from passing the second.
    _title->lineEdit()->setMaxLength(TitleLimit);
    fields->addWidget(_title);
    _titleCounter = wrappedLabel(QString(), fonts.bodySmallRegular12(Muted), this, "titleCounter");
    _titleCounter->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    const auto count = [this] {
        _titleCounter->setText(
            Digits::persian(QStringLiteral("%1/%2").arg(_title->lineEdit()->text().size()).arg(TitleLimit)));
    };
    connect(_title->lineEdit(), &QLineEdit::textChanged, this, count);
    // Runs the counter once so it reflects the prefilled title of an edited task.
    count();
    fields->addWidget(_titleCounter);
    QLabel *descriptionLabel = wrappedLabel(DescriptionLabel, fonts.bodySmallRegular12(TextDark), this);
    fields->addWidget(descriptionLabel);
    _description = PageParts::limitedTextEdit(DescriptionLimit, 4, QString(), this, "descriptionField");
    _description->setAccessibleName(DescriptionLabel);
    descriptionLabel->setBuddy(_description);
    if (_task)
        _description->setPlainText(LearningRead::textOr(*_task, "description"));
    fields->addWidget(_description);
    // Only new tasks get a file button, since an edit sends only the title and description.
    if (!_task) {
        _file = new QPushButton(PickText, this);
        _file->setObjectName(QStringLiteral("pickFileButton"));
        _file->setCursor(Qt::PointingHandCursor);
        _file->setMinimumHeight(40);
        _file->setIcon(Icons::icon(QStringLiteral("attach-file"), 18, Violet));
        _file->setStyleSheet(StyleSheet::card(QStringLiteral("QPushButton"), 8, Violet)
                                 .color(Violet)
                                 .padding(0, 12)
                                 .iconBesideLabel()
                                 .disabledButton());
        FontStyles::style(FontStyles::Regular, 14, Violet).applyTo(_file);
        connect(_file, &QPushButton::clicked, this, [this] { pick(); });
        fields->addWidget(_file);
    }
    _progressBar = new QProgressBar(this);
    _progressBar->setObjectName(QStringLiteral("uploadProgress"));
    _progressBar->setTextVisible(false);
    _progressBar->setFixedHeight(6);
    fields->addWidget(_progressBar);
    _sending = wrappedLabel(SendingText, fonts.bodySmallRegular12(Muted), this, "sendingText");
    fields->addWidget(_sending);
    fields->addWidget(_form->errorLine());
    refresh();
    _form->setBody(this);
}

void SessionTaskDialog::refresh()
{
    const bool saving = _form->isSaving();
    if (_kind) {
        _kind->setEnabled(!saving);
        // Pushes `_homework` back into the choice so the two stay in step.
        _kind->setChosen(_homework ? 0 : 1);
    }
    _title->setEnabled(!saving);
    _description->setEnabled(!saving);
    if (_file) {
        _file->setEnabled(!saving);
        // After a pick, the button shows the file's name in place of the prompt.
        _file->setText(_picked ? BidiText::fileName(_picked->name) : PickText);
    }
    _progressBar->setVisible(saving);
    _sending->setVisible(saving);
    // A known fraction maps onto 0..1000 for finer steps; for example, 0.4567 is set as 457.
    if (_progress) {
        _progressBar->setRange(0, 1000);
        _progressBar->setValue(qRound(*_progress * 1000));
    } else {
        _progressBar->setRange(0, 0); // runs without a known share
    }
}

void SessionTaskDialog::setProgress(qint64 sent, qint64 total)
{
    // Called during the upload through the guard's callback, which binds it to this dialog.
    _progress = CircularProgress::fraction(sent, total);
    refresh();
}

// The dialog is created without a parent and shown through its FormDialog. The title's line edit
// is passed to show(), and the result counts as saved only if isExactlyTrue accepts it.
QCoro::Task<bool> SessionTaskDialog::open(QString basePath, QString sessionDate, std::optional<Json> task)
{
    auto *dialog = new SessionTaskDialog(std::move(basePath), std::move(sessionDate), std::move(task));
    const QFuture<QVariant> closed = dialog->form()->show(dialog->_title->lineEdit());
    const QVariant result = co_await closed;
    co_return isExactlyTrue(result);
}

QCoro::Task<> SessionTaskDialog::pick()
{
    // The guard is tested after the picker returns; if it no longer holds, the coroutine ends
    // without touching any member.
    const PageGuard guard(this);
    // Picking is refused while a save is running, which also keeps `_picked` unchanged during the
    // upload.
    if (_form->isSaving())
        co_return;
    const FilePicker::Request request;
    std::optional<PickedFile> file;
    bool failed = false;
    try {
        file = co_await FilePicker::instance().pickFile(this, request);
    } catch (const std::exception &) {
        failed = true;
    }
    // A cancelled picker yields no file and no exception, so it returns silently with no error
    // shown.
    if (!guard || (!failed && !file))
        co_return;
    if (!failed && (file->size <= 0 || file->size > MaxFileBytes)) {
        // Refused by its size before a byte of it is read.
        _form->showError(FileSizeText);
        co_return;
    }
    QByteArray bytes;
    if (!failed) {
        QFile source(file->path);
        if (source.open(QIODevice::ReadOnly))
            bytes = source.read(MaxFileBytes + 1);
        else
            failed = true;
    }
    // An exception from the picker and a file that cannot be opened lead to the same message.
    if (failed) {
        _form->showError(PickFailedText);
        co_return;
    }
    // The file may have changed since the picker measured it.
    if (bytes.isEmpty() || bytes.size() > MaxFileBytes) {
        _form->showError(FileSizeText);
        co_return;
    }
    // A new pick replaces any earlier one and clears an error left by a failed attempt.
    _picked = Picked{file->name, std::move(bytes)};
    _form->showError(std::nullopt);
    refresh();
}

// Returns nullopt when the title has non-blank text. Otherwise it marks the field and returns an
// empty message.
std::optional<QString> SessionTaskDialog::check() const
{
    if (!TypedText::isBlank(_title->text()))
        return std::nullopt;
    _title->setError();
    return QString(); // the field shows why
}

QCoro::Task<> SessionTaskDialog::send()
{
    const PageGuard guard(this);
    // Both texts are trimmed, so surrounding whitespace is never sent.
    const QString title = _title->text().trimmed();
    const QString description = _description->toPlainText().trimmed();
    if (!_task) {
        MultipartForm form;
        // isHomework travels as the text "true" or "false", as multipart fields are strings.
        form.fields = {{QStringLiteral("title"), title},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("isHomework"), _homework ? QStringLiteral("true") : QStringLiteral("false")}};
        if (_picked) {
            MultipartFileData part;
            part.fieldName = QStringLiteral("file");
            part.bytes = _picked->bytes;
            part.fileName = _picked->name;
            // The file part's content type comes from the picked name's extension through
            // contentTypeOf.
            part.contentType = contentTypeOf(_picked->name);
            form.files.append(part);
        }
        const LearningData data = form;
        const UploadProgress progress = guard.callback(&SessionTaskDialog::setProgress);
        const QString path = LearningPath::sessionTasks(_basePath, _sessionDate);
        // The reply body is not used; only the request completing matters.
        const Json answer = co_await LearningApi::request(this, QStringLiteral("POST"), path, data, progress);
        Q_UNUSED(answer);
        co_return;
    }
    // Editing needs the task's "sessionTaskId" as an integer; if it is missing or not an integer,
    // a FormatFailure is thrown and no request is made.
    const std::optional<qint64> id = LearningRead::integer(LearningRead::field(*_task, "sessionTaskId"));
    if (!id)
        throw FormatFailure("the task has no id");
    Json body = Json::object();
    body["title"] = JsonText::toStd(title);
    body["description"] = JsonText::toStd(description);
    const LearningData data = body;
    const QString path = LearningPath::task(_basePath, *id);
    const Json answer = co_await LearningApi::request(this, QStringLiteral("PUT"), path, data);
    Q_UNUSED(answer);
}
