#include "Platform/AppFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
QString g_family;

QFont::Weight weightOf(const QString &name)
{
    if (name.endsWith(QLatin1String("-Bold"), Qt::CaseInsensitive))
        return QFont::Bold;
    if (name.endsWith(QLatin1String("-SemiBold"), Qt::CaseInsensitive))
        return QFont::DemiBold;
    return QFont::Normal;
}
} // namespace

namespace AppFonts {

bool registerFonts()
{
    const QStringList faces = {QStringLiteral(":/fonts/Vazirmatn-Regular.ttf"),
                               QStringLiteral(":/fonts/Vazirmatn-SemiBold.ttf"),
                               QStringLiteral(":/fonts/Vazirmatn-Bold.ttf")};
    bool all = true;
    for (const QString &face : faces) {
        const int id = QFontDatabase::addApplicationFont(face);
        if (id < 0) {
            all = false;
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            g_family = families.first();
    }
    if (!g_family.isEmpty()) {
        for (const char *alias : {"YekanBakh", "yekanBakh-Regular", "yekanBakh-SemiBold", "yekanBakh-Bold",
                                  "iranSans-Regular"})
            QFont::insertSubstitution(QString::fromLatin1(alias), g_family);
    }
    return all && !g_family.isEmpty();
}

QFont font(const QString &family, qreal pixelSize)
{
    QFont result(g_family.isEmpty() ? family : g_family);
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setWeight(weightOf(family));
    return result;
}

} // namespace AppFonts
