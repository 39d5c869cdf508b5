/*
 * Installs the built-in metadata as the default seam host, which a test may replace. Its answer is
 * a future already finished with the package id and build number fixed at configure time.
 */
#include "Platform/AppMetadata.h"

#include <QPromise>

#include "Platform/Seam.h"

AppMetadata &AppMetadata::instance()
{
    return Seam::instance<AppMetadata, BuiltInAppMetadata>();
}

void AppMetadata::install(std::unique_ptr<AppMetadata> metadata)
{
    Seam::install(std::move(metadata));
}

QFuture<QVariantMap> BuiltInAppMetadata::getAppInfo()
{
    QPromise<QVariantMap> promise;
    promise.start();
    promise.addResult(QVariantMap{
        {PackageNameKey, QStringLiteral(INSTITUTE_PACKAGE_ID)},
        {BuildNumberKey, qlonglong(INSTITUTE_BUILD_NUMBER)},
    });
    // Finishing before returning hands back a future that already holds its one result.
    promise.finish();
    return promise.future();
}
