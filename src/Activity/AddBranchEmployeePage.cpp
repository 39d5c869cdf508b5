/*
 * Builds the staff-account form of one branch and sends it to the server. The constructor lays out
 * five outlined fields and a save button inside a scrolled card, and pressing Enter in any field
 * or clicking the button calls save(). save() checks the typed values and marks the page as
 * saving. It then posts the body from _body() to one of two branch-admin paths, picked from the
 * preferences store. The page closes through the navigator with true only when the server answered
 * with success and a JSON body; the saving flag kept by _setSaving blocks a second request while
 * one is pending.
 */
#include "Activity/AddBranchEmployeePage.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FirstFieldFocus.h"
#include "Component/InputStyles.h"
#include "Component/OutlinedField.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Message/RequestFailure.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/AppPreferences.h"
#include "Server/BranchAdminApi.h"
#include "Platform/TypedText.h"

namespace {
using Palette::Charcoal;
using Palette::Muted;
using Palette::Violet;
} // namespace

AddBranchEmployeePage::AddBranchEmployeePage(int branchId, QString branchName, QWidget *parent)
    : QWidget(parent), branchId(branchId), branchName(std::move(branchName))
{
    focusFirstFieldWhenShown(this);
    // The bar's profile action does nothing on this page.
    const PageFrame page(
        this, {.objectName = QStringLiteral("AddBranchEmployeePage"), .bar = {.onProfile = [] {}, .title = AppTitle}});

    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(16, 16, 16, 16);
    QScrollArea *scroll = page.addScrollBody(holder, QStringLiteral("employeeFormScroll"));
    // Neither the holder nor the viewport fills its background, so whatever lies behind the scroll
    // area shows around the card.
    scroll->viewport()->setAutoFillBackground(false);

    auto *card = new QFrame(holder);
    card->setObjectName(QStringLiteral("employeeFormCard"));
    card->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#employeeFormCard"), 16));
    holderColumn->addWidget(card);
    // The stretch under the card keeps it at the top when the form is shorter than the view.
    holderColumn->addStretch(1);
    auto *form = BoxLayouts::column(card, 14, {16, 20, 16, 20});

    auto *heading = plainLabel(Heading, _fontStyles.titleBold18(Violet), card);
    form->addWidget(heading);
    // this->branchName, not the parameter: the parameter was moved into the member in the
    // initializer list and must not be read again.
    auto *branchLine =
        plainLabel(QStringLiteral("شعبه ") + this->branchName, _fontStyles.bodyRegular14(Muted), card, "branchLine");
    form->addWidget(branchLine);

    // Each field gets its object name, has its typed-text controls dropped, takes the body font
    // and gets its outline from dec(); the fields stack in the card's column in the order they are
    // made.
    const auto field = [this, card, form](const char *name, const QString &label, const QString &icon) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        TypedText::dropControls(edit);
        _fontStyles.bodyRegular14(Charcoal).applyTo(edit);
        form->addWidget(dec(edit, label, icon, card));
        // Enter in any field saves, as the button does; save() refuses while one is on its way.
        connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
        return edit;
    };
    _name = field("firstNameField", QStringLiteral("نام"), QStringLiteral("person-outline"));
    _lastName = field("lastNameField", QStringLiteral("نام خانوادگی"), QStringLiteral("badge"));
    _userName = field("userNameField", QStringLiteral("نام کاربری"), QStringLiteral("account-circle"));
    // The label states the six-character minimum that save() enforces.
    _password = field("passwordField", QStringLiteral("رمز عبور حداقل ۶ کاراکتر"), QStringLiteral("lock"));
    _password->setEchoMode(QLineEdit::Password);
    // These hints ask the input method not to predict, capitalize or keep what is typed into the
    // password.
    _password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    _mobile = field("mobileField", QStringLiteral("شماره موبایل (اختیاری)"), QStringLiteral("phone"));
    // The mobile field asks for a dialpad-style keyboard, but it stays optional and any text
    // passes.
    _mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    StyledButton::Look look;
    look.background = Violet;
    look.radius = 12;
    look.text = _fontStyles.bodyBold14(Qt::white);
    look.image = Icons::pixmap(QStringLiteral("person-add"), 20, Qt::white, 2.0);
    look.imageSize = 20;
    // The button starts with SaveText; _setSaving swaps it to SavingText and disables it for the
    // length of a request.
    _saveButton = new StyledButton(SaveText, look, card);
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    _saveButton->setFixedHeight(52);
    _saveButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_saveButton, &QAbstractButton::clicked, this, [this] { save(); });
    form->addSpacing(6);
    form->addWidget(_saveButton);
}

