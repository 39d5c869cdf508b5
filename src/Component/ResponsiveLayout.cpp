#include "Component/ResponsiveLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThreadPool>
#include <QVBoxLayout>

#include "Platform/Palette.h"

namespace {
// Covers the panel's four corners with the frame behind them. A mask on the panel would clip
// alike, but Qt blits a scrolled page inside it unaware of that mask and carries the frame's
// corner pixels into the panel, where they stay as notches along its edge. A masked widget
// stacked above the page, in their place, makes Qt repaint what scrolls past a corner.
class PanelCorners : public QWidget
{
public:
    explicit PanelCorners(ResponsiveLayout *frame) : QWidget(frame), _frame(frame)
    {
        setObjectName(QStringLiteral("panelCorners"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void place(const QRect &panel)
    {
        setGeometry(panel);
        const int r = ResponsiveLayout::Radius;
        QRegion corners;
        for (const QPoint at : {QPoint(0, 0), QPoint(panel.width() - r, 0), QPoint(0, panel.height() - r),
                                QPoint(panel.width() - r, panel.height() - r)})
            corners += QRect(at, QSize(r, r));
        setMask(corners);
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), ResponsiveLayout::Radius, ResponsiveLayout::Radius);
        painter.setClipPath(outside.subtracted(inside));
        painter.translate(-pos());
        _frame->paintBackdrop(painter);
    }

private:
    ResponsiveLayout *_frame;
};
} // namespace

ResponsiveLayout::ResponsiveLayout(QWidget *child, QWidget *parent)
    : QWidget(parent), _panel(new QWidget(this)), _child(child)
{
    setObjectName(QStringLiteral("responsiveLayout"));
    _panel->setObjectName(QStringLiteral("responsivePanel"));
    auto *layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    _corners = new PanelCorners(this);
    _corners->hide();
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
    auto *corners = static_cast<PanelCorners *>(_corners);
    if (isWide(this)) {
        corners->place(panel);
        corners->show();
    } else {
        corners->hide();
    }
    update();
}

void ResponsiveLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

QImage ResponsiveLayout::drawBackdrop(QSize size, qreal ratio, QRect covered)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter frame(&image);
    frame.setRenderHint(QPainter::Antialiasing);
    // Where the white panel covers everything, nothing under it is drawn: sixteen
    // translucent fills of the whole panel cost more than all the rest of a first frame.
    const QRect whole(QPoint(), size);
    QRegion band(whole);
    band -= QRegion(covered.adjusted(Radius, 1, -Radius, -1));
    band -= QRegion(covered.adjusted(1, Radius, -1, -Radius));
    frame.setClipRegion(band);
    frame.fillRect(whole, Palette::FrameBackdrop);
    // A soft violet shadow under the panel, offset 8 down, spread over about 32.
    const QRectF panel = QRectF(covered).translated(0, 8);
    frame.setPen(Qt::NoPen);
    for (int i = 16; i >= 1; --i) {
        const QColor shadow = Palette::withAlpha(Palette::Violet, qMax(1, 0x15 / 8));
        frame.setBrush(shadow);
        frame.drawRoundedRect(panel.adjusted(-i, -i, i, i), Radius + i, Radius + i);
    }
    frame.setClipping(false);
    frame.setBrush(Qt::white);
    frame.drawRoundedRect(QRectF(covered), Radius, Radius);
    return image;
}

void ResponsiveLayout::paintBackdrop(QPainter &painter) const
{
    // Drawn once for each size. Qt's raster engine shares every large fill out to the global
    // thread pool, except on one of the pool's own threads: drawn here, the first frame would
    // start a dozen threads for a few milliseconds of drawing. Drawn on one of them, the image
    // is the same and the window waits as long; a thread reserved for it runs at once, even
    // while workers fill the pool.
    const qreal ratio = devicePixelRatioF();
    if (_frame.isNull() || _frame.deviceIndependentSize() != QSizeF(size()) || _frame.devicePixelRatio() != ratio) {
        QImage drawn;
        QSemaphore done;
        const QSize frameSize = size();
        const QRect covered = panelRect();
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->reserveThread();
        pool->startOnReservedThread([&drawn, &done, frameSize, ratio, covered] {
            drawn = drawBackdrop(frameSize, ratio, covered);
            done.release();
        });
        done.acquire();
        _frame = std::move(drawn);
    }
    painter.drawImage(QPointF(0, 0), _frame);
}

void ResponsiveLayout::paintEvent(QPaintEvent *)
{
    if (!isWide(this))
        return;
    QPainter painter(this);
    paintBackdrop(painter);
}

namespace {
constexpr const char *SpacerProperty = "_menuGridSpacer";
}

ResponsiveMenuGrid::ResponsiveMenuGrid(QList<QWidget *> children, QWidget *parent)
    : QWidget(parent), _children(std::move(children))
{
    setObjectName(QStringLiteral("responsiveMenuGrid"));
    for (QWidget *child : _children)
        child->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QWidget *ResponsiveMenuGrid::spacerBox(int height)
{
    auto *box = new QWidget;
    box->setProperty(SpacerProperty, true);
    box->setFixedHeight(height);
    return box;
}

int ResponsiveMenuGrid::heightOf(QWidget *child, int width)
{
    if (child->hasHeightForWidth())
        return child->heightForWidth(width);
    return child->sizeHint().expandedTo(child->minimumSize()).height();
}

int ResponsiveMenuGrid::arrange(int width, bool apply) const
{
    if (!ResponsiveLayout::isWide(this)) {
        int y = 0;
        for (QWidget *child : _children) {
            const int h = heightOf(child, width);
            if (apply) {
                child->setGeometry(0, y, width, h);
                child->show();
            }
            y += h;
        }
        return y;
    }
    const int columns = columnsFor(width);
    const qreal tile = tileWidthFor(width);
    int y = EdgeGap;
    int column = 0;
    int lineHeight = 0;
    bool any = false;
    for (QWidget *child : _children) {
        if (child->property(SpacerProperty).toBool()) {
            if (apply)
                child->hide();
            continue;
        }
        if (column == columns) {
            y += lineHeight + LineGap;
            column = 0;
            lineHeight = 0;
        }
        const int h = heightOf(child, int(tile));
        if (apply) {
            // Right to left: the first column stands at the right edge.
            const qreal x = width - tile - column * (tile + Gap);
            child->setGeometry(QRectF(x, y, tile, h).toRect());
            child->show();
        }
        lineHeight = qMax(lineHeight, h);
        ++column;
        any = true;
    }
    return any ? y + lineHeight + EdgeGap : 2 * EdgeGap;
}

void ResponsiveMenuGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int before = minimumHeight();
    const int height = arrange(width(), true);
    if (height != before) {
        setMinimumHeight(height);
        updateGeometry();
    }
}
