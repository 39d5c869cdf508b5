#include "Component/ResponsiveLayout.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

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
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), ResponsiveLayout::Radius, ResponsiveLayout::Radius);
        painter.setClipPath(outside.subtracted(inside));
        painter.translate(-pos());
        _frame->paintBackdrop(painter, event->region().translated(pos()));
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

namespace {
// The soft violet shadow under the panel: offset this far down, spread this far around it.
constexpr int ShadowDrop = 8;
constexpr int ShadowSpread = 16;

// The frame in the logical coordinates of a frame of `size`, through the painter's transform.
void paintFrame(QPainter &frame, QSize size, QRect covered)
{
    const int radius = ResponsiveLayout::Radius;
    frame.setRenderHint(QPainter::Antialiasing);
    // Where the white panel covers everything, nothing under it is drawn: sixteen
    // translucent fills of the whole panel cost more than all the rest of a first frame.
    const QRect whole(QPoint(), size);
    QRegion band(whole);
    band -= QRegion(covered.adjusted(radius, 1, -radius, -1));
    band -= QRegion(covered.adjusted(1, radius, -1, -radius));
    frame.setClipRegion(band);
    frame.fillRect(whole, Palette::FrameBackdrop);
    const QRectF panel = QRectF(covered).translated(0, ShadowDrop);
    frame.setPen(Qt::NoPen);
    for (int i = ShadowSpread; i >= 1; --i) {
        const QColor shadow = Palette::withAlpha(Palette::Violet, qMax(1, 0x15 / 8));
        frame.setBrush(shadow);
        frame.drawRoundedRect(panel.adjusted(-i, -i, i, i), radius + i, radius + i);
    }
    frame.setClipping(false);
    frame.setBrush(Qt::white);
    frame.drawRoundedRect(QRectF(covered), radius, radius);
}
} // namespace

QImage ResponsiveLayout::drawBackdropPart(QSize size, qreal ratio, QRect covered, QRect part)
{
    QImage image(part.size(), QImage::Format_RGB32);
    // The fill below covers the picture's last row and column only in part where the frame
    // does not end on a whole device pixel; those pixels are the background too, not what
    // the memory held.
    image.fill(Palette::FrameBackdrop);
    QPainter frame(&image);
    // Whole device pixels: the part is drawn exactly as the same pixels of the whole frame.
    frame.setTransform(QTransform(ratio, 0, 0, ratio, -part.x(), -part.y()));
    paintFrame(frame, size, covered);
    return image;
}

namespace {
// The strips between the backdrop's corners are this long at most.
constexpr int BackdropStrip = 64;

// Column `x` of `from`, repeated across as many columns as `length` needs, up to a strip.
QImage repeatColumn(const QImage &from, int x, int length)
{
    QImage strip(qMin(length, BackdropStrip), from.height(), QImage::Format_RGB32);
    for (int y = 0; y < from.height(); ++y) {
        const QRgb pixel = reinterpret_cast<const QRgb *>(from.constScanLine(y))[x];
        std::fill_n(reinterpret_cast<QRgb *>(strip.scanLine(y)), strip.width(), pixel);
    }
    return strip;
}

// Row `y` of `from`, repeated down as many rows as `length` needs, up to a strip.
QImage repeatRow(const QImage &from, int y, int length)
{
    QImage strip(from.width(), qMin(length, BackdropStrip), QImage::Format_RGB32);
    const auto *line = reinterpret_cast<const QRgb *>(from.constScanLine(y));
    for (int to = 0; to < strip.height(); ++to)
        std::copy_n(line, from.width(), reinterpret_cast<QRgb *>(strip.scanLine(to)));
    return strip;
}
} // namespace

