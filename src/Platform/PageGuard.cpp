/*
 * Marks a widget gone with a dynamic property, and counts a widget as shown only while neither it
 * nor any ancestor carries that property.
 */
#include "Platform/PageGuard.h"

namespace {
constexpr const char *GoneProperty = "_institutePageGone";
}

bool PageGuard::isShown(const QWidget *widget)
{
    if (!widget)
        return false;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(GoneProperty).toBool())
            return false;
    }
    return true;
}

void PageGuard::markGone(QWidget *widget)
{
    if (widget)
        widget->setProperty(GoneProperty, true);
}
