/*
 * A white rounded card with a record's content above an optional row of action buttons, plus
 * static helpers the list screens use for badges, icon tiles, heading rows and card faces. The
 * card paints its own face, and a left release on it is passed on to an optional press button.
 * gradientBadge keeps every pixmap it makes in a process-wide hash keyed by image and size.
 */
#include "Component/RecordCard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "Platform/Palette.h"

QHBoxLayout *RecordCard::heading(QWidget *badge, Qt::Alignment badgeAlignment, const QString &title,
                                 const TextStyle &style, int lines, const QString &name, QWidget *content, int spacing)
{
    auto *row = BoxLayouts::row(spacing);
    row->addWidget(badge, 0, badgeAlignment);
    // Right-aligned in absolute terms, so the title keeps to the right edge whatever the layout
    // direction or its first letter. Stretch 1 lets it fill what the badge leaves.
    auto *label = new ClampedLabel(title, style, lines, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    label->setObjectName(name);
    row->addWidget(label, 1);
    return row;
}

RecordCard::RecordCard(QWidget *content, const QList<Action> &actions, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("recordCard"));
    auto *column = BoxLayouts::column(this, 14, {16, 16, 16, 16});
    if (content) {
        // Content and buttons are reparented to the card, so they are deleted with it.
        content->setParent(this);
        column->addWidget(content);
    }
    // A card without buttons ends with its content: no empty row under it.
    if (actions.isEmpty())
        return;
    bool stretched = false;
    for (const Action &action : actions)
        stretched = stretched || action.stretch > 0;
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    if (!stretched)
        row->addStretch(1);
    for (const Action &action : actions) {
        action.button->setParent(this);
        row->addWidget(action.button, action.stretch);
    }
    if (!stretched)
        row->addStretch(1);
    column->addLayout(row);
}

void RecordCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel, so the 1 px antialiased border lands on whole pixels inside the
    // widget instead of being clipped at its edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(Palette::Divider, 1));
    painter.drawPath(path);
}

QLabel *RecordCard::iconTile(const QPixmap &icon, int size, QColor background, int radius, QWidget *parent)
{
    // One picture of tile and icon: cheaper than a style sheet on every card's label.
    const qreal ratio = qMax<qreal>(2.0, icon.devicePixelRatio());
    QPixmap tile(qRound(size * ratio), qRound(size * ratio));
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
        painter.fillPath(path, background);
        if (!icon.isNull()) {
            const QSizeF iconSize = icon.deviceIndependentSize();
            // Centred by device-independent size: a 48×48 pixmap at ratio 2 takes up 24×24 in the
            // tile.
            const QPointF at((size - iconSize.width()) / 2, (size - iconSize.height()) / 2);
            painter.drawPixmap(QRectF(at, iconSize), icon, QRectF(icon.rect()));
        }
    }
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(tile);
    return label;
}

void RecordCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release that lands inside the card clicks, so dragging off the card cancels the
    // press. The QPointer reads as null once the button is deleted.
    if (_pressButton && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _pressButton->click();
    QFrame::mouseReleaseEvent(event);
}

void RecordCard::paintFace(QPainter &painter, const QRect &rect, QColor border, QColor fill, qreal radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The same half-pixel inset as paintEvent, keeping the border on whole pixels.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QPixmap RecordCard::clearCanvas(int size)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.fill(Qt::transparent);
    // The ratio is set on the pixmap, so a painter on it works in logical units, `size` wide.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap RecordCard::gradientBadge(const QString &image, int size, QColor from, QColor to, qreal radius, qreal inset)
{
    // Lives for the whole process and is never pruned. The key holds only the image and the size,
    // so calls that differ only in colours, radius or inset get back the pixmap made first.
    static QHash<QString, QPixmap> made;
    const QString key = image + QLatin1Char('/') + QString::number(size);
    if (const auto found = made.constFind(key); found != made.constEnd())
        return *found;
    QPixmap pixmap = clearCanvas(size);
    const qreal ratio = pixmap.devicePixelRatio();
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, size, size);
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
        painter.fillPath(box, fill);
        // A resource that does not exist gives a null image, which leaves just the gradient
        // square.
        const QImage picture(QStringLiteral(":/assets/images/") + image);
        if (!picture.isNull()) {
            const QRectF inner(inset, inset, size - 2 * inset, size - 2 * inset);
            // Scaled with smoothing to the inner square's device pixels before drawing: size 48
            // and inset 8 give a 32 px square, 64 device pixels at ratio 2.
            painter.drawImage(inner,
                              picture.scaled(QSize(qRound(inner.width() * ratio), qRound(inner.height() * ratio)),
                                             Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    made.insert(key, pixmap);
    return pixmap;
}

QLabel *RecordCard::badgeLabel(const QPixmap &badge, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(badge);
    label->setFixedSize(size, size);
    return label;
}
