/*
 * A right-to-left row that scrolls sideways and builds its cards only when needed. The strip is
 * sized for every card up front, and buildVisible calls the build callback only for cards in view
 * or one pitch beside it, on each resize and scroll. Built cards are kept in _cards by index and
 * are not built again while they exist. fitHeight adds the scroll bar's height to the row when the
 * strip overflows.
 */
#include "Component/HorizontalCardRow.h"

#include <QScrollBar>

#include "Platform/StyleSheet.h"

HorizontalCardRow::HorizontalCardRow(Inputs inputs, QWidget *parent) : QScrollArea(parent), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("horizontalCardRow"));
    setLayoutDirection(Qt::RightToLeft);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(StyleSheet(QStringLiteral("HorizontalCardRow")).background(Qt::transparent));

    // A negative count is treated as zero: no slots and a zero-wide strip.
    _cards.resize(qMax(0, _inputs.count));
    _strip = new QWidget;
    _strip->setAutoFillBackground(false);
    // A gap is reserved after every card, the last one included: 3 cards of 100 with a gap of 10
    // give a strip 330 wide.
    _strip->setFixedSize(qMax(0, _inputs.count) * (_inputs.cardWidth + _inputs.gap), _inputs.height);
    setWidget(_strip);
    fitHeight();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisible(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitHeight(); });
}

QWidget *HorizontalCardRow::cardAt(int index) const
{
    // Null for an index out of range, a card not yet built, or one whose widget was deleted, since
    // the QPointer clears.
    return index >= 0 && index < _cards.size() ? _cards[index].data() : nullptr;
}

int HorizontalCardRow::builtCount() const
{
    int built = 0;
    for (const QPointer<QWidget> &card : _cards)
        built += card ? 1 : 0;
    return built;
}

void HorizontalCardRow::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void HorizontalCardRow::fitHeight()
{
    // The scroll bar takes its room under the cards instead of from them.
    const bool overflows = horizontalScrollBar()->maximum() > 0 || _strip->width() > viewport()->width();
    setFixedHeight(_inputs.height + (overflows ? horizontalScrollBar()->sizeHint().height() : 0));
}

void HorizontalCardRow::buildVisible()
{
    if (!_inputs.build || _inputs.count <= 0)
        return;
    const int pitch = _inputs.cardWidth + _inputs.gap;
    const int stripWidth = _strip->width();
    // The part of the strip in view, in the strip's coordinates, widened by one card each side.
    const int left = -_strip->x() - pitch;
    const int right = -_strip->x() + viewport()->width() + pitch;
    for (int index = 0; index < _inputs.count; ++index) {
        // Right to left: card 0 ends at the strip's right edge, each next one a pitch further left.
        const int cardRight = stripWidth - index * pitch;
        const int cardLeft = cardRight - _inputs.cardWidth;
        // A filled slot is skipped; a slot whose widget was deleted reads as empty and is built
        // again when it comes into view.
        if (cardRight < left || cardLeft > right || _cards[index])
            continue;
        QWidget *card = _inputs.build(index);
        // A null from build leaves the slot empty, so it is asked for again on the next scroll or
        // resize.
        if (!card)
            continue;
        card->setParent(_strip);
        // The card's height is cardHeight capped at the row's height, or the row's full height
        // when cardHeight is 0.
        card->setGeometry(cardLeft, 0, _inputs.cardWidth,
                          _inputs.cardHeight > 0 ? qMin(_inputs.cardHeight, _inputs.height) : _inputs.height);
        card->show();
        _cards[index] = card;
    }
}
