#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Chat/AttachmentTile.h"
#include "Chat/ChatMessage.h"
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void layOut();
    int positionAt(QPointF point) const;
    void selectAll();
    void copy() const;

    QString _text;
    std::vector<std::unique_ptr<QTextLayout>> _paragraphs;
    std::vector<int> _starts; // where each paragraph starts in _text
    int _laidOutFor = -1;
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
    using LoaderFactory = std::function<AttachmentTile::Loader(const QString &downloadPath)>;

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
        int fixedInner = 0; // the width the name and the time need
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

// The message list of a conversation, oldest at the top. It measures every message with the
// fonts' own layout, keeping each size by message and width, and builds bubbles only for those
// in view (plus a margin); a bubble scrolled away goes, unless its attachment holds state
// (bytes, a player), which must survive. Rows are kept by "messageId": a new list updates
// changed messages in place and leaves the rest; older messages go in front of the rows. When its height changes (a button appears
// above it, the window is resized) what stands at its bottom edge stays there.
class MessageList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    MessageList(bool classConversation, MessageBubble::LoaderFactory loaders, QWidget *parent = nullptr);
    ~MessageList() override;

    // The messages, sorted by id, without two of one id. `received`, when given, is the range of
    // ids of the answer just merged: a message outside it that was shown is the one shown. The
    // first message in view keeps its place in it.
    void setMessages(const QList<ChatMessage::Message> &messages,
                     std::optional<std::pair<qint64, qint64>> received = std::nullopt);
    qsizetype count() const { return qsizetype(_rows.size()); }

    // Scroll offsets, with the layout brought up to date first.
    int maximum();
    int offset() const;
    void jumpTo(int offset);
    // Moves to the end over 220 ms, easing out (at once while animations are off).
    void animateToEnd();

    // The first message whose bubble is at least partly in view, and its top relative to the
    // top of the view.
    std::optional<std::pair<qint64, int>> firstVisible();
    int topOf(qint64 id);

    MessageBubble *bubble(qint64 id) const { return _bubbles.value(id); }
    QList<MessageBubble *> builtBubbles() const { return _bubbles.values(); }

    // The widest a bubble may be in a window this wide.
    static int maxBubbleWidth(int windowWidth);
    static void setAnimationsEnabled(bool enabled);

    static constexpr int Spacing = 8;
    static constexpr int Padding = 12;
    // Built beyond the view on either side.
    static constexpr int Margin = 600;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Row {
        qint64 id = 0;
        ChatMessage::Message message; // shares its texts with the page's
        MessageBubble::Shape shape;
        int height = -1; // -1: to be measured anew
        int width = 0;
        int top = 0; // from the list's origin: rowTop() is where it stands
        bool exact = false; // false: a guess at the current width, until it nears the view
        int measured = -1;  // the width its height was found for
    };
    // Where a row stands in the view (its top `viewY` below the view's top), or the end.
    struct ViewAnchor {
        bool atEnd = false;
        qint64 id = 0;
        int viewY = 0;
    };

    void relayout();
    int rowTop(const Row &row) const { return row.top + _origin; }
    void measure(Row &row);
    // The first row in view; the end instead when the view is there and `endStays`.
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
    QHash<qint64, MessageBubble *> _bubbles;
    int _measuredFor = -1;
    size_t _layoutFrom = 0; // the next relayout places the rows from this one on
    // Rows that came in front since the last relayout: they are placed above the first of the
    // others, which keep their tops, and the origin moves up by what they take.
    size_t _prepended = 0;
    int _origin = 0;
    bool _dirty = false;
    bool _placing = false;
    int _contentHeight = 0;
    QPointer<QPropertyAnimation> _animation;
};
