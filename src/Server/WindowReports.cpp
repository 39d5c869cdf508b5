#include "Server/WindowReports.h"

namespace {
WindowReports::Reports g_reports;
}

namespace WindowReports {

void install(Reports reports)
{
    g_reports = std::move(reports);
}

void failed(const std::exception &failure, QWidget *context, bool sessionEnded)
{
    if (g_reports.failed) {
        // A copy: the window may install others while it shows this one.
        const auto report = g_reports.failed;
        report(failure, context, sessionEnded);
    }
}

std::function<void()> signingOut(QWidget *context)
{
    if (!g_reports.signingOut)
        return {};
    const auto report = g_reports.signingOut;
    return report(context);
}

} // namespace WindowReports
