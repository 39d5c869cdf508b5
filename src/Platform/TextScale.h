#pragma once

#include <QtGlobal>

// The factor the platform applies to text of size 1. Qt 6.4 reports no such setting on the
// desktop, so it is 1 unless a test sets another (Tuning::textScale).
namespace TextScale {

qreal factor();

} // namespace TextScale
