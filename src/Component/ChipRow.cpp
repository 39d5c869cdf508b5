/*
 * Shows one choice chip per text in one of two shapes. A wrapping row makes every chip at once and
 * lets a flow layout break them into lines. A strip only measures each text into a start offset
 * and a width; placeStrip then makes chips just for the span in view plus a margin, inside a
 * holder sized to the whole strip, and deletes the ones that leave it. Scroll-bar moves and
 * viewport resizes call layoutStrip, which reruns placeStrip until no nested call asks again. The
 * selection is a single index, and restyle lights the matching chip among whichever chips exist.
 */
#include "Component/ChipRow.h"

#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

#include "Component/ArrangedLayout.h"
#include "Component/FontStyles.h"
#include "Platform/HideAndDeleteLater.h"
#include "Platform/Palette.h"
#include "Platform/ShapedText.h"
#include "Platform/Accessibility.h"
#include "Platform/ScrollIntoView.h"

namespace {

// Lays its items out in lines from the start edge, breaking a line when the next item would
// not fit; in a right-to-left widget the lines run from the right.
class FlowLayout : public ArrangedLayout
{
public:
    // `spacing` separates items on one line and `lineSpacing` separates lines.
    FlowLayout(QWidget *parent, int spacing, int lineSpacing)
        : ArrangedLayout(parent), _spacing(spacing), _lineSpacing(lineSpacing)
    {
    }

    // Neither direction expands, so the row takes only the room its items ask for.
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override
    {
        // One line of everything: what the row asks for when nothing limits it.
        int width = 0;
        int height = 0;
        for (const QLayoutItem *item : _items) {
            const QSize hint = item->sizeHint();
            // Spacing is added only between items: the first item adds none because width is still
            // 0.
            width += hint.width() + (width > 0 ? _spacing : 0);
            height = std::max(height, hint.height());
        }
        return {width, height};
    }
    QSize minimumSize() const override
    {
        // The minimum is the largest single item, since any item may get a line of its own.
        QSize size;
        for (const QLayoutItem *item : _items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Works in logical coordinates from the rect's left edge and returns the height used from
    // rect's top. With place false it only measures and moves nothing.
    int arrange(const QRect &rect, bool place) const override
    {
        const Qt::LayoutDirection direction = this->direction();
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem *item : _items) {
            const QSize hint = item->sizeHint();
            // A line breaks only after its first item, so an item wider than rect still gets its
            // own line and overflows it. Example: with rect 0..99 and spacing 8, items 60 and 30
            // share a line (68 + 30 = 98 fits in 100); a third item of 40 starts at 106 and breaks
            // to the next line.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + _lineSpacing;
                lineHeight = 0;
            }
            if (place)
                item->setGeometry(QStyle::visualRect(direction, rect, QRect(QPoint(x, y), hint)));
            x += hint.width() + _spacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        // With no items this is 0.
        return y + lineHeight - rect.y();
    }

    int _spacing;
    int _lineSpacing;
};

using Palette::Slate;
using Palette::Violet;
// Rim outlines an unlit chip. Padding is the text's side inset, and Height is the chip's minimum
// height and also caps the corner radius.
constexpr QColor Rim = Palette::Outline;
constexpr int Padding = 14;
constexpr int Height = 34;

// A pill that paints itself: a style sheet on each of a few hundred chips (a strip of dates)
// costs more than a change of filter may take.
class Chip : public QPushButton
{
public:
    Chip(const QString &text, const QFont &font, QWidget *parent) : QPushButton(text, parent)
    {
        setFont(font);
        setAttribute(Qt::WA_Hover);
        setProperty("lit", false);
        // Read as a tab of the row that says whether it is the chosen one.
        Accessibility::setSelected(this, false);
    }

    void setLit(bool lit)
    {
        if (lit == _lit)
            return;
        _lit = lit;
        setProperty("lit", lit);
        Accessibility::setSelected(this, lit);
        update();
    }

    // This must give the same width as widthFor, because a strip places its chips by widthFor
    // before any chip exists. Example: text 50 px wide gives 50 + 2 × 15 = 80.
    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, QPushButton::text());
        return {text.width() + 2 * (Padding + 1), text.height() + 2};
    }
    static int widthFor(const QFontMetrics &metrics, const QString &text)
    {
        return metrics.size(Qt::TextShowMnemonic, text).width() + 2 * (Padding + 1);
    }
    // The minimum equals the hint, so a layout never squeezes the text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px pen on pixel centres, which keeps the outline sharp.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // At the usual 34 px height the ends are fully round; a taller chip keeps a 17 px radius.
        const qreal radius = qMin<qreal>(Height / 2.0, frame.height() / 2);
        // The outline is violet when the chip is lit or hovered, and the fill is violet only when
        // it is lit.
        painter.setPen(QPen(_lit || underMouse() ? Violet : Rim, 1));
        painter.setBrush(_lit ? Violet : QColor(Qt::white));
        painter.drawRoundedRect(frame, radius, radius);
        const QRect contents = rect().adjusted(Padding + 1, 1, -(Padding + 1), -1);
        painter.setPen(_lit ? QColor(Qt::white) : Slate);
        ShapedText::draw(painter, contents, Qt::AlignCenter | Qt::TextShowMnemonic, text());
        // The focus frame is drawn by the style around the text area, not around the pill.
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = contents;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

private:
    bool _lit = false;
};

} // namespace

