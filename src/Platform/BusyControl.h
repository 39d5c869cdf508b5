#pragma once

class QWidget;

// A control whose request is running. It takes no press, but where it has the keyboard focus it
// keeps it (disabling it would throw the focus to the next control, where a second Enter does
// something else) and is told to a reader as busy; without the focus it is disabled, unless its
// own look shows that it is busy. Either way it is ready again, focus and all, when the request
// ends; what disabled it otherwise stays the page's.
namespace BusyControl {

enum class Unfocused { Disable, Keep };

void setBusy(QWidget *control, bool busy, Unfocused unfocused = Unfocused::Disable);
bool isBusy(const QWidget *control);

} // namespace BusyControl
