#include "Chat/MessageBubble.h"

#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "Component/FocusMark.h"
#include "Component/FontStyles.h"
#include "DateConvert/DateHelper.h"
#include "Platform/Accessibility.h"
#include "Platform/BidiText.h"
#include "Platform/Palette.h"

namespace {

using Palette::Violet;
constexpr int PadH = 12;
constexpr int PadV = 8;
constexpr int Gap = 4;
constexpr int TileWidth = 260;
constexpr int Radius = 14;

const QChar FirstStrongIsolate(0x2068);
const QChar LeftToRightIsolate(0x2066);
const QChar RightToLeftIsolate(0x2067);
const QChar PopIsolate(0x2069);

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The bubbles' fonts and the heights of their single lines, made once.
struct Fonts {
    QFont sender = FontStyles::style(FontStyles::SemiBold, 11, Violet).font;
    QFont text = FontStyles::style(FontStyles::Regular, 14, Qt::black).font;
    QFont time = FontStyles::style(FontStyles::Regular, 10, Qt::black).font;
    QFontMetrics senderMetrics{sender};
    QFontMetrics timeMetrics{time};
    int senderHeight = senderMetrics.height();
    int timeHeight = timeMetrics.height();
};

const Fonts &fonts()
{
    static const Fonts made;
    return made;
}

// A width by its text: names and times repeat across a conversation.
int cachedAdvance(QHash<QString, int> &cache, const QFontMetrics &metrics, const QString &text)
{
    const auto found = cache.constFind(text);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() > 20000)
        cache.clear();
    const int width = metrics.horizontalAdvance(text);
    cache.insert(text, width);
    return width;
}

QString isolated(QChar opening, const QString &text)
{
    return opening + BidiText::balanced(text) + PopIsolate;
}

// "date • time" read from the right, as the line around it reads: the date first. Each part
// keeps its own digits left to right.
QString timeLine(const QString &stamp)
{
    static const QString separator = QStringLiteral(" • ");
    const qsizetype at = stamp.indexOf(separator);
    if (at < 0)
        return isolated(LeftToRightIsolate, stamp);
    return RightToLeftIsolate + isolated(LeftToRightIsolate, stamp.left(at)) + separator +
           isolated(LeftToRightIsolate, stamp.mid(at + separator.size())) + PopIsolate;
}

// How tall an attachment's tile stands before it is used. That depends on what its title
// shows, so a tile is made once per file name and type to ask.
int tileHeightFor(const Json &attachment)
{
    static QHash<QString, int> heights;
    AttachmentTile::Inputs inputs;
    inputs.fileName = ChatAttachment::fileName(attachment);
    inputs.contentType = ChatAttachment::contentType(attachment);
    const QString key = inputs.contentType + QLatin1Char('\n') + inputs.fileName;
    const auto found = heights.constFind(key);
    if (found != heights.constEnd())
        return *found;
    if (heights.size() > 2000)
        heights.clear();
    const AttachmentTile probe(std::move(inputs));
    const int height = probe.sizeHint().height();
    heights.insert(key, height);
    return height;
}

// What a reader is told of a message: who wrote it, what it says (or the file it brings), when.
QString readerText(const ChatMessage::Message &message, const QString &time)
{
    const QString parts[] = {
        message.mine ? MessageBubble::MineText : message.senderName,
        message.attachment ? ChatAttachment::fileName(*message.attachment) : message.text,
        QString(time).replace(QStringLiteral(" • "), QStringLiteral("، ")),
    };
    QStringList said;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            said << part;
    return said.join(QStringLiteral("، "));
}

} // namespace

MessageBubble::Shape MessageBubble::Shape::read(const ChatMessage::Message &message, bool classConversation)
{
    Shape shape;
    shape.mine = message.mine;
    shape.named = classConversation && !shape.mine;
    if (message.attachment) {
        shape.hasTile = true;
        shape.tileHeight = tileHeightFor(*message.attachment);
    } else {
        shape.text = message.text;
    }
    return shape;
}

