/*
 * Lets the signed-in user change their password with three obscured fields, a show/hide toggle and
 * a full-width save button. The flags _obscure and _saving decide the whole look, and
 * applyFieldLook is where they are turned into the fields, the toggle and the save face;
 * toggleObscure and setSaving change a flag and call it. save checks the input locally, posts the
 * current and new passwords, and on success closes the page with true as its result. A failed
 * request or an explicit refusal clears the saving state and keeps the page open. While saving,
 * back does nothing.
 */
#include "Activity/ChangePasswordPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FirstFieldFocus.h"
#include "Component/FontStyles.h"
#include "Component/InputStyles.h"
#include "Component/PageFrame.h"
#include "Component/SaveFace.h"
#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Server/VerificationRequest.h"

namespace {
using Palette::Teal;

// Fields start with a label and hidden text only; applyFieldLook later replaces their inputs with
// the full set.
InputStyles *passwordField(const char *name, const QString &label, QWidget *parent)
{
    InputStyles::Inputs inputs;
    inputs.label = label;
    inputs.obscureText = true;
    auto *field = new InputStyles(inputs, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// What the answer says in its text form: a string as it is, any other value as JSON, nothing
// for none or null.
std::optional<QString> messageOf(const Json &answer)
{
    // Nothing for a non-object answer; a number 5 comes back as "5" and an object as its JSON
    // text.
    if (!answer.is_object())
        return std::nullopt;
    const auto found = answer.find("message");
    if (found == answer.end() || found->is_null())
        return std::nullopt;
    if (found->is_string())
        return JsonText::fromStd(found->get<std::string>());
    return QString::fromUtf8(JsonText::dump(*found));
}
} // namespace

ChangePasswordPage::ChangePasswordPage(QWidget *parent) : QWidget(parent)
{
    focusFirstFieldWhenShown(this);
    // The bar's back goes through _back, so it is refused while saving like any other back.
    const PageFrame frame(this, {.objectName = QStringLiteral("ChangePasswordPage"),
                                 .bar = {.onBack = [this] { _back(); }, .title = Title, .showProfile = false}});
    auto *body = new QWidget;
    auto *column = BoxLayouts::column(body, 14);
    frame.addScrollBody(PageFrame::centred(body, 520, {16, 24, 16, 24}));

    const FontStyles fonts;
    auto *icon = new QLabel(body);
    icon->setPixmap(Icons::pixmap(QStringLiteral("lock"), 64, Teal, 2.0));
    icon->setFixedSize(64, 64);
    icon->setScaledContents(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *intro = new QLabel(QStringLiteral("برای تغییر رمز عبور، رمز فعلی و رمز جدید را وارد کنید."), body);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    fonts.bodyRegular14(Palette::Slate).applyTo(intro);
    column->addWidget(intro);

    _current = passwordField("currentPasswordField", QStringLiteral("رمز فعلی"), body);
    _new = passwordField("newPasswordField", QStringLiteral("رمز جدید (حداقل ۶ کاراکتر)"), body);
    _repeat = passwordField("repeatPasswordField", QStringLiteral("تکرار رمز جدید"), body);
    for (InputStyles *field : {_current, _new, _repeat})
        column->addWidget(field);
    // Return moves from current to new to repeat, and Return in the repeat field saves.
    connect(_current->lineEdit(), &QLineEdit::returnPressed, this, [this] { _new->lineEdit()->setFocus(); });
    connect(_new->lineEdit(), &QLineEdit::returnPressed, this, [this] { _repeat->lineEdit()->setFocus(); });
    connect(_repeat->lineEdit(), &QLineEdit::returnPressed, this, [this] { save(); });

    _toggle = new QPushButton(body);
    _toggle->setObjectName(QStringLiteral("obscureToggle"));
    _toggle->setFlat(true);
    // Its eye stays beside its label however wide a layout makes it.
    _toggle->setStyleSheet(StyleSheet(QStringLiteral("QPushButton")).iconBesideLabel());
    _toggle->setCursor(Qt::PointingHandCursor);
    fonts.bodySemiBold14().applyTo(_toggle);
    connect(_toggle, &QPushButton::clicked, this, [this] { toggleObscure(); });
    column->addWidget(_toggle, 0, Qt::AlignLeading);

    const ButtonStyles buttons;
    _saveButton = buttons.save(SaveText, [this] { save(); });
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    // Across the column, 52 high, in place of the save look's fixed 176 by 48 (which stood at
    // the left edge of the column).
    _saveButton->setMinimumSize(0, 52);
    _saveButton->setMaximumSize(QWIDGETSIZE_MAX, 52);
    _saveButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's face while saving: a small circle over it in place of the text.
    _saveFace = SaveFace::around(_saveButton, body);
    // As high as the button, so the face keeps one height whichever of its two pages shows.
    _saveFace->setFixedHeight(52);
    column->addWidget(_saveFace);
    column->addStretch(1);

    // Called once at the end of construction so the fields get their icon and input hints before
    // the page is first shown.
    applyFieldLook();
}

void ChangePasswordPage::_message(const QString &text)
{
    ShowToastError::showUnSuccess(text, this);
}

void ChangePasswordPage::applyFieldLook()
{
    for (InputStyles *field : {_current, _new, _repeat}) {
        InputStyles::Inputs inputs;
        // setInputs replaces every input, so each field's label is given again, with the same
        // texts as at construction.
        inputs.label = field == _current ? QStringLiteral("رمز فعلی")
                       : field == _new   ? QStringLiteral("رمز جدید (حداقل ۶ کاراکتر)")
                                         : QStringLiteral("تکرار رمز جدید");
        inputs.obscureText = _obscure;
        inputs.icon = QStringLiteral("lock");
        // The typed text is carried over, so showing or hiding the passwords keeps what was
        // entered.
        inputs.initialValue = field->text();
        field->setInputs(inputs);
        // Qt passes no autofill hints to the system; these keep the text out of predictions
        // and history whether it is shown or hidden.
        field->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                               Qt::ImhNoAutoUppercase);
        field->setEnabled(!_saving);
    }
    // The toggle names what a press does: while the text is hidden it offers to show it.
    _toggle->setText(_obscure ? ShowText : HideText);
    _toggle->setIcon(Icons::icon(_obscure ? QStringLiteral("eye") : QStringLiteral("eye-off"), 20, Teal));
    _toggle->setEnabled(!_saving);
    _saveButton->setEnabled(!_saving);
    // Page 1 of the face is the saving circle, page 0 the plain button.
    _saveFace->setCurrentIndex(_saving ? 1 : 0);
}

void ChangePasswordPage::toggleObscure()
{
    // The button is disabled while saving, but a direct call is refused here too.
    if (_saving)
        return;
    _obscure = !_obscure;
    applyFieldLook();
}

void ChangePasswordPage::setSaving(bool saving)
{
    _saving = saving;
    applyFieldLook();
}

void ChangePasswordPage::_back()
{
    if (_saving)
        return;
    // With no navigator the page stays open.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this);
}

bool ChangePasswordPage::handleBackRequest()
{
    // While saving the request is refused; otherwise the page goes as any other.
    if (_saving)
        return true;
    _back();
    return true;
}

QCoro::Task<> ChangePasswordPage::save()
{
    const PageGuard guard(this);
    // A second press while a save is running returns here, so one change is sent at a time.
    if (_saving)
        co_return;
    const QString current = _current->text();
    const QString newPassword = _new->text();
    // The current password is only checked for being present; the new one and its repeat are
    // checked by the rule shared with recovery.
    if (current.isEmpty()) {
        _message(CurrentMissingText);
        co_return;
    }
    // The rule every new password meets, as the password recovery checks it.
    if (const std::optional<QString> problem = Verification::newPasswordProblem(newPassword, _repeat->text())) {
        _message(*problem);
        co_return;
    }
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Fields, toggle and button are disabled before the request starts, so nothing changes under
    // it.
    setSaving(true);

    Json body = Json::object();
    body["currentPassword"] = JsonText::toStd(current);
    body["newPassword"] = JsonText::toStd(newPassword);
    JsonHttpClient client(Addresses::BaseUrl + Path, [](bool) {});
    std::optional<Json> answer;
    try {
        answer = co_await client.sendJsonRequest(body, this, false);
    } catch (const std::exception &e) {
        ShowToastError::showErrorIfShown(e, guard);
    }
    if (!guard)
        co_return;
    // No answer means the request failed, so the fields come back for another try.
    if (!answer) {
        setSaving(false);
        co_return;
    }
    // An answer that says outright it did not happen is a refusal, not a change.
    const bool refused = answer->is_object() && answer->contains("isSuccess") && (*answer)["isSuccess"] == Json(false);
    if (refused) {
        ShowToastError::showUnSuccess(messageOf(*answer).value_or(NotChangedText), this);
        setSaving(false);
        co_return;
    }
    ShowToastError::showSuccess(messageOf(*answer).value_or(ChangedText), this);
    // The saving flag is cleared without redrawing, since the page is closed next with true as its
    // result.
    _saving = false;
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