// A wrapping row's flow layout is made without a parent and is owned by the outer layout, and the
// chips sit on the row itself. A strip's holder is not resized by the scroll area (widgetResizable
// is false), because placeStrip sizes it to the whole strip.
ChipRow::ChipRow(Flow flow, QWidget *parent) : QWidget(parent), _flow(flow)
{
    setObjectName(QStringLiteral("chipRow"));
    Accessibility::setRole(this, QAccessible::PageTabList);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (flow == Flow::Wrap) {
        _holder = this;
        _layout = new FlowLayout(nullptr, Spacing, LineSpacing);
        outer->addLayout(_layout);
        return;
    }
    _layout = nullptr;
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(false);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->viewport()->setAutoFillBackground(false);
    _holder = new QWidget(_scroll);
    _holder->setAutoFillBackground(false);
    _scroll->setWidget(_holder);
    _scroll->viewport()->installEventFilter(this);
    // Each scroll step makes and drops chips for the new span.
    connect(_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutStrip(); });
    outer->addWidget(_scroll);
}

// QList::value gives null for an out-of-range index. A strip chip may be made by this call.
QAbstractButton *ChipRow::chip(int index) const
{
    if (_flow == Flow::Wrap)
        return _chips.value(index);
    return stripChip(index);
}

// Called from const layout methods, hence the const_cast for the connection. The lambda captures
// `index`, so a chip always reports the index it was made for.
QPushButton *ChipRow::makeChip(int index, QWidget *holder) const
{
    auto *chip = new Chip(_texts.at(index), FontStyles().bodySmallBold12().font, holder);
    chip->setObjectName(QStringLiteral("chip%1").arg(index));
    if (!_chipName.isEmpty())
        Accessibility::nameWithValue(chip, _chipName, _texts.at(index));
    chip->setMinimumHeight(Height);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::TabFocus);
    chip->setLit(index == _selected);
    auto *self = const_cast<ChipRow *>(this);
    connect(chip, &QPushButton::clicked, self, [self, index] {
        // The light moves before the signal, so receivers already see the new selection.
        self->setSelected(index);
        Q_EMIT self->chipPressed(index);
    });
    return chip;
}

void ChipRow::setChips(const QStringList &texts, int selected)
{
    // Texts equal to the current ones skip the rebuild, and only the final setSelected runs.
    if (texts != _texts) {
        for (QPushButton *chip : std::as_const(_chips)) {
            _layout->removeWidget(chip);
            // Deleted later rather than at once, since a chipPressed receiver may have come here
            // from a chip's own click.
            hideAndDeleteLater(chip);
        }
        _chips.clear();
        for (const auto &[index, chip] : _built)
            hideAndDeleteLater(chip);
        _built.clear();
        // The remembered chip no longer exists, and the indexes now name other texts.
        _asked = -1;
        _texts = texts;
        _selected = selected >= 0 && selected < count() ? selected : -1;
        if (_flow == Flow::Wrap) {
            for (int i = 0; i < count(); ++i) {
                QPushButton *chip = makeChip(i, _holder);
                _layout->addWidget(chip);
                chip->show();
                _chips.append(chip);
            }
        } else {
            // Each chip's width from the font alone; none is made for it. The same days come
            // back with every change of filter: each text is measured once.
            static QHash<QString, int> measured;
            const QFontMetrics metrics(FontStyles().bodySmallBold12().font);
            // Starts are cumulative. Example: widths 80 and 60 give starts 0 and 88, and the next
            // chip starts at 156.
            _starts.assign(size_t(count()), 0);
            _widths.assign(size_t(count()), 0);
            int start = 0;
            for (int i = 0; i < count(); ++i) {
                auto known = measured.constFind(texts.at(i));
                if (known == measured.cend()) {
                    // The cache is shared by every row and keyed by text alone; every row measures
                    // with the same font. Emptying it past 4096 entries bounds its size.
                    if (measured.size() > 4096)
                        measured.clear();
                    known = measured.insert(texts.at(i), Chip::widthFor(metrics, texts.at(i)));
                }
                _widths[size_t(i)] = *known;
                _starts[size_t(i)] = start;
                start += _widths[size_t(i)] + Spacing;
            }
            // The strip's chips are at least Height tall, or the font's height plus 2 when that is
            // more.
            _chipHeight = qMax(Height, metrics.height() + 2);
            layoutStrip();
        }
    }
    setSelected(selected);
}

