/*
 * Loads the media plugin: backend() lists the program's folder and the installed module folder,
 * and loadFrom() tries each in order, returning the first plugin instance that casts to Backend.
 */
#include "Platform/MediaModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "Platform/Log.h"

namespace MediaModule {

Backend *loadFrom(const QStringList &folders)
{
    for (const QString &folder : folders) {
        // Only an absolute folder: a relative one would be looked up in Qt's library paths,
        // which the environment can name.
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString file = QDir(folder).filePath(QStringLiteral(INSTITUTE_MEDIA_MODULE_FILE));
        // A missing file is skipped quietly; only a file that is there but does not load is
        // logged.
        if (!QFileInfo(file).isFile())
            continue;
        QPluginLoader loader(file);
        auto *media = qobject_cast<Backend *>(loader.instance());
        if (media)
            return media;
        qCWarning(lcChat).noquote() << "The media module did not load:" << loader.errorString();
    }
    return nullptr;
}

Backend *backend()
{
    // Built on the first call only; a null result is kept as well, so a failed load is not tried
    // again.
    static Backend *const media = [] {
        const QString own = QCoreApplication::applicationDirPath();
        QStringList folders{own};
        const QString installed = QDir::cleanPath(own + QStringLiteral("/" INSTITUTE_MEDIA_MODULE_DIR));
        // When the installed folder resolves to the program's own, it is not searched twice.
        if (installed != own)
            folders.append(installed);
        Backend *found = loadFrom(folders);
        if (!found)
            qCWarning(lcChat).noquote() << "No media module in" << folders.join(QStringLiteral(", "))
                                        << "- voice notes neither play nor record";
        return found;
    }();
    return media;
}

} // namespace MediaModule
