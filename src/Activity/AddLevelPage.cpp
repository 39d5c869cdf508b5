#include "Activity/AddLevelPage.h"

#include <QVBoxLayout>

#include "Component/AppBarWidget.h"
#include "Component/FormBody.h"
#include "Component/InputStyles.h"
#include "Component/RecordWrite.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
struct LevelFormParts {
    InputStyles *field;
    FormBody *body;
};

// The one-field form both pages show: the bar, the name field 32 below the top, the save button
// 32 below it.
LevelFormParts buildLevelForm(QWidget *page, const QString &title, const QString &saveText, const QString &name,
                              std::function<void(const QString &)> onChanged, std::function<void()> onSave,
                              const ButtonStyles &buttons)
{
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(true);
    QPalette background = page->palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    page->setPalette(background);

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppBarWidget::Inputs bar;
    bar.title = title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = false;
    bar.onProfile = [] {};
    bar.onBack = [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    };
    column->addWidget(new AppBarWidget(bar, page));

    auto *body = new FormBody(page);
    column->addWidget(body, 1);
    InputStyles::Inputs inputs;
    inputs.label = AddLevelPage::NameLabel;
    inputs.errorText = AddLevelPage::NameError;
    inputs.keyboardType = KeyboardKind::text;
    inputs.initialValue = name;
    inputs.onChanged = std::move(onChanged);
    auto *field = new InputStyles(inputs, body->form());
    field->setObjectName(QStringLiteral("levelNameField"));
    body->column()->addSpacing(32);
    body->column()->addWidget(field);
    body->column()->addSpacing(32);
    auto *save = buttons.save(saveText, std::move(onSave));
    save->setObjectName(QStringLiteral("saveButton"));
    body->column()->addWidget(save, 0, Qt::AlignHCenter);
    body->column()->addStretch(1);
    return {field, body};
}
} // namespace

AddLevelPage::AddLevelPage(int instituteId, QWidget *parent) : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("AddLevelPage"));
    const LevelFormParts parts = buildLevelForm(
        this, Title, SaveText, _name, [this](const QString &text) { _name = text; }, [this] { _addLevel(); },
        _buttonStyles);
    _nameField = parts.field;
    _body = parts.body;
}

bool AddLevelPage::_validateForm(const QString &name, InputStyles *field, QWidget *context)
{
    return requireText(name, NameMissingText, field, context);
}

void AddLevelPage::_toggleLoading(bool value)
{
    _loading = value;
    _body->setLoading(value);
}

QCoro::Task<> AddLevelPage::_addLevel()
{
    const PageGuard guard(this);
    if (_loading || !_validateForm(_name, _nameField, this))
        co_return;
    Json record = Json::object();
    record["instituteId"] = instituteId;
    record["name"] = JsonText::toStd(_name.trimmed());
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("add");
    save.verb = RecordWrite::Verb::Post;
    save.body = ItemsEnvelope::of(record);
    save.successText = AddedText;
    save.fallbackText = AddFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&AddLevelPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    // By identity: whatever may lie on top now, this form is the one that closes.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}

EditLevelPage::EditLevelPage(LevelList level, QWidget *parent)
    : QWidget(parent), level(std::move(level)), _name(this->level.name)
{
    setObjectName(QStringLiteral("EditLevelPage"));
    const LevelFormParts parts = buildLevelForm(
        this, Title, SaveText, _name, [this](const QString &text) { _name = text; }, [this] { _editLevel(); },
        _buttonStyles);
    _nameField = parts.field;
    _body = parts.body;
}

void EditLevelPage::_toggleLoading(bool value)
{
    _loading = value;
    _body->setLoading(value);
}

QCoro::Task<> EditLevelPage::_editLevel()
{
    const PageGuard guard(this);
    if (_loading || !AddLevelPage::_validateForm(_name, _nameField, this))
        co_return;
    Json record = Json::object();
    record["levelId"] = level.levelId;
    record["instituteId"] = level.instituteId;
    record["name"] = JsonText::toStd(_name.trimmed());
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("update");
    save.verb = RecordWrite::Verb::Put;
    save.body = ItemsEnvelope::of(record);
    save.successText = EditedText;
    save.fallbackText = EditFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&EditLevelPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    // By identity: whatever may lie on top now, this form is the one that closes.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
