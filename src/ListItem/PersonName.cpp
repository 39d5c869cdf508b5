/*
 * Builds the name a person's record is shown by from its name and last name, falling back to a
 * numbered placeholder when both are blank.
 */
#include "ListItem/PersonName.h"

#include <QStringList>

#include "Platform/BidiText.h"
#include "Platform/Digits.h"

namespace PersonName {

namespace {
// Trims each part and drops the empty ones before joining with one space: "  Sara " and "" give
// "Sara", so a lone part gets no stray space.
QString joined(const QString &name, const QString &lastName)
{
    QStringList parts;
    for (const QString &part : {name.trimmed(), lastName.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char(' '));
}
} // namespace

QString unnamed(qint64 id)
{
    // The id is written in Persian digits.
    return QStringLiteral("بدون نام (شمارهٔ ") + Digits::persian(id) + QLatin1Char(')');
}

QString plain(const QString &name, const QString &lastName, qint64 id)
{
    const QString given = joined(name, lastName);
    return given.isEmpty() ? unnamed(id) : given;
}

QString shown(const QString &name, const QString &lastName, qint64 id)
{
    const QString given = joined(name, lastName);
    // Only a given name is wrapped by BidiText::serverText; the placeholder is left as it is.
    return given.isEmpty() ? unnamed(id) : BidiText::serverText(given);
}

bool isBlank(const QString &name, const QString &lastName)
{
    // Uses the same trimming as the shown name, so whitespace-only parts count as blank.
    return joined(name, lastName).isEmpty();
}

} // namespace PersonName
