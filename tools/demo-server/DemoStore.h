#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <optional>

#include "Server/Json.h"

// The demo institute in memory, loaded from the seed file. Handlers run on the server's
// threads, so every read and change goes through `with`, one at a time.
class DemoStore
{
public:
    explicit DemoStore(Json seed);

    template <class F> auto with(F &&change)
    {
        std::lock_guard lock(_mutex);
        return change(_data);
    }

    // Sign-in: the answer's user object for a matching account.
    std::optional<Json> signIn(const std::string &userName, const std::string &password);
    // Tokens handed out by this run; anything else is an expired session.
    std::string issueToken(const Json &user);
    std::optional<Json> userForToken(const std::string &token);

    Json accounts();

    // A new id for `collection` (one above the largest there).
    static qint64 nextId(const Json &collection, const std::string &idKey);
    static std::string now();

private:
    std::mutex _mutex;
    Json _data;
    Json _tokens = Json::object();
};
