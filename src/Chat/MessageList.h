#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

#include "Chat/AttachmentTile.h"
#include "Server/Json.h"

class QLabel;
class QPropertyAnimation;

// One message of a conversation: the sender's name (class conversations, others' messages),
// then its attachment tile or its selectable text, then the time. It lays itself out for a
// given largest width and is as wide as its content up to it.
class MessageBubble : public QFrame
{
    Q_OBJECT

public:
    // Makes the loader of a message's attachment.
    using LoaderFactory = std::function<AttachmentTile::Loader(const QString &downloadPath)>;

    MessageBubble(bool classConversation, LoaderFactory loaders, QWidget *parent = nullptr);

    // Shows `message`; an unchanged attachment keeps its tile (and so its player and bytes).
    void setMessage(const Json &message);
    const Json &message() const { return _message; }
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
    bool _classConversation;
    LoaderFactory _loaders;
    Json _message;
    bool _mine = false;
    QLabel *_sender;
    QLabel *_text;
    QLabel *_time;
    AttachmentTile *_tile = nullptr;
    Json _tileAttachment;
};

// The message list of a conversation, oldest at the top. It measures every message but builds
// bubbles only for those in view (plus a margin); a bubble scrolled away goes, unless its
// attachment holds state (bytes, a player), which must survive. Bubbles are kept by
// "messageId": a new list updates changed messages in place and leaves the rest.
class MessageList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    MessageList(bool classConversation, MessageBubble::LoaderFactory loaders, QWidget *parent = nullptr);
    ~MessageList() override;

    // The messages, sorted by id, without two of one id.
    void setMessages(const QList<Json> &messages);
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
        Json message;
        int height = -1; // -1: not measured at the current width
        int width = 0;
        int top = 0;
    };

    void relayout();
    void measure(Row &row);
    void updateBuilt();
    int rowAt(int y) const;
    int currentMaxWidth() const;

    bool _classConversation;
    MessageBubble::LoaderFactory _loaders;
    std::vector<Row> _rows;
    QHash<qint64, int> _index;
    QHash<qint64, MessageBubble *> _bubbles;
    MessageBubble *_probe;
    int _measuredFor = -1;
    bool _dirty = false;
    int _contentHeight = 0;
    QPointer<QPropertyAnimation> _animation;
};
