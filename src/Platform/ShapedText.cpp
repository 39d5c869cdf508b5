#include "Platform/ShapedText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace ShapedText {

namespace {

constexpr int Alignment = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;
constexpr int Handled = Alignment | Qt::TextWordWrap | Qt::TextForceLeftToRight | Qt::TextForceRightToLeft |
                        Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextDontClip;

// What drawText would do first to such a text (mnemonics, tabs, breaks, length variants), or
// flags this drawing does not repeat: those go to drawText.
bool handled(int flags, const QString &text)
{
    if ((flags & ~Handled) != 0 || (flags & Qt::AlignJustify))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'\t' || u == u'\n' || u == u'\r' || u == 0x9c)
            return false;
    }
    return true;
}

struct Key {
    QString text;
    QFont font;
    int width = 0;
    int height = 0;
    int flags = 0; // the horizontal alignment made absolute: AlignRight is the box's right
    Qt::LayoutDirection direction = Qt::LeftToRight; // orders a mixed text
    int dpi = 0;
    qreal ratio = 1;
    bool operator==(const Key &other) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.height, key.flags, int(key.direction), key.dpi);
}

// A text laid out in its box as drawText lays it out: the lines from the box's top left, the
// block placed by the vertical alignment, each line by the horizontal one.
struct Laid {
    QTextLayout layout;
    std::vector<QPointF> lineAt;
    QRectF bounds; // from the box's top left
};

std::shared_ptr<const Laid> layOut(const Key &key)
{
    const Qt::LayoutDirection direction = key.direction;
    auto laid = std::make_shared<Laid>();
    QTextLayout &layout = laid->layout;
    layout.setText(key.text);
    layout.setFont(key.font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft); // each line is placed here
    const bool wrap = key.flags & Qt::TextWordWrap;
    if (!wrap)
        option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const bool clip = !(key.flags & Qt::TextDontClip);
    const qreal lineWidth = wrap ? qMax<qreal>(0, key.width) : qreal(0x01000000);
    const QFontMetricsF metrics(key.font);
    const qreal leading = metrics.leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        // Lines stand on whole pixels.
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        // Not height(), which is rounded up: drawText stacks the lines at their exact heights.
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        if (clip && height >= key.height)
            break;
    }
    layout.endLayout();

    qreal top = 0;
    if (key.flags & Qt::AlignBottom)
        top = key.height - height;
    else if (key.flags & Qt::AlignVCenter)
        top = (key.height - height) / 2;
    qreal left = 0;
    if (key.flags & Qt::AlignRight)
        left = key.width - width;
    else if (key.flags & Qt::AlignHCenter)
        left = (key.width - width) / 2;
    laid->bounds = QRectF(left, top, width, height);

    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal x = 0;
        if (key.flags & Qt::AlignRight) {
            x = key.width - advance;
            // A wrapped right-to-left line keeps the spaces it broke at inside its right edge.
            if (wrap && direction == Qt::RightToLeft) {
                const int end = line.textStart() + line.textLength();
                int spaces = end;
                while (spaces > line.textStart() && key.text.at(spaces - 1).isSpace())
                    --spaces;
                if (spaces < end)
                    x -= metrics.horizontalAdvance(key.text.mid(spaces, end - spaces));
            }
        } else if (key.flags & Qt::AlignHCenter) {
            x = (key.width - advance) / 2;
        }
        laid->lineAt.emplace_back(x, top);
    }
    return laid;
}

QHash<Key, std::shared_ptr<const Laid>> &kept()
{
    static QHash<Key, std::shared_ptr<const Laid>> laidOut;
    return laidOut;
}

} // namespace

void draw(QPainter &painter, const QRect &rect, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!handled(flags, text)) {
        painter.drawText(rect, flags, text);
        return;
    }
    Qt::LayoutDirection direction = painter.layoutDirection();
    if (flags & Qt::TextForceLeftToRight)
        direction = Qt::LeftToRight;
    else if (flags & Qt::TextForceRightToLeft)
        direction = Qt::RightToLeft;
    // The start and the end as they stand in this direction.
    if (!(flags & Qt::AlignHorizontal_Mask))
        flags |= Qt::AlignLeft;
    if (!(flags & Qt::AlignAbsolute) && (flags & (Qt::AlignLeft | Qt::AlignRight))) {
        if (direction == Qt::RightToLeft)
            flags ^= Qt::AlignLeft | Qt::AlignRight;
        flags |= Qt::AlignAbsolute;
    }
    const QPaintDevice *device = painter.device();
    const Key key{text,
                  painter.font(),
                  rect.width(),
                  rect.height(),
                  flags,
                  direction,
                  device ? device->logicalDpiY() : 0,
                  device ? device->devicePixelRatioF() : 1};
    QHash<Key, std::shared_ptr<const Laid>> &laidOut = kept();
    auto found = laidOut.constFind(key);
    if (found == laidOut.cend()) {
        if (laidOut.size() >= Kept)
            laidOut.clear();
        found = laidOut.insert(key, layOut(key));
    }
    const std::shared_ptr<const Laid> laid = *found;

    const bool clip = !(flags & Qt::TextDontClip) && !QRectF(rect).contains(laid->bounds.translated(rect.topLeft()));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (int i = 0; i < laid->layout.lineCount(); ++i)
        laid->layout.lineAt(i).draw(&painter, QPointF(rect.topLeft()) + laid->lineAt[size_t(i)]);
    if (clip)
        painter.restore();
}

} // namespace ShapedText
