#include "Component/ListBody.h"

#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "Component/FontStyles.h"
#include "Component/RetryButton.h"
#include "Message/LoadingWidget.h"
#include "Platform/Palette.h"
#include "Platform/Accessibility.h"

namespace {
// How far beyond the viewport cards are kept, so a scroll step seldom has to build one.
int marginFor(int viewportHeight)
{
    return qMax(200, viewportHeight / 2);
}

// A card no row shows any more.
void discard(QWidget *card)
{
    if (!card)
        return;
    card->hide();
    // Later: the card may hold the button whose press led here.
    card->deleteLater();
}

// A refilled card's layouts learn of its new texts in posted events, one layer at a time:
// measured before those run, it would keep the height of the record it showed before. Its
// layouts are brought up to date from the innermost out, as those events would.
void settleLayouts(QWidget *card)
{
    const QList<QWidget *> inside = card->findChildren<QWidget *>();
    for (auto widget = inside.crbegin(); widget != inside.crend(); ++widget)
        if (QLayout *layout = (*widget)->layout())
            layout->activate();
    if (QLayout *layout = card->layout())
        layout->activate();
}
} // namespace

// The scrolled window onto the cards; it tells the body whenever what it shows moves.
class ListBody::Scroll : public QAbstractScrollArea
{
public:
    explicit Scroll(ListBody *body) : _body(body)
    {
        setObjectName(QStringLiteral("listScroll"));
        Accessibility::setRole(this, QAccessible::List);
        setAccessibleName(QStringLiteral("فهرست"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        viewport()->setObjectName(QStringLiteral("listHolder"));
        viewport()->setAutoFillBackground(false);
        verticalScrollBar()->setSingleStep(48);
    }

protected:
    void scrollContentsBy(int, int) override { _body->layoutCards(); }

    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            _body->measureHead();
            _body->widthChanged();
            _body->updateScrollRange();
            _body->layoutCards();
        } else if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) && _body->measureHead()) {
            // The head asks for another height (a section opened, a line wrapped).
            _body->updateScrollRange();
            _body->layoutCards();
        }
        return QAbstractScrollArea::viewportEvent(event);
    }

private:
    ListBody *_body;
};

ListBody::ListBody(EmptyState::Inputs notSearching, QWidget *parent)
    : QWidget(parent), _notSearching(std::move(notSearching))
{
    setObjectName(QStringLiteral("listBody"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _stack = new QStackedWidget(this);
    _column->addWidget(_stack, 1);

    _loadingWidget = new LoadingWidget;
    _stack->addWidget(_loadingWidget);
    _scroll = new Scroll(this);
    _stack->addWidget(_scroll);
    rebuildEmptyState();

    // Tab may reach a card at the margin's edge: bring it into view as a scroll area would.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepFocusInView(now); });
    showCurrent();
}

ListBody::~ListBody() = default;

void ListBody::setGrid(Grid grid)
{
    grid.columns = qMax(1, grid.columns);
    grid.cardHeight = qMax(0, grid.cardHeight);
    grid.spacing = qMax(0, grid.spacing);
    _grid = grid;
    _estimate = 0;
    _measuredWidth = -1;
    setCards(_count, _factory, _refill);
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
    if (_searchingState)
        rebuildEmptyState();
}

void ListBody::setTop(QWidget *top)
{
    if (_top == top)
        return;
    if (_top) {
        _top->hide();
        _top->deleteLater();
    }
    _top = top;
    if (top)
        _column->insertWidget(0, top);
    showCurrent();
}

void ListBody::setHead(QWidget *head)
{
    if (_head == head)
        return;
    if (_head) {
        _head->hide();
        _head->deleteLater();
    }
    _head = head;
    if (head) {
        head->setParent(_scroll->viewport());
        // Its parts change while the list is hidden too (a page filling it before showing it).
        head->installEventFilter(this);
    }
    _headHeight = -1;
    measureHead();
    updateScrollRange();
    layoutCards();
    showCurrent();
}

bool ListBody::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _head && event->type() == QEvent::LayoutRequest && measureHead()) {
        updateScrollRange();
        layoutCards();
    }
    return QWidget::eventFilter(watched, event);
}

