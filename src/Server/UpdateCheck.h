#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"

// The update check's road and the reading of its answer: GET of the check address without any
// header, bounded by one deadline; the answer is the update descriptor, which the gate judges
// with the plain functions below.
namespace UpdateCheck {

inline const QString Path = QStringLiteral("/api/app-updates/check");

// The check address on `baseUrl` (its trailing slashes dropped) with the query of this build;
// nothing when it is not a usable address.
std::optional<QUrl> address(const QString &baseUrl, const QString &app, const QString &platform, const QString &channel,
                            int buildNumber);

// The answer object when it is a 200 with a JSON object for this app, platform and channel;
// nothing on any failure.
QCoro::Task<std::optional<Json>> fetch(QUrl url, QString app, QString platform, QString channel, int deadlineMs);

// The descriptor's decision, as plain functions of the running build, the last valid answer and
// the build the user put off.
using JsonText::field;
// A value's text form: a text as it is, anything else as its JSON, null as "".
QString textForm(const Json &value);
// A whole number in its decimal text form within int, else 0.
int integer(const Json &value);
bool matches(const Json &answer, const QString &app, const QString &platform, const QString &channel);
bool hasUpdate(int buildNumber, const std::optional<Json> &descriptor);
bool required(int buildNumber, const std::optional<Json> &descriptor);
bool visible(int buildNumber, const std::optional<Json> &descriptor, std::optional<int> dismissed);
// The descriptor's "downloadUrl" when it is an https address with a host.
std::optional<QUrl> downloadUri(const std::optional<Json> &descriptor);

} // namespace UpdateCheck
