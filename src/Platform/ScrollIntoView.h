#pragma once

class QWidget;

namespace FocusReturn {

// Scrolls every area around `widget` by as little as brings it into view, right to left too
// (Qt's own ensureWidgetVisible reads a right-to-left area's sideways bar as if it ran left to
// right). The focus follower does this for every control the focus comes to by the keyboard.
void showInView(QWidget *widget);

} // namespace FocusReturn
