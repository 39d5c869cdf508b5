#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QVariantAnimation;

// A horizontal strip of dates: one painted item per date (a bold first line, then two smaller
// ones), so a strip of any length costs one widget. A tap selects an item's key; the mouse
// drags it as a finger does.
class DateStrip : public QAbstractScrollArea
{
    Q_OBJECT

public:
    struct Item {
        QString key;       // what a tap answers and what selects it
        QStringList lines; // up to three
    };

    explicit DateStrip(QWidget *parent = nullptr);

    void setItems(QList<Item> items, std::optional<QString> selected);
    void setSelected(std::optional<QString> selected);
    int count() const { return int(_items.size()); }
    QStringList lines(int index) const;
    bool isSelected(int index) const;
    // Where an item stands in the viewport now.
    QRect itemRect(int index) const;
    int offset() const;
    int maximumOffset() const;
    // Moves to `offset` (clamped) in 220 ms, easing out.
    void animateTo(int offset);
    // Moves to the item of `key`, if there is one.
    void animateToKey(const QString &key);

    static constexpr int ItemWidth = 136;
    static constexpr int Gap = 8;
    static constexpr int StripHeight = 98;
    static constexpr int AnimationMs = 220;

Q_SIGNALS:
    void tapped(const QString &key);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    int indexAt(const QPoint &position) const;

    QList<Item> _items;
    std::optional<QString> _selected;
    QVariantAnimation *_animation;
    int _pressed = -1;
};
