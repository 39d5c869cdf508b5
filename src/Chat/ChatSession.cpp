/*
 * Chat helpers built on the account session: the stored token, the server base address, and ending
 * a session the server rejected.
 */
#include "Chat/ChatSession.h"

#include <QRegularExpression>

#include "Server/Addresses.h"
#include "Server/GetData.h"

QCoro::Task<std::optional<QString>> chatToken()
{
    const AccountSession::Credential credential = co_await AccountSession::readToken();
    co_return credential.token;
}

QString chatBaseUrl()
{
    // Removes every trailing slash, so a base ending in "//" loses both.
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    return QString(Addresses::BaseUrl).remove(trailingSlashes);
}

QCoro::Task<> expireChatSession(QWidget *context, AccountSession::Session session)
{
    JsonHttpClient client(chatBaseUrl(), [](bool) {});
    co_await client.handleUnauthorized(context, session);
}
