#pragma once

#include <QFont>
#include <QString>

// The Persian faces are embedded: the regular one is registered at start-up, the others when a
// font of their weight is first asked for. The pages ask for families by the names "YekanBakh",
// "yekanBakh-Regular", "yekanBakh-SemiBold", "yekanBakh-Bold" and "iranSans-Regular"; all of
// them resolve to the embedded face of the right weight.
namespace AppFonts {

// Registers the regular face; false when the build carries no faces (system fonts then).
bool registerFonts();

// A font for one of the names above at a size in logical pixels.
QFont font(const QString &family, qreal pixelSize);

} // namespace AppFonts
