#include "Chat/MessageList.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

#include "Chat/ChatApi.h"
#include "Component/FontStyles.h"
#include "DateConvert/DateHelper.h"
#include "Platform/PageGuard.h"

namespace {

const QColor Purple(0x51, 0x32, 0xB8);
constexpr int PadH = 12;
constexpr int PadV = 8;
constexpr int Gap = 4;
constexpr int TileWidth = 260;
constexpr int Radius = 14;

bool g_animations = true;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

MessageBubble::MessageBubble(bool classConversation, LoaderFactory loaders, QWidget *parent)
    : QFrame(parent), _classConversation(classConversation), _loaders(std::move(loaders))
{
    setObjectName(QStringLiteral("messageBubble"));
    _sender = new QLabel(this);
    _sender->setObjectName(QStringLiteral("messageSender"));
    _sender->setTextFormat(Qt::PlainText);
    FontStyles::style(FontStyles::SemiBold, 11, Purple).applyTo(_sender);

    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("messageText"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _text->setAlignment(Qt::AlignLeading | Qt::AlignTop);

    _time = new QLabel(this);
    _time->setObjectName(QStringLiteral("messageTime"));
    _time->setTextFormat(Qt::PlainText);
}

void MessageBubble::setMessage(const Json &message)
{
    _message = message;
    _mine = ChatMessage::isMine(message);
    setProperty("mine", _mine);

    const bool named = _classConversation && !_mine;
    _sender->setVisible(named);
    _sender->setText(named ? ChatMessage::senderName(message) : QString());

    const Json *attachment = ChatMessage::attachment(message);
    if (attachment) {
        if (!_tile || *attachment != _tileAttachment) {
            delete _tile;
            AttachmentTile::Inputs inputs;
            inputs.fileName = ChatAttachment::fileName(*attachment);
            inputs.contentType = ChatAttachment::contentType(*attachment);
            inputs.size = ChatAttachment::size(*attachment);
            inputs.isMine = _mine;
            inputs.pending = false;
            inputs.loader = _loaders ? _loaders(ChatAttachment::downloadPath(*attachment)) : AttachmentTile::Loader();
            _tile = new AttachmentTile(std::move(inputs), this);
            _tile->setObjectName(QStringLiteral("attachment-%1").arg(ChatMessage::id(message)));
            _tileAttachment = *attachment;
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
        _tileAttachment = Json();
        _text->setText(ChatMessage::text(message));
        FontStyles::style(FontStyles::Regular, 14, _mine ? QColor(Qt::white) : withAlpha(Qt::black, 0.87))
            .applyTo(_text);
        _text->show();
    }

    _time->setText(DateHelper::timestamp(ChatMessage::sentAt(message)));
    FontStyles::style(FontStyles::Regular, 10, _mine ? withAlpha(Qt::white, 0.7) : withAlpha(Qt::black, 0.45))
        .applyTo(_time);
}

QSize MessageBubble::arrange(int maxWidth)
{
    const int maxInner = std::max(1, maxWidth - 2 * PadH);
    const QFontMetrics senderMetrics(_sender->font());
    const QFontMetrics timeMetrics(_time->font());
    const bool named = !_sender->isHidden();

    int inner = timeMetrics.horizontalAdvance(_time->text()) + 2;
    if (named)
        inner = std::max(inner, senderMetrics.horizontalAdvance(_sender->text()) + 2);
    if (_tile) {
        inner = std::max(inner, TileWidth);
    } else {
        const QFontMetrics textMetrics(_text->font());
        for (const QString &line : _text->text().split(QLatin1Char('\n')))
            inner = std::max(inner, textMetrics.horizontalAdvance(line) + 4);
    }
    inner = std::min(inner, maxInner);

    int y = PadV;
    if (named) {
        _sender->setText(senderMetrics.elidedText(ChatMessage::senderName(_message), Qt::ElideRight, inner));
        _sender->setGeometry(PadH, y, inner, senderMetrics.height());
        y += senderMetrics.height() + 2;
    }
    QWidget *content = _tile ? static_cast<QWidget *>(_tile) : _text;
    const int contentHeight = _tile ? _tile->sizeHint().height() : _text->heightForWidth(inner);
    content->setGeometry(PadH, y, inner, contentHeight);
    y += contentHeight + Gap;
    _time->setGeometry(PadH, y, inner, timeMetrics.height());
    y += timeMetrics.height() + PadV;
    const QSize size(inner + 2 * PadH, y);
    resize(size);
    return size;
}

void MessageBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    painter.fillPath(path, _mine ? Purple : QColor(Qt::white));
    if (!_mine)
        painter.strokePath(path, QPen(QColor(0, 0, 0, 20)));
}

MessageList::MessageList(bool classConversation, MessageBubble::LoaderFactory loaders, QWidget *parent)
    : QAbstractScrollArea(parent), _classConversation(classConversation), _loaders(std::move(loaders)),
      _probe(new MessageBubble(classConversation, {}, nullptr))
{
    setObjectName(QStringLiteral("messageList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setAutoFillBackground(false);
}

MessageList::~MessageList() { delete _probe; }

void MessageList::setAnimationsEnabled(bool enabled) { g_animations = enabled; }

int MessageList::maxBubbleWidth(int windowWidth) { return int(0.8 * std::min(windowWidth, 520)); }

int MessageList::currentMaxWidth() const { return maxBubbleWidth(window()->width()); }

void MessageList::setMessages(const QList<Json> &messages)
{
    std::vector<Row> rows;
    rows.reserve(size_t(messages.size()));
    QHash<qint64, int> index;
    index.reserve(messages.size());
    for (const Json &message : messages) {
        Row row;
        row.id = ChatMessage::id(message);
        const auto old = _index.constFind(row.id);
        if (old != _index.constEnd() && _rows[size_t(*old)].message == message) {
            row = std::move(_rows[size_t(*old)]);
        } else {
            row.message = message;
            if (MessageBubble *live = _bubbles.value(row.id))
                live->setMessage(message);
        }
        index.insert(row.id, int(rows.size()));
        rows.push_back(std::move(row));
    }
    for (auto it = _bubbles.begin(); it != _bubbles.end();) {
        if (!index.contains(it.key())) {
            PageGuard::markGone(it.value());
            it.value()->hide();
            it.value()->deleteLater();
            it = _bubbles.erase(it);
        } else {
            ++it;
        }
    }
    _rows = std::move(rows);
    _index = std::move(index);
    _dirty = true;
    relayout();
    updateBuilt();
}

void MessageList::measure(Row &row)
{
    const int maxWidth = currentMaxWidth();
    MessageBubble *live = _bubbles.value(row.id);
    QSize size;
    if (live) {
        size = live->arrange(maxWidth);
    } else {
        _probe->setMessage(row.message);
        size = _probe->arrange(maxWidth);
    }
    row.width = size.width();
    row.height = size.height();
}

void MessageList::relayout()
{
    const int maxWidth = currentMaxWidth();
    if (maxWidth != _measuredFor) {
        for (Row &row : _rows)
            row.height = -1;
        _measuredFor = maxWidth;
    }
    int y = Padding;
    for (Row &row : _rows) {
        if (row.height < 0)
            measure(row);
        row.top = y;
        y += row.height + Spacing;
    }
    _contentHeight = _rows.empty() ? 0 : y - Spacing + Padding;
    const int viewportHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewportHeight);
    verticalScrollBar()->setRange(0, std::max(0, _contentHeight - viewportHeight));
    _dirty = false;
}

int MessageList::rowAt(int y) const
{
    // The first row that ends below y.
    const auto found = std::partition_point(_rows.begin(), _rows.end(),
                                            [y](const Row &row) { return row.top + row.height <= y; });
    return int(found - _rows.begin());
}

void MessageList::updateBuilt()
{
    const int offsetNow = verticalScrollBar()->value();
    const int from = offsetNow - Margin;
    const int to = offsetNow + viewport()->height() + Margin;
    const int viewportWidth = viewport()->width();
    QSet<qint64> wanted;
    bool remeasured = false;
    for (int i = rowAt(from); i < int(_rows.size()) && _rows[size_t(i)].top <= to; ++i) {
        Row &row = _rows[size_t(i)];
        wanted.insert(row.id);
        MessageBubble *bubble = _bubbles.value(row.id);
        if (!bubble) {
            bubble = new MessageBubble(_classConversation, _loaders, viewport());
            bubble->setMessage(row.message);
            const qint64 id = row.id;
            connect(bubble, &MessageBubble::resized, this, [this, id] {
                const auto at = _index.constFind(id);
                if (at == _index.constEnd())
                    return;
                _rows[size_t(*at)].height = -1;
                relayout();
                updateBuilt();
            });
            _bubbles.insert(row.id, bubble);
            // A built bubble is the measure of its row from now on.
            const QSize size = bubble->arrange(_measuredFor);
            remeasured = remeasured || size.height() != row.height;
            row.width = size.width();
            row.height = size.height();
        }
        // Physical sides whatever the text direction: one's own messages on the right.
        const bool mine = ChatMessage::isMine(row.message);
        const int x = mine ? viewportWidth - Padding - row.width : Padding;
        bubble->setGeometry(x, row.top - offsetNow, row.width, row.height);
        bubble->show();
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
    if (remeasured) {
        relayout();
        updateBuilt();
    }
}

int MessageList::maximum()
{
    if (_dirty)
        relayout();
    return verticalScrollBar()->maximum();
}

int MessageList::offset() const { return verticalScrollBar()->value(); }

void MessageList::jumpTo(int target)
{
    if (_animation)
        _animation->stop();
    if (_dirty)
        relayout();
    verticalScrollBar()->setValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
    updateBuilt();
}

void MessageList::animateToEnd()
{
    const int end = maximum();
    if (!g_animations) {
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

std::optional<std::pair<qint64, int>> MessageList::firstVisible()
{
    if (_dirty)
        relayout();
    const int offsetNow = verticalScrollBar()->value();
    const int i = rowAt(offsetNow);
    if (i >= int(_rows.size()))
        return std::nullopt;
    return std::pair(_rows[size_t(i)].id, _rows[size_t(i)].top - offsetNow);
}

int MessageList::topOf(qint64 id)
{
    if (_dirty)
        relayout();
    const auto at = _index.constFind(id);
    return at == _index.constEnd() ? 0 : _rows[size_t(*at)].top;
}

void MessageList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    updateBuilt();
}

void MessageList::scrollContentsBy(int, int) { updateBuilt(); }
