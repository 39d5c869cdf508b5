#include "Platform/InputCover.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

#include "Platform/Accessibility.h"

InputCover::InputCover(QWidget *parent, QColor scrim) : QWidget(parent), _scrim(scrim)
{
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_NoSystemBackground);
}

void InputCover::engage(QWidget *covered, QWidget *focusTarget)
{
    if (!_engaged) {
        // The window's focus widget, not the application's: it is known also while the window
        // is not the active one.
        QWidget *focused = window()->focusWidget();
        _focusBefore = focused && covered && covered->isAncestorOf(focused) ? FocusReturn::mark(focused, covered)
                                                                            : FocusReturn::Mark{};
    }
    if (_covered != covered)
        Accessibility::setCovered(_covered, false);
    _covered = covered;
    _engaged = true;
    if (covered) {
        covered->setEnabled(false);
        Accessibility::setCovered(covered, true);
    }
    setGeometry(parentWidget() ? parentWidget()->rect() : geometry());
    show();
    raise();
    QWidget *target = focusTarget ? focusTarget : this;
    if (target == this && focusPolicy() == Qt::NoFocus)
        setFocusPolicy(Qt::StrongFocus);
    target->setFocus(Qt::OtherFocusReason);
}

bool InputCover::release()
{
    if (!_engaged)
        return false;
    _engaged = false;
    if (_covered) {
        _covered->setEnabled(true);
        Accessibility::setCovered(_covered, false);
    }
    const FocusReturn::Mark back = std::exchange(_focusBefore, {});
    return FocusReturn::restore(back);
}

void InputCover::setCovered(QWidget *covered)
{
    if (_engaged && _covered != covered) {
        Accessibility::setCovered(_covered, false);
        Accessibility::setCovered(covered, true);
    }
    _covered = covered;
}

bool InputCover::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Taken whole: the second press of a double click is no second tap.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        QWidget::event(event);
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void InputCover::paintEvent(QPaintEvent *event)
{
    // In strips: Qt's raster engine shares a translucent fill of 96 rows or more out to the
    // global thread pool, and the first such fill starts a thread for every core, which costs
    // more than the whole window's first frame. A strip of 64 device rows stays on this thread;
    // the pixels are the same.
    const int strip = qMax(1, int(64 / devicePixelRatioF()));
    QPainter painter(this);
    const QRect dirty = event->rect();
    for (int top = dirty.top(); top <= dirty.bottom(); top += strip)
        painter.fillRect(QRect(dirty.left(), top, dirty.width(), qMin(strip, dirty.bottom() + 1 - top)), _scrim);
}
