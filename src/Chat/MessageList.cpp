#include "Chat/MessageList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <limits>

#include "Platform/HideAndDeleteLater.h"
#include "Platform/ScrollIntoView.h"
#include "Platform/Accessibility.h"
#include "Platform/PageGuard.h"
#include "Platform/Tuning.h"

namespace {

bool g_messageAnimations = true;

} // namespace

MessageList::MessageList(bool classConversation, MessageBubble::LoaderFactory loaders, QWidget *parent)
    : QAbstractScrollArea(parent), _classConversation(classConversation), _loaders(std::move(loaders))
{
    setObjectName(QStringLiteral("messageList"));
    // Read as a list of its messages, each an item that Tab and the arrow keys go to.
    Accessibility::setRole(this, QAccessible::List);
    setAccessibleName(QStringLiteral("پیام‌ها"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setAutoFillBackground(false);
    _building.setSingleShot(true);
    _building.setInterval(0);
    connect(&_building, &QTimer::timeout, this, [this] { updateBuilt(); });
}

MessageList::~MessageList() = default;

void MessageList::setAnimationsEnabled(bool enabled)
{
    g_messageAnimations = enabled;
}

int MessageList::maxBubbleWidth(int windowWidth)
{
    return int(0.8 * std::min(windowWidth, 520));
}

int MessageList::currentMaxWidth() const
{
    return maxBubbleWidth(window()->width());
}

void MessageList::setMessages(const ConversationMessages::Messages &messages,
                              std::optional<std::pair<qint64, qint64>> received)
{
    const auto mayDiffer = [&received](qint64 id) {
        return !received || (id >= received->first && id <= received->second);
    };
    // A message edited elsewhere than in its text keeps its text's measures.
    const auto fresh = [this](const ChatMessage::Message &message, const MessageBubble::Shape *before = nullptr) {
        Row row;
        row.id = message.id;
        row.message = message;
        row.shape = MessageBubble::Shape::read(message, _classConversation);
        if (before)
            row.shape.keepMeasures(*before);
        if (MessageBubble *live = _bubbles.value(row.id))
            live->setMessage(message, &row.shape);
        return row;
    };
    // What is in view stays where it is, whatever comes before it; the end is followed only
    // when the page asks.
    std::optional<ViewAnchor> kept = viewAnchor(false);
    const size_t count = size_t(messages.size());
    // The rows already there stand at `shift` in the new list: 0 for a reload that mostly
    // brings what is shown, maybe with more at the end; the number of older messages when a
    // page of them came in front. They are then updated where they stand.
    size_t shift = 0;
    if (!_rows.empty() && count > _rows.size() && messages[qsizetype(count - _rows.size())].id == _rows.front().id &&
        messages.first().id < _rows.front().id)
        shift = count - _rows.size();
    bool inPlace = count >= _rows.size() + shift;
    if (shift > 0)
        inPlace = count == _rows.size() + shift;
    // The rows whose ids are compared, and the messages that are looked at: all of them, unless
    // the received span tells. Rows before and after it stand as they stood where as many
    // messages stand there and their ends agree, so that a poll or an older page costs what it
    // brings, not what is loaded.
    size_t compareFrom = 0;
    size_t compareTo = _rows.size();
    size_t updateFrom = shift;
    size_t updateTo = count;
    if (inPlace && received && !_rows.empty()) {
        const auto rowsBelow = [this](qint64 id) {
            return size_t(std::lower_bound(_rows.begin(), _rows.end(), id,
                                           [](const Row &row, qint64 wanted) { return row.id < wanted; }) -
                          _rows.begin());
        };
        const auto messagesBelow = [&messages](qint64 id) {
            return size_t(std::lower_bound(
                              messages.begin(), messages.end(), id,
                              [](const ChatMessage::Message &message, qint64 wanted) { return message.id < wanted; }) -
                          messages.begin());
        };
        const qint64 after =
            received->second == std::numeric_limits<qint64>::max() ? received->second : received->second + 1;
        const size_t rowsBefore = rowsBelow(received->first);
        const size_t rowsAfter = _rows.size() - rowsBelow(after);
        const size_t messagesBefore = messagesBelow(received->first);
        const size_t messagesAfter = count - messagesBelow(after);
        const size_t rowsWithin = _rows.size() - rowsBefore - rowsAfter;
        const size_t messagesWithin = count - messagesBefore - messagesAfter;
        const bool before = rowsBefore == messagesBefore &&
                            (rowsBefore == 0 || (_rows.front().id == messages.first().id &&
                                                 _rows[rowsBefore - 1].id == messages[qsizetype(rowsBefore - 1)].id));
        const bool behind =
            rowsAfter == messagesAfter &&
            (rowsAfter == 0 || (_rows.back().id == messages.last().id &&
                                _rows[_rows.size() - rowsAfter].id == messages[qsizetype(count - messagesAfter)].id));
        // New messages inside the span with rows behind it would move those rows.
        const bool grown = shift > 0 || messagesWithin == rowsWithin || rowsAfter == 0;
        if (before && behind && received->first <= received->second && grown) {
            compareFrom = rowsBefore;
            compareTo = rowsBefore + rowsWithin;
            updateFrom = shift + rowsBefore;
            updateTo = rowsAfter == 0 ? count : shift + rowsBefore + rowsWithin;
        }
    }
    for (size_t i = compareFrom; inPlace && i < compareTo; ++i)
        inPlace = _rows[i].id == messages[qsizetype(i) + qsizetype(shift)].id;
    if (inPlace) {
        if (shift > 0) {
            std::vector<Row> older;
            older.reserve(shift);
            for (size_t i = 0; i < shift; ++i)
                older.push_back(fresh(messages[qsizetype(i)]));
            _rows.insert(_rows.begin(), std::make_move_iterator(older.begin()), std::make_move_iterator(older.end()));
            placeInFront(shift);
        }
        std::vector<size_t> changed;
        for (size_t i = updateFrom; i < updateTo; ++i) {
            const ChatMessage::Message &message = messages[qsizetype(i)];
            if (i < _rows.size()) {
                Row &row = _rows[i];
                if (mayDiffer(row.id) && row.message != message) {
                    row = fresh(message, &row.shape);
                    measure(row);
                    changed.push_back(i);
                }
            } else {
                _rows.push_back(fresh(message));
                measure(_rows.back());
                changed.push_back(i);
            }
        }
        // A poll that brought nothing new changes nothing.
        if (changed.empty() && shift == 0 && _measuredFor == currentMaxWidth())
            return;
        place(std::move(changed));
    } else {
        std::deque<Row> rows;
        for (const ChatMessage::Message &message : messages) {
            const int old = indexOf(message.id);
            if (old >= 0 && (!mayDiffer(message.id) || _rows[size_t(old)].message == message))
                rows.push_back(std::move(_rows[size_t(old)]));
            else
                rows.push_back(fresh(message, old >= 0 ? &_rows[size_t(old)].shape : nullptr));
        }
        _rows = std::move(rows);
        for (auto it = _bubbles.begin(); it != _bubbles.end();) {
            if (indexOf(it.key()) < 0) {
                PageGuard::markGone(it.value());
                hideAndDeleteLater(it.value());
                it = _bubbles.erase(it);
            } else {
                ++it;
            }
        }
        placeAll();
    }
    relayout();
    restore(kept);
    updateBuilt(kept);
}

int MessageList::indexOf(qint64 id) const
{
    const auto found =
        std::lower_bound(_rows.begin(), _rows.end(), id, [](const Row &row, qint64 wanted) { return row.id < wanted; });
    return found != _rows.end() && found->id == id ? int(found - _rows.begin()) : -1;
}

void MessageList::measure(Row &row)
{
    const int maxWidth = currentMaxWidth();
    // A row without its bubble needs its height alone; its width is its bubble's to say.
    if (MessageBubble *live = _bubbles.value(row.id)) {
        const QSize size = live->arrange(maxWidth);
        row.width = size.width();
        row.height = size.height();
        return;
    }
    row.height = row.shape.heightAbout(maxWidth);
}

void MessageList::relayout()
{
    const int maxWidth = currentMaxWidth();
    if (maxWidth != _measuredFor) {
        _measuredFor = maxWidth;
        std::vector<size_t> changed;
        for (auto it = _bubbles.cbegin(); it != _bubbles.cend(); ++it) {
            const int at = indexOf(it.key());
            if (at < 0)
                continue;
            Row &row = _rows[size_t(at)];
            const int before = row.height;
            measure(row);
            if (row.height != before)
                changed.push_back(size_t(at));
        }
        place(std::move(changed));
        return;
    }
    finishPlacing();
}

void MessageList::placeChunk(size_t chunk)
{
    int y = 0;
    const size_t end = chunkEnd(chunk);
    for (size_t i = chunkBegin(chunk); i < end; ++i) {
        Row &row = _rows[i];
        if (row.height < 0)
            measure(row);
        row.local = y;
        y += row.height + Spacing;
    }
    _chunks[chunk].extent = y;
}

void MessageList::place(std::vector<size_t> changed)
{
    if (_rows.empty()) {
        placeAll();
        return;
    }
    // Rows that came at the end have no chunk yet.
    const size_t chunks = chunkOf(_rows.size() - 1) + 1;
    if (_chunks.size() < chunks)
        _chunks.resize(chunks);
    if (!changed.empty()) {
        std::vector<size_t> touched;
        touched.reserve(changed.size());
        for (const size_t row : changed)
            touched.push_back(chunkOf(row));
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (const size_t chunk : touched)
            placeChunk(chunk);
        for (size_t k = touched.front() + 1; k < _chunks.size(); ++k)
            _chunks[k].top = _chunks[k - 1].top + _chunks[k - 1].extent;
    }
    finishPlacing();
}

void MessageList::placeAll()
{
    _lead = 0;
    _chunks.assign(_rows.empty() ? 0 : chunkOf(_rows.size() - 1) + 1, Chunk());
    int top = 0;
    for (size_t k = 0; k < _chunks.size(); ++k) {
        _chunks[k].top = top;
        placeChunk(k);
        top += _chunks[k].extent;
    }
    finishPlacing();
}

void MessageList::placeInFront(size_t count)
{
    if (count >= _rows.size()) {
        placeAll();
        return;
    }
    const int firstTop = _chunks.front().top; // the top of the row that was first
    if (count > _lead) {
        const size_t added = (count - _lead + ChunkRows - 1) / ChunkRows;
        _chunks.insert(_chunks.begin(), added, Chunk());
        _lead += added * ChunkRows;
    }
    _lead -= count;
    // The chunk of the row that was first may now begin with some of the new rows.
    const size_t held = chunkOf(count);
    placeChunk(held);
    _chunks[held].top = firstTop - _rows[count].local;
    for (size_t k = held; k-- > 0;) {
        placeChunk(k);
        _chunks[k].top = _chunks[k + 1].top - _chunks[k].extent;
    }
    finishPlacing();
}

void MessageList::finishPlacing()
{
    if (_rows.empty()) {
        _origin = 0;
        _contentHeight = 0;
    } else {
        _origin = Padding - _chunks.front().top;
        _contentHeight = _chunks.back().top + _chunks.back().extent - Spacing + _origin + Padding;
    }
    const int viewportHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewportHeight);
    verticalScrollBar()->setRange(0, std::max(0, _contentHeight - viewportHeight));
}

int MessageList::rowAt(int y) const
{
    // The first row that ends below y: its chunk first, then the row in it.
    const auto chunk = std::partition_point(_chunks.begin(), _chunks.end(), [this, y](const Chunk &c) {
        return c.top + _origin + c.extent - Spacing <= y;
    });
    if (chunk == _chunks.end())
        return int(_rows.size());
    const size_t k = size_t(chunk - _chunks.begin());
    size_t low = chunkBegin(k);
    size_t high = chunkEnd(k);
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (rowTop(mid) + _rows[mid].height <= y)
            low = mid + 1;
        else
            high = mid;
    }
    return int(low);
}

