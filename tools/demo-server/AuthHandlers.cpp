/*
 * Defines the Demo helpers the other handler files share: reading the caller from a bearer token,
 * the 401 answer for a missing or unknown session, and the isSuccess/message envelope. It also
 * registers the login route, which signs a user in and issues a token.
 */
#include "DemoHandlers.h"

namespace Demo {

std::optional<Json> caller(const FakeRequest &request, DemoStore &store)
{
    // The scheme check is case-sensitive and needs the exact "Bearer " prefix. A missing header or
    // any other scheme gives nullopt without asking the store.
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return std::nullopt;
    // mid(7) drops the seven characters of "Bearer "; the rest of the text is the token the store
    // looks up.
    return store.userForToken(authorization.mid(7).toStdString());
}

FakeResponse expired()
{
    return FakeResponse::json({{"message", "نشست شما پایان یافته است."}}, 401);
}

FakeResponse result(bool success, const std::string &message, Json data)
{
    Json answer = {{"isSuccess", success}, {"message", message}};
    // Data that is null adds no field, so result(true, "x") answers {"isSuccess": true, "message":
    // "x"}.
    if (!data.is_null())
        answer["data"] = std::move(data);
    return FakeResponse::json(answer);
}

} // namespace Demo

void registerAuthHandlers(FakeServer &server, DemoStore &store)
{
    server.on("POST", "/api/auth/login", [&store](const FakeRequest &request) {
        Json body;
        try {
            body = request.json();
        } catch (const std::exception &) {
            return FakeResponse::json({{"message", "درخواست نامعتبر است."}}, 400);
        }
        // Both fields must be strings; empty strings pass this check and are left to signIn.
        if (!body.is_object() || !body.value("userName", Json()).is_string() ||
            !body.value("password", Json()).is_string())
            return FakeResponse::json({{"message", "نام کاربری و رمز عبور را بفرستید."}}, 400);
        const std::optional<Json> user =
            store.signIn(body["userName"].get<std::string>(), body["password"].get<std::string>());
        if (!user)
            return FakeResponse::json({{"message", "نام کاربری یا رمز عبور اشتباه است."}}, 401);
        // The answer pairs the issued token with the user object that signIn returned.
        return FakeResponse::json({{"token", store.issueToken(*user)}, {"user", *user}});
    });
}
