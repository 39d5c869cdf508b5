/*
 * Wraps a QLineEdit or QPlainTextEdit in a widget that paints a rounded outline with a label. The
 * label rests inside the text band while the field is empty and unfocused. Otherwise it shrinks to
 * 0.75 size and sits on the outline's top edge, with the outline broken around it. Each
 * constructor sets exactly one of _line and _plain, with _edit as the shared pointer. Text
 * changes, and focus events caught by the event filter, trigger repaints. The layout's top margin
 * adds LabelRise, so the floating label has room above the outline.
 */
#include "Component/OutlinedField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Platform/Palette.h"

namespace {
using Palette::Grey;
using Palette::Violet;
constexpr int PaddingH = 16;
constexpr int PaddingV = 10;
constexpr int OutlinedFieldPixels = 14;
constexpr int IconPixels = 20;
constexpr qreal FloatingScale = 0.75;
} // namespace

OutlinedField::OutlinedField(QLineEdit *edit, QWidget *parent) : QWidget(parent), _edit(edit), _line(edit)
{
    // A change between empty and non-empty can move the label, so the field repaints.
    connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
    adopt(edit);
}

OutlinedField::OutlinedField(QPlainTextEdit *edit, QWidget *parent) : QWidget(parent), _edit(edit), _plain(edit)
{
    connect(edit, &QPlainTextEdit::textChanged, this, [this] { update(); });
    adopt(edit);
}

void OutlinedField::adopt(QWidget *edit)
{
    // Reparented so the field owns the edit; the filter reports its focus changes.
    edit->setParent(this);
    edit->installEventFilter(this);
    // The top margin adds LabelRise because paintEvent draws the outline LabelRise below the
    // widget's top.
    _row = BoxLayouts::row(this, 10, {PaddingH, LabelRise + PaddingV, PaddingH, PaddingV});
    _row->addWidget(edit, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
}

bool OutlinedField::hasText() const
{
    return _line ? !_line->text().isEmpty() : !_plain->document()->isEmpty();
}

QRect OutlinedField::restingBand() const
{
    const QRect editRect = _edit->geometry();
    if (_line)
        return editRect;
    // A plain-text edit can be many lines tall, so the label rests on its first line: below the
    // document margin, one line spacing high.
    const int margin = qRound(_plain->document()->documentMargin());
    return QRect(editRect.left(), editRect.top() + margin, editRect.width(), _plain->fontMetrics().lineSpacing());
}

void OutlinedField::setLabel(const QString &label)
{
    _label = label;
    // The label painted on the outline is the field's name for a screen reader too.
    _edit->setAccessibleName(label);
    update();
}

void OutlinedField::setRadius(qreal radius)
{
    _radius = radius;
    update();
}

void OutlinedField::setLeadingIcon(const QString &icon)
{
    _iconName = icon;
    // Made once and placed before the edit; later calls only replace the pixmap.
    if (!_icon) {
        _icon = new QLabel(this);
        _icon->setObjectName(QStringLiteral("fieldIcon"));
        _icon->setFixedSize(IconPixels, IconPixels);
        _row->insertWidget(0, _icon);
    }
    // The colour follows the enabled state; changeEvent calls this again when that state changes.
    _icon->setPixmap(Icons::pixmap(icon, IconPixels, isEnabled() ? Violet : Grey, devicePixelRatioF()));
}

void OutlinedField::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    _row->addWidget(widget);
}

bool OutlinedField::floating() const
{
    return _edit->hasFocus() || hasText();
}

bool OutlinedField::eventFilter(QObject *watched, QEvent *event)
{
    // Focus changes flip floating() and the outline width, so both need a repaint.
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

// A press on the padding or the outline focuses the edit.
void OutlinedField::mousePressEvent(QMouseEvent *)
{
    _edit->setFocus(Qt::MouseFocusReason);
}

void OutlinedField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && _icon)
        setLeadingIcon(_iconName);
}

void OutlinedField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Half the pen width keeps the stroke inside the widget: 0.5 for the 1 px pen, 1.0 for the 2
    // px pen when focused.
    const qreal inset = _edit->hasFocus() ? 1.0 : 0.5;
    const QRectF outline = QRectF(rect()).adjusted(inset, LabelRise + inset, -inset, -inset);
    const QColor colour = isEnabled() ? Violet : Grey;

    QFont font = FontStyles::style(FontStyles::Regular, OutlinedFieldPixels, colour).font;
    const bool up = floating();
    // Floating, the size is qRound(14 × 0.75), which is qRound(10.5) = 11 px.
    if (up)
        font.setPixelSize(qRound(OutlinedFieldPixels * FloatingScale));
    const QFontMetrics metrics(font);
    // Elided to the width minus both paddings; qMax stops a negative width on a very narrow field.
    const QString shown = metrics.elidedText(_label, Qt::ElideRight, qMax(0, width() - 2 * PaddingH));
    // An empty label gives width 0: no gap in the outline and no text.
    const int shownWidth = _label.isEmpty() ? 0 : metrics.horizontalAdvance(shown);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QRect editRect = restingBand();
    // For a floating label in a right-to-left field 300 px wide with a 60 px label, x = 300 − 16 −
    // 60 = 224.
    int x = rightToLeft ? width() - PaddingH - shownWidth : PaddingH;
    // Resting inside, the label stands where the text starts, after the icon.
    if (!up)
        x = rightToLeft ? editRect.right() + 1 - shownWidth : editRect.left();

    QPainterPath border;
    border.addRoundedRect(outline, _radius, _radius);
    // Saved and restored so the clip cuts only the outline, not the label drawn afterwards.
    painter.save();
    if (up && shownWidth > 0) {
        // Break the outline where the floating label sits.
        QRegion clip(rect());
        // The gap is 4 px wider than the label on each side and covers rows 0 to LabelRise + 1,
        // which holds the top stroke.
        clip -= QRegion(QRect(x - 4, 0, shownWidth + 8, LabelRise + 2));
        painter.setClipRegion(clip);
    }
    // Focused, the outline thickens: the mark of the field the keys go to.
    painter.setPen(QPen(colour, _edit->hasFocus() ? 2 : 1));
    painter.drawPath(border);
    painter.restore();

    if (shownWidth == 0)
        return;
    painter.setFont(font);
    painter.setPen(colour);
    if (up)
        painter.drawText(QRect(x, LabelRise - metrics.height() / 2, shownWidth, metrics.height()), Qt::AlignCenter,
                         shown);
    else
        painter.drawText(QRect(x, editRect.top(), shownWidth, editRect.height()), Qt::AlignVCenter, shown);
}
