/*
 * Binds ShareFacility to its seam slot. The system version fails every share with
 * ShareUnavailable.
 */
#include "Platform/ShareFacility.h"

#include "Platform/Seam.h"

ShareFacility &ShareFacility::instance()
{
    return Seam::instance<ShareFacility, SystemShareFacility>();
}

void ShareFacility::install(std::unique_ptr<ShareFacility> facility)
{
    Seam::install(std::move(facility));
}

QCoro::Task<> SystemShareFacility::shareText(QString, std::optional<QRect>)
{
    throw ShareUnavailable("no share facility on this system");
    // co_return makes this a coroutine, so the throw surfaces where the task is awaited.
    co_return;
}
