/*
 * Draws the app's styled buttons and the recoloured icons they use. Icons::pixmap reads an SVG
 * from resources at device size, paints a colour through its shape and keeps the result in
 * QPixmapCache; buttonImage and glowPixmap cache the same way, keyed by every input that changes
 * the drawing. A StyledButton paints everything from its Look: the glow, a flat or gradient box,
 * press and hover washes, the border, up to maxLines elided lines, an image and the focus mark.
 * The ButtonStyles factories fill a Look and hand it to make, which ties clicked to the given
 * callback.
 */
#include "Component/ButtonStyles.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextLayout>
#include <QtMath>

#include <vector>

#include "Component/FocusMark.h"
#include "Platform/ElidedLines.h"
#include "Platform/Palette.h"

namespace Icons {

QPixmap pixmap(const QString &name, int size, QColor color, qreal devicePixelRatio)
{
    // A list asks for the same few icons on every card: each drawing is parsed and drawn once.
    const QString key = QStringLiteral("icon:%1:%2:%3:%4").arg(name).arg(size).arg(color.rgba()).arg(devicePixelRatio);
    QPixmap cached;
    // On a hit the earlier drawing is returned. The cache may evict entries, and then the icon is
    // simply drawn again.
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The image is read in device pixels, at least 1: size 16 at ratio 2.0 reads 32 by 32, which
    // setDevicePixelRatio below shows as 16 logical pixels.
    const int device = qMax(1, qRound(size * devicePixelRatio));
    // Through Qt's SVG image plugin, which loads Qt SVG the first time an icon is drawn rather
    // than with the client: its first page draws none.
    QImageReader reader(QStringLiteral(":/assets/icons/%1.svg").arg(name));
    reader.setScaledSize(QSize(device, device));
    QImage drawn = reader.read();
    // A missing or unreadable drawing gives a null pixmap and is not cached, so each later call
    // tries again.
    if (drawn.isNull())
        return {};
    QPainter painter(&drawn);
    // The drawings are black on transparent: paint the colour through their shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(drawn.rect(), color);
    painter.end();
    QPixmap result = QPixmap::fromImage(std::move(drawn));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString &name, int size, QColor color)
{
    QIcon result;
    // A 1x and a 2x drawing both go in, so QIcon can pick the sharper one for the screen.
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(name, size, color, ratio));
    return result;
}

} // namespace Icons

namespace {

using Palette::Violet;
constexpr QColor ButtonStylesGreen = Palette::MintGreen;

QPixmap buttonImage(const QString &resource, int size)
{
    // Every card's buttons ask for the same few images: scale each once.
    const QString key = QStringLiteral("button-buttonImage:%1:%2").arg(resource).arg(size);
    QPixmap scaled;
    if (QPixmapCache::find(key, &scaled))
        return scaled;
    const QPixmap source(resource);
    // A missing resource gives a null pixmap, left out of the cache.
    if (source.isNull())
        return {};
    // Scaled to twice the asked size with its aspect kept; paintEvent draws it into a target of
    // the look's imageSize.
    scaled = source.scaled(size * 2, size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmapCache::insert(key, scaled);
    return scaled;
}

// A soft copy of `alpha`: three box blurs each way come close to a Gaussian.
void blurAlpha(QImage &alpha, int radius)
{
    if (radius < 1)
        return;
    const int width = alpha.width();
    const int height = alpha.height();
    // One buffer, long enough for a row or a column, keeps the original values of the line,
    // because each pass writes over its own source.
    std::vector<int> line(qMax(width, height));
    // A running sum over 2*radius+1 samples, with samples outside the line counted as zero, so the
    // edges fade toward transparent. With radius 1, the values 0, 90, 0 all become 30.
    const auto pass = [&](uchar *first, int count, qsizetype stride) {
        for (int i = 0; i < count; ++i)
            line[i] = first[i * stride];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < count) ? line[i] : 0;
        const int span = 2 * radius + 1;
        for (int i = 0; i < count; ++i) {
            // Integer division rounds down, so each pass can only lose brightness, never gain it.
            first[i * stride] = uchar(sum / span);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum += (in < count ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    };
    // Three rounds, each of them a horizontal pass over every row and then a vertical pass over
    // every column.
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y)
            pass(alpha.scanLine(y), width, 1);
        for (int x = 0; x < width; ++x)
            pass(alpha.scanLine(0) + x, height, alpha.bytesPerLine());
    }
}

// The glow under a box of `box` size, `spread` wider on each side; shared by equal buttons.
QPixmap glowPixmap(QSize box, qreal radius, QColor color, int spread, qreal ratio)
{
    const QString key = QStringLiteral("glow:%1x%2:%3:%4:%5:%6")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(radius)
                            .arg(color.rgba(), 0, 16)
                            .arg(spread)
                            .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The image is larger than the box by spread on each side, so the blur has room to fade out
    // before the edge.
    const QSize logical = box + QSize(2 * spread, 2 * spread);
    // Sized in device pixels and rounded up, so the logical area is always covered.
    QImage alpha(QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(spread, spread), QSizeF(box)), radius, radius);
        painter.fillPath(path, Qt::black);
    }
    // The blur radius is half the spread in device pixels, at least 1: spread 8 at ratio 2 gives
    // radius 8.
    blurAlpha(alpha, qMax(1, qRound(spread * ratio / 2.0)));
    QImage buttonImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const int a = color.alpha();
    for (int y = 0; y < buttonImage.height(); ++y) {
        const uchar *from = alpha.constScanLine(y);
        auto *to = reinterpret_cast<QRgb *>(buttonImage.scanLine(y));
        for (int x = 0; x < buttonImage.width(); ++x) {
            // The blurred coverage scales the colour's own alpha. Each channel is multiplied by
            // that level, as the premultiplied format needs: coverage 255 under alpha 77 gives
            // level 77, and red 100 becomes 30.
            const int level = from[x] * a / 255;
            to[x] = qRgba(color.red() * level / 255, color.green() * level / 255, color.blue() * level / 255, level);
        }
    }
    cached = QPixmap::fromImage(buttonImage);
    cached.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, cached);
    return cached;
}

