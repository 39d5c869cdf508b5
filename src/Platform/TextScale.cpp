/*
 * Reads the factor from the current Tuning, so a test can install another.
 */
#include "Platform/TextScale.h"

#include "Platform/Tuning.h"

namespace TextScale {

qreal factor()
{
    return Tuning::current().textScale;
}

} // namespace TextScale
