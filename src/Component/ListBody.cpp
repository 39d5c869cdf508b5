/*
 * Keeps a stacked widget with the loading widget, the card grid, the current empty state and, once
 * needed, the failed widget. After every state change showCurrent() asks shown() which one applies
 * and raises it. An optional top widget sits in the column above the stack. It hides during
 * Loading and Failed and gives focus back to its remembered child when it returns. A change of
 * search mode or empty-state inputs builds a new empty-state widget; the old one is deleted later.
 */
#include "Component/ListBody.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/FontStyles.h"
#include "Component/RetryButton.h"
#include "Message/LoadingWidget.h"
#include "Platform/HideAndDeleteLater.h"
#include "Platform/Palette.h"

ListBody::ListBody(EmptyState::Inputs notSearching, QWidget *parent)
    : QWidget(parent), _notSearching(std::move(notSearching))
{
    setObjectName(QStringLiteral("listBody"));
    _column = BoxLayouts::column(this, 0);
    _stack = new QStackedWidget(this);
    _column->addWidget(_stack, 1);

    _loadingWidget = new LoadingWidget;
    _stack->addWidget(_loadingWidget);
    _cards = new CardGrid;
    _stack->addWidget(_cards);
    rebuildEmptyState();
    showCurrent();
}

ListBody::~ListBody() = default;

void ListBody::setGrid(Grid grid)
{
    _cards->setGrid(grid);
    showCurrent();
}

void ListBody::setHead(QWidget *head)
{
    if (_cards->head() == head)
        return;
    _cards->setHead(head);
    showCurrent();
}

void ListBody::setCards(int count, CardFactory factory, CardRefill refill)
{
    _cards->setCards(count, std::move(factory), std::move(refill));
    showCurrent();
}

QList<QWidget *> ListBody::cards() const
{
    return _cards->cards();
}

QWidget *ListBody::card(int index) const
{
    return _cards->card(index);
}

int ListBody::indexOf(const QWidget *card) const
{
    return _cards->indexOf(card);
}

void ListBody::scrollToIndex(int index)
{
    _cards->scrollToIndex(index);
}

void ListBody::setEmptyStates(EmptyState::Inputs notSearching, std::optional<EmptyState::Inputs> searching)
{
    _notSearching = std::move(notSearching);
    _searchingState = std::move(searching);
    rebuildEmptyState();
}

void ListBody::setSearching(bool searching)
{
    if (_searching == searching)
        return;
    _searching = searching;
    // Without a searching state, the shown inputs do not depend on _searching, so nothing needs
    // rebuilding.
    if (_searchingState)
        rebuildEmptyState();
}

void ListBody::setTop(QWidget *top)
{
    if (_top == top)
        return;
    hideAndDeleteLater(_top);
    _top = top;
    if (top)
        _column->insertWidget(0, top);
    showCurrent();
}

void ListBody::rebuildEmptyState()
{
    // Searching without a searching state still uses the not-searching inputs.
    const EmptyState::Inputs &inputs = _searching && _searchingState ? *_searchingState : _notSearching;
    // The new state is built before the old one leaves the stack.
    auto *empty = new EmptyState(inputs);
    if (_empty) {
        // Later: its button may be the one whose press led here.
        _stack->removeWidget(_empty);
        hideAndDeleteLater(_empty);
    }
    _empty = empty;
    _stack->addWidget(_empty);
    showCurrent();
}

void ListBody::setLoading(bool loading)
{
    _loading = loading;
    showCurrent();
}

void ListBody::setFailed(bool failed)
{
    _failed = failed;
    showCurrent();
}

QWidget *ListBody::failedWidget()
{
    // Made the first time a load fails: most lists never show it.
    if (_failedWidget)
        return _failedWidget;
    _failedWidget = new QWidget;
    _failedWidget->setObjectName(QStringLiteral("failedState"));
    auto *failed = BoxLayouts::column(_failedWidget, 12, {24, 24, 24, 24});
    failed->addStretch(1);
    auto *failedText = new QLabel(FailedText, _failedWidget);
    failedText->setObjectName(QStringLiteral("failedTitle"));
    failedText->setTextFormat(Qt::PlainText);
    failedText->setAlignment(Qt::AlignCenter);
    failedText->setWordWrap(true);
    FontStyles().titleBold18(Palette::Ink).applyTo(failedText);
    failed->addWidget(failedText);
    // _onRetry is read at press time, so a later setOnRetry still takes effect.
    failed->addWidget(new RetryButton(RetryButton::TryAgainText, QStringLiteral("retryButton"), [this] {
        if (_onRetry)
            _onRetry();
    }));
    failed->addStretch(1);
    // Once added, it stays in the stack and is reused for every later failure.
    _stack->addWidget(_failedWidget);
    return _failedWidget;
}

void ListBody::setOnRetry(std::function<void()> onRetry)
{
    _onRetry = std::move(onRetry);
}

ListBody::Shown ListBody::shown() const
{
    // The order decides: loading wins over everything, and cards win over failure. With failed set
    // and three cards, the cards show.
    if (_loading)
        return Shown::Loading;
    if (_cards->count() > 0)
        return Shown::Cards;
    return _failed ? Shown::Failed : Shown::Empty;
}

QAbstractScrollArea *ListBody::scrollArea() const
{
    return _cards;
}

void ListBody::showCurrent()
{
    const Shown now = shown();
    const bool hideTop = now == Shown::Loading || now == Shown::Failed;
    if (_top && _top->isHidden() != hideTop) {
        // Typing goes on where it was once the load is over.
        if (hideTop) {
            // The focused child is remembered before hiding, because hiding moves focus out of the
            // top widget. The QPointer turns null if that child is deleted meanwhile.
            QWidget *focused = QApplication::focusWidget();
            _topFocus = focused && _top->isAncestorOf(focused) ? focused : nullptr;
        }
        _top->setVisible(!hideTop);
        if (!hideTop && _topFocus)
            _topFocus->setFocus();
    }
    switch (now) {
    case Shown::Loading:
        _stack->setCurrentWidget(_loadingWidget);
        break;
    case Shown::Cards:
        _stack->setCurrentWidget(_cards);
        break;
    case Shown::Empty:
        // A list with a head shows the grid even when empty, since the head explains the
        // emptiness.
        _stack->setCurrentWidget(_cards->head() ? static_cast<QWidget *>(_cards) : _empty);
        break;
    case Shown::Failed:
        // Builds the failed widget on its first use.
        _stack->setCurrentWidget(failedWidget());
        break;
    }
}
