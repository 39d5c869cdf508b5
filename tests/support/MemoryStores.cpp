/*
 * Keeps the preferences and credentials of a test in plain maps that tests can read and set
 * directly. Preference reads all go through getString, and writes store text, so a value set as a
 * number or flag is parsed back from its text. Each credential operation counts the call first,
 * then waits on the event loop in pause(), then checks its failure flag and touches the map.
 * installMemoryStores hands both stores to the application and keeps raw pointers to them for the
 * test.
 */
#include "MemoryStores.h"

#include <QCoro/QCoroTimer>

std::optional<bool> MemoryPreferences::getBool(const QString &key) const
{
    // getString runs the read check, so failReads makes this throw too; any text other than
    // exactly "true" or "false", such as "1", gives nullopt.
    const auto text = getString(key);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<int> MemoryPreferences::getInt(const QString &key) const
{
    const auto text = getString(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Text such as "12a" or a number beyond int range fails the parse and gives nullopt rather
    // than 0.
    const int value = text->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> MemoryPreferences::getString(const QString &key) const
{
    checkRead();
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        return std::nullopt;
    return *found;
}

QStringList MemoryPreferences::keys() const
{
    checkRead();
    return values.keys();
}

void MemoryPreferences::setBool(const QString &key, bool value)
{
    checkWrite();
    values[key] = value ? QStringLiteral("true") : QStringLiteral("false");
}

void MemoryPreferences::setInt(const QString &key, int value)
{
    checkWrite();
    values[key] = QString::number(value);
}

void MemoryPreferences::setString(const QString &key, const QString &value)
{
    checkWrite();
    values[key] = value;
}

void MemoryPreferences::remove(const QString &key)
{
    checkWrite();
    // Counted on every call, even when the key was not there.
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

QCoro::Task<> MemoryCredentialStore::pause(bool counted)
{
    // The frame keeps its own copy of the flag, so it can still be read after the store was
    // destroyed during the sleep; the store is touched only once this shows it alive.
    const std::shared_ptr<bool> alive = _alive;
    // A negative delay sleeps for 0, and even that resumes from the event loop, so the caller
    // never gets its answer inside the call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(qMax(0, delayMs)));
    if (!*alive)
        throw StoreFailure(QStringLiteral("memory credentials: store replaced"));
    if (counted)
        ++answered;
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key)
{
    // Counted before the pause, so a refused operation, or one whose store died meanwhile, still
    // shows here.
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

QCoro::Task<> MemoryCredentialStore::adoptFormerEntry(QString key)
{
    ++adoptions;
    // Adoptions wait like the others but are left out of `answered`.
    co_await pause(false);
    if (failAdoptions)
        throw StoreFailure(QStringLiteral("memory credentials: move refused"));
    // An existing value wins, and the former entry then stays in formerValues.
    if (values.contains(key) || !formerValues.contains(key))
        co_return;
    values[key] = formerValues.take(key);
}

InstalledStores installMemoryStores()
{
    auto preferences = std::make_unique<MemoryPreferences>();
    auto credentials = std::make_unique<MemoryCredentialStore>();
    // The pointers are taken before ownership moves into the installs.
    InstalledStores result{preferences.get(), credentials.get()};
    AppPreferences::install(std::move(preferences));
    CredentialStore::install(std::move(credentials));
    return result;
}
