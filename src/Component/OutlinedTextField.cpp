/*
 * Builds a single-line outlined text field: a frameless QLineEdit, configured from Inputs, is
 * wrapped in an OutlinedField that draws the outline and label, with a helper line and a character
 * counter below it. All input passes through a FilterValidator. Until setCharacterFilter installs
 * a filtering one, the validator has no allowed function and no limit, so the edit's own max
 * length enforces the limit. Every textChanged refreshes the counter, which shows only when the
 * limit is above 0. setSecret may be called at any time: it switches the echo mode and the secret
 * input hints.
 */
#include "Component/OutlinedTextField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/FontStyles.h"
#include "Component/OutlinedField.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/TypedText.h"

namespace {
using Palette::Charcoal;
using Palette::HintGrey;
constexpr int TextFieldPixels = 14;

// Drops what the field does not take (control characters always, and what `allowed` refuses)
// and then cuts to the limit, so a paste keeps its accepted characters instead of being
// refused as a whole.
class FilterValidator : public QValidator
{
public:
    FilterValidator(bool (*allowed)(QChar), int limit, QObject *parent)
        : QValidator(parent), _allowed(allowed), _limit(limit)
    {
    }

    // Always answers Acceptable because it rewrites `input` itself, so the edit takes the cleaned
    // text instead of refusing the whole keystroke or paste. Example: allowed takes digits only,
    // limit 2, input "1a23" with the cursor at 3 (after '2'). kept becomes "123" and
    // keptBeforeCursor becomes 2 ('1' and '2'). The cut gives "12", and the cursor lands at min(2,
    // 2) = 2.
    State validate(QString &input, int &position) const override
    {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!TypedText::keeps(input[i]) || (_allowed && !_allowed(input[i])))
                continue;
            kept.append(input[i]);
            if (i < position)
                ++keptBeforeCursor;
        }
        // A limit of 0 or below means no cut.
        if (_limit > 0 && kept.size() > _limit)
            kept.truncate(_limit);
        input = kept;
        // The cursor counts only kept characters that stood before it, clamped so it cannot pass
        // the end of the cut text.
        position = qMin(keptBeforeCursor, int(kept.size()));
        return Acceptable;
    }

private:
    bool (*_allowed)(QChar);
    int _limit;
};
} // namespace

OutlinedTextField::OutlinedTextField(Inputs inputs, QWidget *parent) : QWidget(parent), _inputs(std::move(inputs))
{
    // Widens with its row but keeps the height its contents ask for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _edit = new QLineEdit;
    _edit->setObjectName(QStringLiteral("inputField"));
    _edit->setFrame(false);
    _edit->setStyleSheet(StyleSheet::framedEditor(QStringLiteral("QLineEdit"))
                             .passwordCharacter(InputStyles::PasswordMask)
                             .rule(QStringLiteral("QLineEdit:disabled"))
                             .color(Palette::Grey));
    FontStyles::style(FontStyles::Regular, TextFieldPixels, Charcoal).applyTo(_edit);
    // Only forced when asked; otherwise the edit inherits its parent's direction.
    if (_inputs.leftToRight)
        _edit->setLayoutDirection(Qt::LeftToRight);
    Qt::Alignment alignment = _inputs.leftToRight ? Qt::AlignLeft : Qt::AlignRight;
    if (_inputs.centred)
        alignment = Qt::AlignHCenter;
    // AlignAbsolute makes Left and Right mean the physical sides, so a right-to-left field keeps
    // the side chosen above.
    _edit->setAlignment(alignment | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Without a limit the edit keeps QLineEdit's default max length.
    if (_inputs.limit > 0)
        _edit->setMaxLength(_inputs.limit);
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (_inputs.keyboardType == KeyboardKind::number)
        hints = Qt::ImhDigitsOnly;
    else if (_inputs.keyboardType == KeyboardKind::phone)
        hints = Qt::ImhDialableCharactersOnly;
    _edit->setInputMethodHints(hints);
    setSecret(_inputs.secret);
    // The edit's own limit cuts what it holds until a character filter takes over.
    _edit->setValidator(new FilterValidator(nullptr, 0, _edit));

    _outline = new OutlinedField(_edit, this);
    _outline->setObjectName(QStringLiteral("inputOutline"));
    _outline->setLabel(_inputs.label);
    _outline->setRadius(_inputs.radius);
    if (!_inputs.icon.isEmpty())
        _outline->setLeadingIcon(_inputs.icon);

    _helper = new QLabel(_inputs.helper, this);
    _helper->setObjectName(QStringLiteral("fieldHelper"));
    _helper->setTextFormat(Qt::PlainText);
    _helper->setWordWrap(true);
    FontStyles::style(FontStyles::Regular, 12, HintGrey).applyTo(_helper);
    _helper->setVisible(!_inputs.helper.isEmpty());
    _counter = new QLabel(this);
    _counter->setObjectName(QStringLiteral("fieldCounter"));
    _counter->setTextFormat(Qt::PlainText);
    FontStyles::style(FontStyles::Regular, 12, HintGrey).applyTo(_counter);
    _counter->setVisible(_inputs.limit > 0);

    auto *under = new QHBoxLayout;
    under->setContentsMargins(12, 0, 12, 0);
    under->addWidget(_helper, 1);
    under->addWidget(_counter, 0, Qt::AlignTop);
    auto *layout = BoxLayouts::column(this, 4);
    layout->addWidget(_outline);
    // The row under the outline joins the column only when it has a helper or a counter to show,
    // so an empty row adds no spacing.
    if (!_inputs.helper.isEmpty() || _inputs.limit > 0)
        layout->addLayout(under);

    connect(_edit, &QLineEdit::textChanged, this, &OutlinedTextField::refreshCounter);
    // textChanged does not fire for the empty start, so the counter gets its first "0/limit" here.
    refreshCounter();
}

QString OutlinedTextField::text() const
{
    return _edit->text();
}

void OutlinedTextField::setText(const QString &text)
{
    _edit->setText(text);
}

void OutlinedTextField::setSecret(bool secret)
{
    _inputs.secret = secret;
    _edit->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    // Clears the hidden-text and sensitive-data hints first, so turning secret off drops them.
    Qt::InputMethodHints hints = _edit->inputMethodHints() & ~(Qt::ImhHiddenText | Qt::ImhSensitiveData);
    if (secret)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    _edit->setInputMethodHints(hints);
}

void OutlinedTextField::setCharacterFilter(bool (*allowed)(QChar))
{
    // The validator cuts to the limit after filtering; the edit's own limit would cut first.
    _edit->setMaxLength(32767);
    // The old validator is deleted only after the new one is set, so the edit never points at a
    // freed validator.
    const QValidator *before = _edit->validator();
    _edit->setValidator(new FilterValidator(allowed, _inputs.limit, _edit));
    delete before;
}

QString OutlinedTextField::counterText() const
{
    return _counter->text();
}

void OutlinedTextField::refreshCounter()
{
    if (_inputs.limit > 0)
        _counter->setText(Digits::persian(QStringLiteral("%1/%2").arg(_edit->text().size()).arg(_inputs.limit)));
}
