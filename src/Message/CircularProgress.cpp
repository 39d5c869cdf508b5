/*
 * Paints a circular progress widget, either as a fixed arc for a fraction or as a turning arc
 * driven by a timer. setValue, showEvent and hideEvent all pass through turnWhileShown, so the
 * timer runs only while the value is negative, the widget is visible and animations are on.
 */
#include "Message/CircularProgress.h"

#include <QPainter>

#include <algorithm>

namespace {
// Shared by every instance; a change takes effect at each widget's next setValue or show, since
// setting it starts or stops no timer.
bool g_animations = true;

// The arc a known fraction draws, in the painter's sixteenths of a degree.
int drawnSpan(qreal fraction)
{
    // Clamps first, then converts: 0.25 gives 1440 sixteenths, a quarter circle.
    return int(qBound<qreal>(0, fraction, 1) * 360 * 16);
}
} // namespace

CircularProgress::CircularProgress(QWidget *parent, int diameter, QColor arc, QColor track, qreal strokeWidth)
    : QWidget(parent), _diameter(diameter), _arc(arc), _track(track), _stroke(strokeWidth)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    // Each 16 ms tick turns the arc 6 degrees, so a full turn takes 60 ticks, about 0.96 s.
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 6) % 360;
        update();
    });
}

void CircularProgress::setValue(qreal fraction)
{
    const bool wasTurning = _value < 0;
    const bool turning = fraction < 0;
    // A repaint only where the arc changes: a transfer reports far more often than its arc moves.
    const bool changed = wasTurning != turning || (!turning && drawnSpan(fraction) != drawnSpan(_value));
    _value = fraction;
    turnWhileShown();
    if (changed)
        update();
}

void CircularProgress::turnWhileShown()
{
    // Only a turning arc moves by itself.
    if (g_animations && _value < 0 && isVisible())
        _timer.start();
    else
        _timer.stop();
}

std::optional<qreal> CircularProgress::fraction(qint64 done, qint64 total)
{
    // An unknown, zero or negative total gives none, so nothing is ever divided by zero.
    if (total < 1)
        return std::nullopt;
    // More done than the total reports a full circle.
    return std::clamp(qreal(done) / qreal(total), 0.0, 1.0);
}

void CircularProgress::setAnimationsEnabled(bool enabled)
{
    g_animations = enabled;
}

void CircularProgress::showEvent(QShowEvent *)
{
    turnWhileShown();
}

void CircularProgress::hideEvent(QHideEvent *)
{
    _timer.stop();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the stroke plus a pixel keeps the pen's edge and antialiasing inside the widget.
    const qreal inset = _stroke / 2 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (_track.alpha() > 0) {
        painter.setPen(QPen(_track, _stroke));
        painter.drawEllipse(box);
    }
    QPen pen(_arc, _stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    if (_value >= 0)
        painter.drawArc(box, 90 * 16, -drawnSpan(_value));
    else
        painter.drawArc(box, -_angle * 16, 100 * 16);
}

void CircularProgress::setArcColor(QColor arc)
{
    _arc = arc;
    update();
}