std::optional<MessageList::ViewAnchor> MessageList::viewAnchor(bool endStays) const
{
    const int offsetNow = verticalScrollBar()->value();
    if (endStays && offsetNow >= verticalScrollBar()->maximum())
        return ViewAnchor{true, 0, 0};
    int i = rowAt(offsetNow);
    if (i >= int(_rows.size()))
        return std::nullopt;
    // A row with its bubble built has its true height: when the view came to rows still
    // guessed at, those are measured around it, and what was in view moves by the scroll alone.
    const int bottom = offsetNow + viewport()->height();
    for (int j = i; j < int(_rows.size()) && rowTop(size_t(j)) < bottom; ++j) {
        if (_bubbles.contains(_rows[size_t(j)].id)) {
            i = j;
            break;
        }
    }
    return ViewAnchor{false, _rows[size_t(i)].id, rowTop(size_t(i)) - offsetNow};
}

void MessageList::restore(const std::optional<ViewAnchor> &anchor)
{
    if (anchor) {
        // The caller places the bubbles for the anchor it holds.
        const bool placing = std::exchange(_placing, true);
        if (anchor->atEnd) {
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        } else {
            const int at = indexOf(anchor->id);
            if (at >= 0)
                verticalScrollBar()->setValue(rowTop(size_t(at)) - anchor->viewY);
        }
        _placing = placing;
    }
    if (_animation && _animation->state() == QAbstractAnimation::Running)
        _animation->setEndValue(verticalScrollBar()->maximum());
}

