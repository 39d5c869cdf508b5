/*
 * Builds a push button whose visible content is a centred row of child labels: the icon, a hidden
 * spinner and the text, held between two stretches. The button itself paints only its style frame.
 * setBusy swaps icon and spinner in place and leaves the inert state to BusyControl. The size hint
 * comes from that inner row.
 */
#include "Component/BusyIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "Component/BoxLayouts.h"
#include "Message/CircularProgress.h"
#include "Platform/AppFonts.h"
#include "Platform/StyleSheet.h"
#include "Platform/BusyControl.h"

BusyIconButton::BusyIconButton(const QString &text, const QPixmap &icon, int spinnerSize, const QColor &ink,
                               QWidget *parent)
    : QPushButton(text, parent)
{
    auto *layout = BoxLayouts::row(this, 8, {18, 8, 18, 8});
    layout->addStretch();
    _icon = new QLabel(this);
    _icon->setPixmap(icon);
    _icon->setFixedSize(icon.deviceIndependentSize().toSize());
    _spinner = new CircularProgress(this, spinnerSize, ink, Qt::transparent, 2);
    _spinner->setObjectName(QStringLiteral("buttonSpinner"));
    _spinner->hide();
    _label = new QLabel(text, this);
    _label->setTextFormat(Qt::PlainText);
    _label->setFont(AppFonts::font(QStringLiteral("yekanBakh-SemiBold"), 14));
    _label->setStyleSheet(StyleSheet::text(ink));
    // The children let presses through, so a click on the icon or the text still reaches the
    // button.
    for (QWidget *w : {static_cast<QWidget *>(_icon), static_cast<QWidget *>(_spinner), static_cast<QWidget *>(_label)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_icon, 0, Qt::AlignVCenter);
    layout->addWidget(_spinner, 0, Qt::AlignVCenter);
    layout->addWidget(_label, 0, Qt::AlignVCenter);
    layout->addStretch();
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
}

void BusyIconButton::setBusy(bool busy)
{
    BusyControl::setBusy(this, busy);
    // Once it is no longer busy, the button is enabled, so it can be pressed again.
    if (!busy)
        setEnabled(true);
    _icon->setVisible(!busy);
    _spinner->setVisible(busy);
}

QSize BusyIconButton::sizeHint() const
{
    // The inner row sets the width; the height never falls below the 44 given as minimum.
    return layout()->sizeHint().expandedTo(QSize(0, 44));
}

void BusyIconButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared from the option, or the style would draw them a second time under
    // the labels.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
}
