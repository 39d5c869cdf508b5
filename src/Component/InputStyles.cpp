/*
 * Builds a labelled text field: a QPlainTextEdit when the keyboard kind is multiline, otherwise a
 * QLineEdit, wrapped in an outline with an error label beneath it. Typed changes go through
 * onEdited, which tells the page's onChanged and hides any error shown. setError shows the text
 * captured at construction. setInputs takes over the label, icon, echo mode and input hints
 * through applyInputs, and replaces the shown text only when initialValue changed. refreshError
 * keeps the label, the editor's accessible description and the alert in step.
 */
#include "Component/InputStyles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Platform/Accessibility.h"
#include "Platform/BidiText.h"
#include "Component/OutlinedField.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/TypedText.h"

namespace {
using Palette::Charcoal;
using Palette::ErrorRed;
using Palette::Violet;
constexpr int FieldPixels = 14;
} // namespace

InputStyles::InputStyles(Inputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)), _errorText(_inputs.errorText)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const TextStyle look = FontStyles::style(FontStyles::Regular, FieldPixels, Charcoal);
    // The kind of editor is fixed here; setInputs creates no editor, so a later keyboard kind
    // cannot switch it.
    if (_inputs.keyboardType == KeyboardKind::multiline) {
        _plain = new QPlainTextEdit;
        _plain->setObjectName(QStringLiteral("inputField"));
        TypedText::dropControls(_plain);
        _plain->setFrameShape(QFrame::NoFrame);
        _plain->setTabChangesFocus(true);
        _plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        _plain->setStyleSheet(StyleSheet::framedEditor(QStringLiteral("QPlainTextEdit")));
        look.applyTo(_plain);
        _plain->document()->setDocumentMargin(0);
        BidiText::startLinesAtRight(_plain);
        // The height covers the asked number of lines, at least one: 3 lines at 20-pixel spacing
        // give 62 pixels.
        _plain->setFixedHeight(qMax(1, _inputs.lines) * _plain->fontMetrics().lineSpacing() + 2);
        _plain->setPlainText(_inputs.initialValue.value_or(QString()));
        _frame = new OutlinedField(_plain, this);
        // setShownText raises _settingText, so its own setPlainText is not reported as an edit.
        connect(_plain, &QPlainTextEdit::textChanged, this, [this] {
            if (!_settingText)
                onEdited(_plain->toPlainText());
        });
    } else {
        _edit = new QLineEdit;
        _edit->setObjectName(QStringLiteral("inputField"));
        TypedText::dropControls(_edit);
        _edit->setFrame(false);
        _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        _edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        _edit->setStyleSheet(StyleSheet::framedEditor(QStringLiteral("QLineEdit")).passwordCharacter(PasswordMask));
        look.applyTo(_edit);
        _edit->setText(_inputs.initialValue.value_or(QString()));
        _frame = new OutlinedField(_edit, this);
        // textEdited fires only for the user's edits, unlike textChanged, so setText in
        // setShownText does not reach onEdited.
        connect(_edit, &QLineEdit::textEdited, this, &InputStyles::onEdited);
    }
    _frame->setObjectName(QStringLiteral("inputOutline"));

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("inputError"));
    // An announcement from the start, so that its first showing is told as one.
    Accessibility::setRole(_error, Accessibility::AnnouncementRole);
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    _fontStyles.labelSmallBold10(ErrorRed).applyTo(_error);
    _error->hide();

    auto *layout = BoxLayouts::column(this, 4, {_inputs.sideMargin, 0, _inputs.sideMargin, 0});
    layout->addWidget(_frame);
    layout->addWidget(_error);

    applyInputs();
}

void InputStyles::setInputs(Inputs inputs)
{
    // The previous initialValue is kept to tell whether the page passed a new one.
    const std::optional<QString> previous = _inputs.initialValue;
    _inputs = std::move(inputs);
    applyInputs();
    const QString next = _inputs.initialValue.value_or(QString());
    // The text is replaced only when initialValue changed and differs from what is shown, so a
    // page echoing back the typed text leaves the cursor where it is.
    if (_inputs.initialValue == previous || next == text())
        return;
    setShownText(next);
}

void InputStyles::setShownText(const QString &text)
{
    if (_plain) {
        // Not the user's typing: the page is not told.
        _settingText = true;
        _plain->setPlainText(text);
        _settingText = false;
        // After replacing the text, the cursor goes to the end, as it does for the one-line
        // editor.
        _plain->moveCursor(QTextCursor::End);
        return;
    }
    _edit->setText(text);
    _edit->setCursorPosition(int(text.size()));
}

QWidget *InputStyles::editor() const
{
    if (_plain)
        return _plain;
    return _edit;
}

void InputStyles::applyInputs()
{
    _frame->setLabel(_inputs.label);
    // An empty icon leaves any icon the outline already has; it is not removed here.
    if (!_inputs.icon.isEmpty())
        _frame->setLeadingIcon(_inputs.icon);
    if (_edit)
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
    // An obscured field adds the hidden and sensitive hints on top of the hint for its keyboard
    // kind.
    if (_inputs.obscureText)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    editor()->setInputMethodHints(hints);
}

void InputStyles::setError()
{
    _shownError = _errorText;
    refreshError();
}

QString InputStyles::text() const
{
    return _plain ? _plain->toPlainText() : _edit->text();
}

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
    // came is true only when a non-empty error is newly shown or changed, so each new message is
    // alerted once.
    const bool came = !_shownError.isEmpty() && (_error->isHidden() || _error->text() != _shownError);
    _error->setText(_shownError);
    // Told as an alert that names its field, and kept on the field for when it is read again.
    _error->setAccessibleName(
        _shownError.isEmpty() ? QString() : Accessibility::spoken(_inputs.label + QStringLiteral(": ") + _shownError));
    // Qt tells the reader of every description set, changed or not: a field that told it on
    // each key would have the reader handle a change that is none.
    if (const QString description = Accessibility::spoken(_shownError);
        editor()->accessibleDescription() != description)
        editor()->setAccessibleDescription(description);
    _error->setVisible(!_shownError.isEmpty());
    // No alert is raised while the field is not visible.
    if (came && isVisible())
        Accessibility::alert(_error);
}
