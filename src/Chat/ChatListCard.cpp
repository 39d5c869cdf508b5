/*
 * Draws one row of the chat list as a hand-painted button: an avatar with an optional unread
 * badge, a title, a subtitle clamped to a number of lines, and a chevron when the row opens
 * something. The row is a QAbstractButton whose children all let mouse events through, so presses
 * land on the card itself. A row that opens nothing is disabled, unfocusable, filled grey and
 * refuses hits. Its size, including height for a given width, comes from its layout.
 */
#include "Chat/ChatListCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/Accessibility.h"

namespace {
using Palette::Violet;
constexpr int AvatarSize = 48;
} // namespace

ChatListCard::ChatListCard(Inputs inputs, QWidget *parent) : QAbstractButton(parent), _opens(inputs.opens)
{
    // Shown disabled: the row names no conversation it could open.
    setEnabled(_opens);
    setCursor(_opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(_opens ? Qt::StrongFocus : Qt::NoFocus);
    // Read with its second line too: two people of one name differ by their role.
    QStringList named;
    // The accessible name joins the non-empty trimmed title and subtitle, then the unread count
    // when positive: a title, a subtitle and a badge of 3 give three parts.
    for (const QString &part : {inputs.title.trimmed(), inputs.subtitle.trimmed()})
        if (!part.isEmpty())
            named << part;
    // The badge is drawn: its count is read with the name.
    if (inputs.badge && *inputs.badge > 0)
        named << Accessibility::spoken(QString::number(*inputs.badge)) + QStringLiteral(" پیام خوانده\u200Cنشده");
    setAccessibleName(Accessibility::spoken(named.join(QStringLiteral("، "))));
    const FontStyles fonts;

    auto *row = BoxLayouts::row(this, 12, {14, 12, 14, 12});

    auto *avatar = new QLabel(this);
    avatar->setObjectName(QStringLiteral("cardAvatar"));
    avatar->setFixedSize(AvatarSize, AvatarSize);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(Icons::pixmap(inputs.icon, 26, Violet, 2.0));
    avatar->setStyleSheet(StyleSheet::rounded(QStringLiteral("QLabel#cardAvatar"), Palette::AvatarViolet, 24));
    // A badge of zero or none draws nothing.
    if (inputs.badge && *inputs.badge > 0) {
        auto *badge = new QLabel(Digits::persian(*inputs.badge), avatar);
        badge->setObjectName(QStringLiteral("cardBadge"));
        badge->setTextFormat(Qt::PlainText);
        badge->setAlignment(Qt::AlignCenter);
        fonts.labelSmallBold10(Qt::white).applyTo(badge);
        badge->setStyleSheet(StyleSheet::rounded(QStringLiteral("QLabel#cardBadge"), Palette::ErrorRed, 9)
                                 .padding(0, 5)
                                 .color(Palette::White));
        // At least 18 wide, so one digit sits in a circle and more digits widen it into a pill.
        const QSize size(std::max(18, badge->sizeHint().width()), 18);
        badge->resize(size);
        // Over the avatar's top corner at the reading start (a child is placed unmirrored).
        badge->move(layoutDirection() == Qt::RightToLeft ? std::max(0, AvatarSize - size.width()) : 0, 0);
    }
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        serverLabel(inputs.title, fonts.bodyBold14(_opens ? Palette::Ink : Palette::Grey), this, "cardTitle"));
    auto *subtitle = new ClampedLabel(inputs.subtitle, fonts.bodyRegular14(Palette::Steel), inputs.subtitleLines,
                                      Qt::AlignLeading | Qt::AlignTop, this);
    subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    subtitle->setVisible(!inputs.subtitle.isEmpty());
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    if (_opens) {
        auto *chevron = new QLabel(this);
        chevron->setObjectName(QStringLiteral("cardChevron"));
        chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron-left"), 22, Palette::Grey, 2.0));
        chevron->setFixedSize(22, 22);
        chevron->setScaledContents(true);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    // Run after every child exists, so none of them takes a press from the card; a child added
    // later would.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The card has no content of its own to measure, so its size is its layout's, which lets the
// clamped subtitle wrap.
QSize ChatListCard::sizeHint() const
{
    return layout()->sizeHint();
}

int ChatListCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void ChatListCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? Violet : Palette::Divider, 1));
    // A row that opens nothing is always page grey; otherwise it is tile grey while pressed and
    // white at rest, with a violet border when focused.
    painter.setBrush(!_opens ? Palette::PageGrey : isDown() ? Palette::TileGrey : QColor(Qt::white));
    // The half-pixel inset keeps the 1-pixel stroke inside the widget instead of clipped at its
    // edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

bool ChatListCard::hitButton(const QPoint &pos) const
{
    // Even if enabled later, a row that opens nothing never counts a press as a click.
    return _opens && rect().contains(pos);
}
