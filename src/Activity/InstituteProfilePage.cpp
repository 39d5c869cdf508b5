#include "Activity/InstituteProfilePage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QValidator>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Message/CircularProgress.h"
#include "Component/FirstFieldFocus.h"
#include "Component/FontStyles.h"
#include "Component/InputStyles.h"
#include "Component/PageFrame.h"
#include "Component/SaveFace.h"
#include "Component/PlainLabel.h"
#include "DateConvert/DateHelper.h"
#include "Message/SnackBar.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/LearningApi.h"

namespace {
using Palette::Muted;
using Palette::Teal;

// A value in its text form: a string as it is, absent or null as "", anything else as JSON.
QString textOf(const Json &answer, const char *key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || found->is_null())
        return {};
    if (found->is_string())
        return JsonText::fromStd(found->get<std::string>());
    return QString::fromUtf8(JsonText::dump(*found));
}

// The line a failed request leaves under the form: the server's own words where it sent
// them, `fallback` for any other failure.
QString profileFailureLine(const std::exception &error, const QString &fallback)
{
    if (const auto *format = dynamic_cast<const LearningFormatError *>(&error))
        return format->message;
    return fallback;
}

// Refuses edits that would grow the text past `limit`; a paste is cut at the limit, as long as
// the text was shorter before.
class TypingLimit : public QValidator
{
public:
    // The line edit changes its text before it asks, so the text before the edit is kept here.
    TypingLimit(QLineEdit *edit, int limit) : QValidator(edit), _before(edit->text()), _limit(limit)
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { _before = text; });
    }

    State validate(QString &input, int &position) const override
    {
        const qsizetype before = _before.size();
        if (input.size() <= _limit || input.size() <= before)
            return Acceptable;
        if (before >= _limit)
            return Invalid;
        input.truncate(_limit);
        position = std::min(position, _limit);
        return Acceptable;
    }

private:
    QString _before;
    int _limit;
};

QWidget *centredProgress(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->addWidget(new CircularProgress(holder, 36, Teal), 0, Qt::AlignCenter);
    return holder;
}
} // namespace

InstituteProfilePage::InstituteProfilePage(QWidget *parent) : QWidget(parent)
{
    focusFirstFieldWhenShown(this);
    const PageFrame frame(this, {.objectName = QStringLiteral("InstituteProfilePage"),
                                 .bar = {.title = Title, .showProfile = false},
                                 .back = PageFrame::Back::Close});
    _body = new QStackedWidget(this);
    _body->addWidget(centredProgress(_body));
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("profileForm"));
    auto *column = BoxLayouts::column(form, 10);
    _body->addWidget(PageFrame::scrollArea(PageFrame::centred(form, 640, {16, 24, 16, 24}, Qt::AlignTop)));
    frame.addBody(_body);

    const FontStyles fonts;
    _nameLabel = serverLabel(QString(), fonts.headLineBold20(), form, "instituteName");
    column->addWidget(_nameLabel);

    InputStyles::Inputs codeInputs;
    codeInputs.label = QStringLiteral("کد ملی");
    auto *code = new InputStyles(codeInputs, form);
    code->setObjectName(QStringLiteral("nationalCodeField"));
    _nationalCodeField = code->lineEdit();
    _nationalCodeField->setReadOnly(true);
    _nationalCodeField->addAction(Icons::icon(QStringLiteral("lock"), 18, Muted), QLineEdit::LeadingPosition);
    column->addWidget(code);
    auto *codeNote = new QLabel(QStringLiteral("کد ملی قابل ویرایش نیست."), form);
    fonts.bodySmallRegular12(Muted).applyTo(codeNote);
    column->addWidget(codeNote);

    InputStyles::Inputs mobileInputs;
    mobileInputs.label = QStringLiteral("شماره موبایل مدیر مؤسسه");
    mobileInputs.keyboardType = KeyboardKind::phone;
    auto *mobile = new InputStyles(mobileInputs, form);
    mobile->setObjectName(QStringLiteral("mobileField"));
    _mobile = mobile->lineEdit();
    _mobile->setLayoutDirection(Qt::LeftToRight);
    _mobile->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The limit binds typing only: a longer number from the server is shown whole and may be
    // shortened (setMaxLength would cut it), but no edit makes the text longer than the limit.
    _typingLimit = new TypingLimit(_mobile, MobileLength);
    _mobile->setValidator(_typingLimit);
    connect(_mobile, &QLineEdit::textChanged, this, [this] { updateCounter(); });
    column->addWidget(mobile);
    _counter = new QLabel(form);
    _counter->setObjectName(QStringLiteral("mobileCounter"));
    // Under the field's end, inside its outline's width, as a field's counter stands.
    _counter->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    _counter->setContentsMargins(InputStyles::SideMargin, 0, InputStyles::SideMargin, 0);
    fonts.bodySmallRegular12(Muted).applyTo(_counter);
    column->addWidget(_counter);

    _errorLabel = serverLabel(QString(), fonts.bodyRegular14(Palette::Red), form, "profileError");
    // The line keeps its room while empty, so the button under it does not jump when it fills.
    _errorLabel->setMinimumHeight(_errorLabel->fontMetrics().lineSpacing());
    _errorLabel->setContentsMargins(InputStyles::SideMargin, 0, InputStyles::SideMargin, 0);
    column->addWidget(_errorLabel);

    const ButtonStyles buttons;
    _saveButton = buttons.save(SaveText, [this] { save(); });
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    // Across the form under the field, in place of the save look's fixed width (which stood at
    // the form's left edge).
    _saveButton->setMinimumWidth(0);
    _saveButton->setMaximumWidth(QWIDGETSIZE_MAX);
    _saveButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _saveFace = SaveFace::around(_saveButton, form);
    _saveFace->setContentsMargins(InputStyles::SideMargin, 0, InputStyles::SideMargin, 0);
    _saveFace->setFixedHeight(_saveButton->sizeHint().height());
    column->addWidget(_saveFace);
    column->addStretch(1);

    rebuild();
    load();
}

