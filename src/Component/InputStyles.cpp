#include "Component/InputStyles.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Component/OutlinedField.h"

namespace {
const QColor Violet(0x51, 0x32, 0xB8);
const QColor TextGrey(0x21, 0x21, 0x21);
const QColor ErrorRed(0xD3, 0x2F, 0x2F);
constexpr int SideMargin = 16;
constexpr int FieldPixels = 14;
} // namespace

InputStyles::InputStyles(Inputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)), _errorText(_inputs.errorText)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _edit = new QLineEdit;
    _edit->setObjectName(QStringLiteral("inputField"));
    _edit->setFrame(false);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    _edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0;"
                                        " color: #212121; lineedit-password-character: %1; }")
                             .arg(PasswordMask.unicode()));
    FontStyles::style(FontStyles::Regular, FieldPixels, TextGrey).applyTo(_edit);
    _edit->setText(_inputs.initialValue.value_or(QString()));

    _frame = new OutlinedField(_edit, this);
    _frame->setObjectName(QStringLiteral("inputOutline"));

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("inputError"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    _fontStyles.labelSmallBold10(ErrorRed).applyTo(_error);
    _error->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(SideMargin, 0, SideMargin, 0);
    layout->setSpacing(4);
    layout->addWidget(_frame);
    layout->addWidget(_error);

    connect(_edit, &QLineEdit::textEdited, this, &InputStyles::onEdited);
    applyInputs();
}

void InputStyles::setInputs(Inputs inputs)
{
    const std::optional<QString> previous = _inputs.initialValue;
    _inputs = std::move(inputs);
    applyInputs();
    const QString next = _inputs.initialValue.value_or(QString());
    if (_inputs.initialValue == previous || next == _edit->text())
        return;
    _edit->setText(next);
    _edit->setCursorPosition(int(next.size()));
}

void InputStyles::applyInputs()
{
    _frame->setLabel(_inputs.label);
    _edit->setEchoMode(_inputs.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (_inputs.keyboardType) {
    case KeyboardKind::text:
        break;
    case KeyboardKind::name:
        hints = Qt::ImhNoPredictiveText;
        break;
    case KeyboardKind::number:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardKind::phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardKind::multiline:
        hints = Qt::ImhMultiLine;
        break;
    }
    if (_inputs.obscureText)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    _edit->setInputMethodHints(hints);
}

void InputStyles::setError()
{
    _shownError = _errorText;
    refreshError();
}

QString InputStyles::text() const { return _edit->text(); }

void InputStyles::onEdited(const QString &text)
{
    // The page hears of the new text before the error line goes.
    if (_inputs.onChanged)
        _inputs.onChanged(text);
    _shownError.clear();
    refreshError();
}

void InputStyles::refreshError()
{
    _error->setText(_shownError);
    _error->setVisible(!_shownError.isEmpty());
}
