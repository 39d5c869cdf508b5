#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

// A row of equal cards that scrolls sideways, the first card at the start (right) edge. Cards
// are built as they come within one card of the view, so a long row costs only what is seen;
// a card once built stays.
class HorizontalCardRow : public QScrollArea
{
    Q_OBJECT

public:
    struct Inputs {
        int count = 0;
        int cardWidth = 245;
        int gap = 10;       // after each card
        int height = 0;     // the row's band
        int cardHeight = 0; // 0: the band's height; a shorter card stands at its top
        std::function<QWidget *(int index)> build;
    };

    explicit HorizontalCardRow(Inputs inputs, QWidget *parent = nullptr);

    int count() const { return _inputs.count; }
    // The band the cards stand in; the scroll bar, when the cards overflow, comes under it.
    int rowHeight() const { return _inputs.height; }
    // The card at `index`, or nothing while it has not come into view.
    QWidget *cardAt(int index) const;
    int builtCount() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildVisible();
    void fitHeight();

    Inputs _inputs;
    QWidget *_strip;
    QList<QPointer<QWidget>> _cards;
};