void InstituteProfilePage::updateCounter()
{
    _counter->setText(Digits::persian(QStringLiteral("%1/%2").arg(_mobile->text().size()).arg(MobileLength)));
}

void InstituteProfilePage::rebuild()
{
    _body->setCurrentIndex(_loading ? 0 : 1);
    _nameLabel->setText(_name);
    _nameLabel->setVisible(!_name.isEmpty());
    _nationalCodeField->setText(_nationalCode.isEmpty() ? NoNationalCode : _nationalCode);
    _mobile->setEnabled(!_saving);
    _errorLabel->setText(_error.value_or(QString()));
    _saveButton->setEnabled(!_saving);
    _saveFace->setCurrentIndex(_saving ? 1 : 0);
    updateCounter();
}

QCoro::Task<> InstituteProfilePage::load()
{
    const PageGuard guard(this);
    _loading = true;
    _error.reset();
    rebuild();
    // The failure is kept in the coroutine until the guard says the page is still there.
    Json answer;
    std::optional<QString> failure;
    try {
        answer = co_await LearningApi::request(this, QStringLiteral("GET"), ProfilePath);
    } catch (const std::exception &e) {
        failure = profileFailureLine(e, LoadFailedText);
    }
    if (!guard)
        co_return;
    _error = failure;
    if (!failure) {
        _name = textOf(answer, "name");
        _nationalCode = textOf(answer, "nationalCode");
        // QLineEdit runs its validator on setText too: the server's text goes in without it.
        _mobile->setValidator(nullptr);
        _mobile->setText(textOf(answer, "mobile"));
        _mobile->setValidator(_typingLimit);
    }
    _loading = false;
    rebuild();
}

QCoro::Task<> InstituteProfilePage::save()
{
    const PageGuard guard(this);
    if (_saving || _loading)
        co_return;
    const QString mobile = DateHelper::englishDigits(_mobile->text().trimmed());
    static const QRegularExpression pattern(QStringLiteral("^09[0-9]{9}$"));
    if (!pattern.match(mobile).hasMatch()) {
        _error = PatternText;
        rebuild();
        co_return;
    }
    _saving = true;
    _error.reset();
    rebuild();
    Json body = Json::object();
    body["mobile"] = JsonText::toStd(mobile);
    const LearningData data = body;
    std::optional<QString> failure;
    try {
        co_await LearningApi::request(this, QStringLiteral("PUT"), MobilePath, data);
    } catch (const std::exception &e) {
        failure = profileFailureLine(e, SaveFailedText);
    }
    if (!guard)
        co_return;
    _error = failure;
    if (!failure)
        SnackBar::show(this, SavedText);
    _saving = false;
    rebuild();
}
