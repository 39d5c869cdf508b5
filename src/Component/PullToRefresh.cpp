/*
 * Wraps a content widget and turns a downward mouse drag, or a wheel turned toward the top, begun
 * while the content is at its top, into a call of the refresh callback. An application-wide event
 * filter sees the presses, moves, releases and wheel events meant for any descendant. Drag
 * distance or accumulated wheel turn goes to setDistance, which moves and fills the indicator.
 * finish resets all gesture state and, when asked, queues the callback; F5 and the wheel's rest
 * timer also end in finish.
 */
#include "Component/PullToRefresh.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "Message/CircularProgress.h"
#include "Platform/Palette.h"

PullToRefresh::PullToRefresh(QWidget *content, std::function<void()> onRefresh, QWidget *parent)
    : QWidget(parent), _content(content), _onRefresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("pullToRefresh"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_content);

    // The indicator is a child laid over the content, not part of the layout, so placeIndicator
    // positions it by hand.
    _indicator = new CircularProgress(this, 32, Palette::Violet, Palette::AvatarViolet, 3);
    _indicator->setObjectName(QStringLiteral("pullIndicator"));
    _indicator->hide();

    _shortcut = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // A window shortcut, so F5 works anywhere in this window, not only with focus here; it reloads
    // at once, without showing the indicator.
    _shortcut->setContext(Qt::WindowShortcut);
    connect(_shortcut, &QShortcut::activated, this, [this] { finish(true); });

    _wheelRest.setSingleShot(true);
    // After 600 ms with no further wheel turn, a partial wheel pull is dropped.
    _wheelRest.setInterval(600);
    connect(&_wheelRest, &QTimer::timeout, this, [this] { finish(false); });

    // Presses land on the cards and labels inside, which take them: the pull is watched
    // where every event passes.
    qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh()
{
    qApp->removeEventFilter(this);
}

bool PullToRefresh::indicatorShown() const
{
    return _indicator->isVisible();
}

bool PullToRefresh::atTop(QWidget *receiver) const
{
    // Walks from the receiver up to this widget. Any scroll area on the way that has scrolled away
    // from its minimum makes this an ordinary scroll. A receiver with no scroll area above it
    // counts as at the top, which is how short or empty content can still be pulled.
    for (QWidget *w = receiver; w && w != this; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            const QScrollBar *bar = area->verticalScrollBar();
            if (bar && bar->value() > bar->minimum())
                return false;
        }
    }
    return true;
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::Wheel)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    // Only events for widgets inside this one, while it is shown and enabled; everything else
    // passes on untouched.
    if (!receiver || !isVisible() || !isEnabled() || !isAncestorOf(receiver))
        return false;
    // Dragging a scroll bar or a slider is its own gesture.
    for (QWidget *w = receiver; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QAbstractSlider *>(w))
            return false;
    }

    // An event that nobody takes travels on to each parent: every step passes here, so each
    // branch below acts once per gesture step.
    if (type == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // An unaccepted wheel event is resent to the parent with the same timestamp and position;
        // this check counts each turn once.
        if (wheel->timestamp() == _lastWheelStamp && wheel->globalPosition() == _lastWheelAt)
            return false;
        _lastWheelStamp = wheel->timestamp();
        _lastWheelAt = wheel->globalPosition();
        const int turn = wheel->angleDelta().y();
        // A turn in the other direction, or any scrolled area, cancels a wheel pull in progress.
        if (turn <= 0 || !atTop(receiver)) {
            finish(false);
            return false;
        }
        _wheel += turn;
        _wheelRest.start();
        if (_wheel >= WheelThreshold)
            finish(true);
        else
            setDistance(_wheel * DragThreshold / WheelThreshold);
        return false;
    }

    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton && !_pressed) {
            // A press under a scrolled area arms nothing; the !_pressed test keeps the same press,
            // passed on to parents, from re-arming and moving _pressAt.
            _pressed = atTop(receiver);
            _pulling = false;
            _pressAt = mouse->globalPosition().toPoint();
        }
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (!_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint moved = mouse->globalPosition().toPoint() - _pressAt;
        if (!_pulling) {
            // Only a move of more than DragSlop pixels down, and more vertical than horizontal,
            // starts a pull: a move of (5, 12) starts one, (15, 12) does not.
            if (moved.y() <= DragSlop || std::abs(moved.y()) <= std::abs(moved.x()))
                return false;
            _pulling = true;
            // What the press started on is no longer pressed: its release clicks nothing.
            for (QWidget *w = receiver; w && w != this; w = w->parentWidget()) {
                if (auto *button = qobject_cast<QAbstractButton *>(w))
                    button->setDown(false);
            }
        }
        // Moving back above the press point clamps to 0, which hides the indicator without ending
        // the gesture.
        setDistance(std::max(0, moved.y()));
        // Swallowed: a button under the finger would take itself as pressed again.
        return true;
    }
    // Release.
    if (mouse->button() == Qt::LeftButton && _pressed) {
        _pressed = false;
        if (_pulling) {
            _pulling = false;
            // A release at 80 px or more reloads; anything shorter only hides the indicator.
            finish(_distance >= DragThreshold);
        }
    }
    return false;
}

void PullToRefresh::setDistance(int distance)
{
    _distance = distance;
    _indicator->setVisible(distance > 0);
    // Fill fraction: 40 px shows 0.5, and 80 px or more shows full.
    _indicator->setValue(std::min(1.0, qreal(distance) / DragThreshold));
    placeIndicator();
    // Raising keeps the indicator above content widgets that were added or raised after it.
    if (distance > 0)
        _indicator->raise();
}

void PullToRefresh::finish(bool reload)
{
    // Clears both gesture sources, so a wheel pull never carries over into a later drag or the
    // other way round.
    _wheel = 0;
    _wheelRest.stop();
    setDistance(0);
    if (reload && _onRefresh) {
        // After the event that asked: the reload may hide this content while it is delivered.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again when the queued call runs.
                if (_onRefresh)
                    _onRefresh();
            },
            Qt::QueuedConnection);
    }
}

void PullToRefresh::placeIndicator()
{
    // The indicator sinks at half the pull's speed, at most 40 px below its 8 px start, and stays
    // centred across the width.
    const int travel = std::min(_distance, DragThreshold) / 2;
    _indicator->move((width() - _indicator->width()) / 2, 8 + travel);
}

void PullToRefresh::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Re-centres the indicator after a change of width.
    placeIndicator();
}
