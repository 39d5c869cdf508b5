#include "Server/UpdateCheck.h"

#include <QRegularExpression>

#include <limits>

#include "Server/Transport.h"

namespace UpdateCheck {

namespace {
QString encodedParameter(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

std::optional<QUrl> address(const QString &baseUrl, const QString &app, const QString &platform, const QString &channel,
                            int buildNumber)
{
    QString base = baseUrl;
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    base.remove(trailingSlashes);
    QUrl url(base + Path);
    url.setQuery(QStringLiteral("app=%1&platform=%2&channel=%3&buildNumber=%4")
                     .arg(encodedParameter(app), encodedParameter(platform), encodedParameter(channel),
                          QString::number(buildNumber)),
                 QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<std::optional<Json>> fetch(QUrl url, QString app, QString platform, QString channel, int deadlineMs)
{
    Transport::Request request;
    request.url = std::move(url);
    // A real deadline: the transfer time-out only measures silence.
    const std::chrono::milliseconds deadline(deadlineMs);
    request.deadlines = TransferDeadlines::Limits{deadline, deadline, deadline};
    const Transport::Exchange exchange = co_await Transport::exchange(std::move(request));
    if (!exchange.answered() || exchange.status != 200)
        co_return std::nullopt;
    Json answer;
    try {
        answer = JsonText::parse(exchange.body);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (!answer.is_object() || !matches(answer, app, platform, channel))
        co_return std::nullopt;
    co_return answer;
}

QString textForm(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(JsonText::dump(value));
}

int integer(const Json &value)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = textForm(value);
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

bool matches(const Json &answer, const QString &app, const QString &platform, const QString &channel)
{
    return field(answer, "app") == Json(app.toStdString()) &&
           field(answer, "platform") == Json(platform.toStdString()) &&
           field(answer, "channel") == Json(channel.toStdString());
}

bool hasUpdate(int buildNumber, const std::optional<Json> &descriptor)
{
    return descriptor && buildNumber < integer(field(*descriptor, "latestBuildNumber")) &&
           field(*descriptor, "hasUpdate") == Json(true);
}

bool required(int buildNumber, const std::optional<Json> &descriptor)
{
    return hasUpdate(buildNumber, descriptor) && buildNumber < integer(field(*descriptor, "minSupportedBuildNumber"));
}

bool visible(int buildNumber, const std::optional<Json> &descriptor, std::optional<int> dismissed)
{
    if (!hasUpdate(buildNumber, descriptor))
        return false;
    return required(buildNumber, descriptor) || dismissed != integer(field(*descriptor, "latestBuildNumber"));
}

std::optional<QUrl> downloadUri(const std::optional<Json> &descriptor)
{
    const QString text = descriptor ? textForm(field(*descriptor, "downloadUrl")) : QString();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace UpdateCheck
