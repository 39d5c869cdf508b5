#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;

// The keyboard focus mark: a violet ring with a white one inside it, clear on white pages and
// on the violet bars and buttons alike.
namespace FocusMark {

// Draws the mark along the inside of `box`.
void paint(QPainter &painter, const QRectF &box, qreal radius);

// Set to true on a widget that draws the mark itself (in its own shape); the follower leaves it.
inline constexpr char OwnMark[] = "drawsOwnFocusMark";

// From the first call on, the control that has the focus shows the mark over what it paints,
// unless it draws its own or is a text box, where the cursor shows the focus.
void follow();

} // namespace FocusMark
