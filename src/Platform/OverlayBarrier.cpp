/*
 * A darkened layer that holds one overlay's content, places it centred or along the bottom edge,
 * and scrolls it when it is taller than the window. place() sets the content's geometry and,
 * through scrolled(), whether the vertical bar shows and what its range is; the bar's value feeds
 * back into place(). Presses outside the content and Escape go to the dismiss callback, with the
 * escape flag telling them apart, and Enter clicks a button. Every key, wheel event and press that
 * reaches the layer is accepted, so none falls through to the widgets under it.
 */
#include "Platform/OverlayBarrier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "Platform/Palette.h"

OverlayBarrier::OverlayBarrier(QWidget *content, const OverlayOptions &options,
                               std::function<void(bool escape)> onDismiss, QWidget *parent)
    : InputCover(parent, Palette::Scrim), _content(content), _defaultButton(options.defaultButton),
      _closeOnTapOutside(options.closeOnTapOutside), _onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("overlayBarrier"));
    // The barrier becomes the content's parent, so the content is deleted along with it.
    content->setParent(this);
    content->show();
    // A dialog that grows (a progress line, an error) is placed again rather than squeezed,
    // where its rows would stand over one another.
    content->installEventFilter(this);
    // Content taller than the window scrolls inside the layer: the wheel, the bar beside
    // it, and the focus moving to a field out of sight.
    _scrollBar = new QScrollBar(Qt::Vertical, this);
    _scrollBar->setObjectName(QStringLiteral("overlayScrollBar"));
    _scrollBar->hide();
    // Moving the bar moves the content, because place() reads the bar's value each time it runs.
    connect(_scrollBar, &QScrollBar::valueChanged, this, [this] { place(); });
    // Every focus change in the application is checked, so a field that gets the focus while out
    // of sight is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { showFocused(now); });
}

void OverlayBarrier::place()
{
    if (!_content)
        return;
    // The least height the content's rows need: below it they would stand over one another.
    const int least = std::max(_content->minimumSizeHint().height(), _content->minimumHeight());
    if (_atBottom) {
        // Example: in an 800 by 1000 window with a content hint 700 high and a least height of
        // 300, the width is the larger of the hint and 640, capped at 800. The height is min(700,
        // 562) = 562, which fits, so top = 1000 - 562 = 438 and the sheet rests on the bottom
        // edge.
        const int sheetWidth = std::min(width(), std::max(_content->sizeHint().width(), 640));
        // The 9/16 cap never goes below the least height. If the least height exceeds the window,
        // the sheet scrolls: it starts at top 0 and moves up by the bar's value.
        int sheetHeight = std::max(std::min(_content->sizeHint().height(), height() * 9 / 16), least);
        const int room = height();
        const int top = scrolled(sheetHeight, room) ? -_scrollBar->value() : room - sheetHeight;
        _content->setGeometry((width() - sheetWidth) / 2, top, sheetWidth, sheetHeight);
        placeScrollBar();
        return;
    }
    constexpr int Margin = 16;
    QSize size = _content->sizeHint().expandedTo(_content->minimumSize());
    // A 16 pixel margin is kept on every side. expandedTo(0,0) stops a window under 32 pixels from
    // giving a negative size, and the height is then raised to the least height anyway.
    size = size.boundedTo(this->size() - QSize(2 * Margin, 2 * Margin)).expandedTo(QSize(0, 0));
    size.setHeight(std::max(size.height(), least));
    const int room = height() - 2 * Margin;
    // Example: in a 600 pixel window with a least height of 700, room is 568 and excess is 132, so
    // top runs from 16 at value 0 to -116 at the end. When the content fits, it is centred
    // instead.
    const int top = scrolled(size.height(), room) ? Margin - _scrollBar->value() : (height() - size.height()) / 2;
    _content->setGeometry(QRect(QPoint((width() - size.width()) / 2, top), size));
    placeScrollBar();
}

void OverlayBarrier::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (_scrollBar->isVisible())
        _scrollBar->setValue(_scrollBar->value() - event->angleDelta().y() / 2);
}

bool OverlayBarrier::eventFilter(QObject *watched, QEvent *event)
{
    // A layout request from the content means its size hints may have changed, so the content is
    // placed again.
    if (watched == _content && event->type() == QEvent::LayoutRequest)
        place();
    return InputCover::eventFilter(watched, event);
}

void OverlayBarrier::mousePressEvent(QMouseEvent *event)
{
    // A press outside the content's rectangle dismisses only when closeOnTapOutside is set. It
    // passes escape as false.
    if (_closeOnTapOutside && _content && !_content->geometry().contains(event->position().toPoint()))
        _onDismiss(false);
    event->accept();
}

void OverlayBarrier::keyPressEvent(QKeyEvent *event)
{
    // Every key is accepted up front, so none, handled or not, passes to the widget under the
    // layer.
    event->accept();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        _onDismiss(true);
        return;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // Enter presses the focused button, as Space does; from anywhere else, the default one.
    auto *focused = qobject_cast<QAbstractButton *>(window()->focusWidget());
    // The focused button counts only when it lies inside this content; otherwise the default
    // button is used.
    auto *button = focused && _content && _content->isAncestorOf(focused)
                       ? focused
                       : qobject_cast<QAbstractButton *>(_defaultButton.data());
    if (button && button->isEnabled() && button->isVisible())
        button->click();
}

bool OverlayBarrier::scrolled(int height, int room)
{
    // Each call resets the bar's range, steps and visibility from the given height and room. A
    // room of zero or less still gets a page step of 1.
    const int excess = std::max(0, height - room);
    _scrollBar->setRange(0, excess);
    _scrollBar->setPageStep(std::max(1, room));
    _scrollBar->setSingleStep(24);
    _scrollBar->setVisible(excess > 0);
    return excess > 0;
}

void OverlayBarrier::placeScrollBar()
{
    if (!_scrollBar->isVisible())
        return;
    const int barWidth = _scrollBar->sizeHint().width();
    const QRect box = _content->geometry();
    // Beside the content on its outer side, inside the window.
    const int x =
        isRightToLeft() ? std::max(0, box.left() - barWidth - 2) : std::min(width() - barWidth, box.right() + 3);
    _scrollBar->setGeometry(x, 0, barWidth, height());
    _scrollBar->raise();
}

void OverlayBarrier::showFocused(QWidget *focused)
{
    if (!_scrollBar->isVisible() || !focused || !_content || !_content->isAncestorOf(focused))
        return;
    // The focused widget's rectangle in layer coordinates, with 16 pixels of slack above or below.
    // For example, a top of -40 lowers the value by 56; QScrollBar clamps the value to its range,
    // and place() then moves the content.
    const QRect shown(focused->mapTo(this, QPoint()), focused->size());
    if (shown.top() < 0)
        _scrollBar->setValue(_scrollBar->value() + shown.top() - 16);
    else if (shown.bottom() > height())
        _scrollBar->setValue(_scrollBar->value() + shown.bottom() - height() + 16);
}