// `image` in one colour through its shape; an image without transparency is only faded.
QPixmap tinted(const QPixmap &image, QColor color)
{
    QPixmap result = image;
    QPainter painter(&result);
    // With an alpha channel, SourceIn keeps the image's shape and replaces its colour. Without
    // one, a wash at alpha 160 lies over the whole rectangle.
    if (image.hasAlphaChannel()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    } else {
        color.setAlpha(160);
        painter.fillRect(result.rect(), color);
    }
    return result;
}

StyledButton *make(const QString &text, const StyledButton::Look &look, std::function<void()> onPressed)
{
    auto *button = new StyledButton(text, look);
    // The callback may be empty, and then a click does nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

StyledButton::Look greenBox(const FontStyles &fonts, const QString &icon)
{
    StyledButton::Look look;
    look.background = ButtonStylesGreen;
    look.border = Qt::black;
    look.borderWidth = 0.5;
    look.radius = 6;
    look.text = fonts.labelSmallSemiBold10();
    look.maxLines = 2;
    look.image = Icons::pixmap(icon, 16, Qt::white, 2.0);
    look.imageSize = 16;
    return look;
}

StyledButton::Look gradientBox(const TextStyle &text, QColor from, QColor to, QColor glow, const QString &resource)
{
    StyledButton::Look look;
    look.background = from;
    look.gradientEnd = to;
    look.radius = 6;
    look.text = text;
    look.maxLines = 1;
    look.image = buttonImage(resource, 24);
    look.imageSize = 24;
    // Text stays on the left and the image on the right, even when the layout reads right to left.
    look.leftToRight = true;
    // The glow is drawn at 45% opacity, whatever alpha the passed colour had.
    glow.setAlphaF(0.45);
    look.shadow = glow;
    look.shadowBlur = 12;
    look.shadowOffset = {0, 3};
    return look;
}

// The two gradient boxes, their bold white text at `textSize`.
StyledButton::Look editBox(int textSize)
{
    return gradientBox(FontStyles::style(FontStyles::Bold, textSize, Qt::white), ButtonStylesGreen, Palette::LightMint,
                       ButtonStylesGreen, QStringLiteral(":/assets/images/edit.png"));
}

StyledButton::Look deleteBox(int textSize)
{
    return gradientBox(FontStyles::style(FontStyles::Bold, textSize, Qt::white), Palette::Coral, Palette::DeepCoral,
                       Palette::DeepCoral, QStringLiteral(":/assets/images/delete.png"));
}

} // namespace

StyledButton::Look StyledButton::outlined(QColor colour, TextStyle text, const QString &icon, int iconSize)
{
    Look look;
    look.background = Qt::white;
    look.border = colour;
    look.borderWidth = 1;
    look.radius = 8;
    look.text = std::move(text);
    // The icon takes the border colour, so outline and icon match.
    look.image = Icons::pixmap(icon, iconSize, colour, 2.0);
    look.imageSize = iconSize;
    return look;
}

