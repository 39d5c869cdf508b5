/*
 * Keeps the preferences as text in one INI file through a single QSettings owned by Private.
 * Booleans are written as "true" or "false" and integers as decimal text, and the typed reads
 * parse them back, answering nothing for any other text. Each write first replaces a QSettings
 * that has failed, then syncs at once and throws StoreFailure unless the status is NoError. Reads
 * replace the QSettings only after an AccessError, and throw if the fresh one fails the same way.
 * clearAccountPreferences works through any store's own keys and remove.
 */
#include "Server/AppPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "Platform/Seam.h"
#include "Platform/StoreFailure.h"

AppPreferences &AppPreferences::instance()
{
    return Seam::instance<AppPreferences, IniAppPreferences>();
}

void AppPreferences::install(std::unique_ptr<AppPreferences> store)
{
    Seam::install(std::move(store));
}

struct IniAppPreferences::Private {
    explicit Private(QString path) : path(std::move(path)) { open(); }
    const QString path;
    std::unique_ptr<QSettings> settings;

    void open() { settings = std::make_unique<QSettings>(path, QSettings::IniFormat); }

    // A QSettings keeps the first error it met for good: one that has failed is replaced by a
    // fresh one before the next use, which asks the disk again, so the store works once the
    // disk does.
    void renewAfterFailure()
    {
        if (settings->status() == QSettings::NoError)
            return;
        settings.reset();
        open();
    }

    void check(const char *what)
    {
        settings->sync();
        if (settings->status() == QSettings::NoError)
            return;
        throw StoreFailure(QStringLiteral("preferences: %1 failed").arg(QLatin1String(what)));
    }
};

IniAppPreferences::IniAppPreferences(QString path)
{
    // Makes the file's folder before the settings are opened on that path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    d = std::make_unique<Private>(path);
}

IniAppPreferences::~IniAppPreferences() = default;

QString IniAppPreferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

std::optional<bool> IniAppPreferences::getBool(const QString &key) const
{
    // Only the exact words written by setBool count: "1", "True" or an absent key all give
    // nothing.
    const auto text = getString(key);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<int> IniAppPreferences::getInt(const QString &key) const
{
    const auto text = getString(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // A text that is not a whole decimal int, such as "12a", "" or one past the int range, gives
    // nothing instead of 0.
    const int value = text->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> IniAppPreferences::getString(const QString &key) const
{
    // Reads renew only on an AccessError. A FormatError is left in place, and reads go on with
    // whatever was loaded.
    if (d->settings->status() == QSettings::AccessError) {
        d->renewAfterFailure();
        if (d->settings->status() == QSettings::AccessError)
            throw StoreFailure(QStringLiteral("preferences: read failed"));
    }
    const QVariant value = d->settings->value(key);
    // A stored value of another type, such as a list, answers nothing, as for an absent key.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QStringList IniAppPreferences::keys() const
{
    // Neither renews nor checks the status, so a failed store lists whatever it had loaded.
    return d->settings->allKeys();
}

void IniAppPreferences::setBool(const QString &key, bool value)
{
    d->renewAfterFailure();
    d->settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    // The sync inside check puts each write on disk before returning, or throws, so the caller
    // never believes a lost write was kept.
    d->check("write");
}

void IniAppPreferences::setInt(const QString &key, int value)
{
    d->renewAfterFailure();
    d->settings->setValue(key, QString::number(value));
    d->check("write");
}

void IniAppPreferences::setString(const QString &key, const QString &value)
{
    d->renewAfterFailure();
    d->settings->setValue(key, value);
    d->check("write");
}

void IniAppPreferences::remove(const QString &key)
{
    d->renewAfterFailure();
    d->settings->remove(key);
    d->check("remove");
}

void clearAccountPreferences(AppPreferences &preferences)
{
    const QStringList keys = preferences.keys();
    for (const QString &key : keys) {
        // Each remove syncs on its own, so a failure partway throws with the earlier keys already
        // gone.
        if (!key.startsWith(PrefKeys::UpdateGatePrefix))
            preferences.remove(key);
    }
}
