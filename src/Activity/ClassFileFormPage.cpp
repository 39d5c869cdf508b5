/*
 * Builds the form that adds a file to a class or edits the given one, on top of a RecordForm. The
 * constructor lays out the title, the type dropdown, the description and a file-pick button above
 * a submit button that starts the form's save. The form gets _check as its check and _upload as
 * its multipart body. Whether a record was passed decides every difference between the two modes:
 * the endpoint, the HTTP verb, the success text, the button labels and whether a picked file is
 * required. _picked keeps the chosen file across picks, and _type keeps the dropdown's choice.
 */
#include "Activity/ClassFileFormPage.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "Component/BoxLayouts.h"
#include "Component/FormBody.h"
#include "Component/LabeledDropdown.h"
#include "Component/LearningFileTile.h"
#include "Component/GuardedFilePick.h"
#include "Component/PlainLabel.h"
#include "Platform/BidiText.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Platform/TypedText.h"

namespace {
using Palette::Charcoal;
using Palette::ErrorRed;
using Palette::Violet;

// The description is two lines high and grows with its text up to four.
void fitLines(QPlainTextEdit *edit)
{
    int lines = 0;
    // Counts laid-out lines over every block, so one wrapped paragraph counts once per visual
    // line. A block with no layout, or with zero lines, still counts as one.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // For example, one block wrapped over six lines becomes 4, and an empty document's single
    // block becomes 2.
    lines = std::clamp(lines, 2, 4);
    const QFontMetrics metrics(edit->font());
    // Adds the document margin on both sides and the widget's top and bottom contents margins, so
    // the fixed height holds exactly `lines` line spacings of text.
    const int frame =
        int(edit->document()->documentMargin() * 2) + edit->contentsMargins().top() + edit->contentsMargins().bottom();
    edit->setFixedHeight(lines * metrics.lineSpacing() + frame);
}
} // namespace

