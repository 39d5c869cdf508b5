#include "Platform/AppMetadata.h"

#include <QPromise>

namespace {
std::unique_ptr<AppMetadata> &installedAppMetadata()
{
    static std::unique_ptr<AppMetadata> metadata;
    return metadata;
}
} // namespace

AppMetadata &AppMetadata::instance()
{
    if (!installedAppMetadata())
        installedAppMetadata() = std::make_unique<BuiltInAppMetadata>();
    return *installedAppMetadata();
}

void AppMetadata::install(std::unique_ptr<AppMetadata> metadata) { installedAppMetadata() = std::move(metadata); }

QFuture<QVariantMap> BuiltInAppMetadata::getAppInfo()
{
    QPromise<QVariantMap> promise;
    promise.start();
    promise.addResult(QVariantMap{
        {PackageNameKey, QStringLiteral(INSTITUTE_PACKAGE_ID)},
        {BuildNumberKey, qlonglong(INSTITUTE_BUILD_NUMBER)},
    });
    promise.finish();
    return promise.future();
}