StyledButton::StyledButton(const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent), _look(std::move(look))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(_look.text.font);
    setAttribute(Qt::WA_Hover);
    // The button paints its own focus mark at the end of paintEvent; this property marks that it
    // does.
    setProperty(FocusMark::OwnMark, true);
    // A fixed look pins the widget to its whole size hint, glow margins included. Otherwise only
    // the height is fixed, by the size policy.
    if (_look.fixedSize)
        setFixedSize(sizeHint());
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QMargins StyledButton::glowMargins() const
{
    // With no visible shadow or no blur there are no margins, and the box fills the widget.
    if (_look.shadow.alpha() == 0 || _look.shadowBlur <= 0)
        return {};
    // Example: blur 12 with offset (0, 3) gives spread 6, and margins of 6 left, 3 top, 6 right
    // and 9 bottom.
    const int spread = qCeil(_look.shadowBlur / 2.0);
    const int dx = qRound(_look.shadowOffset.x());
    const int dy = qRound(_look.shadowOffset.y());
    // The glow is the box moved by the offset and widened by the spread.
    return {qMax(0, spread - dx), qMax(0, spread - dy), qMax(0, spread + dx), qMax(0, spread + dy)};
}

bool StyledButton::hitButton(const QPoint &pos) const
{
    // A press counts only inside boxRect(), so a click outside it does not press the button.
    return boxRect().contains(pos);
}

QSize StyledButton::sizeHint() const
{
    const QMargins glow = glowMargins();
    const QSize around(glow.left() + glow.right(), glow.top() + glow.bottom());
    // A fixed size is the box alone; the glow margins come on top of it.
    if (_look.fixedSize)
        return *_look.fixedSize + around;
    const QFontMetrics metrics(_look.text.font);
    // A little slack: advances are fractional, and a text measured to the pixel may wrap.
    int width = metrics.horizontalAdvance(text()) + 2 * PaddingH + 4;
    if (_look.imageSize > 0)
        width += ImageGap + _look.imageSize;
    const int height = qMax(metrics.height(), _look.imageSize) + 2 * PaddingV;
    return QSize(qMax(width, 64), qMax(height, 36)) + around;
}

QSize StyledButton::minimumSizeHint() const
{
    if (_look.fixedSize)
        return sizeHint();
    const QMargins glow = glowMargins();
    // A loose button may shrink to 48 wide plus its glow, with paintEvent then eliding its text;
    // the height stays the hint's.
    return {48 + glow.left() + glow.right(), sizeHint().height()};
}

void StyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A disabled button is grey, without glow or gradient, its text still readable.
    const bool off = !isEnabled();

    const QRect outer = boxRect();
    // The halo is drawn only while enabled. It sits at the box's corner, moved by the offset and
    // pulled back by the spread, because its pixmap is the box grown by the spread on each side.
    if (const QMargins glow = glowMargins(); !glow.isNull() && !off) {
        const int spread = qCeil(_look.shadowBlur / 2.0);
        const QPixmap halo = glowPixmap(outer.size(), _look.radius, _look.shadow, spread, devicePixelRatioF());
        painter.drawPixmap(QPointF(outer.topLeft()) + _look.shadowOffset - QPointF(spread, spread), halo);
    }
    // Inset by half the border width, so the stroke stays inside the box.
    const qreal inset = _look.borderWidth / 2.0;
    const QRectF box = QRectF(outer).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, _look.radius, _look.radius);
    if (off) {
        // A disabled white button stays white; any other background turns grey.
        painter.fillPath(path, _look.background == QColor(Qt::white) ? QColor(Qt::white) : Palette::DisabledFill);
    } else if (_look.gradientEnd) {
        QLinearGradient gradient(box.topLeft(), box.topRight());
        gradient.setColorAt(0, _look.background);
        gradient.setColorAt(1, *_look.gradientEnd);
        painter.fillPath(path, gradient);
    } else {
        painter.fillPath(path, _look.background);
    }
    // Pressing darkens the fill; hovering lightens it only when the button is not pressed and is
    // enabled.
    if (isDown())
        painter.fillPath(path, Palette::withAlpha(Palette::Black, 30));
    else if (underMouse() && !off)
        painter.fillPath(path, Palette::withAlpha(Palette::White, 25));
    if (_look.borderWidth > 0) {
        painter.setPen(QPen(off ? Palette::DisabledLine : _look.border, _look.borderWidth));
        painter.drawPath(path);
    }

    // A null image takes no slot, so its room goes to the text.
    const int imageWidth = _look.imageSize > 0 && !_look.image.isNull() ? _look.imageSize + ImageGap : 0;
    const int textRoom = outer.width() - 2 * PaddingH - imageWidth;
    // elidedLines fits the text into at most maxLines lines, each no wider than textRoom.
    const QStringList lines = elidedLines(text(), _look.text.font, textRoom, _look.maxLines);
    const QFontMetrics metrics(_look.text.font);
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    const int groupWidth = textWidth + imageWidth;
    // Text and image are centred as one group, measured by the widest line.
    const int left = outer.left() + (outer.width() - groupWidth) / 2;
    const bool rtl = !_look.leftToRight && layoutDirection() == Qt::RightToLeft;
    // Text first in reading order, the buttonImage after it.
    const int textLeft = rtl ? left + imageWidth : left;
    const int imageLeft = rtl ? left : left + textWidth + ImageGap;

    painter.setFont(_look.text.font);
    painter.setPen(off ? Palette::DisabledInk : _look.text.color);
    const int lineHeight = metrics.height();
    // The lines are stacked from a top that centres their total height: three lines of 16 in a box
    // of 60 start 6 below its top.
    int top = outer.top() + (outer.height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : lines) {
        const QRect lineRect(textLeft, top, textWidth, lineHeight);
        painter.drawText(lineRect, Qt::AlignCenter | Qt::TextSingleLine, line);
        top += lineHeight;
    }
    if (imageWidth > 0) {
        const QRect target(imageLeft, outer.top() + (outer.height() - _look.imageSize) / 2, _look.imageSize,
                           _look.imageSize);
        // A disabled button's image is drawn tinted grey.
        painter.drawPixmap(target, off ? tinted(_look.image, Palette::DisabledInk) : _look.image);
    }
    // The keyboard focus, last, over the box and its text.
    if (hasFocus())
        FocusMark::paint(painter, box, _look.radius);
}

