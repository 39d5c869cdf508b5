/*
 * Paints a list of lines, each with an icon, a title that wraps with an optional second line under
 * it, and an optional end text, and sizes itself by height for width. setLines stores the lines,
 * gives a screen reader one text for all of them and drops the cached layout. placedAt lays the
 * lines out at one width and caches that layout along with each text's measured advance.
 * heightForWidth reads the bottom of that layout and keeps the answers for a few widths.
 * paintEvent lays out at the content width and paints only the lines the dirty rectangle crosses,
 * mirrored for right-to-left.
 */
#include "Component/IconLines.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "Component/ButtonStyles.h"
#include "Platform/ShapedText.h"
#include "Platform/Accessibility.h"

namespace {
constexpr int LineGap = 12;    // between the icon, the texts and the end text
constexpr int LinePadding = 4; // above and below each line
constexpr int TextSpacing = 2; // between the title and the second line
constexpr int HintWidth = 480; // the width asked for when nothing limits it
} // namespace

IconLines::IconLines(Styles styles, QWidget *parent) : QWidget(parent), _styles(std::move(styles))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void IconLines::setLines(QList<Line> lines)
{
    // Equal lines return early, so the placement and the height caches stay valid.
    if (lines == _lines)
        return;
    _lines = std::move(lines);
    // Painted, not labels: a reader is given every line, its parts in order.
    QStringList read;
    for (const Line &line : std::as_const(_lines)) {
        QStringList parts{line.title};
        for (const QString &part : {line.subtitle, line.end})
            if (!part.isEmpty())
                parts << part;
        read << parts.join(QStringLiteral("، "));
    }
    Accessibility::setText(this, read.join(QStringLiteral("؛ ")));
    // Any change invalidates the placement and the cached heights, and updateGeometry makes
    // layouts ask for the height again.
    _placedWidth = -1;
    _heights.clear();
    updateGeometry();
    update();
}

int IconLines::advance(QHash<QString, int> &advances, const QFontMetrics &metrics, const QString &text)
{
    // A text already seen in this font comes from the hash; a new one is measured once and stored.
    // setLines keeps these caches.
    auto known = advances.constFind(text);
    if (known == advances.cend())
        known = advances.insert(text, metrics.horizontalAdvance(text));
    return *known;
}

int IconLines::textHeight(const QFontMetrics &metrics, int advance, const QString &text, int width)
{
    // Most lines fit: knowing the advance is far cheaper than breaking the text.
    if (advance <= width)
        return metrics.height();
    // Otherwise the text is broken at words within the width. The rectangle's height is half of
    // int's range, so it never limits the wrap.
    return metrics.boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2), Qt::TextWordWrap, text)
        .height();
}

const std::vector<IconLines::Placed> &IconLines::placedAt(int width) const
{
    // The layout is reused when the width matches and there is one entry per line; setLines sets
    // _placedWidth to -1, which forces a new layout.
    if (width == _placedWidth && _placed.size() == size_t(_lines.size()))
        return _placed;
    _placedWidth = width;
    _placed.clear();
    _placed.reserve(_lines.size());
    const QFontMetrics title(_styles.title.font);
    const QFontMetrics subtitle(_styles.subtitle.font);
    const QFontMetrics end(_styles.end.font);
    int top = 0;
    for (const Line &line : _lines) {
        Placed placed;
        placed.top = top;
        if (!line.end.isNull())
            placed.endWidth = qMax(1, qMin(advance(_endAdvances, end, line.end) + 1, width / 3));
        // The texts get what is left after the icon box and the gaps. At width 300 with an end of
        // 100, that is 300 − 28 − 12 − 100 − 12 = 148.
        placed.textWidth = qMax(1, width - IconBox - LineGap - (line.end.isNull() ? 0 : placed.endWidth + LineGap));
        placed.titleHeight =
            textHeight(title, advance(_titleAdvances, title, line.title), line.title, placed.textWidth);
        int texts = placed.titleHeight;
        if (!line.subtitle.isNull()) {
            placed.subtitleHeight = textHeight(subtitle, advance(_subtitleAdvances, subtitle, line.subtitle),
                                               line.subtitle, placed.textWidth);
            texts += TextSpacing + placed.subtitleHeight;
        }
        const int endHeight =
            line.end.isNull() ? 0 : textHeight(end, advance(_endAdvances, end, line.end), line.end, placed.endWidth);
        // A line is as tall as its tallest part (icon box, texts or end) plus padding above and
        // below; the next line starts Spacing below it.
        placed.height = std::max({IconBox, texts, endHeight}) + 2 * LinePadding;
        top += placed.height + Spacing;
        _placed.push_back(placed);
    }
    return _placed;
}

