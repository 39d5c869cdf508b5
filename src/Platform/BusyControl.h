#pragma once

class QWidget;

// A control whose request is running. It takes no press, but where it has the keyboard focus it
// keeps it (disabling it would throw the focus to the next control, where a second Enter does
// something else) and is told to a reader as busy; without the focus it is simply disabled.
// Either way it is ready again, focus and all, when the request ends.
namespace BusyControl {

void setBusy(QWidget *control, bool busy);
bool isBusy(const QWidget *control);

} // namespace BusyControl
