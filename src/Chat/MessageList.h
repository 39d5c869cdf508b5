#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <optional>
#include <vector>

#include "Chat/MessageBubble.h"
#include "ListItem/ConversationMessages.h"

class QPropertyAnimation;

// The message list of a conversation, oldest at the top. It builds bubbles only for the
// messages in view (plus a margin); a bubble scrolled away goes, unless its attachment holds
// state (bytes, a player), which must survive. A row away from the view is given the height
// its message would take at about the current width, measured with the fonts' own layout once
// its bubble is built; a window made narrower or wider measures the built bubbles anew and
// leaves the other rows as they are until they come near the view, so what a resize costs is
// what is in view, not what is loaded. Rows are kept by "messageId": a new list updates
// changed messages in place and leaves the rest; older messages go in front of the rows. When
// its size changes (a button appears above it, the window is resized) what stands at its
// bottom edge stays there. A reader reads it as a list whose items are the bubbles; Tab goes
// through them in reading order, the arrow keys from one message to the next, built as it comes.
class MessageList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    MessageList(bool classConversation, MessageBubble::LoaderFactory loaders, QWidget *parent = nullptr);
    ~MessageList() override;

    // The messages, sorted by id, without two of one id. `received`, when given, is the range of
    // ids of the answer just merged: a message outside it that was shown is the one shown. The
    // first message in view keeps its place in it.
    void setMessages(const ConversationMessages::Messages &messages,
                     std::optional<std::pair<qint64, qint64>> received = std::nullopt);
    qsizetype count() const { return qsizetype(_rows.size()); }

    // Scroll offsets.
    int maximum() const;
    int offset() const;
    void jumpTo(int offset);
    // Moves to the end over 220 ms, easing out (at once while animations are off).
    void animateToEnd();

    // The first message whose bubble is at least partly in view, and its top relative to the
    // top of the view.
    std::optional<std::pair<qint64, int>> firstVisible() const;
    int topOf(qint64 id) const;

    // Bubbles beyond the view are still to be built, a slice in each turn of the event loop
    // (Tuning::chatBuildSlice); what stands in view is built at once.
    bool building() const { return _building.isActive(); }
    MessageBubble *bubble(qint64 id) const { return _bubbles.value(id); }
    QList<MessageBubble *> builtBubbles() const { return _bubbles.values(); }

    // The widest a bubble may be in a window this wide.
    static int maxBubbleWidth(int windowWidth);
    static void setAnimationsEnabled(bool enabled);

    static constexpr int Spacing = 8;
    static constexpr int Padding = 12;
    // Built beyond the view on either side.
    static constexpr int Margin = 240;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Row {
        qint64 id = 0;
        ChatMessage::Message message; // shares its texts with the page's
        MessageBubble::Shape shape;
        int height = -1; // -1: to be measured
        int width = 0;
        int local = 0; // below the top of its chunk
    };
    // Rows are placed in chunks of ChunkRows: a row stands at its chunk's top plus its own
    // offset in it. A row that changes its height moves the rest of its chunk and the tops of
    // the chunks after it, not every row after it.
    struct Chunk {
        int top = 0;    // from the list's origin
        int extent = 0; // its rows' heights, each with the spacing under it
    };
    static constexpr size_t ChunkRows = 128;
    // Where a row stands in the view (its top `viewY` below the view's top), or the end.
    struct ViewAnchor {
        bool atEnd = false;
        qint64 id = 0;
        int viewY = 0;
    };

    // Measures the built bubbles anew when the widest a bubble may be has changed. The rows
    // away from the view keep their heights until they come near it.
    void relayout();
    size_t chunkOf(size_t row) const { return (row + _lead) / ChunkRows; }
    size_t chunkBegin(size_t chunk) const { return chunk == 0 ? 0 : chunk * ChunkRows - _lead; }
    size_t chunkEnd(size_t chunk) const { return std::min(_rows.size(), (chunk + 1) * ChunkRows - _lead); }
    int rowTop(size_t row) const { return _chunks[chunkOf(row)].top + _rows[row].local + _origin; }
    // Places the rows of `chunk` under its top and sums its extent.
    void placeChunk(size_t chunk);
    // After `changed` rows took new heights: those rows' chunks, and the chunks after them.
    void place(std::vector<size_t> changed);
    // Every row anew, from the top.
    void placeAll();
    // After `count` rows came in front: placed upwards from the first of the rows that were
    // there, which keep their tops.
    void placeInFront(size_t count);
    // The origin, the content height and the scroll range, from the chunks.
    void finishPlacing();
    void measure(Row &row);
    // The first row in view with its bubble built, else the first in view; the end instead
    // when the view is there and `endStays`.
    std::optional<ViewAnchor> viewAnchor(bool endStays = true) const;
    void restore(const std::optional<ViewAnchor> &anchor);
    void updateBuilt(std::optional<ViewAnchor> anchor = std::nullopt);
    int rowAt(int y) const;
    // The row of `id` (the rows are sorted by id), or -1.
    int indexOf(qint64 id) const;
    int currentMaxWidth() const;
    // The bubble of this list that is `widget` or holds it.
    MessageBubble *bubbleAround(QWidget *widget) const;
    // Scrolls the least that brings the row into view, and builds its bubble.
    void showRow(size_t row);

    bool _classConversation;
    MessageBubble::LoaderFactory _loaders;
    // A deque: a page of older messages goes in front without moving the rows already there.
    std::deque<Row> _rows;
    std::deque<Chunk> _chunks;
    size_t _lead = 0; // places left empty in front of the first row in the first chunk
    QHash<qint64, MessageBubble *> _bubbles;
    int _measuredFor = -1; // the widest a bubble may be, as the built bubbles were arranged
    int _origin = 0;
    bool _placing = false;
    int _contentHeight = 0;
    QPointer<QPropertyAnimation> _animation;
    QTimer _building;
};
