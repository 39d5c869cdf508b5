#pragma once

#include <QRect>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The share text's way to the system's share facility. No subject; anchored where the share
// row stands (the sheet points at it where the system draws one).
namespace DistributionShareNative {
// Completes when the facility returned; throws when it is unavailable or failed.
QCoro::Task<> shareDistributionText(QString text, std::optional<QRect> anchor);
} // namespace DistributionShareNative
