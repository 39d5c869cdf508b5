#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

// The cards of a list in rows of columns, scrolled; a list may hold thousands, so only the
// cards in view plus a margin exist. The page's factory makes them as the list scrolls; a card
// that leaves the margin is deleted, or with a refill shows a record coming into view instead.
// An optional head scrolls above the first card.
class CardGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // A new card for the record at `index`; called whenever that card comes into view.
    using CardFactory = std::function<QWidget *(int index)>;
    // Shows the record at `index` on a card made for another one; false when that card cannot
    // (a new one is made then).
    using CardRefill = std::function<bool(QWidget *card, int index)>;

    // Room left under the last card, so the floating button never covers it.
    static constexpr int BottomRoom = 88;

    struct Grid {
        int columns = 1;    // cards per row, the first at the reading start
        int cardHeight = 0; // 0: each card measured at the column's width, unbuilt ones estimated
        int spacing = 10;   // between rows and between columns
        QMargins margins{16, 8, 16, BottomRoom};
    };

    explicit CardGrid(QWidget *parent = nullptr);

    void setGrid(Grid grid);
    // Taken over; scrolls with the cards, above the first of them, and is never dropped.
    void setHead(QWidget *head);
    QWidget *head() const { return _head; }

    // Replaces the cards. The built ones go later (one may hold the button whose press led
    // here); the scroll offset stays where it was, as far as the new list reaches. With a
    // refill, the cards that a new list or a scroll step no longer needs show the records now
    // coming into view instead of going (all but the focused one).
    void setCards(int count, CardFactory factory, CardRefill refill = {});
    int count() const { return _count; }
    // The cards that exist now (in view and the margin), in list order.
    QList<QWidget *> cards() const;
    QWidget *card(int index) const;
    int indexOf(const QWidget *card) const;
    // Scrolls the least that brings the card into view, and builds it.
    void scrollToIndex(int index);

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropCards();
    void dropCard(std::map<int, QPointer<QWidget>>::iterator at);
    // Sets a card aside for a refill, or drops it when it cannot be refilled.
    void putAside(std::map<int, QPointer<QWidget>>::iterator at);
    void dropSpare();
    // Builds and places the cards the viewport needs; drops those it no longer does.
    void layoutCards();
    int rowCount() const;
    int columnWidth() const;
    int contentHeight() const;
    int cardsTop() const;
    int rowTop(int row) const;
    int rowHeight(int row) const;
    int rowAt(int y) const;
    void recomputeTops();
    int measure(QWidget *card) const;
    void updateScrollRange();
    void widthChanged();
    // The head's height at the viewport's width; answers whether it changed (the rows moved).
    bool measureHead();
    void keepFocusInView(QWidget *focused);

    bool _laying = false;
    int _count = 0;
    CardFactory _factory;
    CardRefill _refill;
    // Cards set aside by the last change or scroll step, refilled before any is made.
    std::vector<QPointer<QWidget>> _spare;
    Grid _grid;
    std::map<int, QPointer<QWidget>> _built;
    // Measured mode: each row's height (measured or estimated) and its top.
    std::vector<int> _rowHeights;
    std::vector<int> _rowTops;
    std::vector<bool> _measured;
    int _estimate = 0;
    int _measuredWidth = -1;
    QPointer<QWidget> _head;
    int _headHeight = 0;
};