bool ListBody::measureHead()
{
    int height = 0;
    if (_head) {
        const int width = _scroll->viewport()->width();
        height = _head->hasHeightForWidth() ? _head->heightForWidth(width) : _head->sizeHint().height();
        height = qMax(0, height);
    }
    if (height == _headHeight)
        return false;
    _headHeight = height;
    if (_grid.cardHeight == 0)
        recomputeTops();
    return true;
}

void ListBody::rebuildEmptyState()
{
    const EmptyState::Inputs &inputs = _searching && _searchingState ? *_searchingState : _notSearching;
    auto *empty = new EmptyState(inputs);
    if (_empty) {
        // Later: its button may be the one whose press led here.
        _stack->removeWidget(_empty);
        _empty->hide();
        _empty->deleteLater();
    }
    _empty = empty;
    _stack->addWidget(_empty);
    showCurrent();
}

void ListBody::setCards(int count, CardFactory factory, CardRefill refill)
{
    _refill = factory ? std::move(refill) : CardRefill();
    if (_refill) {
        while (!_built.empty())
            putAside(_built.begin());
    } else {
        dropCards();
    }
    _count = factory ? qMax(0, count) : 0;
    _factory = std::move(factory);
    const int rows = rowCount();
    if (_grid.cardHeight == 0) {
        _rowHeights.assign(rows, _estimate);
        _measured.assign(rows, false);
        recomputeTops();
    } else {
        _rowHeights.clear();
        _measured.clear();
        _rowTops.clear();
    }
    updateScrollRange();
    layoutCards();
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
    auto *failed = new QVBoxLayout(_failedWidget);
    failed->setContentsMargins(24, 24, 24, 24);
    failed->setSpacing(12);
    failed->addStretch(1);
    auto *failedText = new QLabel(FailedText, _failedWidget);
    failedText->setObjectName(QStringLiteral("failedTitle"));
    failedText->setTextFormat(Qt::PlainText);
    failedText->setAlignment(Qt::AlignCenter);
    failedText->setWordWrap(true);
    FontStyles().titleBold18(Palette::Ink).applyTo(failedText);
    failed->addWidget(failedText);
    failed->addWidget(new RetryButton(RetryButton::TryAgainText, QStringLiteral("retryButton"), [this] {
        if (_onRetry)
            _onRetry();
    }));
    failed->addStretch(1);
    _stack->addWidget(_failedWidget);
    return _failedWidget;
}

void ListBody::setOnRetry(std::function<void()> onRetry)
{
    _onRetry = std::move(onRetry);
}

ListBody::Shown ListBody::shown() const
{
    if (_loading)
        return Shown::Loading;
    if (_count > 0)
        return Shown::Cards;
    return _failed ? Shown::Failed : Shown::Empty;
}

QList<QWidget *> ListBody::cards() const
{
    QList<QWidget *> result;
    for (const auto &[index, card] : _built)
        if (card)
            result.append(card);
    return result;
}

QWidget *ListBody::card(int index) const
{
    const auto found = _built.find(index);
    return found == _built.end() ? nullptr : found->second.data();
}

int ListBody::indexOf(const QWidget *card) const
{
    for (const auto &[index, built] : _built)
        if (built == card)
            return index;
    return -1;
}

void ListBody::scrollToIndex(int index)
{
    if (index < 0 || index >= _count)
        return;
    const int row = index / _grid.columns;
    // Twice: building the card may measure its row anew.
    for (int pass = 0; pass < 2; ++pass) {
        QScrollBar *bar = _scroll->verticalScrollBar();
        const int top = rowTop(row);
        const int bottom = top + rowHeight(row);
        const int view = _scroll->viewport()->height();
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + view)
            bar->setValue(qMin(top, bottom - view));
        layoutCards();
    }
}

QAbstractScrollArea *ListBody::scrollArea() const
{
    return _scroll;
}

