#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/GetData.h"
#include "Server/Json.h"

// The branch-administrator endpoints ("api/branch-admin/..."): the staff list of the signed-in
// account and the creation of staff accounts. They take their own headers and the main road's
// deadline. The road answers the status and the body as they came and leaves
// judging them to the page; only a request that got no answer (or a token that could not be
// read) throws, as a RequestFailure not shown yet.
namespace BranchAdminApi {

struct Answer {
    int status = 0;
    QByteArray body;
    // The sign-in the request was sent in, for a 401 to end it only while it is current.
    AccountSession::Session session = AccountSession::NoSession;

    bool succeeded() const { return status >= 200 && status <= 299; }
};

inline const QString EmployeesPath = QStringLiteral("api/branch-admin/employees");
inline const QString CreatePath = QStringLiteral("api/branch-admin/create");

// GET without a query.
QCoro::Task<Answer> get(QString path);
// POST with a JSON body.
QCoro::Task<Answer> post(QString path, Json body);

// The body as JSON, or nothing when it is not JSON (an empty body included).
std::optional<Json> decoded(const QByteArray &body);

// What a refused answer tells the user: its "message", else the page's own text (also for a
// body that is not JSON: its text is never shown).
QString refusalText(const Answer &answer, const QString &fallback);

} // namespace BranchAdminApi
