#include "Platform/ShareFacility.h"

namespace {
std::unique_ptr<ShareFacility> &installed()
{
    static std::unique_ptr<ShareFacility> facility;
    return facility;
}
} // namespace

ShareFacility &ShareFacility::instance()
{
    if (!installed())
        installed() = std::make_unique<SystemShareFacility>();
    return *installed();
}

void ShareFacility::install(std::unique_ptr<ShareFacility> facility)
{
    installed() = std::move(facility);
}

QCoro::Task<> SystemShareFacility::shareText(QString, std::optional<QRect>)
{
    throw ShareUnavailable("no share facility on this system");
    co_return;
}
