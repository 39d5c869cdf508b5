#include "Chat/MessageList.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Server/ChatApi.h"
#include "Component/FontStyles.h"
#include "DateConvert/DateHelper.h"
#include "Platform/BidiText.h"
#include "Platform/Clipboard.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/Accessibility.h"
#include "Platform/Tuning.h"

namespace {

using Palette::Violet;
constexpr int PadH = 12;
constexpr int PadV = 8;
constexpr int Gap = 4;
constexpr int TileWidth = 260;
constexpr int Radius = 14;
// Room beside a single line's own width, so that it never wraps where it was measured to fit.
constexpr int TextSlack = 4;

const QChar FirstStrongIsolate(0x2068);
const QChar LeftToRightIsolate(0x2066);
const QChar RightToLeftIsolate(0x2067);
const QChar PopIsolate(0x2069);

bool g_messageAnimations = true;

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

std::unique_ptr<QTextLayout> paragraphLayout(const QString &paragraph, const QFont &font)
{
    auto layout = std::make_unique<QTextLayout>(isolated(FirstStrongIsolate, paragraph), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    return layout;
}

// Lays `layout` out in lines `width` wide from `top` down; answers where its last line ends.
qreal layLines(QTextLayout &layout, qreal width, qreal top)
{
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    return top;
}

} // namespace

MessageText::MessageText(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
}

MessageText::~MessageText() = default;

void MessageText::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    // Drawn, not a label: a reader is given the message's text.
    Accessibility::setText(this, text);
    _anchor = _cursor = 0;
    _paragraphs.clear();
    _starts.clear();
    _laidOutFor = -1;
    update();
}

QString MessageText::shownText() const
{
    makeParagraphs();
    QStringList paragraphs;
    for (const auto &layout : _paragraphs)
        paragraphs.append(layout->text());
    return paragraphs.join(QLatin1Char('\n'));
}

QString MessageText::selectedText() const
{
    const int from = std::min(_anchor, _cursor);
    return _text.mid(from, std::max(_anchor, _cursor) - from);
}

int MessageText::lineCount() const
{
    layOut();
    int count = 0;
    for (const auto &layout : _paragraphs)
        count += layout->lineCount();
    return count;
}

namespace {

// The measure of paragraphs laid out `width` wide, one under the other.
MessageText::Size sizeOf(const std::vector<std::unique_ptr<QTextLayout>> &paragraphs, int width)
{
    MessageText::Size size;
    qreal natural = 0;
    qreal bottom = 0;
    for (const auto &layout : paragraphs) {
        for (int l = 0; l < layout->lineCount(); ++l)
            bottom += layout->lineAt(l).height();
        if (layout->lineCount() > 1)
            size.wraps = true;
        else if (layout->lineCount() == 1)
            natural = std::max(natural, layout->lineAt(0).naturalTextWidth());
    }
    size.width = size.wraps ? width : int(std::ceil(natural)) + TextSlack;
    size.height = int(std::ceil(bottom));
    return size;
}

} // namespace

MessageText::Size MessageText::measure(const QString &text, const QFont &font, int width)
{
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    qreal bottom = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        paragraphs.push_back(paragraphLayout(paragraph, font));
        bottom = layLines(*paragraphs.back(), width, bottom);
    }
    return sizeOf(paragraphs, width);
}

MessageText::Size MessageText::measureAt(int width)
{
    layOut(width);
    return sizeOf(_paragraphs, width);
}

void MessageText::makeParagraphs() const
{
    if (!_paragraphs.empty())
        return;
    _starts.clear();
    int start = 0;
    for (const QString &paragraph : _text.split(QLatin1Char('\n'))) {
        _paragraphs.push_back(paragraphLayout(paragraph, font()));
        _starts.push_back(start);
        start += int(paragraph.size()) + 1;
    }
    _laidOutFor = -1;
}

void MessageText::layOut(int width) const
{
    makeParagraphs();
    if (width == _laidOutFor || (_laidOutFor >= 0 && _singleLines && width >= std::ceil(_widest)))
        return;
    // Breaking lines anew shapes the text anew.
    qreal bottom = 0;
    _singleLines = true;
    _widest = 0;
    for (const auto &layout : _paragraphs) {
        bottom = layLines(*layout, width, bottom);
        _singleLines = _singleLines && layout->lineCount() == 1;
        if (layout->lineCount() == 1)
            _widest = std::max(_widest, layout->lineAt(0).naturalTextWidth());
    }
    _laidOutFor = width;
}

void MessageText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _paragraphs.clear();
        _laidOutFor = -1;
        update();
    }
}