ClassFileFormPage::ClassFileFormPage(int classId, std::optional<ClassFileList> classFile, QWidget *parent)
    : QWidget(parent), classId(classId), classFile(std::move(classFile))
{
    setObjectName(QStringLiteral("ClassFileFormPage"));
    RecordForm::Inputs form;
    form.frame.bar.onProfile = nullptr; // shown without an action
    // Leaving while a save runs lets the request finish unseen.
    form.frame.back = PageFrame::Back::Close;
    // The form's own save button is off; the submit button added below starts the save instead.
    form.saveButton = false;
    form.check = [this] { return _check(); };
    // Editing sends a PUT to the class files path followed by "update", and adding sends a POST to
    // it followed by "add". isEditing can be used here because classFile was already set in the
    // initializer list.
    form.write = RecordWrite::of(Addresses::BaseUrl + Addresses::ClassFilesPath +
                                     (isEditing() ? QStringLiteral("update") : QStringLiteral("add")),
                                 isEditing() ? RecordWrite::Verb::Put : RecordWrite::Verb::Post,
                                 isEditing() ? EditedText : AddedText, FailedText);
    form.multipart = [this] { return _upload(); };
    _form = new RecordForm(this, std::move(form));
    _form->body()->column()->setSpacing(16);
    QVBoxLayout *fields = _form->above();
    fields->setSpacing(16);

    _title = new QLineEdit;
    _title->setObjectName(QStringLiteral("titleField"));
    TypedText::dropControls(_title);
    _titleError = new QLabel;
    _titleError->setObjectName(QStringLiteral("titleError"));
    fields->addWidget(_decoration(TitleLabel, _title, _titleError));

    LabeledDropdown::Inputs typeInputs;
    typeInputs.label = TypeLabel;
    // Index 1 means train and any other index means homework. setItems below selects int(_type),
    // so this mapping and the enum's numbering must agree.
    typeInputs.onChosen = [this](int index) { _type = index == 1 ? ClassFileType::train : ClassFileType::homework; };
    _typeBox = new LabeledDropdown(typeInputs, _form->body()->form());
    _typeBox->setObjectName(QStringLiteral("typeDropdown"));
    fields->addWidget(_typeBox);

    _description = new QPlainTextEdit;
    _description->setObjectName(QStringLiteral("descriptionField"));
    TypedText::dropControls(_description);
    // Tab moves focus to the next field instead of inserting a tab character.
    _description->setTabChangesFocus(true);
    BidiText::startLinesAtRight(_description);
    _description->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no horizontal bar, long lines wrap. A vertical bar appears only once the text is taller
    // than the four lines fitLines allows.
    _description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _descriptionError = new QLabel;
    _descriptionError->setObjectName(QStringLiteral("descriptionError"));
    fields->addWidget(_decoration(DescriptionLabel, _description, _descriptionError));
    // Connected before the record's text is set, so filling the field below also refits it. The
    // explicit call after the fill covers adding, where the text never changes.
    connect(_description, &QPlainTextEdit::textChanged, this, [this] { fitLines(_description); });

    // this->classFile is the member; the constructor parameter with the same name was moved from
    // in the initializer list.
    if (this->classFile) {
        _title->setText(this->classFile->title);
        _description->setPlainText(this->classFile->description);
        _type = this->classFile->classFileType;
        // The current-file tile appears only when the record names a stored file, and tileEntry
        // points it at the download address.
        if (!this->classFile->file.isEmpty()) {
            auto *tile = new LearningFileTile(tileEntry(*this->classFile, classId), _form->body()->form());
            tile->setObjectName(QStringLiteral("currentFileTile"));
            fields->addWidget(tile);
        }
    }
    // Called after _type may have been taken from the record, so when editing the dropdown opens
    // on the stored type.
    _typeBox->setItems(TypeLabels, int(_type));
    fitLines(_description);

    // The text starts empty; _showPicked sets it at the end of the constructor.
    _pickButton = _buttonStyles.addRightIcon(QString(), QStringLiteral("upload"), [this] { _pickFile(); });
    _pickButton->setObjectName(QStringLiteral("pickFileButton"));
    fields->addWidget(_pickButton, 0, Qt::AlignHCenter);
    fields->addSpacing(32);
    StyledButton::Look submitLook;
    submitLook.background = Violet;
    submitLook.radius = 10;
    submitLook.text = _fontStyles.labelSemiBold16();
    submitLook.text.color = Qt::white;
    submitLook.fixedSize = QSize(240, 48);
    auto *submit = new StyledButton(isEditing() ? EditText : AddText, submitLook, _form->body()->form());
    submit->setObjectName(QStringLiteral("submitButton"));
    submit->setCursor(Qt::PointingHandCursor);
    // The click goes through _form's save, not through a save of this page's own.
    connect(submit, &QAbstractButton::clicked, _form, [this] { _form->save(); });
    fields->addWidget(submit, 0, Qt::AlignHCenter);
    _showPicked();
}

QWidget *ClassFileFormPage::_decoration(const QString &label, QWidget *editor, QLabel *error)
{
    // Makes one column holding a caption, a rounded frame around the editor, and an error label.
    // The editor and the error label are moved into it, and the holder is returned for the caller
    // to place.
    auto *holder = new QWidget(_form->body()->form());
    auto *column = BoxLayouts::column(holder, 4);
    auto *caption = plainLabel(label, _fontStyles.bodySmallRegular12(Violet), holder);
    column->addWidget(caption);
    auto *frame = new QFrame(holder);
    frame->setObjectName(QStringLiteral("fieldFrame"));
    frame->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#fieldFrame"), 8, Palette::DisabledLine));
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(12, 6, 12, 6);
    editor->setParent(frame);
    // The caption over the box is the field's name for a screen reader too.
    editor->setAccessibleName(label);
    caption->setBuddy(editor);
    editor->setStyleSheet(StyleSheet::flat());
    FontStyles::style(FontStyles::Regular, 14, Charcoal).applyTo(editor);
    inside->addWidget(editor);
    column->addWidget(frame);
    error->setParent(holder);
    // Plain text, so the message is never read as rich text.
    error->setTextFormat(Qt::PlainText);
    _fontStyles.labelSmallBold10(ErrorRed).applyTo(error);
    // Stays hidden until _check finds the field blank.
    error->hide();
    column->addWidget(error);
    return holder;
}

