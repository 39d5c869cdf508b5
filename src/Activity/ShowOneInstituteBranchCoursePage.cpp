/*
 * Shows one portal course and lets the user add and remove its learning files, together with the
 * form that uploads one file. The course page switches a stack between a loading circle, a retry
 * button and a scrolled content view. load fetches the course, checks its shape and rebuilds the
 * content only when its answer is newer than the one on screen. addFile pushes CourseFileFormPage
 * and reloads when that page closes with exactly true. removeFile asks for confirmation, sends the
 * file's id to the delete action and reloads while holding the busy flag; the form checks its
 * inputs, sends a multipart upload and closes itself with true.
 */
#include "Activity/ShowOneInstituteBranchCoursePage.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <string>

#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/BoxLayouts.h"
#include "Component/ConfirmDialog.h"
#include "Component/InputStyles.h"
#include "Component/LearningFileTile.h"
#include "Component/OpenerMark.h"
#include "Component/PageFrame.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "Component/RecordWrite.h"
#include "Component/GuardedFilePick.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/BidiText.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Server/JsonFields.h"
#include "Platform/TypedText.h"

namespace {
using Palette::Ink;
using Palette::Muted;
using Palette::Red;
using Palette::Violet;

// A value of the answer as text: absent or null is none; anything else shows as sent.
std::optional<QString> shownText(const Json &object, const char *key)
{
    const Json *value = JsonFields::present(object, key);
    if (!value)
        return std::nullopt;
    return HttpReplies::textForm(*value);
}

// A write of the course's files: the page shows its own busy state, and an "isSuccess" the
// server did send must be true.
RecordWrite courseFileWrite(const QString &action, const QString &successText, const QString &fallbackText)
{
    // The action is appended to the files address, so "add" and "delete" share this base; the verb
    // starts as Post and removeFile switches it to Delete.
    RecordWrite write = RecordWrite::of(Addresses::BaseUrl + QStringLiteral("api/instituteBranchCourseFiles/") + action,
                                        RecordWrite::Verb::Post, successText, fallbackText);
    write.judgedBy = RecordWrite::JudgedBy::IsSuccessWhenSent;
    write.showLoading = false;
    return write;
}

// Places a widget in the middle of a fresh holder, with equal stretch above and below and
// horizontal centring; used for both the loading circle and the retry button.
QWidget *centred(QWidget *inner)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->addStretch(1);
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return holder;
}
} // namespace

