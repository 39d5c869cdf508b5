#include "Component/ChipRow.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "Component/FontStyles.h"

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
            auto *chip = new QPushButton(texts[i], _holder);
            chip->setObjectName(QStringLiteral("chip%1").arg(i));
            chip->setFont(font);
            chip->setMinimumHeight(34);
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
    for (int i = 0; i < count(); ++i) {
        const bool lit = i == _selected;
        QPushButton *chip = _chips[i];
        chip->setProperty("lit", lit);
        chip->setStyleSheet(
            lit ? QStringLiteral("QPushButton { background: #5132B8; color: white; border: 1px solid #5132B8;"
                                 " border-radius: 17px; padding: 0 14px; }")
                : QStringLiteral("QPushButton { background: white; color: #374151; border: 1px solid #D1D5DB;"
                                 " border-radius: 17px; padding: 0 14px; }"
                                 " QPushButton:hover { border-color: #5132B8; }"));
    }
}
