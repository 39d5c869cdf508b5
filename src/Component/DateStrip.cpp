/*
 * Paints a sideways-scrolling row of date cards in one viewport and keeps the scroll position only
 * in the hidden horizontal scroll bar's value. setItems and setSelected store the data and reset
 * the keyboard mark. paintEvent, itemRect and indexAt all convert between item index and pixels
 * through the pitch ItemWidth + Gap, mirrored for right to left. The easing animation, a QScroller
 * drag, the wheel and moveCurrent all move the strip by setting that scroll bar value, and
 * scrollContentsBy then repaints. A tap is a left press and release on the same item with no drag
 * between them.
 */
#include "Component/DateStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QScroller>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QVariantAnimation>

#include "Component/FocusMark.h"
#include "Component/FontStyles.h"
#include "Platform/Palette.h"

using Palette::Muted;
using Palette::TextDark;
using Palette::Violet;

namespace {
// The strip's accessible name; the focused date goes in the accessible description instead.
const QString StripName = QStringLiteral("تاریخ‌های جلسه");
}

// The animation is parented to the strip, so it is deleted along with it.
DateStrip::DateStrip(QWidget *parent) : QAbstractScrollArea(parent), _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("dateStrip"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(StripName);
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(StripHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A transparent viewport lets the parent's background show between and around the cards.
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    _animation->setDuration(AnimationMs);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame sets the scroll bar value, which fires scrollContentsBy and repaints;
    // the animation keeps no position of its own.
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { horizontalScrollBar()->setValue(value.toInt()); });
    // The mouse drags the strip as a finger would.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    // Overshoot is off on both axes, so a drag stops hard at the ends of the range that
    // ScrollPrepare reports.
    QScrollerProperties properties = QScroller::scroller(viewport())->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    QScroller::scroller(viewport())->setScrollerProperties(properties);
}

void DateStrip::setItems(QList<Item> items, std::optional<QString> selected)
{
    _items = std::move(items);
    _selected = std::move(selected);
    // A new list drops any keyboard mark, so the keys follow the selected item again.
    _current = -1;
    // The range is recomputed first, so the scroll bar clamps its value to the new content width
    // before the description and the repaint read it.
    updateRange();
    describeCurrent();
    viewport()->update();
}

void DateStrip::setSelected(std::optional<QString> selected)
{
    // Setting the same selection again does nothing, so the keyboard mark survives.
    if (selected == _selected)
        return;
    _selected = std::move(selected);
    _current = -1;
    describeCurrent();
    viewport()->update();
}

// Falls back in order: the keyboard mark if it is in range, then the selected item, then the first
// item. With 4 items, no mark and item 2 selected, the result is 2; with no selection it is 0.
int DateStrip::currentIndex() const
{
    if (_current >= 0 && _current < count())
        return _current;
    for (int i = 0; i < count(); ++i)
        if (isSelected(i))
            return i;
    return count() > 0 ? 0 : -1;
}

void DateStrip::moveCurrent(int index)
{
    if (count() == 0)
        return;
    // Clamping keeps arrows at the ends and End inside the list: index 5 with 3 items becomes 2.
    _current = std::clamp(index, 0, count() - 1);
    // Keep the marked item in view, moving no further than needed.
    const int start = _current * (ItemWidth + Gap);
    // Example: item 2 starts at 288; with offset 0 and a 300-wide viewport, 288 + 136 = 424 > 300,
    // so the strip animates to 124 and the item's far edge lines up with the viewport's far edge.
    if (start < offset())
        animateTo(start);
    else if (start + ItemWidth > offset() + viewport()->width())
        animateTo(start + ItemWidth - viewport()->width());
    describeCurrent();
    viewport()->update();
}

void DateStrip::describeCurrent()
{
    const int index = currentIndex();
    // The item's lines are joined with spaces; an empty strip clears the description.
    setAccessibleDescription(index >= 0 ? lines(index).join(QLatin1Char(' ')) : QString());
}

