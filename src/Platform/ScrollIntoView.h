#pragma once

#include <algorithm>

class QWidget;

namespace ScrollIntoView {

// The scroll offset nearest `offset` at which a view `view` high shows the span from `top` to
// `bottom`: the span's top when it is taller than the view, `offset` when it shows already.
constexpr int nearest(int offset, int top, int bottom, int view)
{
    if (top < offset)
        return top;
    if (bottom > offset + view)
        return std::min(top, bottom - view);
    return offset;
}

} // namespace ScrollIntoView

namespace FocusReturn {

// Scrolls every area around `widget` by as little as brings it into view, right to left too
// (Qt's own ensureWidgetVisible reads a right-to-left area's sideways bar as if it ran left to
// right). The focus follower does this for every control the focus comes to by the keyboard.
void showInView(QWidget *widget);

} // namespace FocusReturn
