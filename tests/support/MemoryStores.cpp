#include "MemoryStores.h"

#include <QCoro/QCoroTimer>

std::optional<bool> MemoryPreferences::getBool(const QString &key) const
{
    checkRead();
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<int> MemoryPreferences::getInt(const QString &key) const
{
    checkRead();
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::Int)
        return std::nullopt;
    return value.toInt();
}

std::optional<QString> MemoryPreferences::getString(const QString &key) const
{
    checkRead();
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QStringList MemoryPreferences::keys() const
{
    checkRead();
    return values.keys();
}

void MemoryPreferences::setBool(const QString &key, bool value)
{
    checkWrite();
    values[key] = value;
}

void MemoryPreferences::setInt(const QString &key, int value)
{
    checkWrite();
    values[key] = value;
}

void MemoryPreferences::setString(const QString &key, const QString &value)
{
    checkWrite();
    values[key] = value;
}

void MemoryPreferences::remove(const QString &key)
{
    checkWrite();
    ++removals;
    values.remove(key);
}

void MemoryPreferences::checkRead() const
{
    if (failReads)
        throw StoreFailure(QStringLiteral("memory preferences: read refused"));
}

void MemoryPreferences::checkWrite()
{
    if (failWrites)
        throw StoreFailure(QStringLiteral("memory preferences: write refused"));
}

QCoro::Task<> MemoryCredentialStore::pause()
{
    if (delayMs <= 0)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    if (!*alive)
        throw StoreFailure(QStringLiteral("memory credentials: store replaced"));
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key)
{
    ++reads;
    co_await pause();
    if (failReads)
        throw StoreFailure(QStringLiteral("memory credentials: read refused"));
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<> MemoryCredentialStore::write(QString key, QString value)
{
    ++writes;
    co_await pause();
    if (failWrites)
        throw StoreFailure(QStringLiteral("memory credentials: write refused"));
    values[key] = value;
}

QCoro::Task<> MemoryCredentialStore::remove(QString key)
{
    ++removes;
    co_await pause();
    if (failRemoves)
        throw StoreFailure(QStringLiteral("memory credentials: delete refused"));
    values.remove(key);
}

InstalledStores installMemoryStores()
{
    auto preferences = std::make_unique<MemoryPreferences>();
    auto credentials = std::make_unique<MemoryCredentialStore>();
    InstalledStores result{preferences.get(), credentials.get()};
    AppPreferences::install(std::move(preferences));
    CredentialStore::install(std::move(credentials));
    return result;
}
