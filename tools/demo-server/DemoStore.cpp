/*
 * Keeps the seed data and this run's session tokens in memory behind one mutex. signIn matches a
 * seed account's user name and password, issueToken maps a fresh random token to the user it is
 * given, and userForToken looks that user up again. These members and the header's `with` all lock
 * the same std::mutex, which is not recursive, so none of them may be called from inside a `with`
 * callback.
 */
#include "DemoStore.h"

#include <QDateTime>
#include <QRandomGenerator>

DemoStore::DemoStore(Json seed) : _data(std::move(seed))
{
    // A seed that is not an object becomes an empty object, so the value() lookups below read
    // their defaults instead of failing.
    if (!_data.is_object())
        _data = Json::object();
}

std::optional<Json> DemoStore::signIn(const std::string &userName, const std::string &password)
{
    std::lock_guard lock(_mutex);
    for (const Json &account : _data.value("accounts", Json::array())) {
        if (account.value("userName", "") == userName && account.value("password", "") == password)
            return account.value("user", Json::object());
    }
    return std::nullopt;
}

std::string DemoStore::issueToken(const Json &user)
{
    std::lock_guard lock(_mutex);
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    // The prefix is followed by two 64-bit random values in hex. Tokens exist only in _tokens, so
    // a token from an earlier run is never found.
    const std::string token =
        "demo-" + QByteArray::number(a, 16).toStdString() + QByteArray::number(b, 16).toStdString();
    _tokens[token] = user;
    return token;
}

std::optional<Json> DemoStore::userForToken(const std::string &token)
{
    std::lock_guard lock(_mutex);
    const auto found = _tokens.find(token);
    if (found == _tokens.end())
        return std::nullopt;
    return *found;
}

Json DemoStore::accounts()
{
    std::lock_guard lock(_mutex);
    return _data.value("accounts", Json::array());
}

// Static and unlocked, for callers already inside `with`. Ids 3 and 7 give 8, records without an
// integer id are ignored, and an empty collection gives 1.
qint64 DemoStore::nextId(const Json &collection, const std::string &idKey)
{
    qint64 largest = 0;
    for (const Json &record : collection) {
        const auto id = record.find(idKey);
        if (id != record.end() && id->is_number_integer())
            largest = std::max<qint64>(largest, id->get<qint64>());
    }
    return largest + 1;
}

std::string DemoStore::now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}
