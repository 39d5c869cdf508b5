#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// What the application tells others about itself: the portal address and the support mail
// address built in at configure time, and the introduction text that carries the address.
class AppDistribution
{
public:
    // Completes on a later turn of the event loop with the one descriptor.
    static QCoro::Task<AppDistribution> resolve();

    static inline const QString PortalUrl = QStringLiteral(INSTITUTE_PORTAL_URL);
    static inline const QString SupportEmail = QStringLiteral(INSTITUTE_SUPPORT_EMAIL);

    // Three lines: the recommendation, the invitation, the portal address.
    QString shareText() const;
};