void ListBody::showCurrent()
{
    const Shown now = shown();
    const bool hideTop = now == Shown::Loading || now == Shown::Failed;
    if (_top && _top->isHidden() != hideTop) {
        // Typing goes on where it was once the load is over.
        if (hideTop) {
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
        _stack->setCurrentWidget(_scroll);
        break;
    case Shown::Empty:
        _stack->setCurrentWidget(_head ? static_cast<QWidget *>(_scroll) : _empty);
        break;
    case Shown::Failed:
        _stack->setCurrentWidget(failedWidget());
        break;
    }
}

void ListBody::dropCard(std::map<int, QPointer<QWidget>>::iterator at)
{
    discard(at->second);
    _built.erase(at);
}

void ListBody::dropCards()
{
    while (!_built.empty())
        dropCard(_built.begin());
    dropSpare();
}

void ListBody::putAside(std::map<int, QPointer<QWidget>>::iterator at)
{
    QWidget *card = at->second;
    // While a card has the focus, cards go as they would without a refill: no card shows
    // another record under the focus, and the focus moves on as it always has.
    QWidget *focused = QApplication::focusWidget();
    const bool focusInCards = focused && _scroll->viewport()->isAncestorOf(focused) &&
                              !(_head && (_head == focused || _head->isAncestorOf(focused)));
    if (!_refill || !card || focusInCards) {
        dropCard(at);
        return;
    }
    _spare.push_back(card);
    _built.erase(at);
}

void ListBody::dropSpare()
{
    for (const QPointer<QWidget> &card : _spare)
        discard(card);
    _spare.clear();
}

int ListBody::rowCount() const
{
    return (_count + _grid.columns - 1) / _grid.columns;
}

int ListBody::columnWidth() const
{
    const int room = _scroll->viewport()->width() - _grid.margins.left() - _grid.margins.right() -
                     _grid.spacing * (_grid.columns - 1);
    return qMax(1, room / _grid.columns);
}

int ListBody::cardsTop() const
{
    return _grid.margins.top() + qMax(0, _headHeight);
}

int ListBody::rowTop(int row) const
{
    if (_grid.cardHeight > 0)
        return cardsTop() + row * (_grid.cardHeight + _grid.spacing);
    return row < int(_rowTops.size()) ? _rowTops[row] : cardsTop();
}

int ListBody::rowHeight(int row) const
{
    if (_grid.cardHeight > 0)
        return _grid.cardHeight;
    return row < int(_rowHeights.size()) ? _rowHeights[row] : 0;
}

int ListBody::contentHeight() const
{
    const int rows = rowCount();
    if (rows == 0)
        return _head ? qMax(0, _headHeight) + _grid.margins.bottom() : 0;
    return rowTop(rows - 1) + rowHeight(rows - 1) + _grid.margins.bottom();
}

int ListBody::rowAt(int y) const
{
    const int rows = rowCount();
    if (rows == 0)
        return 0;
    int row = 0;
    if (_grid.cardHeight > 0) {
        row = (y - cardsTop()) / (_grid.cardHeight + _grid.spacing);
    } else {
        // The last row whose top is at or above y.
        const auto after = std::upper_bound(_rowTops.begin(), _rowTops.end(), y);
        row = int(after - _rowTops.begin()) - 1;
    }
    return std::clamp(row, 0, rows - 1);
}

void ListBody::recomputeTops()
{
    _rowTops.resize(_rowHeights.size());
    int top = cardsTop();
    for (size_t row = 0; row < _rowHeights.size(); ++row) {
        _rowTops[row] = top;
        top += _rowHeights[row] + _grid.spacing;
    }
}

int ListBody::measure(QWidget *card) const
{
    card->ensurePolished();
    const int width = columnWidth();
    const int height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    return qMax(height, card->minimumSizeHint().height());
}

void ListBody::updateScrollRange()
{
    QScrollBar *bar = _scroll->verticalScrollBar();
    const int view = _scroll->viewport()->height();
    bar->setPageStep(view);
    bar->setRange(0, qMax(0, contentHeight() - view));
}

void ListBody::widthChanged()
{
    if (_grid.cardHeight > 0 || _scroll->viewport()->width() == _measuredWidth)
        return;
    _measuredWidth = _scroll->viewport()->width();
    // Heights measured at another width no longer hold; the built cards are measured again.
    _estimate = 0;
    std::fill(_measured.begin(), _measured.end(), false);
    for (const auto &[index, card] : _built) {
        if (!card)
            continue;
        const int row = index / _grid.columns;
        const int height = measure(card);
        _rowHeights[row] = _measured[row] ? qMax(_rowHeights[row], height) : height;
        _measured[row] = true;
        if (_estimate == 0)
            _estimate = height;
    }
    for (size_t row = 0; row < _rowHeights.size(); ++row)
        if (!_measured[row])
            _rowHeights[row] = _estimate;
    recomputeTops();
}

void ListBody::layoutCards()
{
    if (_laying)
        return;
    _laying = true;
    QWidget *viewport = _scroll->viewport();
    QScrollBar *bar = _scroll->verticalScrollBar();
    const bool measured = _grid.cardHeight == 0;

    // Builds the card of `index`, or refills one set aside; answers whether that moved any row.
    const auto build = [&](int index) {
        QWidget *card = nullptr;
        while (!card && !_spare.empty()) {
            // In list order: a card is refilled with the record at its own place when it can.
            QWidget *spare = _spare.front();
            _spare.erase(_spare.begin());
            if (spare && _refill(spare, index)) {
                card = spare;
                settleLayouts(card);
            } else
                discard(spare);
        }
        if (!card) {
            card = _factory(index);
            if (!card)
                return false;
            // A card that is itself a button stays one.
            if (!qobject_cast<QAbstractButton *>(card) && !Accessibility::hasRole(card))
                Accessibility::setRole(card, QAccessible::ListItem);
            card->setParent(viewport);
        }
        _built.emplace(index, card);
        if (!measured)
            return false;
        const int row = index / _grid.columns;
        const int height = measure(card);
        bool moved = false;
        if (_estimate == 0) {
            // The first card measured stands for the rows not built yet.
            _estimate = height;
            _measuredWidth = viewport->width();
            for (size_t other = 0; other < _rowHeights.size(); ++other)
                if (!_measured[other])
                    _rowHeights[other] = height;
            moved = true;
        }
        const int heightNow = _measured[row] ? qMax(_rowHeights[row], height) : height;
        moved = moved || heightNow != _rowHeights[row];
        _rowHeights[row] = heightNow;
        _measured[row] = true;
        return moved;
    };
    if (measured && _estimate == 0 && _count > 0 && !_built.count(0) && build(0)) {
        recomputeTops();
        updateScrollRange();
    }

    // Measuring new cards may move the rows; a few rounds settle them with the first row in view
    // kept where it stood.
    for (int round = 0; round < 4; ++round) {
        const int scrolled = bar->value();
        const int view = viewport->height();
        const int anchorRow = rowAt(scrolled);
        const int anchorOffset = scrolled - rowTop(anchorRow);
        const int reach = marginFor(view);
        const int first = _count == 0 ? 0 : rowAt(qMax(0, scrolled - reach)) * _grid.columns;
        const int last = _count == 0 ? -1 : qMin(_count - 1, (rowAt(scrolled + view + reach) + 1) * _grid.columns - 1);

        for (auto at = _built.begin(); at != _built.end();) {
            if (!at->second)
                dropCard(at++);
            else if (at->first < first || at->first > last)
                putAside(at++);
            else
                ++at;
        }
        bool moved = false;
        for (int index = first; index <= last; ++index)
            if (!_built.count(index))
                moved = build(index) || moved;
        if (!moved)
            break;
        recomputeTops();
        updateScrollRange();
        bar->setValue(rowTop(anchorRow) + anchorOffset);
    }

    // What no row took goes.
    dropSpare();

    const int scrolled = bar->value();
    const int width = columnWidth();
    const Qt::LayoutDirection direction = layoutDirection();
    for (const auto &[index, card] : _built) {
        const int row = index / _grid.columns;
        const int column = index % _grid.columns;
        const QRect logical(_grid.margins.left() + column * (width + _grid.spacing), rowTop(row) - scrolled, width,
                            rowHeight(row));
        card->setGeometry(QStyle::visualRect(direction, viewport->rect(), logical));
        if (card->isHidden())
            card->show();
    }
    if (_head) {
        _head->setGeometry(0, -scrolled, viewport->width(), qMax(0, _headHeight));
        if (_head->isHidden())
            _head->show();
    }
    _laying = false;
}

void ListBody::keepFocusInView(QWidget *focused)
{
    if (!focused || !_scroll->viewport()->isAncestorOf(focused))
        return;
    if (_head && (_head == focused || _head->isAncestorOf(focused))) {
        // The head scrolls with the cards: its field comes into view as a card would.
        const int top = focused->mapTo(_head, QPoint(0, 0)).y();
        const int bottom = top + focused->height();
        QScrollBar *bar = _scroll->verticalScrollBar();
        const int view = _scroll->viewport()->height();
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + view)
            bar->setValue(qMin(top, bottom - view));
        return;
    }
    QWidget *card = focused;
    while (card && card->parentWidget() != _scroll->viewport())
        card = card->parentWidget();
    const int index = indexOf(card);
    if (index >= 0)
        scrollToIndex(index);
}
