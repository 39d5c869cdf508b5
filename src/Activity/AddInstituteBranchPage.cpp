#include "Activity/AddInstituteBranchPage.h"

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

const QString Title = QStringLiteral("وسک موسسه");
const QString SaveText = QStringLiteral("ذخیره");

struct BranchFormParts {
    std::array<InputStyles *, 4> fields;
    FormBody *body;
};

// The form both pages show: the bar, the four fields in order, the save button. Each field
// writes into `texts` (the page's own) and starts from what is there.
BranchFormParts buildBranchForm(QWidget *page, const BranchFormWording &wording, BranchFormTexts *texts,
                                std::function<void()> onSave, const ButtonStyles &buttons)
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
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    };
    column->addWidget(new AppBarWidget(bar, page));

    auto *body = new FormBody(page);
    column->addWidget(body, 1);

    struct FieldRow {
        const char *objectName;
        QString label;
        QString errorText;
        KeyboardKind keyboard;
        QString *text;
    };
    const std::array<FieldRow, 4> rows{{
        {"branchNameField", QStringLiteral("نام شعبه"), QStringLiteral("نام شعبه را وارد کنید"), KeyboardKind::text,
         &texts->name},
        {"branchAddressField", QStringLiteral("آدرس"), QStringLiteral("آدرس را وارد کنید"), KeyboardKind::text,
         &texts->address},
        {"branchPhoneField", QStringLiteral("تلفن"), wording.phoneError, KeyboardKind::phone, &texts->phone},
        {"branchPostalCodeField", QStringLiteral("کد پستی"), QStringLiteral("کد پستی را وارد کنید"),
         KeyboardKind::number, &texts->codePosti},
    }};
    BranchFormParts parts{{}, body};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FieldRow &row = rows[i];
        InputStyles::Inputs inputs;
        inputs.label = row.label;
        inputs.errorText = row.errorText;
        inputs.keyboardType = row.keyboard;
        inputs.initialValue = *row.text;
        QString *text = row.text;
        inputs.onChanged = [text](const QString &value) { *text = value; };
        auto *field = new InputStyles(inputs, body->form());
        field->setObjectName(QString::fromLatin1(row.objectName));
        body->column()->addSpacing(i == 0 ? 16 : 32);
        body->column()->addWidget(field);
        parts.fields[i] = field;
    }
    body->column()->addSpacing(32);
    auto *save = buttons.save(SaveText, std::move(onSave));
    save->setObjectName(QStringLiteral("saveButton"));
    body->column()->addWidget(save, 0, Qt::AlignHCenter);
    body->column()->addStretch(1);
    return parts;
}

// The four checks in field order; the first failure is toasted and marked under its field.
bool validateBranchForm(const BranchFormTexts &texts, const BranchFormWording &wording,
                        const std::array<InputStyles *, 4> &fields, QWidget *context)
{
    return requireText(texts.name, QStringLiteral("لطفاً نام شعبه را وارد کنید"), fields[0], context) &&
           requireText(texts.address, QStringLiteral("لطفاً آدرس را وارد کنید"), fields[1], context) &&
           requireText(texts.phone, wording.phoneMissing, fields[2], context) &&
           requireText(texts.codePosti, QStringLiteral("لطفاً کد پستی را وارد کنید"), fields[3], context);
}

// The texts of a record, trimmed, after the key(s) that say which branch.
void putTexts(Json &record, const BranchFormTexts &texts)
{
    record["name"] = JsonText::toStd(texts.name.trimmed());
    record["address"] = JsonText::toStd(texts.address.trimmed());
    record["phone"] = JsonText::toStd(texts.phone.trimmed());
    record["codePosti"] = JsonText::toStd(texts.codePosti.trimmed());
}

} // namespace

AddInstituteBranchPage::AddInstituteBranchPage(int instituteId, QWidget *parent)
    : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("AddInstituteBranchPage"));
    const BranchFormParts parts = buildBranchForm(this, Wording, &_texts, [this] { add(); }, _buttonStyles);
    _fields = parts.fields;
    _body = parts.body;
}

bool AddInstituteBranchPage::_validateForm() { return validateBranchForm(_texts, Wording, _fields, this); }

void AddInstituteBranchPage::toggle(bool value)
{
    _loading = value;
    _body->setLoading(value);
}

QCoro::Task<> AddInstituteBranchPage::add()
{
    const PageGuard guard(this);
    if (_loading || !_validateForm())
        co_return;
    Json record = Json::object();
    record["InstituteId"] = instituteId;
    putTexts(record, _texts);
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("add");
    save.verb = RecordWrite::Verb::Post;
    save.body = ItemsEnvelope::of(record);
    save.successText = AddedText;
    save.fallbackText = AddFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&AddInstituteBranchPage::toggle);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}

EditInstituteBranchPage::EditInstituteBranchPage(InstituteBranchList branch, QWidget *parent)
    : QWidget(parent), branch(std::move(branch)),
      _texts{this->branch.name, this->branch.address, this->branch.phone, this->branch.codePosti}
{
    setObjectName(QStringLiteral("EditInstituteBranchPage"));
    const BranchFormParts parts = buildBranchForm(this, Wording, &_texts, [this] { _edit(); }, _buttonStyles);
    _fields = parts.fields;
    _body = parts.body;
}

bool EditInstituteBranchPage::_validateForm() { return validateBranchForm(_texts, Wording, _fields, this); }

void EditInstituteBranchPage::_toggleLoading(bool value)
{
    _loading = value;
    _body->setLoading(value);
}

QCoro::Task<> EditInstituteBranchPage::_edit()
{
    const PageGuard guard(this);
    // A second press while the update runs would send it twice.
    if (_loading || !_validateForm())
        co_return;
    Json record = Json::object();
    record["instituteBranchId"] = branch.instituteBranchId;
    putTexts(record, _texts);
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("update");
    save.verb = RecordWrite::Verb::Put;
    save.body = ItemsEnvelope::of(record);
    save.successText = EditedText;
    save.fallbackText = EditFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&EditInstituteBranchPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