void MessageList::updateBuilt(std::optional<ViewAnchor> anchor)
{
    if (_placing)
        return;
    _placing = true;
    if (!anchor)
        anchor = viewAnchor();
    QElapsedTimer spent;
    spent.start();
    const qint64 slice = Tuning::current().chatBuildSlice.count();
    // Bubbles built beyond the view in this turn: one at least, so that every turn gets on.
    int builtBeyond = 0;
    QSet<qint64> wanted;
    std::vector<size_t> changed;
    bool unfinished = false;
    // Rows that come near the view are measured as they are: what stands in view keeps its
    // place while those above it change their height.
    for (int pass = 0; pass < 16; ++pass) {
        wanted.clear();
        changed.clear();
        unfinished = false;
        const int offsetNow = verticalScrollBar()->value();
        const int viewBottom = offsetNow + viewport()->height();
        const int from = offsetNow - Margin;
        const int to = viewBottom + Margin;
        const int viewportWidth = viewport()->width();
        const int first = rowAt(from);
        int last = first - 1;
        while (last + 1 < int(_rows.size()) && rowTop(size_t(last) + 1) <= to)
            ++last;
        // The row at `i` placed, its bubble built first when it has none and `build` says so;
        // false when it stays without one.
        const auto show = [&](int i, bool build) -> bool {
            Row &row = _rows[size_t(i)];
            MessageBubble *bubble = _bubbles.value(row.id);
            if (!bubble) {
                if (!build)
                    return false;
                bubble = new MessageBubble(_classConversation, _loaders, viewport());
                bubble->setMessage(row.message, &row.shape);
                const qint64 id = row.id;
                // Tab may reach a bubble at the margin's edge: it comes into view.
                connect(bubble, &MessageBubble::tabbedTo, this, [this, id] {
                    if (const int at = indexOf(id); at >= 0 && !_placing)
                        showRow(size_t(at));
                });
                connect(bubble, &MessageBubble::resized, this, [this, id] {
                    const int at = indexOf(id);
                    if (at < 0)
                        return;
                    const std::optional<ViewAnchor> before = viewAnchor();
                    measure(_rows[size_t(at)]);
                    place({size_t(at)});
                    restore(before);
                    updateBuilt(before);
                });
                _bubbles.insert(row.id, bubble);
                // A built bubble is the measure of its row from now on (a tile may stand taller
                // than its probe did).
                const QSize size = bubble->arrange(_measuredFor);
                if (size.height() != row.height)
                    changed.push_back(size_t(i));
                row.width = size.width();
                row.height = size.height();
            }
            // Physical sides whatever the text direction: one's own messages on the right.
            const int x = row.shape.mine ? viewportWidth - Padding - row.width : Padding;
            bubble->setGeometry(x, rowTop(size_t(i)) - offsetNow, row.width, row.height);
            bubble->show();
            return true;
        };
        for (int i = first; i <= last; ++i)
            wanted.insert(_rows[size_t(i)].id);
        // What is in view is built now; the margins outwards from it, nearest first, while the
        // slice lasts, so that the built rows always stand together around the view.
        int up = first - 1;
        int down = last + 1;
        for (int i = first; i <= last; ++i) {
            const int top = rowTop(size_t(i));
            if (top + _rows[size_t(i)].height <= offsetNow) {
                up = i;
            } else if (top >= viewBottom) {
                down = i;
                break;
            } else {
                show(i, true);
            }
        }
        // Once a side has met a row left for a later slice, its rows further out are only placed.
        bool upBuilding = true;
        bool downBuilding = true;
        const auto walk = [&](int &i, int step, bool &building) {
            const qsizetype before = _bubbles.size();
            if (!show(i, building && (builtBeyond == 0 || spent.elapsed() < slice))) {
                building = false;
                unfinished = true;
            } else if (_bubbles.size() > before) {
                ++builtBeyond;
            }
            i += step;
        };
        while (up >= first || down <= last) {
            if (up >= first)
                walk(up, -1, upBuilding);
            if (down <= last)
                walk(down, 1, downBuilding);
        }
        if (changed.empty())
            break;
        place(changed);
        restore(anchor);
    }
    for (auto it = _bubbles.begin(); it != _bubbles.end();) {
        if (wanted.contains(it.key())) {
            ++it;
        } else if (it.value()->holdsState()) {
            it.value()->hide();
            ++it;
        } else {
            PageGuard::markGone(it.value());
            hideAndDeleteLater(it.value());
            it = _bubbles.erase(it);
        }
    }
    if (unfinished)
        _building.start();
    else
        _building.stop();
    _placing = false;
}

