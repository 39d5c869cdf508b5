#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

// A layout that places its items itself: it keeps them, and one `arrange` both measures the
// height a width needs and, when asked to place, sets every item's geometry. A subclass writes
// only its rule (and its size hints).
class ArrangedLayout : public QLayout
{
public:
    ~ArrangedLayout() override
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
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

protected:
    explicit ArrangedLayout(QWidget *parent = nullptr) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

    // The height the items take in `rect`'s width; with `place`, they are placed there too.
    virtual int arrange(const QRect &rect, bool place) const = 0;
    // The direction the owner reads in, for mirroring what `arrange` places.
    Qt::LayoutDirection direction() const
    {
        return parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    }

    QList<QLayoutItem *> _items;
};
