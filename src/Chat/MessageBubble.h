#pragma once

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

#include "Chat/AttachmentTile.h"
#include "ListItem/ChatMessage.h"
#include "Chat/MessageText.h"
#include "Server/Json.h"

class QLabel;
class QPainter;

// One message of a conversation: the sender's name (class conversations, others' messages),
// then its attachment tile or its selectable text, then the time. It lays itself out for a
// given largest width and is as wide as its content up to it. A reader reads it as an item of
// the list, by who wrote it, what it says and when.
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
        // The same, unless its text was never laid out near that width: then about the height
        // its text would take there, guessed from an earlier measure or its length.
        int heightAbout(int maxWidth);
        // Its size, once readWidths was called; `inner` gets the width of its content column.
        QSize size(int maxWidth, int *inner = nullptr);
        const TextMeasure &textFor(int maxInner);
        // Keeps the text's measure in a column `maxInner` wide; the one before stays as well.
        void remember(int maxInner, const MessageText::Size &measured);
    };

    MessageBubble(bool classConversation, LoaderFactory loaders, QWidget *parent = nullptr);

    // Who wrote one's own messages, as a reader is told.
    inline static const QString MineText = QStringLiteral("شما");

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
    // Tab or Shift+Tab gave it the focus.
    void tabbedTo();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyColours();
    void paintFace(QPainter &painter);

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
