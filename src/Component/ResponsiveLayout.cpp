#include "Component/ResponsiveLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ResponsiveLayout::ResponsiveLayout(QWidget *child, QWidget *parent)
    : QWidget(parent), _panel(new QWidget(this)), _child(child)
{
    setObjectName(QStringLiteral("responsiveLayout"));
    _panel->setObjectName(QStringLiteral("responsivePanel"));
    auto *layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

bool ResponsiveLayout::isWide(const QWidget *context)
{
    if (!context)
        return false;
    return context->window()->width() >= WideFrom;
}

QRect ResponsiveLayout::panelRect() const
{
    if (!isWide(this))
        return rect();
    const QRect inner = rect().adjusted(Margin, Margin, -Margin, -Margin);
    const int width = qMin(inner.width(), MaxPanelWidth);
    return QRect(inner.left() + (inner.width() - width) / 2, inner.top(), width, inner.height());
}

void ResponsiveLayout::place()
{
    const QRect panel = panelRect();
    _panel->setGeometry(panel);
    if (isWide(this)) {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(panel.size())), Radius, Radius);
        _panel->setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        _panel->clearMask();
    }
    update();
}

void ResponsiveLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ResponsiveLayout::paintEvent(QPaintEvent *)
{
    if (!isWide(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0xEC, 0xEA, 0xF3));
    // A soft violet shadow under the panel, offset 8 down, spread over about 32.
    const QRectF panel = QRectF(panelRect()).translated(0, 8);
    painter.setPen(Qt::NoPen);
    for (int i = 16; i >= 1; --i) {
        QColor shadow(0x51, 0x32, 0xB8, qMax(1, 0x15 / 8));
        painter.setBrush(shadow);
        painter.drawRoundedRect(panel.adjusted(-i, -i, i, i), Radius + i, Radius + i);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(panelRect()), Radius, Radius);
}