OutlinedField *AddBranchEmployeePage::dec(QLineEdit *field, const QString &label, const QString &icon, QWidget *parent)
{
    // The label stays visible once the field is filled, so a filled form still says which is which.
    auto *outline = new OutlinedField(field, parent);
    // For example, "firstNameField" gives an outline named "firstNameFieldOutline".
    outline->setObjectName(field->objectName() + QStringLiteral("Outline"));
    outline->setLabel(label);
    outline->setRadius(14);
    outline->setLeadingIcon(icon);
    // The field's own frame is off because the outline draws the border.
    field->setFrame(false);
    field->setStyleSheet(
        StyleSheet::framedEditor(QStringLiteral("QLineEdit")).passwordCharacter(InputStyles::PasswordMask));
    return outline;
}

Json AddBranchEmployeePage::_body() const
{
    // Besides the typed values, codemeli is always sent empty and code is always 1. The mobile is
    // sent even when nothing was typed, as an empty string after trimming.
    Json body = Json::object();
    body["instituteBranchId"] = branchId;
    body["name"] = JsonText::toStd(_name->text().trimmed());
    body["lastName"] = JsonText::toStd(_lastName->text().trimmed());
    body["userName"] = JsonText::toStd(_userName->text().trimmed());
    // As typed: the password is the one the user will sign in with.
    body["password"] = JsonText::toStd(_password->text());
    body["mobile"] = JsonText::toStd(_mobile->text().trimmed());
    body["codemeli"] = "";
    body["code"] = 1;
    return body;
}

void AddBranchEmployeePage::_setSaving(bool saving)
{
    // The flag and the button change together, so a disabled button always reads SavingText.
    _saving = saving;
    _saveButton->setText(saving ? SavingText : SaveText);
    _saveButton->setEnabled(!saving);
}

QCoro::Task<> AddBranchEmployeePage::save()
{
    // After each await, the guard tells whether the page still exists; nothing of the page is
    // touched once it is gone.
    const PageGuard guard(this);
    if (_saving)
        co_return;
    // Name, last name and user name must hold more than blanks. The password is measured as typed,
    // so six spaces pass and five letters fail. The mobile is not checked at all.
    if (TypedText::isBlank(_name->text()) || TypedText::isBlank(_lastName->text()) ||
        TypedText::isBlank(_userName->text()) || _password->text().size() < 6) {
        ShowToastError::showUnSuccess(IncompleteText, this);
        co_return;
    }
    _setSaving(true);

    bool created = false;
    try {
        // Who is signed in may have changed since the page opened: read at every save. A store
        // that cannot be read counts as absent.
        bool branchAdmin = false;
        try {
            branchAdmin = AppPreferences::instance().getBool(PrefKeys::IsBranchAdmin).value_or(false);
        } catch (const std::exception &) {
        }
        // EmployeesPath when the signed-in user is a branch administrator, CreatePath otherwise.
        const QString path = branchAdmin ? BranchAdminApi::EmployeesPath : BranchAdminApi::CreatePath;
        const Json body = _body();
        const BranchAdminApi::Answer answer = co_await BranchAdminApi::post(path, body);
        if (!guard)
            co_return;
        // Judged by the status; a 401 here is a refusal like any other and keeps the session.
        if (!answer.succeeded())
            throw RequestFailure(BranchAdminApi::refusalText(answer, SaveFailedText));
        // Any JSON answer is the server's yes; a body that is not JSON is not.
        (void)JsonText::parse(answer.body);
        created = true;
    } catch (const std::exception &e) {
        // A refusal, a failed request and a body that is not JSON all land here; the toast appears
        // only while the page is still shown.
        ShowToastError::showErrorIfShown(e, guard);
    }
    if (!guard)
        co_return;
    // The button is reset on failure too, so the user can correct the form and try again; on
    // success it is reset just before the page closes.
    _setSaving(false);
    if (created) {
        // Without a navigator the page stays open with the form still filled.
        if (Navigator *navigator = navigatorKey())
            navigator->close(this, true);
    }
}
