#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "Component/CardGrid.h"
#include "Component/EmptyState.h"

class QStackedWidget;
class QVBoxLayout;

// The body of a list page, by the first rule that holds: the loading indicator while the page
// loads, else its cards, else the failed state while the list could not be loaded (its text and
// a retry button), else its empty state. Above cards and empty state stands an optional top
// widget (the search box): hidden while loading or failed and never rebuilt, so its text survives.
// The cards stand in a `CardGrid`: only those in view plus a margin exist.
class ListBody : public QWidget
{
    Q_OBJECT

public:
    enum class Shown { Loading, Cards, Empty, Failed };
    using CardFactory = CardGrid::CardFactory;
    using CardRefill = CardGrid::CardRefill;
    using Grid = CardGrid::Grid;
    static constexpr int BottomRoom = CardGrid::BottomRoom;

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
    QWidget *head() const { return _cards->head(); }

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
    int count() const { return _cards->count(); }
    // The cards that exist now (in view and the margin), in list order.
    QList<QWidget *> cards() const;
    QWidget *card(int index) const;
    int indexOf(const QWidget *card) const;
    // Scrolls the least that brings the card into view, and builds it.
    void scrollToIndex(int index);
    QAbstractScrollArea *scrollArea() const;

private:
    void showCurrent();
    void rebuildEmptyState();
    QWidget *failedWidget();

    bool _loading = false;
    bool _failed = false;
    std::function<void()> _onRetry;
    bool _searching = false;
    EmptyState::Inputs _notSearching;
    std::optional<EmptyState::Inputs> _searchingState;

    QVBoxLayout *_column;
    QPointer<QWidget> _top;
    QPointer<QWidget> _topFocus;
    QStackedWidget *_stack;
    QWidget *_loadingWidget;
    CardGrid *_cards;
    QWidget *_empty = nullptr;
    QWidget *_failedWidget = nullptr; // see failedWidget()
};
