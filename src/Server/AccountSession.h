#pragma once

#include <QFuture>
#include <QString>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

// The one sign-out of the application. However many callers ask at once, the preferences are
// cleared, the token deleted and the window told once (WindowReports::signingOut); every caller awaits the same
// future, which carries the failure of a store if there was one.
namespace AccountSession {

QFuture<void> logout(QWidget *context);

// The user's own sign-out from a hub or a menu: awaits the shared one and never throws; a store
// that failed is only logged, since the sign-in page is shown whatever happened.
QCoro::Task<> signOut(QWidget *context);

// Which sign-in a request belongs to. Every stored token and every finished sign-out starts a
// new one, so that a late answer can tell whether the token it carried is still the stored one.
using Session = quint64;
// What a request that carried no token belongs to.
inline constexpr Session NoSession = 0;

// A new token has been stored.
void began();

// The stored token and the sign-in it belongs to. The number is taken before the token is
// read: a sign-in or sign-out meeting the read makes the request stale, never current.
struct Credential {
    std::optional<QString> token;
    Session session = NoSession;
};
// `co_await readToken()` answers the Credential, or throws what the store threw. It awaits the
// store's read itself: no coroutine of its own stands between.
class TokenRead
{
public:
    TokenRead(Session session, QCoro::Task<std::optional<QString>> read);
    bool await_ready() const noexcept { return _awaiter.await_ready(); }
    void await_suspend(std::coroutine_handle<> reader) noexcept { _awaiter.await_suspend(reader); }
    Credential await_resume();

private:
    using Awaiter = decltype(std::declval<const QCoro::Task<std::optional<QString>> &>().operator co_await());
    Session _session;
    // Owns the read; the awaiter only refers to it.
    QCoro::Task<std::optional<QString>> _read;
    Awaiter _awaiter;
};
TokenRead readToken();

// Whether a 401 of a request sent in `session` ends the session: while that sign-in is still
// the current one (a running sign-out included); for a request that carried no token, while
// `context` is still shown. Otherwise the token was replaced or deleted since, and the 401 is
// only a failure of a page that may be gone.
bool ends(QWidget *context, Session session);
// The 401 of a request sent in `session`: the shared sign-out (a running one joined) when it
// ends the session, else nothing. A store's failure reaches the caller.
QCoro::Task<> expire(QWidget *context, Session session);

} // namespace AccountSession
