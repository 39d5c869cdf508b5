#pragma once

#include <QString>

// Digits as the user types and the screens show them.
namespace Digits {

// Persian (۰-۹) and Arabic-Indic (٠-٩) digits become ASCII.
QString english(const QString &text);
// ASCII digits become Persian; other characters stay.
QString persian(const QString &text);
QString persian(qint64 number);

} // namespace Digits