ResponsiveLayout::Backdrop::Backdrop(QSize size, qreal ratio, QRect covered) : _size(size), _ratio(ratio)
{
    const QSize device = (QSizeF(size) * ratio).toSize();
    // Every column between the corners of the panel and of its shadow is the same from top to
    // bottom, and every row between them the same from side to side: only the four corners are
    // drawn, each up to the first such column and row, which then stand for the rest. Painting
    // the whole frame would rasterise seventeen rounded rectangles of the window's size for it,
    // and holding it would touch a picture of the window's size before the first paint.
    const int margin = 2;
    const int left = int(std::ceil((covered.x() + Radius + margin) * ratio));
    const int right = int(std::floor((covered.x() + covered.width() - Radius - margin) * ratio));
    const int top = int(std::ceil((covered.y() + ShadowDrop + Radius + margin) * ratio));
    const int bottom = int(std::floor((covered.y() + covered.height() - Radius - margin) * ratio));
    if (left >= right || top >= bottom || right >= device.width() || bottom >= device.height()) {
        const QRect whole(QPoint(), device);
        _pieces.append({drawBackdropPart(size, ratio, covered, whole), whole, whole});
        return;
    }
    const int width = device.width();
    const int height = device.height();
    const int across = right - left - 1;
    const int down = bottom - top - 1;
    const auto corner = [&](QRect part) { return drawBackdropPart(size, ratio, covered, part); };
    const QImage topLeft = corner(QRect(0, 0, left + 1, top + 1));
    const QImage topRight = corner(QRect(right, 0, width - right, top + 1));
    const QImage bottomLeft = corner(QRect(0, bottom, left + 1, height - bottom));
    const QImage bottomRight = corner(QRect(right, bottom, width - right, height - bottom));
    _pieces = {
        {topLeft, topLeft.rect(), QRect(0, 0, left + 1, top + 1)},
        {topRight, topRight.rect(), QRect(right, 0, width - right, top + 1)},
        {bottomLeft, bottomLeft.rect(), QRect(0, bottom, left + 1, height - bottom)},
        {bottomRight, bottomRight.rect(), QRect(right, bottom, width - right, height - bottom)},
        // The middle, under the panel: the one pixel where the inner row and column meet.
        {topLeft, QRect(left, top, 1, 1), QRect(left + 1, top + 1, across, down)},
    };
    // Between the corners: their inner column repeated across, their inner row repeated down, in
    // short strips laid side by side, so that every piece is copied at its own size.
    const auto tile = [this](const QImage &strip, QRect band) {
        if (band.isEmpty())
            return;
        const QSize step = strip.size();
        for (int y = band.top(); y <= band.bottom(); y += step.height()) {
            for (int x = band.left(); x <= band.right(); x += step.width()) {
                const QRect target = QRect(QPoint(x, y), step) & band;
                _pieces.append({strip, QRect(QPoint(), target.size()), target});
            }
        }
    };
    tile(repeatColumn(topLeft, left, across), QRect(left + 1, 0, across, top + 1));
    tile(repeatColumn(bottomLeft, left, across), QRect(left + 1, bottom, across, height - bottom));
    tile(repeatRow(topLeft, top, down), QRect(0, top + 1, left + 1, down));
    tile(repeatRow(topRight, top, down), QRect(right, top + 1, width - right, down));
    _pieces.removeIf([](const Piece &piece) { return piece.target.isEmpty(); });
}

void ResponsiveLayout::Backdrop::paint(QPainter &painter, const QRegion &exposed) const
{
    painter.save();
    // Nearest pixels: a piece in its own size is copied, and the middle's one pixel fills it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Piece &piece : _pieces) {
        const QRectF target(QRectF(piece.target).topLeft() / _ratio, QSizeF(piece.target.size()) / _ratio);
        if (exposed.intersects(target.toAlignedRect()))
            painter.drawImage(target, piece.image, piece.source);
    }
    painter.restore();
}

qsizetype ResponsiveLayout::Backdrop::bytes() const
{
    QSet<qint64> counted;
    qsizetype total = 0;
    for (const Piece &piece : _pieces) {
        if (!counted.contains(piece.image.cacheKey())) {
            counted.insert(piece.image.cacheKey());
            total += piece.image.sizeInBytes();
        }
    }
    return total;
}

void ResponsiveLayout::paintBackdrop(QPainter &painter, const QRegion &exposed) const
{
    // The corners are drawn once for each size. Qt's raster engine shares every large fill out
    // to the global thread pool, except on one of the pool's own threads: drawn here, the first
    // frame would start a dozen threads for a few milliseconds of drawing. Drawn on one of them,
    // the corners are the same and the window waits as long. The client's long work runs in a
    // pool of its own (Workers): the thread reserved here waits at most for a piece of another
    // fill, never for a decode.
    const qreal ratio = devicePixelRatioF();
    if (!_backdrop.fits(size(), ratio)) {
        Backdrop drawn;
        QSemaphore done;
        const QSize frameSize = size();
        const QRect covered = panelRect();
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->reserveThread();
        pool->startOnReservedThread([&drawn, &done, frameSize, ratio, covered] {
            drawn = Backdrop(frameSize, ratio, covered);
            done.release();
        });
        done.acquire();
        _backdrop = std::move(drawn);
    }
    _backdrop.paint(painter, exposed);
}

void ResponsiveLayout::paintEvent(QPaintEvent *event)
{
    if (!isWide(this))
        return;
    QPainter painter(this);
    paintBackdrop(painter, event->region());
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