StyledButton *ButtonStyles::save(const QString &text, std::function<void()> onPressed) const
{
    StyledButton::Look look;
    look.background = Violet;
    look.radius = 8;
    look.text = fontStyles.bodyRegular14(Qt::white);
    // Of these factories only save has a fixed size. With blur 16 and offset (0, 4), its glow adds
    // 8, 4, 8 and 12, making the widget 192 by 64.
    look.fixedSize = QSize(176, 48);
    look.shadow = Palette::withAlpha(Violet, 77);
    look.shadowBlur = 16;
    look.shadowOffset = {0, 4};
    return make(text, look, std::move(onPressed));
}

StyledButton *ButtonStyles::backgroundWhiteButton(const QString &text, std::function<void()> onPressed) const
{
    StyledButton::Look look;
    look.background = Qt::white;
    look.border = Palette::LeafGreen;
    look.borderWidth = 1;
    look.radius = 6;
    look.text = fontStyles.labelSmallRegular10(Palette::Graphite);
    // Its small text may wrap onto a second line before it is elided.
    look.maxLines = 2;
    return make(text, look, std::move(onPressed));
}

StyledButton *ButtonStyles::addRightPlus(const QString &text, std::function<void()> onPressed) const
{
    // The same green box as addRightIcon, with the plus icon.
    return make(text, greenBox(fontStyles, QStringLiteral("plus")), std::move(onPressed));
}

StyledButton *ButtonStyles::addRightIcon(const QString &text, const QString &icon,
                                         std::function<void()> onPressed) const
{
    return make(text, greenBox(fontStyles, icon), std::move(onPressed));
}

StyledButton *ButtonStyles::SeeItemTecher(std::function<void()> onPressed) const
{
    // The label is the SeeText constant, and the icon is an arrow.
    return make(SeeText, greenBox(fontStyles, QStringLiteral("arrow-right")), std::move(onPressed));
}

StyledButton *ButtonStyles::editByIconButton12Bold(const QString &text, std::function<void()> onPressed) const
{
    // The gradient edit box with 12-point text and a caller-given label.
    return make(text, editBox(12), std::move(onPressed));
}

StyledButton *ButtonStyles::deleteByIconButton12Bold(std::function<void()> onPressed) const
{
    // The gradient delete box with 12-point text, always labelled DeleteText.
    return make(DeleteText, deleteBox(12), std::move(onPressed));
}

StyledButton *ButtonStyles::editByIconButton10Bold(std::function<void()> onPressed) const
{
    // The gradient edit box with 10-point text, always labelled EditText.
    return make(EditText, editBox(10), std::move(onPressed));
}

StyledButton *ButtonStyles::deleteByIconButton10Bold(std::function<void()> onPressed) const
{
    // The gradient delete box with 10-point text, labelled DeleteText.
    return make(DeleteText, deleteBox(10), std::move(onPressed));
}
