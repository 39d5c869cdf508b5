#include "Activity/ClassFileFormPage.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "Component/AppBarWidget.h"
#include "Component/BidiText.h"
#include "Component/FormBody.h"
#include "Component/LabeledDropdown.h"
#include "Component/LearningFileTile.h"
#include "Component/Palette.h"
#include "Component/RecordWrite.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
using Palette::Violet;
using Palette::ErrorRed;
using Palette::Charcoal;

// The description is two lines high and grows with its text up to four.
void fitLines(QPlainTextEdit *edit)
{
    int lines = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 2, 4);
    const QFontMetrics metrics(edit->font());
    const int frame = int(edit->document()->documentMargin() * 2) + edit->contentsMargins().top() +
                      edit->contentsMargins().bottom();
    edit->setFixedHeight(lines * metrics.lineSpacing() + frame);
}
} // namespace

ClassFileFormPage::ClassFileFormPage(int classId, std::optional<ClassFileList> classFile, QWidget *parent)
    : QWidget(parent), classId(classId), classFile(std::move(classFile))
{
    setObjectName(QStringLiteral("ClassFileFormPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppBarWidget::Inputs bar;
    bar.title = AppTitle;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true; // shown without an action
    // Leaving while a save runs lets the request finish unseen.
    bar.onBack = [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->close(this);
    };
    column->addWidget(new AppBarWidget(bar, this));

    _body = new FormBody(this);
    column->addWidget(_body, 1);
    QVBoxLayout *fields = _body->column();
    fields->setSpacing(16);

    _title = new QLineEdit;
    _title->setObjectName(QStringLiteral("titleField"));
    _titleError = new QLabel;
    _titleError->setObjectName(QStringLiteral("titleError"));
    fields->addWidget(_decoration(TitleLabel, _title, _titleError));

    LabeledDropdown::Inputs typeInputs;
    typeInputs.label = TypeLabel;
    typeInputs.onChosen = [this](int index) { _type = index == 1 ? ClassFileType::train : ClassFileType::homework; };
    _typeBox = new LabeledDropdown(typeInputs, _body->form());
    _typeBox->setObjectName(QStringLiteral("typeDropdown"));
    fields->addWidget(_typeBox);

    _description = new QPlainTextEdit;
    _description->setObjectName(QStringLiteral("descriptionField"));
    _description->setTabChangesFocus(true);
    BidiText::startLinesAtRight(_description);
    _description->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _descriptionError = new QLabel;
    _descriptionError->setObjectName(QStringLiteral("descriptionError"));
    fields->addWidget(_decoration(DescriptionLabel, _description, _descriptionError));
    connect(_description, &QPlainTextEdit::textChanged, this, [this] { fitLines(_description); });

    if (this->classFile) {
        _title->setText(this->classFile->title);
        _description->setPlainText(this->classFile->description);
        _type = this->classFile->classFileType;
        if (!this->classFile->file.isEmpty()) {
            auto *tile = new LearningFileTile(tileEntry(*this->classFile, classId), _body->form());
            tile->setObjectName(QStringLiteral("currentFileTile"));
            fields->addWidget(tile);
        }
    }
    _typeBox->setItems(TypeLabels, int(_type));
    fitLines(_description);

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
    _submitButton = new StyledButton(isEditing() ? EditText : AddText, submitLook, _body->form());
    _submitButton->setObjectName(QStringLiteral("submitButton"));
    _submitButton->setCursor(Qt::PointingHandCursor);
    connect(_submitButton, &QAbstractButton::clicked, this, [this] { _submit(); });
    fields->addWidget(_submitButton, 0, Qt::AlignHCenter);
    fields->addStretch(1);
    rebuild();
}

QWidget *ClassFileFormPage::_decoration(const QString &label, QWidget *editor, QLabel *error)
{
    auto *holder = new QWidget(_body->form());
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label, holder);
    caption->setTextFormat(Qt::PlainText);
    _fontStyles.bodySmallRegular12(Violet).applyTo(caption);
    column->addWidget(caption);
    auto *frame = new QFrame(holder);
    frame->setObjectName(QStringLiteral("fieldFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#fieldFrame { background: white; border: 1px solid #BDBDBD;"
                                        " border-radius: 8px; }"));
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(12, 6, 12, 6);
    editor->setParent(frame);
    editor->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    FontStyles::style(FontStyles::Regular, 14, Charcoal).applyTo(editor);
    inside->addWidget(editor);
    column->addWidget(frame);
    error->setParent(holder);
    error->setTextFormat(Qt::PlainText);
    _fontStyles.labelSmallBold10(ErrorRed).applyTo(error);
    error->hide();
    column->addWidget(error);
    return holder;
}

QString ClassFileFormPage::downloadPath(int classId, int classFileId)
{
    return QStringLiteral("/api/portal/classes/%1/files/%2/download").arg(classId).arg(classFileId);
}

Json ClassFileFormPage::tileEntry(const ClassFileList &file, int classId)
{
    Json entry = file.toJson();
    entry["fileName"] = JsonText::toStd(file.file);
    entry["file"] = JsonText::toStd(downloadPath(classId, file.classFileId));
    return entry;
}

void ClassFileFormPage::rebuild()
{
    _body->setLoading(_loading);
    _pickButton->setText(_picked ? _picked->name : isEditing() ? ReplaceText : PickText);
}

void ClassFileFormPage::_toggleLoading(bool value)
{
    _loading = value;
    rebuild();
}

QCoro::Task<> ClassFileFormPage::_pickFile()
{
    const PageGuard guard(this);
    FilePicker::Request request;
    request.title = PickText;
    request.extensions = Extensions;
    std::optional<PickedFile> picked;
    try {
        picked = co_await FilePicker::instance().pickFile(this, request);
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        ShowToastError::showError(e, this);
        co_return;
    }
    if (!guard || !picked)
        co_return;
    _picked = std::move(*picked);
    rebuild();
}

QCoro::Task<> ClassFileFormPage::_submit()
{
    const PageGuard guard(this);
    if (_loading)
        co_return;
    // Both checks at each press; a message stays until the next one.
    const QString title = _title->text().trimmed();
    const QString description = _description->toPlainText().trimmed();
    _titleError->setText(TitleError);
    _titleError->setVisible(title.isEmpty());
    _descriptionError->setText(DescriptionError);
    _descriptionError->setVisible(description.isEmpty());
    if (title.isEmpty() || description.isEmpty())
        co_return;
    if (!isEditing() && !_picked) {
        ShowToastError::showUnSuccess(NoFileText, this);
        co_return;
    }

    TextFields fields;
    fields.append({QStringLiteral("Items[0].ClassId"), QString::number(classId)});
    fields.append({QStringLiteral("Items[0].ClassFileType"), QString::number(int(_type))});
    fields.append({QStringLiteral("Items[0].Title"), title});
    fields.append({QStringLiteral("Items[0].Description"), description});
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
    if (isEditing()) {
        fields.append({QStringLiteral("Items[0].ClassFileId"), QString::number(classFile->classFileId)});
        // "true" exactly when the file part travels with it.
        fields.append({QStringLiteral("Items[0].ChangeFile"), files.isEmpty() ? QStringLiteral("false")
                                                                              : QStringLiteral("true")});
    }
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::ClassFilesPath + (isEditing() ? QStringLiteral("update")
                                                                             : QStringLiteral("add"));
    save.verb = isEditing() ? RecordWrite::Verb::Put : RecordWrite::Verb::Post;
    save.multipart = MultipartBody{fields, files};
    save.successText = isEditing() ? EditedText : AddedText;
    save.fallbackText = FailedText;
    save.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&ClassFileFormPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