bool ChipRow::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is handled twice: now for the new viewport size, and queued for after the holder
    // has been moved.
    if (_scroll && watched == _scroll->viewport() && event->type() == QEvent::Resize) {
        layoutStrip();
        // Once the scroll area has placed the holder for the new size too.
        QMetaObject::invokeMethod(
            this, [this] { layoutStrip(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusIn && _scroll && watched->parent() == _holder) {
        // Tab came to a chip at the margin: it comes into view, and its neighbours are made.
        FocusReturn::showInView(static_cast<QWidget *>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

// Const, with mutable flags, because stripChip calls it from a const getter. A nested call only
// sets _layAgain, and the outer loop repeats placeStrip until a pass ends without one.
void ChipRow::layoutStrip() const
{
    // Sizing the holder may move the scroll bar, which lays the strip out again.
    if (_laying) {
        _layAgain = true;
        return;
    }
    _laying = true;
    do {
        _layAgain = false;
        placeStrip();
    } while (_layAgain);
    _laying = false;
}

void ChipRow::placeStrip() const
{
    QWidget *viewport = _scroll->viewport();
    // The holder is never narrower than the viewport, so mirroring always has the viewport's width
    // to work in.
    const int total = _starts.empty() ? 0 : _starts.back() + _widths.back();
    const int width = qMax(total, viewport->width());
    const int height = viewport->height();
    if (_holder->size() != QSize(width, height))
        _holder->resize(width, height);
    // What the viewport shows, from the reading start, with half a view more on each side.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The holder's x is minus the horizontal scroll offset.
    const int seenLeft = -_holder->x();
    // In right-to-left the reading start is the holder's right end. Example: a holder 1000 wide, a
    // viewport 300 wide and x = -700 give seenLeft 700 and seenStart 0, so the right end is in
    // view.
    const int seenStart = rightToLeft ? width - (seenLeft + viewport->width()) : seenLeft;
    const int reach = qMax(200, viewport->width() / 2);
    const int from = seenStart - reach;
    const int to = seenStart + viewport->width() + reach;
    int firstIndex = 0;
    // A binary search over ascending starts finds the first chip whose end reaches `from`.
    for (int high = count(); firstIndex < high;) {
        const int middle = (firstIndex + high) / 2;
        if (_starts[size_t(middle)] + _widths[size_t(middle)] < from)
            firstIndex = middle + 1;
        else
            high = middle;
    }
    // If no chip reaches `from`, lastIndex stays below firstIndex and no chip is made.
    int lastIndex = firstIndex - 1;
    while (lastIndex + 1 < count() && _starts[size_t(lastIndex) + 1] <= to)
        ++lastIndex;

    QWidget *focused = QApplication::focusWidget();
    for (auto at = _built.begin(); at != _built.end();) {
        // A focused chip stays, wherever it is, and so does the last one asked for.
        if ((at->first < firstIndex || at->first > lastIndex) && at->second != focused && at->first != _asked) {
            hideAndDeleteLater(at->second);
            at = _built.erase(at);
        } else {
            ++at;
        }
    }
    bool made = false;
    for (int index = firstIndex; index <= lastIndex; ++index) {
        if (!_built.count(index)) {
            QPushButton *chip = makeChip(index, _holder);
            // The filter sees the chip's FocusIn, which scrolls it into view.
            chip->installEventFilter(const_cast<ChipRow *>(this));
            _built.emplace(index, chip);
            made = true;
        }
    }
    QPushButton *before = nullptr;
    for (const auto &[index, chip] : _built) {
        // Centred vertically in the holder, then mirrored across it for right-to-left.
        const QRect logical(_starts[size_t(index)], (height - _chipHeight) / 2, _widths[size_t(index)], _chipHeight);
        chip->setGeometry(QStyle::visualRect(layoutDirection(), _holder->rect(), logical));
        if (chip->isHidden())
            chip->show();
        // Tab runs along the strip, through the chips made so far.
        if (made && before)
            QWidget::setTabOrder(before, chip);
        before = chip;
    }
}

// Out of range gives null. _asked is set so that later layouts keep this chip; a new chip is
// placed by layoutStrip before it is returned.
QPushButton *ChipRow::stripChip(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    _asked = index;
    const auto found = _built.find(index);
    if (found != _built.end())
        return found->second;
    QPushButton *chip = makeChip(index, _holder);
    chip->installEventFilter(const_cast<ChipRow *>(this));
    _built.emplace(index, chip);
    layoutStrip();
    return chip;
}

void ChipRow::setSelected(int index)
{
    // Any out-of-range index, -1 included, lights none.
    _selected = index >= 0 && index < count() ? index : -1;
    restyle();
}

void ChipRow::restyle()
{
    for (QPushButton *chip : std::as_const(_chips))
        static_cast<Chip *>(chip)->setLit(chip == _chips.value(_selected));
    for (const auto &[index, chip] : _built)
        static_cast<Chip *>(chip)->setLit(index == _selected);
}
