#include "Platform/AppFonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <QThread>

namespace {
QString g_family;

// The three faces by weight; each is registered the first time a font of its weight is asked
// for: reading a face costs a few milliseconds, and a first page seldom needs all three.
const char *const Faces[] = {":/fonts/Vazirmatn-Regular.ttf", ":/fonts/Vazirmatn-SemiBold.ttf",
                             ":/fonts/Vazirmatn-Bold.ttf"};
bool g_asked[3] = {};
bool g_registered[3] = {};

QFont::Weight weightOf(const QString &name)
{
    if (name.endsWith(QLatin1String("-Bold"), Qt::CaseInsensitive))
        return QFont::Bold;
    if (name.endsWith(QLatin1String("-SemiBold"), Qt::CaseInsensitive))
        return QFont::DemiBold;
    return QFont::Normal;
}

int faceOf(QFont::Weight weight)
{
    return weight == QFont::Bold ? 2 : weight == QFont::DemiBold ? 1 : 0;
}

bool registerFace(int face)
{
    // The font database belongs to the UI thread.
    const QCoreApplication *application = QCoreApplication::instance();
    if (g_asked[face] || !application || QThread::currentThread() != application->thread())
        return g_registered[face];
    g_asked[face] = true;
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(Faces[face]));
    if (id < 0)
        return false;
    g_registered[face] = true;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (g_family.isEmpty() && !families.isEmpty()) {
        g_family = families.first();
        for (const char *alias :
             {"YekanBakh", "yekanBakh-Regular", "yekanBakh-SemiBold", "yekanBakh-Bold", "iranSans-Regular"})
            QFont::insertSubstitution(QString::fromLatin1(alias), g_family);
    }
    return true;
}
} // namespace

namespace AppFonts {

bool registerFonts()
{
    // The regular face now (the family's name comes with it); the others when first asked for.
    const bool regular = registerFace(0) && !g_family.isEmpty();
    return regular && QFile::exists(QString::fromLatin1(Faces[1])) && QFile::exists(QString::fromLatin1(Faces[2]));
}

QFont font(const QString &family, qreal pixelSize)
{
    const QFont::Weight weight = weightOf(family);
    registerFace(faceOf(weight));
    QFont result(g_family.isEmpty() ? family : g_family);
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setWeight(weight);
    return result;
}

} // namespace AppFonts