QString ClassFileFormPage::downloadPath(int classId, int classFileId)
{
    // For example, class 7 and file 42 give /api/portal/classes/7/files/42/download.
    return QStringLiteral("/api/portal/classes/%1/files/%2/download").arg(classId).arg(classFileId);
}

Json ClassFileFormPage::tileEntry(const ClassFileList &file, int classId)
{
    // Starts from the record's JSON, then overwrites "fileName" with the stored name and "file"
    // with the download path built from the ids.
    Json entry = file.toJson();
    entry["fileName"] = JsonText::toStd(file.file);
    entry["file"] = JsonText::toStd(downloadPath(classId, file.classFileId));
    return entry;
}

void ClassFileFormPage::_showPicked()
{
    // A picked file shows its name. With nothing picked, the label offers to replace the file when
    // editing and to pick one when adding.
    _pickButton->setText(_picked ? BidiText::fileName(_picked->name) : isEditing() ? ReplaceText : PickText);
}

QCoro::Task<> ClassFileFormPage::_pickFile()
{
    // The guard is checked after the picker returns, because the page may be gone by then. A
    // cancelled pick leaves any earlier choice in place.
    const PageGuard guard(this);
    FilePicker::Request request;
    request.title = PickText;
    request.extensions = Extensions;
    std::optional<PickedFile> picked = co_await GuardedFilePick::pick(this, request);
    if (!guard || !picked)
        co_return;
    _picked = std::move(*picked);
    _showPicked();
}

// Both checks at each press; a message stays until the next one.
bool ClassFileFormPage::_check()
{
    const bool titled = !TypedText::isBlank(_title->text());
    const bool described = !TypedText::isBlank(_description->toPlainText());
    // The texts are set on every check and only visibility changes, so a message disappears at the
    // next press once its field is filled.
    _titleError->setText(TitleError);
    _titleError->setVisible(!titled);
    _descriptionError->setText(DescriptionError);
    _descriptionError->setVisible(!described);
    if (!titled || !described)
        return false;
    // An edit may keep its stored file. An add with no picked file goes to RecordForm::refuse with
    // the no-file text, and the check returns whatever that call returns.
    return isEditing() || _picked || RecordForm::refuse(NoFileText, nullptr, this);
}

MultipartBody ClassFileFormPage::_upload() const
{
    // Every field sits under Items[0], one item per request. Title and description are sent
    // trimmed, and the type is sent as the enum's number.
    TextFields fields;
    fields.append({QStringLiteral("Items[0].ClassId"), QString::number(classId)});
    fields.append({QStringLiteral("Items[0].ClassFileType"), QString::number(int(_type))});
    fields.append({QStringLiteral("Items[0].Title"), _title->text().trimmed()});
    fields.append({QStringLiteral("Items[0].Description"), _description->toPlainText().trimmed()});
    QList<MultipartFileData> files;
    if (_picked) {
        // The road reads the file from its path as it sends; one it cannot open stops the
        // save before anything goes out.
        MultipartFileData part;
        part.fieldName = QStringLiteral("Items[0].File");
        part.file = _picked->path;
        part.fileName = _picked->name;
        files.append(part);
    }
    // Only an edit sends the record's id and says whether its file is replaced; an add sends
    // neither field.
    if (isEditing()) {
        fields.append({QStringLiteral("Items[0].ClassFileId"), QString::number(classFile->classFileId)});
        // "true" exactly when the file part travels with it.
        fields.append({QStringLiteral("Items[0].ChangeFile"),
                       files.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")});
    }
    // The body carries the text fields and either no file part or one.
    return MultipartBody{fields, files};
}
