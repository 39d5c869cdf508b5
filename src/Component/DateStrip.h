#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QVariantAnimation;

// A horizontal strip of dates: one painted item per date (a bold first line, then two smaller
// ones), so a strip of any length costs one widget. A tap selects an item's key; the mouse
// drags it as a finger does. From the keyboard, the arrows move a marked item (in reading
// order: Left goes on in a right-to-left strip), Home and End go to the ends, and Enter or
// Space choose the marked item as a tap does.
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
    // The item the keys act on: the chosen one until the arrows move it; -1 without items.
    int currentIndex() const;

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
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    int indexAt(const QPoint &position) const;
    void moveCurrent(int index);
    // Tells a screen reader which date the keys are on.
    void describeCurrent();

    QList<Item> _items;
    std::optional<QString> _selected;
    QVariantAnimation *_animation;
    int _pressed = -1;
    int _current = -1; // moved by the keys; -1 follows the chosen item
};
