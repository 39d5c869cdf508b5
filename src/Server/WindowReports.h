#pragma once

#include <exception>
#include <functional>

class QWidget;

// What the roads and the sign-out tell the window: a failure for the page that asked, and the
// end of the session. The window (MyApp) installs both for as long as it exists; without one (a
// road run alone) a failure is only thrown and a sign-out only clears the stores.
namespace WindowReports {

struct Reports {
    // Shows `failure` of a request `context` asked for (a page that may be gone since);
    // `sessionEnded`: its 401 ended the session, which the sign-in page then tells.
    std::function<void(const std::exception &failure, QWidget *context, bool sessionEnded)> failed;
    // A sign-out starts for `context`: answers what to do once the stores are cleared. The
    // window is found now, while the page that asked may still hold it.
    std::function<std::function<void()>(QWidget *context)> signingOut;
};

void install(Reports reports);

void failed(const std::exception &failure, QWidget *context, bool sessionEnded);
// Nothing to do when no window is installed.
std::function<void()> signingOut(QWidget *context);

} // namespace WindowReports