void MessageBubble::Shape::readWidths(const ChatMessage::Message &message)
{
    if (widthsRead)
        return;
    static QHash<QString, int> senderWidths;
    static QHash<QString, int> timeAdvances;
    const Fonts &f = fonts();
    time = DateHelper::timestamp(message.sentAt);
    // Digits and separators do not join: the time is as wide as its characters.
    int timeWidth = 0;
    for (const QChar c : std::as_const(time))
        timeWidth += cachedAdvance(timeAdvances, f.timeMetrics, QString(c));
    fixedInner = timeWidth + 2;
    if (named) {
        sender = message.senderName;
        fixedInner = std::max(fixedInner, cachedAdvance(senderWidths, f.senderMetrics, sender) + 2);
    }
    widthsRead = true;
}

void MessageBubble::Shape::keepMeasures(const Shape &before)
{
    if (!hasTile && !before.hasTile && text == before.text) {
        textNow = before.textNow;
        textBefore = before.textBefore;
    }
}

bool MessageBubble::Shape::TextMeasure::holdsFor(int maxInner) const
{
    // Single lines stay single lines in any column as wide as they are.
    return at == maxInner || (at >= 0 && !wraps && width - MessageText::LineSlack <= maxInner);
}

const MessageBubble::Shape::TextMeasure &MessageBubble::Shape::textFor(int maxInner)
{
    if (!textNow.holdsFor(maxInner)) {
        if (textBefore.holdsFor(maxInner))
            std::swap(textNow, textBefore);
        else
            remember(maxInner, MessageText::measure(text, fonts().text, maxInner));
    }
    return textNow;
}

void MessageBubble::Shape::remember(int maxInner, const MessageText::Size &measured)
{
    textBefore = textNow;
    textNow = {maxInner, measured.width, measured.height, measured.wraps};
}

int MessageBubble::Shape::height(int maxWidth)
{
    const int maxInner = std::max(1, maxWidth - 2 * PadH);
    const int content = hasTile ? tileHeight : textFor(maxInner).height;
    const Fonts &f = fonts();
    return PadV + (named ? f.senderHeight + 2 : 0) + content + Gap + f.timeHeight + PadV;
}

int MessageBubble::Shape::heightAbout(int maxWidth)
{
    const int maxInner = std::max(1, maxWidth - 2 * PadH);
    if (hasTile || textNow.holdsFor(maxInner) || textBefore.holdsFor(maxInner))
        return height(maxWidth);
    // Laying a text out costs more than everything else a row needs: a row away from the view
    // is given the height its text would take at about this width, and measured once it nears
    // the view.
    const Fonts &f = fonts();
    static const int lineHeight = QFontMetrics(f.text).lineSpacing();
    int lines = 0;
    if (textNow.at > 0) {
        const int perLine = textNow.wraps ? textNow.at : textNow.width;
        const int taken = std::max(1, textNow.height / lineHeight);
        lines = std::max(1, int(std::ceil(double(taken) * perLine / maxInner)));
    } else {
        static const int average = QFontMetrics(f.text).averageCharWidth();
        for (const QStringView paragraph : QStringView(text).split(QLatin1Char('\n')))
            lines += std::max(1, int(std::ceil(double(paragraph.size()) * average / maxInner)));
    }
    return PadV + (named ? f.senderHeight + 2 : 0) + lines * lineHeight + Gap + f.timeHeight + PadV;
}

QSize MessageBubble::Shape::size(int maxWidth, int *innerWidth)
{
    const int maxInner = std::max(1, maxWidth - 2 * PadH);
    const int rowHeight = height(maxWidth);
    const int inner = std::min(std::max(fixedInner, hasTile ? TileWidth : textNow.width), maxInner);
    if (innerWidth)
        *innerWidth = inner;
    return {inner + 2 * PadH, rowHeight};
}

