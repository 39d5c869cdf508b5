#pragma once

#include <QFont>
#include <QString>

// The Persian faces are embedded and registered at start-up. The pages ask for families by
// the names "YekanBakh", "yekanBakh-Regular", "yekanBakh-SemiBold", "yekanBakh-Bold" and
// "iranSans-Regular"; all of them resolve to the embedded face of the right weight.
namespace AppFonts {

// Registers the embedded faces; returns false when the build carries none (system fonts then).
bool registerFonts();

// A font for one of the names above at a size in logical pixels.
QFont font(const QString &family, qreal pixelSize);

} // namespace AppFonts
