/*
 * Runs the file picker for a page and returns the file only if the page still exists afterwards. A
 * thrown error is passed to the toast together with the guard, and the result is nothing.
 */
#include "Component/GuardedFilePick.h"

#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"

namespace GuardedFilePick {

QCoro::Task<std::optional<PickedFile>> pick(QWidget *page, FilePicker::Request request)
{
    const PageGuard guard(page);
    try {
        std::optional<PickedFile> picked = co_await FilePicker::instance().pickFile(page, std::move(request));
        if (!guard)
            co_return std::nullopt;
        co_return picked;
    } catch (const std::exception &e) {
        ShowToastError::showErrorIfShown(e, guard);
    }
    co_return std::nullopt;
}

} // namespace GuardedFilePick
