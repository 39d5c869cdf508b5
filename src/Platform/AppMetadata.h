#pragma once

#include <QFuture>
#include <QString>
#include <QVariantMap>

#include <memory>

// The host's "ir.vesk/app_metadata" channel: which package and build are running. Its one
// method, "getAppInfo", answers a map with "packageName" and "buildNumber". The answer is a
// future so that a caller can give up waiting on a host that never answers; a failed call
// carries its exception.
class AppMetadata
{
public:
    virtual ~AppMetadata() = default;

    virtual QFuture<QVariantMap> getAppInfo() = 0;

    // The values built into this binary unless a test installed another host.
    static AppMetadata &instance();
    static void install(std::unique_ptr<AppMetadata> metadata);

    inline static const QString PackageNameKey = QStringLiteral("packageName");
    inline static const QString BuildNumberKey = QStringLiteral("buildNumber");
};

// Answers at once with INSTITUTE_PACKAGE_ID and INSTITUTE_BUILD_NUMBER, set at configure time.
class BuiltInAppMetadata : public AppMetadata
{
public:
    QFuture<QVariantMap> getAppInfo() override;
};