void MessageText::paintEvent(QPaintEvent *)
{
    layOut();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int from = std::min(_anchor, _cursor);
    const int to = std::max(_anchor, _cursor);
    for (size_t i = 0; i < _paragraphs.size(); ++i) {
        QList<QTextLayout::FormatRange> selections;
        // Positions in the layout are one past those in the text: the isolate opens it.
        const int start = _starts[i];
        const int length = int(_paragraphs[i]->text().size()) - 2;
        const int selFrom = std::max(from, start);
        const int selTo = std::min(to, start + length);
        if (selTo > selFrom) {
            QTextLayout::FormatRange range;
            range.start = selFrom - start + 1;
            range.length = selTo - selFrom;
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selections.append(range);
        }
        _paragraphs[i]->draw(&painter, QPointF(shift(), 0), selections);
    }
}

int MessageText::positionAt(QPointF point) const
{
    layOut();
    for (size_t i = 0; i < _paragraphs.size(); ++i) {
        const QTextLayout &layout = *_paragraphs[i];
        for (int l = 0; l < layout.lineCount(); ++l) {
            const QTextLine line = layout.lineAt(l);
            const bool last = i + 1 == _paragraphs.size() && l + 1 == layout.lineCount();
            if (point.y() < line.y() + line.height() || last) {
                const int length = int(layout.text().size()) - 2;
                return _starts[i] + std::clamp(line.xToCursor(point.x() - shift()) - 1, 0, length);
            }
        }
    }
    return 0;
}

void MessageText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _anchor = _cursor = positionAt(event->position());
    _selecting = true;
    update();
}

void MessageText::mouseMoveEvent(QMouseEvent *event)
{
    if (!_selecting || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    _cursor = positionAt(event->position());
    update();
}

void MessageText::mouseReleaseEvent(QMouseEvent *event)
{
    _selecting = false;
    QWidget::mouseReleaseEvent(event);
}

void MessageText::selectAll()
{
    _anchor = 0;
    _cursor = int(_text.size());
    update();
}

void MessageText::copy() const
{
    if (_anchor != _cursor)
        Clipboard::instance().setText(selectedText());
}

void MessageText::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void MessageText::contextMenuEvent(QContextMenuEvent *event)
{
    // Qt's own texts, so its translations speak for them.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copying = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
    copying->setEnabled(_anchor != _cursor);
    connect(copying, &QAction::triggered, this, [this] { copy(); });
    QAction *all = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
    connect(all, &QAction::triggered, this, &MessageText::selectAll);
    menu->popup(event->globalPos());
}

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
    return at == maxInner || (at >= 0 && !wraps && width - TextSlack <= maxInner);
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

MessageList::MessageList(bool classConversation, MessageBubble::LoaderFactory loaders, QWidget *parent)
    : QAbstractScrollArea(parent), _classConversation(classConversation), _loaders(std::move(loaders))
{
    setObjectName(QStringLiteral("messageList"));
    // Tab stops here to scroll the conversation from the keyboard.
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
        inPlace = _rows[i].id == messages[qsizetype(i + shift)].id;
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
                it.value()->hide();
                it.value()->deleteLater();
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
    const int maxInner = std::max(1, maxWidth - 2 * PadH);
    MessageBubble::Shape &shape = row.shape;
    if (shape.hasTile || shape.textNow.holdsFor(maxInner) || shape.textBefore.holdsFor(maxInner)) {
        row.height = shape.height(maxWidth);
        return;
    }
    // Laying a text out costs more than everything else a row needs: a row away from the view
    // is given the height its text would take at about this width, and measured once it nears
    // the view.
    const Fonts &f = fonts();
    static const int lineHeight = QFontMetrics(f.text).lineSpacing();
    int lines = 0;
    if (shape.textNow.at > 0) {
        const int perLine = shape.textNow.wraps ? shape.textNow.at : shape.textNow.width;
        const int taken = std::max(1, shape.textNow.height / lineHeight);
        lines = std::max(1, int(std::ceil(double(taken) * perLine / maxInner)));
    } else {
        static const int average = QFontMetrics(f.text).averageCharWidth();
        for (const QStringView paragraph : QStringView(shape.text).split(QLatin1Char('\n')))
            lines += std::max(1, int(std::ceil(double(paragraph.size()) * average / maxInner)));
    }
    row.height = PadV + (shape.named ? f.senderHeight + 2 : 0) + lines * lineHeight + Gap + f.timeHeight + PadV;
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
        while (last + 1 < int(_rows.size()) && rowTop(size_t(last + 1)) <= to)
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
            it.value()->hide();
            it.value()->deleteLater();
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
