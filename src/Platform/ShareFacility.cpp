#include "Platform/ShareFacility.h"

namespace {
std::unique_ptr<ShareFacility> &installedShareFacility()
{
    static std::unique_ptr<ShareFacility> facility;
    return facility;
}
} // namespace

ShareFacility &ShareFacility::instance()
{
    if (!installedShareFacility())
        installedShareFacility() = std::make_unique<SystemShareFacility>();
    return *installedShareFacility();
}

void ShareFacility::install(std::unique_ptr<ShareFacility> facility)
{
    installedShareFacility() = std::move(facility);
}

QCoro::Task<> SystemShareFacility::shareText(QString, std::optional<QRect>)
{
    throw ShareUnavailable("no share facility on this system");
    co_return;
}