void DateStrip::keyPressEvent(QKeyEvent *event)
{
    const int index = currentIndex();
    // Any modifier other than the keypad one hands the key to the base class, so modified arrows
    // are not taken, while keypad arrows and keypad Enter still work.
    if (index < 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Items run from the right edge in a right-to-left strip: Left goes on to the next one.
    const int onward = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    const int backward = isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
    const int key = event->key();
    if (key == onward)
        moveCurrent(index + 1);
    else if (key == backward)
        moveCurrent(index - 1);
    else if (key == Qt::Key_Home)
        moveCurrent(0);
    else if (key == Qt::Key_End)
        moveCurrent(count() - 1);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        Q_EMIT tapped(_items[index].key);
    else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Only the keys handled above are accepted; every other key has already gone to the base
    // class.
    event->accept();
}

void DateStrip::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus ring is drawn in paintEvent only while focused, so gaining or losing focus needs a
    // repaint.
    viewport()->update();
}

void DateStrip::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool DateStrip::isSelected(int index) const
{
    // With no selection the empty optional never equals a key, so no item is selected.
    return index >= 0 && index < count() && _selected == _items[index].key;
}

QStringList DateStrip::lines(int index) const
{
    return index >= 0 && index < count() ? _items[index].lines : QStringList();
}

int DateStrip::offset() const
{
    return horizontalScrollBar()->value();
}
int DateStrip::maximumOffset() const
{
    return horizontalScrollBar()->maximum();
}

QRect DateStrip::itemRect(int index) const
{
    // Logical start from the strip's start edge. Example: index 2 at offset 100 gives 2 × 144 −
    // 100 = 188.
    const int start = index * (ItemWidth + Gap) - offset();
    const int height = viewport()->height() - 8;
    const QRect logical(start, 4, ItemWidth, height);
    // Right to left, the first item stands at the right edge.
    return isRightToLeft() ? QRect(viewport()->width() - start - ItemWidth, 4, ItemWidth, height) : logical;
}

int DateStrip::indexAt(const QPoint &position) const
{
    // The inverse of itemRect: the distance from the content's start edge. Left to right, x = 150
    // at offset 0 gives 150, index 1, remainder 6, so item 1; x = 140 gives remainder 140 ≥ 136, a
    // gap, so −1.
    const int fromStart = (isRightToLeft() ? viewport()->width() - position.x() : position.x()) + offset();
    // Integer division truncates toward zero, so without this check −5 / 144 = 0 would count as
    // item 0.
    if (fromStart < 0)
        return -1;
    const int index = fromStart / (ItemWidth + Gap);
    const int within = fromStart % (ItemWidth + Gap);
    return index < count() && within < ItemWidth ? index : -1;
}

void DateStrip::updateRange()
{
    // Content width is every item plus the gaps between them, with none after the last. Example: 3
    // items give 3 × 144 − 8 = 424; in a 300-wide viewport the range is 0 to 124.
    const int content = count() > 0 ? count() * (ItemWidth + Gap) - Gap : 0;
    horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(ItemWidth / 2);
}

void DateStrip::animateToKey(const QString &key)
{
    for (int i = 0; i < count(); ++i) {
        if (_items[i].key == key) {
            // Aims for the item's start at the start edge; animateTo clamps, so items near the end
            // settle at the maximum offset.
            animateTo(i * (ItemWidth + Gap));
            return;
        }
    }
}

void DateStrip::animateTo(int target)
{
    // Stopping first makes a retarget start from wherever a running animation has got to.
    _animation->stop();
    _animation->setStartValue(offset());
    // The end value is clamped to the range, so an out-of-range target stops at an end.
    _animation->setEndValue(std::clamp(target, 0, maximumOffset()));
    _animation->start();
}

