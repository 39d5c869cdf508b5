#include "Platform/TextScale.h"

namespace {
qreal current = 1.0;
}

namespace TextScale {

qreal factor()
{
    return current;
}

void setFactorForTests(qreal factor)
{
    current = factor;
}

void resetForTests()
{
    current = 1.0;
}

} // namespace TextScale
