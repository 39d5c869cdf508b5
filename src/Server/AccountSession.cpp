#include "Server/AccountSession.h"

#include <QDebug>
#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include "Platform/CredentialStore.h"
#include "Platform/Log.h"
#include "Platform/PageGuard.h"
#include "Server/AppPreferences.h"
#include "Server/WindowReports.h"

namespace {
std::optional<QFuture<void>> g_signOutInFlight;
AccountSession::Session g_session = 1;

// One sign-out. It fails closed: whatever a store does, the token is deleted if it can be and
// the sign-in page is shown; a store's failure is then reported to every caller.
QCoro::Task<> runLogout(QPointer<QWidget> context, std::shared_ptr<QPromise<void>> promise)
{
    const std::function<void()> signedOut = WindowReports::signingOut(context.data());
    std::exception_ptr failure;
    try {
        clearAccountPreferences(AppPreferences::instance());
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await CredentialStore::instance().remove(AccessTokenKey);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (signedOut)
        signedOut();
    // Whatever answers now was sent with the token just deleted: it must not sign out again.
    ++g_session;
    g_signOutInFlight.reset();
    if (failure)
        promise->setException(failure);
    promise->finish();
}
} // namespace

namespace AccountSession {

QFuture<void> logout(QWidget *context)
{
    if (g_signOutInFlight)
        return *g_signOutInFlight;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    g_signOutInFlight = promise->future();
    QFuture<void> future = *g_signOutInFlight;
    runLogout(QPointer<QWidget>(context), promise);
    return future;
}

QCoro::Task<> signOut(QWidget *context)
{
    try {
        const QFuture<void> signedOut = logout(context);
        co_await signedOut;
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Sign-out could not clear every store:" << e.what();
    }
}

void began()
{
    ++g_session;
}

TokenRead::TokenRead(Session session, QCoro::Task<std::optional<QString>> read)
    : _session(session), _read(std::move(read)), _awaiter(_read.operator co_await())
{
}

Credential TokenRead::await_resume()
{
    Credential credential;
    credential.token = _awaiter.await_resume();
    credential.session = credential.token && !credential.token->isEmpty() ? _session : NoSession;
    return credential;
}

TokenRead readToken()
{
    // Taken before the read begins.
    const Session session = g_session;
    return TokenRead(session, CredentialStore::instance().read(AccessTokenKey));
}

bool ends(QWidget *context, Session session)
{
    return session == NoSession ? PageGuard::isShown(context) : session == g_session;
}

QCoro::Task<> expire(QWidget *context, Session session)
{
    if (!ends(context, session))
        co_return;
    const QFuture<void> signedOut = logout(context);
    co_await signedOut;
}

} // namespace AccountSession
