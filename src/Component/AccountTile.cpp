#include "Component/AccountTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Platform/Palette.h"
#include "Component/RecordCard.h"

namespace {
using Palette::Divider;
using Palette::Muted;
using Palette::Teal;
} // namespace

AccountTile::AccountTile(const QString &iconName, const QString &title, const QString &subtitle, bool chevron,
                         QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto *row = BoxLayouts::row(this, 12, {16, 12, 16, 12});

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(iconName, 24, Teal, 2.0));
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = BoxLayouts::column(2);
    FontStyles fonts;
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("tileTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    fonts.bodySemiBold14().applyTo(_title);
    texts->addWidget(_title);
    _subtitle = new QLabel(subtitle, this);
    _subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setWordWrap(true);
    _subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    _subtitle->setVisible(!subtitle.isEmpty());
    fonts.bodySmallRegular12(Muted).applyTo(_subtitle);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);

    if (chevron) {
        auto *chevron = new QLabel(this);
        chevron->setObjectName(QStringLiteral("tileChevron"));
        chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron-left"), 18, Muted, 2.0));
        chevron->setFixedSize(18, 18);
        chevron->setScaledContents(true);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
}

QString AccountTile::title() const
{
    return _title->text();
}
QString AccountTile::subtitle() const
{
    return _subtitle->text();
}

void AccountTile::setSubtitle(const QString &text)
{
    _subtitle->setText(text);
    _subtitle->setVisible(!text.isEmpty());
}

void AccountTile::setSubtitleLeftToRight()
{
    _subtitle->setLayoutDirection(Qt::LeftToRight);
    _subtitle->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

QSize AccountTile::sizeHint() const
{
    return layout()->sizeHint().expandedTo({0, 56});
}

void AccountTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isDown() || (underMouse() && isEnabled()))
        painter.fillRect(rect(), Palette::TileGrey);
    if (hasFocus()) {
        painter.setPen(QPen(Teal, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    if (!isEnabled())
        painter.fillRect(rect(), Palette::withAlpha(Palette::White, 120));
}

AccountCard::AccountCard(QWidget *parent) : QWidget(parent)
{
    BoxLayouts::column(this, 1, {0, 6, 0, 6});
}

void AccountCard::addRow(QWidget *row)
{
    layout()->addWidget(row);
}

void AccountCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RecordCard::paintFace(painter, rect(), Divider, Qt::white, 14);
    // A hairline under every shown row but the last.
    QWidget *previous = nullptr;
    for (int i = 0; i < layout()->count(); ++i) {
        QWidget *row = layout()->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        if (previous)
            painter.drawLine(QPointF(16, previous->geometry().bottom() + 1),
                             QPointF(width() - 16, previous->geometry().bottom() + 1));
        previous = row;
    }
}
