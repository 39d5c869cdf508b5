#include "Component/CardGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "Platform/Accessibility.h"
#include "Platform/HideAndDeleteLater.h"
#include "Platform/ScrollIntoView.h"

namespace {
// How far beyond the viewport cards are kept, so a scroll step seldom has to build one.
int marginFor(int viewportHeight)
{
    return qMax(200, viewportHeight / 2);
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

CardGrid::CardGrid(QWidget *parent) : QAbstractScrollArea(parent)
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
    // Tab may reach a card at the margin's edge: bring it into view as a scroll area would.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepFocusInView(now); });
}

void CardGrid::scrollContentsBy(int, int)
{
    layoutCards();
}

bool CardGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        measureHead();
        widthChanged();
        updateScrollRange();
        layoutCards();
    } else if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) && measureHead()) {
        // The head asks for another height (a section opened, a line wrapped).
        updateScrollRange();
        layoutCards();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CardGrid::setGrid(Grid grid)
{
    grid.columns = qMax(1, grid.columns);
    grid.cardHeight = qMax(0, grid.cardHeight);
    grid.spacing = qMax(0, grid.spacing);
    _grid = grid;
    _estimate = 0;
    _measuredWidth = -1;
    setCards(_count, _factory, _refill);
}

void CardGrid::setHead(QWidget *head)
{
    if (_head == head)
        return;
    hideAndDeleteLater(_head);
    _head = head;
    if (head) {
        head->setParent(viewport());
        // Its parts change while the list is hidden too (a page filling it before showing it).
        head->installEventFilter(this);
    }
    _headHeight = -1;
    measureHead();
    updateScrollRange();
    layoutCards();
}

bool CardGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _head && event->type() == QEvent::LayoutRequest && measureHead()) {
        updateScrollRange();
        layoutCards();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool CardGrid::measureHead()
{
    int height = 0;
    if (_head) {
        const int width = viewport()->width();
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

void CardGrid::setCards(int count, CardFactory factory, CardRefill refill)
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
}

QList<QWidget *> CardGrid::cards() const
{
    QList<QWidget *> result;
    for (const auto &[index, card] : _built)
        if (card)
            result.append(card);
    return result;
}

QWidget *CardGrid::card(int index) const
{
    const auto found = _built.find(index);
    return found == _built.end() ? nullptr : found->second.data();
}

int CardGrid::indexOf(const QWidget *card) const
{
    for (const auto &[index, built] : _built)
        if (built == card)
            return index;
    return -1;
}

void CardGrid::scrollToIndex(int index)
{
    if (index < 0 || index >= _count)
        return;
    const int row = index / _grid.columns;
    // Twice: building the card may measure its row anew.
    for (int pass = 0; pass < 2; ++pass) {
        QScrollBar *bar = verticalScrollBar();
        const int top = rowTop(row);
        bar->setValue(ScrollIntoView::nearest(bar->value(), top, top + rowHeight(row), viewport()->height()));
        layoutCards();
    }
}

void CardGrid::dropCard(std::map<int, QPointer<QWidget>>::iterator at)
{
    hideAndDeleteLater(at->second);
    _built.erase(at);
}

void CardGrid::dropCards()
{
    while (!_built.empty())
        dropCard(_built.begin());
    dropSpare();
}

void CardGrid::putAside(std::map<int, QPointer<QWidget>>::iterator at)
{
    QWidget *card = at->second;
    // While a card has the focus, cards go as they would without a refill: no card shows
    // another record under the focus, and the focus moves on as it always has.
    QWidget *focused = QApplication::focusWidget();
    const bool focusInCards =
        focused && viewport()->isAncestorOf(focused) && !(_head && (_head == focused || _head->isAncestorOf(focused)));
    if (!_refill || !card || focusInCards) {
        dropCard(at);
        return;
    }
    _spare.push_back(card);
    _built.erase(at);
}

void CardGrid::dropSpare()
{
    for (const QPointer<QWidget> &card : _spare)
        hideAndDeleteLater(card);
    _spare.clear();
}

int CardGrid::rowCount() const
{
    return (_count + _grid.columns - 1) / _grid.columns;
}

int CardGrid::columnWidth() const
{
    const int room =
        viewport()->width() - _grid.margins.left() - _grid.margins.right() - _grid.spacing * (_grid.columns - 1);
    return qMax(1, room / _grid.columns);
}

int CardGrid::cardsTop() const
{
    return _grid.margins.top() + qMax(0, _headHeight);
}

int CardGrid::rowTop(int row) const
{
    if (_grid.cardHeight > 0)
        return cardsTop() + row * (_grid.cardHeight + _grid.spacing);
    return row < int(_rowTops.size()) ? _rowTops[row] : cardsTop();
}

int CardGrid::rowHeight(int row) const
{
    if (_grid.cardHeight > 0)
        return _grid.cardHeight;
    return row < int(_rowHeights.size()) ? _rowHeights[row] : 0;
}

int CardGrid::contentHeight() const
{
    const int rows = rowCount();
    if (rows == 0)
        return _head ? qMax(0, _headHeight) + _grid.margins.bottom() : 0;
    return rowTop(rows - 1) + rowHeight(rows - 1) + _grid.margins.bottom();
}

int CardGrid::rowAt(int y) const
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

void CardGrid::recomputeTops()
{
    _rowTops.resize(_rowHeights.size());
    int top = cardsTop();
    for (size_t row = 0; row < _rowHeights.size(); ++row) {
        _rowTops[row] = top;
        top += _rowHeights[row] + _grid.spacing;
    }
}

int CardGrid::measure(QWidget *card) const
{
    card->ensurePolished();
    const int width = columnWidth();
    const int height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    return qMax(height, card->minimumSizeHint().height());
}

void CardGrid::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int view = viewport()->height();
    bar->setPageStep(view);
    bar->setRange(0, qMax(0, contentHeight() - view));
}

void CardGrid::widthChanged()
{
    if (_grid.cardHeight > 0 || viewport()->width() == _measuredWidth)
        return;
    _measuredWidth = viewport()->width();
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

void CardGrid::layoutCards()
{
    if (_laying)
        return;
    _laying = true;
    QWidget *viewport = this->viewport();
    QScrollBar *bar = verticalScrollBar();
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
                hideAndDeleteLater(spare);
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

void CardGrid::keepFocusInView(QWidget *focused)
{
    if (!focused || !viewport()->isAncestorOf(focused))
        return;
    if (_head && (_head == focused || _head->isAncestorOf(focused))) {
        // The head scrolls with the cards: its field comes into view as a card would.
        const int top = focused->mapTo(_head, QPoint(0, 0)).y();
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(ScrollIntoView::nearest(bar->value(), top, top + focused->height(), viewport()->height()));
        return;
    }
    QWidget *card = focused;
    while (card && card->parentWidget() != viewport())
        card = card->parentWidget();
    const int index = indexOf(card);
    if (index >= 0)
        scrollToIndex(index);
}