bool DateStrip::event(QEvent *event)
{
    // QScroller moves content in left-to-right terms; a right-to-left strip runs the other way.
    const bool rtl = isRightToLeft();
    // QScroller asks for geometry as a drag begins; stopping the animation keeps it from fighting
    // the drag.
    if (event->type() == QEvent::ScrollPrepare) {
        auto *prepare = static_cast<QScrollPrepareEvent *>(event);
        _animation->stop();
        prepare->setViewportSize(viewport()->size());
        prepare->setContentPosRange(QRectF(0, 0, maximumOffset(), 0));
        // Right to left the position is mirrored: with a maximum of 124 and an offset of 24, the
        // scroller sees 100.
        prepare->setContentPos(QPointF(rtl ? maximumOffset() - offset() : offset(), 0));
        prepare->accept();
        return true;
    }
    if (event->type() == QEvent::Scroll) {
        const auto *scroll = static_cast<QScrollEvent *>(event);
        const int x = qRound(scroll->contentPos().x());
        // The same mirroring in reverse turns the scroller's position back into a scroll bar
        // value.
        horizontalScrollBar()->setValue(rtl ? maximumOffset() - x : x);
        _pressed = -1; // a drag is no tap
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void DateStrip::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport width changes the maximum offset and the page step.
    updateRange();
}

// The scroll bar is the only position; painting reads offset(), so a repaint is enough and nothing
// is physically scrolled.
void DateStrip::scrollContentsBy(int, int)
{
    viewport()->update();
}

void DateStrip::wheelEvent(QWheelEvent *event)
{
    // A plain wheel turn moves the strip sideways.
    const QPoint delta = event->angleDelta();
    // The dominant axis wins, so both vertical and horizontal wheels move the strip. One 120 notch
    // moves it 60 px, and the scroll bar clamps the result.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(offset() - step / 2);
    event->accept();
}

void DateStrip::mousePressEvent(QMouseEvent *event)
{
    // Only a left press remembers an item; a press on a gap stores −1.
    _pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    event->accept();
}

void DateStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    // A tap needs the release on the same item as the press; a drag in between has already reset
    // `_pressed`.
    if (index >= 0 && index == _pressed)
        Q_EMIT tapped(_items[index].key);
    _pressed = -1;
    event->accept();
}

void DateStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the visible items are painted. Example: offset 124 in a 300-wide viewport gives first =
    // 0 and last = 424 / 144 = 2, capped at count − 1. Logical offsets work in both directions
    // because itemRect mirrors.
    const int first = std::max(0, offset() / (ItemWidth + Gap));
    const int last = std::min(count() - 1, (offset() + viewport()->width()) / (ItemWidth + Gap));
    const TextStyle weekday = FontStyles::style(FontStyles::Bold, 14, Violet);
    const TextStyle date = FontStyles::style(FontStyles::Regular, 13, TextDark);
    const TextStyle homework = FontStyles::style(FontStyles::Regular, 11, Muted);
    for (int i = first; i <= last; ++i) {
        const QRect box = itemRect(i);
        const bool selected = isSelected(i);
        QPainterPath path;
        // The half-pixel inset puts the 1-pixel border on pixel centres, so it draws sharp.
        path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(path, selected ? Violet : QColor(Qt::white));
        if (!selected) {
            painter.setPen(QPen(Palette::DateLine, 1));
            painter.drawPath(path);
        }
        const QStringList texts = lines(i);
        const TextStyle styles[3] = {weekday, date, homework};
        const int lineHeights[3] = {26, 22, 20};
        // The three line heights sum to 68, and the block is centred in the box. Example: a box 90
        // high at top 4 gives y = 4 + 11 = 15.
        int y = box.top() + (box.height() - 68) / 2;
        for (int line = 0; line < 3; ++line) {
            painter.setFont(styles[line].font);
            // A selected card is violet with white text; otherwise the first line is violet and
            // the others take their style's colour.
            painter.setPen(selected ? QColor(Qt::white) : (line == 0 ? Violet : styles[line].color));
            const QRect textBox(box.left() + 8, y, box.width() - 16, lineHeights[line]);
            // value() returns an empty string for missing lines, so items with fewer than three
            // lines leave blank rows; long text is elided to fit the box minus 8 px on each side.
            const QString shown = painter.fontMetrics().elidedText(texts.value(line), Qt::ElideRight, textBox.width());
            painter.drawText(textBox, Qt::AlignCenter, shown);
            y += lineHeights[line];
        }
        // The focus ring goes 3 px outside the card, only on the current item and only while the
        // strip has focus.
        if (hasFocus() && i == currentIndex())
            FocusMark::paint(painter, QRectF(box).adjusted(-3, -3, 3, 3), 16);
    }
}
