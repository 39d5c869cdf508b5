#include "Component/InputStyles.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
const QColor Violet(0x51, 0x32, 0xB8);
const QColor TextGrey(0x21, 0x21, 0x21);
const QColor ErrorRed(0xD3, 0x2F, 0x2F);
constexpr int SideMargin = 16;
constexpr int PaddingH = 16;
constexpr int PaddingV = 10;
constexpr int FieldPixels = 14;
// Room above the outline for the label once it floats onto the top edge.
constexpr int LabelRise = 8;
constexpr qreal FloatingScale = 0.75;
} // namespace

// The outline with its label: the label rests inside the field while it is empty and
// unfocused, and floats onto the top edge otherwise, where the outline breaks around it.
class OutlinedField : public QWidget
{
public:
    OutlinedField(QLineEdit *edit, QWidget *parent) : QWidget(parent), _edit(edit)
    {
        edit->setParent(this);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(PaddingH, LabelRise + PaddingV, PaddingH, PaddingV);
        layout->addWidget(edit);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::IBeamCursor);
    }

    void setLabel(const QString &label)
    {
        _label = label;
        update();
    }
    QString label() const { return _label; }
    bool floating() const { return _edit->hasFocus() || !_edit->text().isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void mousePressEvent(QMouseEvent *) override { _edit->setFocus(Qt::MouseFocusReason); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF outline = QRectF(rect()).adjusted(0.5, LabelRise + 0.5, -0.5, -0.5);

        QFont font = FontStyles::style(FontStyles::Regular, FieldPixels, Violet).font;
        const bool up = floating();
        if (up)
            font.setPixelSize(qRound(FieldPixels * FloatingScale));
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(_label, Qt::ElideRight, qMax(0, width() - 2 * PaddingH));
        const int shownWidth = _label.isEmpty() ? 0 : metrics.horizontalAdvance(shown);
        const int x = layoutDirection() == Qt::RightToLeft ? width() - PaddingH - shownWidth : PaddingH;

        QPainterPath border;
        border.addRoundedRect(outline, 8, 8);
        painter.save();
        if (up && shownWidth > 0) {
            // Break the outline where the floating label sits.
            QRegion clip(rect());
            clip -= QRegion(QRect(x - 4, 0, shownWidth + 8, LabelRise + 2));
            painter.setClipRegion(clip);
        }
        painter.setPen(QPen(Violet, 1));
        painter.drawPath(border);
        painter.restore();

        if (shownWidth == 0)
            return;
        painter.setFont(font);
        painter.setPen(Violet);
        if (up) {
            painter.drawText(QRect(x, LabelRise - metrics.height() / 2, shownWidth, metrics.height()),
                             Qt::AlignCenter, shown);
        } else {
            const QRect editRect = _edit->geometry();
            painter.drawText(QRect(x, editRect.top(), shownWidth, editRect.height()), Qt::AlignVCenter, shown);
        }
    }

private:
    QLineEdit *_edit;
    QString _label;
};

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