ShowOneInstituteBranchCoursePage::ShowOneInstituteBranchCoursePage(int courseId, QString title, QWidget *parent)
    : QWidget(parent), courseId(courseId), title(std::move(title))
{
    // The app bar keeps the title passed in; only the heading inside the content switches to the
    // title the answer sends.
    _frame = PageFrame(this, {.objectName = QStringLiteral("ShowOneInstituteBranchCoursePage"),
                              .bar = {.title = this->title, .showProfile = false}});

    // All three views stay in the stack for the page's life, and rebuild chooses among them by
    // pointer rather than by index.
    _stack = new QStackedWidget(this);
    _loadingView = centred(new CircularProgress);
    _loadingView->setObjectName(QStringLiteral("courseLoading"));
    _stack->addWidget(_loadingView);
    // Retry starts a full load again; its view is current only when no load is running and no
    // course has ever been accepted.
    auto *retry = _buttonStyles.backgroundWhiteButton(RetryText, [this] { load(); });
    retry->setObjectName(QStringLiteral("retryButton"));
    _retryView = centred(retry);
    _retryView->setObjectName(QStringLiteral("retryView"));
    _stack->addWidget(_retryView);
    // The scroll area starts empty; _buildContent gives it a new widget after each accepted
    // answer.
    QScrollArea *scroll = PageFrame::scrollArea(nullptr, QStringLiteral("courseScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _contentView = scroll;
    _stack->addWidget(_contentView);
    _frame.addBody(_stack);

    // The first load starts at once: the circle shows until its answer or failure.
    load();
}

// Only the shape the page reads is checked. A missing "files" passes and shows as no files, while
// one that is present must be an array of objects. The message names the first bad element, for
// example "files[2]: expected an object".
void ShowOneInstituteBranchCoursePage::checkCourse(const Json &answer)
{
    if (!answer.is_object())
        throw FormatFailure("answer: expected an object");
    const Json *files = JsonFields::present(answer, "files");
    if (!files)
        return;
    if (!files->is_array())
        throw FormatFailure("files: expected a list");
    for (std::size_t i = 0; i < files->size(); ++i)
        if (!(*files)[i].is_object())
            throw FormatFailure("files[" + std::to_string(i) + "]: expected an object");
}

void ShowOneInstituteBranchCoursePage::_buildContent()
{
    // The cast holds because the constructor sets _contentView to this scroll area.
    auto *scroll = static_cast<QScrollArea *>(_contentView);
    // The tiles of the last answer go with it, downloads and all.
    _removeButtons.clear();
    _content = new QWidget;
    auto *column = BoxLayouts::column(_content, 12, {16, 16, 16, 16});
    // Called only from load, right after _course is assigned, so the dereference always has a
    // value.
    const Json &course = *_course;

    // The title falls back to the page's own title, the teacher to NoneText and the description to
    // an empty string.
    auto *heading = wrappedLabel(shownText(course, "title").value_or(title), _fontStyles.titleBold18(Ink), _content,
                                 "courseHeading");
    column->addWidget(heading);
    auto *teacher = wrappedLabel(TeacherPrefix + shownText(course, "teacherName").value_or(NoneText),
                                 _fontStyles.bodyBold14(Ink), _content, "courseTeacher");
    column->addWidget(teacher);
    auto *description =
        wrappedLabel(shownText(course, "description").value_or(QString()), _fontStyles.bodyRegular14(Muted), _content);
    description->setObjectName(QStringLiteral("courseDescription"));
    column->addWidget(description);

    // The add button is made again with each content, so rebuild reaches the current one through
    // _addButton.
    _addButton = _buttonStyles.addRightIcon(AddFileText, QStringLiteral("attach-file"), [this] { addFile(); });
    _addButton->setObjectName(QStringLiteral("addFileButton"));
    Links::markOpener(_addButton);
    column->addWidget(_addButton);
    // The bar shows only while _busy holds, that is during a removal and its reload.
    _busyBar = PageParts::busyBar(_content, "busyBar");
    column->addWidget(_busyBar);

    const Json *files = JsonFields::present(course, "files");
    // A missing "files" and an empty list both show the placeholder line instead of tiles.
    if (!files || files->empty()) {
        auto *none = wrappedLabel(NoFilesText, _fontStyles.bodyRegular14(Muted), _content, "noFiles");
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    } else {
        for (const Json &file : *files) {
            // Each tile gets its own copy of the file object.
            auto *tile = new LearningFileTile(Json(file), _content);
            column->addWidget(tile);
            // Without its id the server could not tell which file to remove.
            if (!JsonFields::present(file, "instituteBranchCourseFileId"))
                continue;
            auto *remove = new QToolButton(_content);
            remove->setObjectName(QStringLiteral("removeFileButton"));
            remove->setText(RemoveFileText);
            // Each names the file it removes.
            const auto *title = tile->findChild<QLabel *>(QStringLiteral("learningFileTitle"));
            remove->setAccessibleName(title ? RemoveFileText + QLatin1Char(' ') + title->text() : RemoveFileText);
            remove->setIcon(Icons::icon(QStringLiteral("close"), 18, Red));
            remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            remove->setAutoRaise(true);
            remove->setCursor(Qt::PointingHandCursor);
            // The file is captured by value, so removeFile works on its own copy when _course is
            // later replaced.
            connect(remove, &QToolButton::clicked, this, [this, file] { removeFile(file); });
            column->addWidget(remove, 0, Qt::AlignLeft);
            _removeButtons.append(remove);
        }
    }
    column->addStretch(1);
    scroll->setWidget(_content); // deletes the content it held
}

void ShowOneInstituteBranchCoursePage::rebuild()
{
    // Loading comes first, so during a refresh the circle covers even a course already shown. A
    // failed load that follows a good one keeps the old course on screen. Only when no course was
    // ever accepted does the retry view appear.
    if (_loads.isLoading())
        _stack->setCurrentWidget(_loadingView);
    else if (!_course)
        _stack->setCurrentWidget(_retryView);
    else
        _stack->setCurrentWidget(_contentView);
    if (_addButton)
        _addButton->setEnabled(!_busy);
    if (_busyBar)
        _busyBar->setVisible(_busy);
    for (QAbstractButton *remove : std::as_const(_removeButtons))
        remove->setEnabled(!_busy);
    // The bar's refresh exists only while content shows, so no load can be started from the bar
    // during another; the retry view has its own button.
    _frame.appBar()->setRefresh(_stack->currentWidget() == _contentView ? std::function<void()>([this] { load(); })
                                                                        : nullptr);
}

QCoro::Task<> ShowOneInstituteBranchCoursePage::load()
{
    // The guard turns false if the page is destroyed while a step is awaited, and every later step
    // checks it before touching members.
    const PageGuard guard(this);
    // Each load takes a rising number, and _shownLoad records the one whose answer is on screen.
    const quint64 number = _loads.begin();
    // This count and the count(false) below bracket the request, and rebuild reads isLoading from
    // _loads in between.
    _loads.count(true);
    rebuild();
    JsonHttpClient client(Addresses::BaseUrl + QStringLiteral("api/portal/courses/") + QString::number(courseId),
                          [](bool) {});
    const JsonQuery query = JsonQuery::object();
    std::optional<Json> answer;
    try {
        Json received = co_await client.sendJsonRequestGet(query, this, false);
        checkCourse(received);
        answer = std::move(received);
    } catch (const std::exception &e) {
        // On failure, answer stays empty and the toast is shown through the guard.
        ShowToastError::showErrorIfShown(e, guard);
    }
    // If the page is gone nothing else runs, not even the closing count.
    if (!guard)
        co_return;
    _loads.count(false);
    // An answer older than the one shown is dropped: a refresh sent before a removal must not
    // bring the removed file back after the removal's own reload.
    if (answer && number > _shownLoad) {
        // For example, with loads 5 and 6 both in flight, an answer from 6 sets _shownLoad to 6,
        // and the later answer from 5 is then ignored. A failed load never moves _shownLoad.
        _shownLoad = number;
        _course = std::move(*answer);
        _buildContent();
    }
    // Runs on failure too, so the stack leaves the loading view.
    rebuild();
}

QCoro::Task<> ShowOneInstituteBranchCoursePage::addFile()
{
    const PageGuard guard(this);
    // Ignored while a removal holds the busy flag.
    if (_busy)
        co_return;
    // The future resolves when the form page closes. The form closes with true only after a
    // successful upload.
    const QFuture<QVariant> closed = Links::push(Links::courseFileFormPage(courseId), this);
    const QVariant result = co_await closed;
    // Any other closing value, such as a plain back, skips the reload.
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await load();
}

QCoro::Task<> ShowOneInstituteBranchCoursePage::removeFile(Json file)
{
    const PageGuard guard(this);
    if (_busy)
        co_return;
    // The question names the file by its title, or by nothing when it has none.
    const ConfirmDialogLook look = ConfirmDialogLook::deleting(
        RemoveTitle,
        QStringLiteral("فایل «") + shownText(file, "title").value_or(QString()) + QStringLiteral("» حذف شود؟"));
    const bool confirmed = co_await askConfirmation(look);
    // Busy is tested again because another removal may have started while the dialog was open.
    if (!guard || !confirmed || _busy)
        co_return;
    _busy = true;
    rebuild();
    RecordWrite remove = courseFileWrite(QStringLiteral("delete"), RemovedText, RemoveFailedText);
    remove.verb = RecordWrite::Verb::Delete;
    // The id goes back exactly as the server sent it.
    Json ids = Json::array();
    // at() needs the id; remove buttons are only made for files that carry it.
    ids.push_back(file.at("instituteBranchCourseFileId"));
    Json body = Json::object();
    // The body maps the ids field to a list holding this one id.
    body[JsonText::toStd(DeleteIdsBody::InstituteBranchCourseFileIds)] = std::move(ids);
    remove.body = std::move(body);
    // The write's own loading callback does nothing: the busy bar and disabled buttons show
    // progress instead.
    const std::function<void(bool)> onLoading = [](bool) {};
    const WriteOutcome removed = co_await writeRecord(remove, this, onLoading);
    if (!guard)
        co_return;
    // The busy flag holds through the reload, so nothing can be removed twice meanwhile.
    if (removed) {
        co_await load();
        if (!guard)
            co_return;
    }
    // Reached after a failed write, which leaves the list as it was, or after the reload has
    // finished.
    _busy = false;
    rebuild();
}

CourseFileFormPage::CourseFileFormPage(int courseId, QWidget *parent) : QWidget(parent), courseId(courseId)
{
    setObjectName(QStringLiteral("CourseFileFormPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::PageGrey);
    setPalette(background);

    auto *column = BoxLayouts::column(this, 0);
    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = false;
    // While saving, back does nothing; otherwise the page closes with no result, so the course
    // page does not reload.
    bar.onBack = [this] {
        if (_saving)
            return;
        if (Navigator *navigator = navigatorKey())
            navigator->close(this);
    };
    column->addWidget(new AppBarWidget(bar, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget;
    auto *fields = BoxLayouts::column(form, 12, {16, 16, 16, 16});

    InputStyles::Inputs titleInputs;
    titleInputs.label = TitleLabel;
    titleInputs.errorText = TitleError;
    _titleField = new InputStyles(titleInputs, form);
    _titleField->setObjectName(QStringLiteral("fileTitleField"));
    fields->addWidget(_titleField);
    InputStyles::Inputs descriptionInputs;
    descriptionInputs.label = DescriptionLabel;
    descriptionInputs.errorText = DescriptionError;
    descriptionInputs.keyboardType = KeyboardKind::multiline;
    descriptionInputs.lines = 4;
    _descriptionField = new InputStyles(descriptionInputs, form);
    _descriptionField->setObjectName(QStringLiteral("fileDescriptionField"));
    fields->addWidget(_descriptionField);

    StyledButton::Look pickLook =
        StyledButton::outlined(Violet, _buttonStyles.fontStyles.bodyRegular14(Ink), QStringLiteral("attach-file"), 20);
    pickLook.maxLines = 2;
    _pickButton = new StyledButton(PickText, pickLook, form);
    _pickButton->setObjectName(QStringLiteral("pickFileButton"));
    _pickButton->setMinimumHeight(44);
    connect(_pickButton, &QAbstractButton::clicked, this, [this] { pick(); });
    // Within the room the fields keep at their sides: the button's edges line up with theirs.
    auto *pickRow = new QHBoxLayout;
    pickRow->setContentsMargins(InputStyles::SideMargin, 0, InputStyles::SideMargin, 0);
    pickRow->addWidget(_pickButton);
    fields->addLayout(pickRow);
    fields->addSpacing(12);
    _saveButton = _buttonStyles.save(SaveText, [this] { save(); });
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    fields->addWidget(_saveButton, 0, Qt::AlignHCenter);
    // The ring is a child of the save button and is placed over its centre by rebuild.
    _saveRing = new CircularProgress(_saveButton, 20, Qt::white);
    _saveRing->setObjectName(QStringLiteral("saveRing"));
    _saveRing->hide();
    fields->addStretch(1);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);
    rebuild();
}

void CourseFileFormPage::rebuild()
{
    _titleField->setEnabled(!_saving);
    _descriptionField->setEnabled(!_saving);
    _pickButton->setEnabled(!_saving);
    // After a pick, the button shows the file's name in place of the prompt.
    _pickButton->setText(_picked ? BidiText::fileName(_picked->name) : PickText);
    _saveButton->setEnabled(!_saving);
    // The text is cleared while saving, so only the ring shows on the button.
    _saveButton->setText(_saving ? QString() : SaveText);
    _saveRing->setVisible(_saving);
    // The offset is half the ring's 20-pixel size, which centres it on the button's box.
    _saveRing->move(_saveButton->boxRect().center() - QPoint(10, 10));
}

void CourseFileFormPage::_toggleSaving(bool value)
{
    _saving = value;
    rebuild();
}

QCoro::Task<> CourseFileFormPage::pick()
{
    const PageGuard guard(this);
    const FilePicker::Request request; // any type
    std::optional<PickedFile> picked = co_await GuardedFilePick::pick(this, request);
    // A cancelled pick keeps any file picked earlier.
    if (!guard || !picked)
        co_return;
    _picked = std::move(*picked);
    rebuild();
}

QCoro::Task<> CourseFileFormPage::save()
{
    const PageGuard guard(this);
    if (_saving)
        co_return;
    // Both checks show at once, under their fields.
    const bool titleGiven = !TypedText::isBlank(_titleField->text());
    const bool descriptionGiven = !TypedText::isBlank(_descriptionField->text());
    if (!titleGiven)
        _titleField->setError();
    if (!descriptionGiven)
        _descriptionField->setError();
    if (!titleGiven || !descriptionGiven)
        co_return;
    // A pick with an empty path counts as no file.
    if (!_picked || _picked->path.isEmpty()) {
        ShowToastError::showUnSuccess(NoFileText, this);
        co_return;
    }
    // From here on, the fields, both buttons and the back action stay locked until the write ends.
    _toggleSaving(true);
    TextFields fields;
    // Each field uses the indexed Items[0] name, since one upload holds one item; title and
    // description are sent trimmed.
    fields.append({QStringLiteral("Items[0].InstituteBranchCourseId"), QString::number(courseId)});
    fields.append({QStringLiteral("Items[0].Title"), _titleField->text().trimmed()});
    fields.append({QStringLiteral("Items[0].Description"), _descriptionField->text().trimmed()});
    MultipartFileData part;
    part.fieldName = QStringLiteral("Items[0].File");
    part.file = _picked->path;
    part.fileName = _picked->name;
    const QList<MultipartFileData> files{part};
    RecordWrite upload = courseFileWrite(QStringLiteral("add"), SavedText, SaveFailedText);
    upload.multipart = MultipartBody{fields, files};
    const std::function<void(bool)> onLoading = [](bool) {};
    const WriteOutcome saved = co_await writeRecord(upload, this, onLoading);
    if (!guard)
        co_return;
    // Saving is released on both outcomes, so a failure leaves the form open with its inputs for
    // another try.
    _toggleSaving(false);
    if (!saved)
        co_return;
    // This true result is what addFile on the course page waits for before it reloads.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
