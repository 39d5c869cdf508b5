#include "Component/BusyButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "Component/FontStyles.h"
#include "Message/CircularProgress.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/BusyControl.h"

namespace {
using Palette::Violet;
}

BusyButton::BusyButton(const QString &text, Kind kind, QWidget *parent) : QPushButton(text, parent), _label(text)
{
    setCursor(Qt::PointingHandCursor);
    QString style;
    QColor spinner = Violet;
    switch (kind) {
    case Kind::filled:
        setMinimumHeight(52);
        style = StyleSheet(QStringLiteral("QPushButton"))
                    .background(Violet)
                    .color(Palette::White)
                    .noBorder()
                    .radius(12)
                    .padding(0, 16)
                    .rule(QStringLiteral("QPushButton:disabled"))
                    .background(Palette::DisabledFill)
                    .color(Palette::DisabledInk);
        spinner = Qt::white;
        FontStyles::style(FontStyles::SemiBold, 15, Qt::white).applyTo(this);
        break;
    case Kind::outlined:
        setMinimumHeight(48);
        style = StyleSheet(QStringLiteral("QPushButton"))
                    .background(Qt::transparent)
                    .color(Violet)
                    .border(Violet)
                    .radius(12)
                    .padding(0, 16)
                    .disabledButton();
        FontStyles::style(FontStyles::SemiBold, 14, Violet).applyTo(this);
        break;
    case Kind::text:
        setMinimumHeight(40);
        style = StyleSheet(QStringLiteral("QPushButton"))
                    .background(Qt::transparent)
                    .color(Violet)
                    .noBorder()
                    .padding(0, 12)
                    .rule(QStringLiteral("QPushButton:disabled"))
                    .color(Palette::DisabledInk);
        FontStyles::style(FontStyles::Regular, 14, Violet).applyTo(this);
        break;
    }
    setStyleSheet(style);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _spinnerColor = spinner;
    _spinner = new CircularProgress(this, 22, isEnabled() ? spinner : Palette::DisabledInk, Qt::transparent, 2);
    _spinner->setObjectName(QStringLiteral("buttonProgress"));
    _spinner->hide();
    layout->addWidget(_spinner, 0, Qt::AlignCenter);
}

BusyButton *BusyButton::named(const QString &text, Kind kind, QWidget *parent, const QString &name,
                              std::function<void()> onClick)
{
    auto *button = new BusyButton(text, kind, parent);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, button, [onClick = std::move(onClick)] { onClick(); });
    return button;
}

void BusyButton::setBusy(bool busy)
{
    _busy = busy;
    setText(busy ? QString() : _label);
    _spinner->setVisible(busy);
    // A busy button is inert however its page enables it; one that has the focus keeps it, so
    // that it has it again when it is ready.
    BusyControl::setBusy(this, busy, BusyControl::Unfocused::Keep);
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    setFocusPolicy(busy && window()->focusWidget() != this ? Qt::NoFocus : Qt::StrongFocus);
}

void BusyButton::setLabel(const QString &text)
{
    _label = text;
    if (!_busy)
        setText(text);
}

void BusyButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // A white circle would vanish on the grey of a disabled button.
    if (event->type() == QEvent::EnabledChange && _spinner)
        _spinner->setArcColor(isEnabled() ? _spinnerColor : Palette::DisabledInk);
}

QSize BusyButton::sizeHint() const
{
    // The style counts 4 pixels between icon and label; the label is drawn Gap away, and its
    // advance is fractional.
    QSize hint = QPushButton::sizeHint();
    if (!icon().isNull() && !text().isEmpty())
        hint.rwidth() += Gap - 4 + 2;
    return hint;
}

void BusyButton::paintEvent(QPaintEvent *event)
{
    if (icon().isNull() || text().isEmpty()) {
        QPushButton::paintEvent(event);
        return;
    }
    // A style sheet lays a right-to-left button's icon and text apart (the icon at one edge, the
    // text at the other): the box is the style's, icon and text are placed here, side by side
    // and centred, the icon at the start.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QIcon shownIcon = option.icon;
    const QString shownText = option.text;
    option.icon = QIcon();
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QSize iconSize = this->iconSize();
    const QFontMetrics metrics(font());
    const QRect room = rect().adjusted(12, 0, -12, 0);
    const int textRoom = qMax(0, room.width() - iconSize.width() - Gap);
    // Where the label is wider than its room it wraps (the button is squeezed below its size hint).
    const int fullWidth = metrics.horizontalAdvance(shownText) + 1;
    const bool wraps = fullWidth > textRoom;
    const int textWidth = qMin(fullWidth, textRoom);
    const int left = room.left() + qMax(0, (room.width() - iconSize.width() - Gap - textWidth) / 2);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int iconLeft = rightToLeft ? left + textWidth + Gap : left;
    const int textLeft = rightToLeft ? left : left + iconSize.width() + Gap;
    const QRect iconRect(iconLeft, (height() - iconSize.height()) / 2, iconSize.width(), iconSize.height());
    painter.drawPixmap(iconRect,
                       shownIcon.pixmap(iconSize, devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(QRect(textLeft, 0, textWidth, height()),
                     Qt::AlignCenter | (wraps ? Qt::TextWordWrap : Qt::TextSingleLine), shownText);
}
