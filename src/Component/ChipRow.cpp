#include "Component/ChipRow.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "Component/FontStyles.h"
#include "Component/Palette.h"

namespace {

// Lays its items out in lines from the start edge, breaking a line when the next item would
// not fit; in a right-to-left widget the lines run from the right.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget *parent, int spacing, int lineSpacing)
        : QLayout(parent), _spacing(spacing), _lineSpacing(lineSpacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~FlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override
    {
        // One line of everything: what the row asks for when nothing limits it.
        int width = 0;
        int height = 0;
        for (const QLayoutItem *item : _items) {
            const QSize hint = item->sizeHint();
            width += hint.width() + (width > 0 ? _spacing : 0);
            height = std::max(height, hint.height());
        }
        return {width, height};
    }
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : _items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    int arrange(const QRect &rect, bool place) const
    {
        const QWidget *owner = parentWidget();
        const Qt::LayoutDirection direction = owner ? owner->layoutDirection() : Qt::LeftToRight;
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem *item : _items) {
            const QSize hint = item->sizeHint();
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
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem *> _items;
    int _spacing;
    int _lineSpacing;
};

using Palette::Violet;
using Palette::Slate;
const QColor Rim(0xD1, 0xD5, 0xDB);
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
    }

    void setLit(bool lit)
    {
        if (lit == _lit)
            return;
        _lit = lit;
        setProperty("lit", lit);
        update();
    }

    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, QPushButton::text());
        return {text.width() + 2 * (Padding + 1), text.height() + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = qMin<qreal>(Height / 2.0, frame.height() / 2);
        painter.setPen(QPen(_lit || underMouse() ? Violet : Rim, 1));
        painter.setBrush(_lit ? Violet : QColor(Qt::white));
        painter.drawRoundedRect(frame, radius, radius);
        const QRect contents = rect().adjusted(Padding + 1, 1, -(Padding + 1), -1);
        painter.setPen(_lit ? QColor(Qt::white) : Slate);
        painter.drawText(contents, Qt::AlignCenter | Qt::TextShowMnemonic, text());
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

ChipRow::ChipRow(Flow flow, QWidget *parent) : QWidget(parent), _flow(flow)
{
    setObjectName(QStringLiteral("chipRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (flow == Flow::Wrap) {
        _holder = this;
        _layout = new FlowLayout(nullptr, Spacing, LineSpacing);
        outer->addLayout(_layout);
        return;
    }
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->viewport()->setAutoFillBackground(false);
    _holder = new QWidget(_scroll);
    _holder->setAutoFillBackground(false);
    auto *line = new QHBoxLayout(_holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Spacing);
    line->addStretch(1);
    _layout = line;
    _scroll->setWidget(_holder);
    outer->addWidget(_scroll);
}

QAbstractButton *ChipRow::chip(int index) const
{
    return _chips.value(index);
}

void ChipRow::setChips(const QStringList &texts, int selected)
{
    if (texts != _texts) {
        // A chip shown in a shown strip lays the strip out again at once: with a few hundred
        // chips that is a few hundred layouts. Hidden, the strip is laid out once, when shown.
        const bool reshow = _holder != this && _holder->isVisible();
        if (reshow)
            _holder->hide();
        for (QPushButton *chip : std::as_const(_chips)) {
            _layout->removeWidget(chip);
            chip->hide();
            // Later: the chip being pressed may be what led here.
            chip->deleteLater();
        }
        _chips.clear();
        _texts = texts;
        const QFont font = FontStyles().bodySmallBold12().font;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            auto *chip = new Chip(texts[i], font, _holder);
            chip->setObjectName(QStringLiteral("chip%1").arg(i));
            chip->setMinimumHeight(Height);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setFocusPolicy(Qt::TabFocus);
            const int index = int(i);
            connect(chip, &QPushButton::clicked, this, [this, index] {
                setSelected(index);
                Q_EMIT chipPressed(index);
            });
            if (auto *line = qobject_cast<QHBoxLayout *>(_layout))
                line->insertWidget(line->count() - 1, chip);
            else
                _layout->addWidget(chip);
            chip->show();
            _chips.append(chip);
        }
        if (reshow)
            _holder->show();
    }
    setSelected(selected);
}

void ChipRow::setSelected(int index)
{
    _selected = index >= 0 && index < count() ? index : -1;
    restyle();
}

void ChipRow::restyle()
{
    for (int i = 0; i < count(); ++i)
        static_cast<Chip *>(_chips[i])->setLit(i == _selected);
}
