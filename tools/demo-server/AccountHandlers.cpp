/*
 * Each handler here first looks up the caller with Demo::caller and answers Demo::expired() when
 * there is none, then reads or changes the shared seed only inside store.with, which hands it the
 * data as Json and passes on what it returns. The helpers find the caller's account by comparing
 * its stored "user" object with the caller's, and find the institute's contact entry by
 * instituteId. Notifications are kept per account under its userName, so both notification
 * endpoints go through the account first.
 */
#include "DemoHandlers.h"

#include <QRegularExpression>

// The account centre's endpoints: the password change, the institute's contact details and each
// account's notifications.
namespace {

// The seed account whose user object the caller's token was issued for.
Json *accountOf(Json &data, const Json &user)
{
    Json &accounts = data["accounts"];
    if (!accounts.is_array())
        return nullptr;
    for (Json &account : accounts)
        if (account.value("user", Json()) == user)
            return &account;
    return nullptr;
}

bool isInstituteAdmin(const Json &user)
{
    // Only the exact role "Admin" passes; any other role, or none, gets forbidden().
    return user.value("role", Json()) == "Admin";
}

std::optional<Json> bodyOf(const FakeRequest &request)
{
    // A body that fails to parse and one that parses to something other than an object both end as
    // nullopt, which the handlers answer with a 400.
    try {
        const Json body = request.json();
        if (body.is_object())
            return body;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// The contact details of the caller's own institute in "instituteProfiles" (the seed's, or
// those its registration gave); with `make`, an empty entry is added when there is none.
Json *profileOf(Json &data, const Json &user, bool make)
{
    Json &profiles = data["instituteProfiles"];
    // A missing or non-array entry becomes an empty array, so the search and push_back below
    // always work on an array.
    if (!profiles.is_array())
        profiles = Json::array();
    // A user without instituteId gives null here, which then matches a profile that also lacks
    // one.
    const Json instituteId = user.value("instituteId", Json());
    for (Json &profile : profiles)
        if (profile.value("instituteId", Json()) == instituteId)
            return &profile;
    if (!make)
        return nullptr;
    profiles.push_back({{"instituteId", instituteId}});
    // The pointer stays valid only until profiles changes again; callers use it at once inside the
    // same store.with.
    return &profiles.back();
}

FakeResponse forbidden()
{
    return FakeResponse::json({{"message", "دسترسی به این بخش ندارید."}}, 403);
}

} // namespace

void registerAccountHandlers(FakeServer &server, DemoStore &store)
{
    // The right current password replaces the account's for the next sign-in. A wrong one is a
    // 400: a 401 would sign the user out.
    server.on("POST", "/api/auth/change-password", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        const std::optional<Json> body = bodyOf(request);
        if (!body || !body->value("currentPassword", Json()).is_string() ||
            !body->value("newPassword", Json()).is_string())
            return FakeResponse::json({{"message", "رمز فعلی و رمز جدید را بفرستید."}}, 400);
        return store.with([&](Json &data) {
            Json *account = accountOf(data, *user);
            // The token's user may no longer be in the seed's accounts; that is treated like an
            // expired session.
            if (!account)
                return Demo::expired();
            // The stored password is compared with the sent one as Json values, so a missing
            // stored password never matches.
            if ((*account)["password"] != (*body)["currentPassword"])
                return FakeResponse::json({{"message", "رمز فعلی اشتباه است."}}, 400);
            (*account)["password"] = (*body)["newPassword"];
            return FakeResponse::json({{"message", "رمز عبور تغییر کرد."}});
        });
    });

    server.on("GET", "/api/institute-profile", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        if (!isInstituteAdmin(*user))
            return forbidden();
        return FakeResponse::json(store.with([&](Json &data) {
            // Reading never creates an entry; with none, the answer is an empty object.
            const Json *profile = profileOf(data, *user, false);
            Json shown = profile ? *profile : Json::object();
            // Only the copy loses instituteId, so the stored entry keeps the key that profileOf
            // matches on.
            shown.erase("instituteId");
            return shown;
        }));
    });

    server.on("PUT", "/api/institute-profile/mobile", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        if (!isInstituteAdmin(*user))
            return forbidden();
        const std::optional<Json> body = bodyOf(request);
        if (!body || !body->value("mobile", Json()).is_string())
            return FakeResponse::json({{"message", "شماره موبایل را بفرستید."}}, 400);
        return store.with([&](Json &data) {
            (*profileOf(data, *user, true))["mobile"] = (*body)["mobile"];
            // An object: the learning road takes a 2xx without one as unreadable.
            return FakeResponse::json({{"message", "شماره موبایل ذخیره شد."}});
        });
    });

    // Each account's own list, keyed by its user name in the seed.
    server.on("GET", "/api/notifications", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        return store.with([&](Json &data) {
            Json *account = accountOf(data, *user);
            // With no account the name is empty, and the lookup below gives an empty list unless
            // the seed has a list under that empty key.
            const std::string name = account ? account->value("userName", std::string()) : std::string();
            const Json items =
                data["notifications"].is_object() ? data["notifications"].value(name, Json::array()) : Json::array();
            return FakeResponse::json({{"items", items}});
        });
    });

    server.onMatch("POST", QRegularExpression(QStringLiteral("/api/notifications/([0-9]+)/read")),
                   [&store](const FakeRequest &request) {
                       const std::optional<Json> user = Demo::caller(request, store);
                       if (!user)
                           return Demo::expired();
                       // The pattern only lets digits through, so the first capture always reads
                       // as a number here.
                       const qint64 id = request.captures.value(0).toLongLong();
                       return store.with([&](Json &data) {
                           Json *account = accountOf(data, *user);
                           const std::string name = account ? account->value("userName", std::string()) : std::string();
                           Json &all = data["notifications"];
                           if (all.is_object() && all[name].is_array())
                               for (Json &item : all[name])
                                   if (item.value("appNotificationId", Json()) == Json(id)) {
                                       item["isRead"] = true;
                                       // Only the first notification with that id is marked, and
                                       // the handler returns at once.
                                       return FakeResponse::json({{"message", "خوانده شد."}});
                                   }
                           return FakeResponse::json({{"message", "اعلان پیدا نشد."}}, 404);
                       });
                   });
}