MessageBubble::MessageBubble(bool classConversation, LoaderFactory loaders, QWidget *parent)
    : QFrame(parent), _classConversation(classConversation), _loaders(std::move(loaders))
{
    setObjectName(QStringLiteral("messageBubble"));
    // An item of the list, which Tab and the arrow keys go to; it draws its focus in its own shape.
    setFocusPolicy(Qt::StrongFocus);
    setProperty(FocusMark::OwnMark, true);
    Accessibility::setRole(this, QAccessible::ListItem);
    const Fonts &f = fonts();
    _sender = new QLabel(this);
    _sender->setObjectName(QStringLiteral("messageSender"));
    _sender->setTextFormat(Qt::PlainText);
    // The column stands at its start edge, whatever the direction of what it shows.
    _sender->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    TextStyle{f.sender, Violet}.applyTo(_sender);

    _text = new MessageText(this);
    _text->setObjectName(QStringLiteral("messageText"));
    _text->setFont(f.text);

    _time = new QLabel(this);
    _time->setObjectName(QStringLiteral("messageTime"));
    _time->setTextFormat(Qt::PlainText);
    _time->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    _time->setFont(f.time);
}

void MessageBubble::applyColours()
{
    if (_colouredMine == _shape.mine)
        return;
    _colouredMine = _shape.mine;
    const bool mine = _shape.mine;
    // The fonts were set when the bubble was made; only the ink depends on the side. Each
    // palette sets the text roles alone: the rest comes from the list, as with any widget.
    const auto inked = [](QColor color) {
        QPalette palette;
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, color);
        return palette;
    };
    static const QPalette textInk[2] = {inked(withAlpha(Qt::black, 0.87)), inked(Qt::white)};
    static const QPalette timeInk[2] = {inked(withAlpha(Qt::black, 0.45)), inked(withAlpha(Qt::white, 0.7))};
    _text->setPalette(textInk[mine]);
    _time->setPalette(timeInk[mine]);
}

void MessageBubble::setMessage(const ChatMessage::Message &message, const Shape *shape)
{
    _message = message;
    _shape = shape ? *shape : Shape::read(message, _classConversation);
    _shape.readWidths(message);
    setProperty("mine", _shape.mine);
    applyColours();

    _sender->setVisible(_shape.named);
    if (!_shape.named)
        _sender->clear();

    const Json *attachment = message.attachment.get();
    if (attachment) {
        if (!_tile || !_tileAttachment || *attachment != *_tileAttachment) {
            delete _tile;
            AttachmentTile::Inputs inputs;
            inputs.fileName = ChatAttachment::fileName(*attachment);
            inputs.contentType = ChatAttachment::contentType(*attachment);
            inputs.size = ChatAttachment::size(*attachment);
            inputs.isMine = _shape.mine;
            inputs.pending = false;
            inputs.downloadPath = ChatAttachment::downloadPath(*attachment);
            inputs.loader = _loaders ? _loaders(*inputs.downloadPath, inputs.size) : AttachmentTile::Loader();
            _tile = new AttachmentTile(std::move(inputs), this);
            _tile->setObjectName(QStringLiteral("attachment-%1").arg(message.id));
            _tileAttachment = message.attachment;
            int lastHeight = -1;
            connect(_tile, &AttachmentTile::changed, this, [this, lastHeight]() mutable {
                const int height = _tile->sizeHint().height();
                if (lastHeight >= 0 && height != lastHeight)
                    Q_EMIT resized();
                lastHeight = height;
            });
            _tile->show();
        }
        _text->hide();
    } else {
        delete _tile;
        _tile = nullptr;
        _tileAttachment.reset();
        _text->setText(_shape.text);
        _text->show();
    }

    _time->setText(timeLine(_shape.time));
    Accessibility::setRole(this, QAccessible::ListItem, readerText(message, _shape.time));
}

