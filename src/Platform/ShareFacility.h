#pragma once

#include <QRect>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

// The system's share facility could not take the text.
class ShareUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Hands a text to the system's share sheet, anchored at a window rectangle (or none). Completes
// when the sheet returns; throws when there is none or it fails.
class ShareFacility
{
public:
    virtual ~ShareFacility() = default;

    virtual QCoro::Task<> shareText(QString text, std::optional<QRect> anchor) = 0;

    // The system's facility unless a test installed another.
    static ShareFacility &instance();
    static void install(std::unique_ptr<ShareFacility> facility);
};

// Desktop Linux offers no share sheet to a Qt application, so this one always reports itself
// unavailable and the callers fall back to the clipboard.
class SystemShareFacility : public ShareFacility
{
public:
    QCoro::Task<> shareText(QString text, std::optional<QRect> anchor) override;
};