int MessageList::maximum() const
{
    return verticalScrollBar()->maximum();
}

int MessageList::offset() const
{
    return verticalScrollBar()->value();
}

void MessageList::jumpTo(int target)
{
    if (_animation)
        _animation->stop();
    verticalScrollBar()->setValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
    updateBuilt();
}

void MessageList::animateToEnd()
{
    const int end = maximum();
    if (!g_messageAnimations) {
        jumpTo(end);
        return;
    }
    if (_animation)
        _animation->stop();
    auto *animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(220);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(verticalScrollBar()->value());
    animation->setEndValue(end);
    _animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

std::optional<std::pair<qint64, int>> MessageList::firstVisible() const
{
    const int offsetNow = verticalScrollBar()->value();
    const int i = rowAt(offsetNow);
    if (i >= int(_rows.size()))
        return std::nullopt;
    return std::pair(_rows[size_t(i)].id, rowTop(size_t(i)) - offsetNow);
}

int MessageList::topOf(qint64 id) const
{
    const int at = indexOf(id);
    return at < 0 ? 0 : rowTop(size_t(at));
}

void MessageList::resizeEvent(QResizeEvent *event)
{
    // What stood at the bottom edge of the view stays there: the end stays in view when a
    // button appears above the list, and a window made narrower keeps the message read. A view
    // at the top stays at the top.
    const int chrome = height() - viewport()->height();
    const int oldHeight = event->oldSize().height() - chrome;
    const int offsetBefore = verticalScrollBar()->value();
    const bool atEnd = offsetBefore >= verticalScrollBar()->maximum();
    std::optional<ViewAnchor> anchor;
    int fromEdge = 0;
    if (oldHeight > 0 && !_rows.empty() && offsetBefore == 0 && !atEnd) {
        QAbstractScrollArea::resizeEvent(event);
        relayout();
        verticalScrollBar()->setValue(0);
        updateBuilt(ViewAnchor{false, _rows.front().id, rowTop(0)});
        return;
    }
    if (oldHeight > 0 && !_rows.empty()) {
        const int edge = offsetBefore + oldHeight;
        const int i = std::min(rowAt(edge - 1), int(_rows.size()) - 1);
        anchor = ViewAnchor{atEnd, _rows[size_t(i)].id, 0};
        fromEdge = edge - rowTop(size_t(i));
    }
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    if (anchor)
        anchor->viewY = viewport()->height() - fromEdge;
    restore(anchor);
    updateBuilt(anchor);
}

void MessageList::scrollContentsBy(int, int)
{
    updateBuilt();
}

MessageBubble *MessageList::bubbleAround(QWidget *widget) const
{
    for (QWidget *each = widget; each && each != this; each = each->parentWidget())
        if (each->parentWidget() == viewport())
            return qobject_cast<MessageBubble *>(each);
    return nullptr;
}

void MessageList::showRow(size_t row)
{
    // Twice: building its bubble, or those around it, may measure the rows anew.
    for (int pass = 0; pass < 2; ++pass) {
        const int top = rowTop(row);
        const int bottom = top + _rows[row].height;
        const int view = viewport()->height();
        const int now = offset();
        const int target = ScrollIntoView::nearest(now, top, bottom, view);
        if (target == now && _bubbles.contains(_rows[row].id))
            return;
        jumpTo(target);
    }
}

void MessageList::keyPressEvent(QKeyEvent *event)
{
    // From a message, Up and Down go to the one before and after it, Home and End to the first
    // and the last; elsewhere the keys scroll the view as ever.
    MessageBubble *from = bubbleAround(QApplication::focusWidget());
    const int at = from ? indexOf(from->message().id) : -1;
    if (at < 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int last = int(_rows.size()) - 1;
    int to = at;
    switch (event->key()) {
    case Qt::Key_Up:
        to = std::max(0, at - 1);
        break;
    case Qt::Key_Down:
        to = std::min(last, at + 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = last;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    showRow(size_t(to));
    if (MessageBubble *target = _bubbles.value(_rows[size_t(to)].id))
        target->setFocus(Qt::OtherFocusReason);
}
