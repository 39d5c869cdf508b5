#include "Server/ChatSession.h"

#include "Server/Transport.h"

QCoro::Task<std::optional<QString>> chatToken()
{
    const AccountSession::Credential credential = co_await AccountSession::readToken();
    co_return credential.token;
}

QString chatBaseUrl()
{
    return Transport::apiBaseUrl();
}

QCoro::Task<> expireChatSession(QWidget *context, AccountSession::Session session)
{
    co_await Transport::expire(context, session);
}
