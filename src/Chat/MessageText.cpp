#include "Chat/MessageText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "Platform/Accessibility.h"
#include "Platform/BidiText.h"
#include "Platform/Clipboard.h"

namespace {

std::unique_ptr<QTextLayout> paragraphLayout(const QString &paragraph, const QFont &font)
{
    auto layout = std::make_unique<QTextLayout>(QChar(BidiText::FirstStrongIsolate) + BidiText::balanced(paragraph) +
                                                    QChar(BidiText::PopDirectionalIsolate),
                                                font);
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
    size.width = size.wraps ? width : int(std::ceil(natural)) + MessageText::LineSlack;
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
