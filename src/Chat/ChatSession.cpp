#include "Chat/ChatSession.h"

#include <QRegularExpression>

#include "Platform/CredentialStore.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

QCoro::Task<std::optional<QString>> chatToken()
{
    const std::optional<QString> token = co_await CredentialStore::instance().read(AccessTokenKey);
    co_return token;
}

QString chatBaseUrl()
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    return QString(Addresses::BaseUrl).remove(trailingSlashes);
}

QCoro::Task<> expireChatSession(QWidget *context)
{
    JsonHttpClient client(chatBaseUrl(), [](bool) {});
    co_await client.handleUnauthorized(context);
}
