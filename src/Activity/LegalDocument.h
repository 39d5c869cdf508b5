#pragma once

#include <QList>
#include <QString>

#include <utility>

// One of the two legal texts built into the client: a title and its sections in order.
struct LegalDocument {
    QString title;
    QList<std::pair<QString, QString>> sections; // heading, body

    static const LegalDocument &terms();
    static const LegalDocument &privacy();

    // The line above the sections of both documents.
    static inline const QString VersionLine = QStringLiteral("نسخهٔ ۱ • ۱۱ مهر ۱۴۰۵");
    // The versions a registration accepts, sent as "termsVersion" and "privacyVersion".
    static inline const QString TermsVersion = QStringLiteral("2026-10-03");
    static inline const QString PrivacyVersion = QStringLiteral("2026-10-03");
};
