#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Chat/AttachmentTile.h"
#include "ListItem/ChatMessage.h"
#include "ListItem/ConversationMessages.h"
#include "Server/Json.h"

class QLabel;
class QPropertyAnimation;
class QTextLayout;

// A message's text: wrapped at word boundaries, and anywhere inside a word longer than a line;
// every line at the start edge (the right), each paragraph in a first-strong isolate so that
// its own direction controls reorder nothing outside it. Selectable by mouse, copied with the
// keyboard or the context menu. It lays out exactly as `measure` says, so a list can size a
// row without building one.
class MessageText : public QWidget
{
    Q_OBJECT

public:
    explicit MessageText(QWidget *parent = nullptr);
    ~MessageText() override;

    void setText(const QString &text);
    QString text() const { return _text; }
    // The text as laid out, with its isolates.
    QString shownText() const;
    QString selectedText() const;
    int lineCount() const;

    struct Size {
        int width = 0; // what the widest line needs; the width asked when a paragraph wraps
        int height = 0;
        bool wraps = false; // some paragraph took more than one line
    };
    static Size measure(const QString &text, const QFont &font, int width);
    // Lays the text out `width` wide and answers its measure as `measure` would, shaping it once
    // for this and every later width it is laid out in.
    Size measureAt(int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Lays the text out for `width` when it is not yet: a text is laid out when it is first
    // measured, painted or asked about, never for a size it is given before that. Lines that
    // each hold a whole paragraph are kept for any width they fit in, and drawn shifted to its
    // start edge: shaping a text costs far more than drawing it.
    void layOut(int width) const;
    void layOut() const { layOut(width()); }
    void makeParagraphs() const;
    // How far right of where they were laid out the lines stand.
    qreal shift() const { return width() - _laidOutFor; }
    int positionAt(QPointF point) const;
    void selectAll();
    void copy() const;

    QString _text;
    mutable std::vector<std::unique_ptr<QTextLayout>> _paragraphs; // empty: not made yet
    mutable std::vector<int> _starts;                              // where each paragraph starts in _text
    mutable int _laidOutFor = -1;
    mutable bool _singleLines = false; // each paragraph took one line
    mutable qreal _widest = 0;         // the widest of those lines
    int _anchor = 0;
    int _cursor = 0;
    bool _selecting = false;
};

// One message of a conversation: the sender's name (class conversations, others' messages),
// then its attachment tile or its selectable text, then the time. It lays itself out for a
// given largest width and is as wide as its content up to it.
class MessageBubble : public QFrame
{
    Q_OBJECT

public:
    // Makes the loader of a message's attachment.
    // The loader of an attachment's file, with the size its record states (0: none stated).
    using LoaderFactory = std::function<AttachmentTile::Loader(const QString &downloadPath, qint64 size)>;

    // What a bubble's size depends on, read from its message once. The text's measure is kept
    // for the last two widths asked (a window resized back costs nothing), and a text of single
    // lines needs no new one for any width its lines fit in.
    struct Shape {
        struct TextMeasure {
            int at = -1; // the width it was measured in
            int width = 0;
            int height = 0;
            bool wraps = false;
            bool holdsFor(int maxInner) const;
        };
        bool mine = false;
        bool named = false;
        bool hasTile = false;
        QString sender;
        QString text;
        QString time;
        int fixedInner = 0;      // the width the name and the time need
        bool widthsRead = false; // the name, the time and fixedInner: only a bubble needs them
        int tileHeight = 0;
        TextMeasure textNow;
        TextMeasure textBefore;

        static Shape read(const ChatMessage::Message &message, bool classConversation);
        void readWidths(const ChatMessage::Message &message);
        // Takes over the text's measures of `before` when the text is the same.
        void keepMeasures(const Shape &before);
        // The bubble's height in a list whose bubbles may be `maxWidth` wide.
        int height(int maxWidth);
        // Its size, once readWidths was called; `inner` gets the width of its content column.
        QSize size(int maxWidth, int *inner = nullptr);
        const TextMeasure &textFor(int maxInner);
        // Keeps the text's measure in a column `maxInner` wide; the one before stays as well.
        void remember(int maxInner, const MessageText::Size &measured);
    };

    MessageBubble(bool classConversation, LoaderFactory loaders, QWidget *parent = nullptr);

    // Shows `message`; an unchanged attachment keeps its tile (and so its player and bytes).
    // `shape`, when given, is the message's shape as already read.
    void setMessage(const ChatMessage::Message &message, const Shape *shape = nullptr);
    const ChatMessage::Message &message() const { return _message; }
    const Shape &shape() const { return _shape; }
    // Places the content for `maxWidth` and answers the bubble's size.
    QSize arrange(int maxWidth);

    AttachmentTile *tile() const { return _tile; }
    bool holdsState() const { return _tile && _tile->holdsState(); }

Q_SIGNALS:
    // The content changed its height (a voice note shows its seek row).
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColours();

    bool _classConversation;
    LoaderFactory _loaders;
    ChatMessage::Message _message;
    Shape _shape;
    std::optional<bool> _colouredMine;
    QLabel *_sender;
    MessageText *_text;
    QLabel *_time;
    AttachmentTile *_tile = nullptr;
    std::shared_ptr<const Json> _tileAttachment;
};

// The message list of a conversation, oldest at the top. It builds bubbles only for the
// messages in view (plus a margin); a bubble scrolled away goes, unless its attachment holds
// state (bytes, a player), which must survive. A row away from the view is given the height
// its message would take at about the current width, measured with the fonts' own layout once
// its bubble is built; a window made narrower or wider measures the built bubbles anew and
// leaves the other rows as they are until they come near the view, so what a resize costs is
// what is in view, not what is loaded. Rows are kept by "messageId": a new list updates
// changed messages in place and leaves the rest; older messages go in front of the rows. When
// its size changes (a button appears above it, the window is resized) what stands at its
// bottom edge stays there.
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
