#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Component/EmptyState.h"

class QAbstractScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The body of a list page, by the first rule that holds: the loading indicator while the page
// loads, else its cards, else the failed state while the list could not be loaded (its text and
// a retry button), else its empty state. Above cards and empty state stands an optional top
// widget (the search box): hidden while loading or failed and never rebuilt, so its text survives.
// A list may hold thousands: only the cards in view plus a margin exist. The page's factory makes
// them as the list scrolls; a card that leaves the margin is deleted.
class ListBody : public QWidget
{
    Q_OBJECT

public:
    enum class Shown { Loading, Cards, Empty, Failed };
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

    explicit ListBody(EmptyState::Inputs notSearching, QWidget *parent = nullptr);
    ~ListBody() override;

    void setGrid(Grid grid);
    // Without a searching state the not-searching one shows whatever the search.
    void setEmptyStates(EmptyState::Inputs notSearching, std::optional<EmptyState::Inputs> searching = std::nullopt);
    void setSearching(bool searching);
    // Taken over; stands above the cards and the empty state.
    void setTop(QWidget *top);
    // Taken over; scrolls with the cards, above the first of them, and is never dropped (a
    // page's filters and sections that belong to the list). A list with a head shows it when it
    // has no cards too, in place of the empty state: the head says why the list is empty.
    void setHead(QWidget *head);
    QWidget *head() const { return _head; }

    // Replaces the list. The built cards go later (one may hold the button whose press led
    // here); the scroll offset stays where it was, as far as the new list reaches. With a
    // refill, the cards that a new list or a scroll step no longer needs show the records now
    // coming into view instead of going (all but the focused one): a change then makes no
    // widgets. Only a page whose cards' own presses never replace the list may give one.
    void setCards(int count, CardFactory factory, CardRefill refill = {});
    void setLoading(bool loading);
    // A list that could not be loaded and has no cards to keep: the failed state, whose retry
    // button runs `onRetry`.
    void setFailed(bool failed);
    void setOnRetry(std::function<void()> onRetry);

    inline static const QString FailedText = QStringLiteral("دریافت فهرست ممکن نشد.");

    Shown shown() const;
    int count() const { return _count; }
    // The cards that exist now (in view and the margin), in list order.
    QList<QWidget *> cards() const;
    QWidget *card(int index) const;
    int indexOf(const QWidget *card) const;
    // Scrolls the least that brings the card into view, and builds it.
    void scrollToIndex(int index);
    QAbstractScrollArea *scrollArea() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Scroll;

    void showCurrent();
    void rebuildEmptyState();
    QWidget *failedWidget();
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

    bool _loading = false;
    bool _failed = false;
    std::function<void()> _onRetry;
    bool _searching = false;
    bool _laying = false;
    int _count = 0;
    CardFactory _factory;
    CardRefill _refill;
    // Cards set aside by the last change or scroll step, refilled before any is made.
    std::vector<QPointer<QWidget>> _spare;
    Grid _grid;
    EmptyState::Inputs _notSearching;
    std::optional<EmptyState::Inputs> _searchingState;
    std::map<int, QPointer<QWidget>> _built;
    // Measured mode: each row's height (measured or estimated) and its top.
    std::vector<int> _rowHeights;
    std::vector<int> _rowTops;
    std::vector<bool> _measured;
    int _estimate = 0;
    int _measuredWidth = -1;

    QVBoxLayout *_column;
    QPointer<QWidget> _top;
    QPointer<QWidget> _head;
    int _headHeight = 0;
    QPointer<QWidget> _topFocus;
    QStackedWidget *_stack;
    QWidget *_loadingWidget;
    Scroll *_scroll;
    QWidget *_empty = nullptr;
    QWidget *_failedWidget = nullptr; // see failedWidget()
};
