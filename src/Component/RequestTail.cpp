/*
 * Holds the shared tails of awaited requests: a failure is toasted only while the page is shown,
 * and the file picker is awaited behind the page's guard, with its error handled.
 */
#include "Component/RequestTail.h"

#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"

namespace RequestTail {

void toastIfShown(const PageGuard &guard, const std::exception &error)
{
    if (guard)
        ShowToastError::showError(error, guard.widget());
}

QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *page, FilePicker::Request request)
{
    const PageGuard guard(page);
    try {
        std::optional<PickedFile> picked = co_await FilePicker::instance().pickFile(page, std::move(request));
        // The page may have gone while the picker was open; the file is then dropped.
        if (!guard)
            co_return std::nullopt;
        co_return picked;
    } catch (const std::exception &e) {
        toastIfShown(guard, e);
    }
    co_return std::nullopt;
}

} // namespace RequestTail