int IconLines::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = qMax(1, width - margins.left() - margins.right());
    // Layouts ask at a few widths in turn: each is placed once, not again at every question.
    if (const auto known = _heights.constFind(inner); known != _heights.cend())
        return *known + margins.top() + margins.bottom();
    const std::vector<Placed> &placed = placedAt(inner);
    // The height is the bottom of the last line, or 0 with no lines; the Spacing after the last
    // line is not counted.
    const int lines = placed.empty() ? 0 : placed.back().top + placed.back().height;
    // At most eight widths are remembered. The ninth clears them all instead of choosing one to
    // drop.
    if (_heights.size() >= 8)
        _heights.clear();
    _heights.insert(inner, lines);
    return lines + margins.top() + margins.bottom();
}

QSize IconLines::sizeHint() const
{
    // The height at the width last laid out, so that asking for the hint does not undo it.
    const QMargins margins = contentsMargins();
    // Before any layout _placedWidth is -1 and the hint uses HintWidth. Afterwards it uses the
    // width last placed plus the margins, which the cache or placedAt answers without placing
    // again.
    const int width = _placedWidth > 0 ? _placedWidth + margins.left() + margins.right() : HintWidth;
    return {HintWidth, heightForWidth(width)};
}

QSize IconLines::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // The narrowest is one icon box and two gaps. The shortest is one line's icon box with its
    // padding, or only the margins when there are no lines.
    return {IconBox + 2 * LineGap + margins.left() + margins.right(),
            (_lines.isEmpty() ? 0 : IconBox + 2 * LinePadding) + margins.top() + margins.bottom()};
}

void IconLines::paintEvent(QPaintEvent *event)
{
    const QRect content = contentsRect();
    const std::vector<Placed> &placed = placedAt(content.width());
    const QRect dirty = event->rect();
    // Only the lines the dirty part crosses: a long section stands mostly out of view.
    const auto first = std::lower_bound(placed.begin(), placed.end(), dirty.top() - content.top(),
                                        [](const Placed &line, int y) { return line.top + line.height < y; });
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection direction = layoutDirection();
    // Rectangles are computed left to right and mirrored within the content rectangle here, so in
    // right-to-left the icon stands at the right and the end text at the left.
    const auto visual = [&](const QRect &logical) { return QStyle::visualRect(direction, content, logical); };
    const int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    // The loop stops at the first line that starts below the dirty rectangle.
    for (auto at = first; at != placed.end() && content.top() + at->top <= dirty.bottom(); ++at) {
        // placed has one entry per line in the same order, so its offset indexes _lines.
        const Line &line = _lines.at(at - placed.begin());
        const QRect inner(content.left(), content.top() + at->top + LinePadding, content.width(),
                          at->height - 2 * LinePadding);

        const QRect iconBox =
            visual(QRect(inner.left(), inner.top() + (inner.height() - IconBox) / 2, IconBox, IconBox));
        // The icon is centred in its box: (28 − 24) / 2 gives a 2-pixel inset.
        const int inset = (IconBox - IconSize) / 2;
        painter.drawPixmap(iconBox.topLeft() + QPoint(inset, inset),
                           Icons::pixmap(line.icon, IconSize, line.iconColor, devicePixelRatioF()));

        const int textLeft = inner.left() + IconBox + LineGap;
        const int texts = at->titleHeight + (line.subtitle.isNull() ? 0 : TextSpacing + at->subtitleHeight);
        // The title and the second line are centred together as one block within the line's
        // height.
        const int textTop = inner.top() + (inner.height() - texts) / 2;
        painter.setFont(_styles.title.font);
        painter.setPen(_styles.title.color);
        ShapedText::draw(painter, visual(QRect(textLeft, textTop, at->textWidth, at->titleHeight)), textFlags,
                         line.title);
        if (!line.subtitle.isNull()) {
            painter.setFont(_styles.subtitle.font);
            painter.setPen(_styles.subtitle.color);
            ShapedText::draw(
                painter,
                visual(QRect(textLeft, textTop + at->titleHeight + TextSpacing, at->textWidth, at->subtitleHeight)),
                textFlags, line.subtitle);
        }
        if (!line.end.isNull()) {
            painter.setFont(_styles.end.font);
            painter.setPen(_styles.end.color);
            ShapedText::draw(painter,
                             visual(QRect(inner.right() + 1 - at->endWidth, inner.top(), at->endWidth, inner.height())),
                             textFlags, line.end);
        }
    }
}
