/*
 * Forwards the text and optional anchor to the shared ShareFacility instance and awaits its
 * completion.
 */
#include "Component/DistributionShareNative.h"

#include "Platform/ShareFacility.h"

namespace DistributionShareNative {

QCoro::Task<> shareDistributionText(QString text, std::optional<QRect> anchor)
{
    co_await ShareFacility::instance().shareText(std::move(text), anchor);
}

} // namespace DistributionShareNative