QSize MessageBubble::arrange(int maxWidth)
{
    if (_tile) {
        _shape.tileHeight = _tile->sizeHint().height();
    } else {
        // The text measured as it is laid out to be painted: shaped once for both.
        const int maxInner = std::max(1, maxWidth - 2 * PadH);
        if (!_shape.textNow.holdsFor(maxInner) && !_shape.textBefore.holdsFor(maxInner))
            _shape.remember(maxInner, _text->measureAt(maxInner));
    }
    int inner = 0;
    const QSize size = _shape.size(maxWidth, &inner);
    const Fonts &f = fonts();

    int y = PadV;
    if (_shape.named) {
        _sender->setText(
            isolated(FirstStrongIsolate, f.senderMetrics.elidedText(_shape.sender, Qt::ElideRight, inner)));
        _sender->setGeometry(PadH, y, inner, f.senderHeight);
        y += f.senderHeight + 2;
    }
    QWidget *content = _tile ? static_cast<QWidget *>(_tile) : _text;
    const int contentHeight = _tile ? _shape.tileHeight : _shape.textNow.height;
    content->setGeometry(PadH, y, inner, contentHeight);
    y += contentHeight + Gap;
    _time->setGeometry(PadH, y, inner, f.timeHeight);
    resize(size);
    return size;
}

namespace {

// A bubble's face: its rounded rectangle filled, and on others' messages outlined.
void drawFace(QPainter &painter, QRect rect, bool mine)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    painter.fillPath(path, mine ? Violet : QColor(Qt::white));
    if (!mine)
        painter.strokePath(path, QPen(Palette::withAlpha(Palette::Black, 20)));
}

// The corners stand Radius + 1 from each side; between them a face is the same along each
// edge, so a face drawn once, one pixel longer than its corners, is the face of any bubble.
constexpr int Corner = Radius + 1;
constexpr int FaceSide = 2 * Corner + 1;

const QImage &faceImage(bool mine, int ratio)
{
    static QHash<int, QImage> faces;
    const int key = ratio * 2 + (mine ? 1 : 0);
    const auto found = faces.constFind(key);
    if (found != faces.constEnd())
        return *found;
    QImage face(FaceSide * ratio, FaceSide * ratio, QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    drawFace(painter, QRect(0, 0, FaceSide, FaceSide), mine);
    painter.end();
    return *faces.insert(key, face);
}

} // namespace

void MessageBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFace(painter);
    if (hasFocus())
        FocusMark::paint(painter, QRectF(rect()), Radius);
}

void MessageBubble::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    update();
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        Q_EMIT tabbedTo();
}

void MessageBubble::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    update();
}

void MessageBubble::paintFace(QPainter &painter)
{
    const qreal ratio = devicePixelRatioF();
    const int w = width();
    const int h = height();
    // Stroking a rounded outline costs more than all else a bubble paints: its corners and
    // edges come from a face drawn once, wherever they stand on whole device pixels.
    if (ratio != std::floor(ratio) || w < FaceSide || h < FaceSide) {
        drawFace(painter, rect(), _shape.mine);
        return;
    }
    const int r = int(ratio);
    const QImage &face = faceImage(_shape.mine, r);
    const auto part = [&](QRect target, QRect source) {
        painter.drawImage(target, face, QRect(source.topLeft() * r, source.size() * r));
    };
    const int right = w - Corner;
    const int bottom = h - Corner;
    const int across = w - 2 * Corner;
    const int down = h - 2 * Corner;
    part(QRect(0, 0, Corner, Corner), QRect(0, 0, Corner, Corner));
    part(QRect(right, 0, Corner, Corner), QRect(Corner + 1, 0, Corner, Corner));
    part(QRect(0, bottom, Corner, Corner), QRect(0, Corner + 1, Corner, Corner));
    part(QRect(right, bottom, Corner, Corner), QRect(Corner + 1, Corner + 1, Corner, Corner));
    part(QRect(Corner, 0, across, Corner), QRect(Corner, 0, 1, Corner));
    part(QRect(Corner, bottom, across, Corner), QRect(Corner, Corner + 1, 1, Corner));
    part(QRect(0, Corner, Corner, down), QRect(0, Corner, Corner, 1));
    part(QRect(right, Corner, Corner, down), QRect(Corner + 1, Corner, Corner, 1));
    painter.fillRect(QRect(Corner, Corner, across, down), _shape.mine ? Violet : QColor(Qt::white));
}
