/*
 * Checks at compile time that ColorStyles stays an empty, stateless type.
 */
#include "Component/ColorStyles.h"

static_assert(sizeof(ColorStyles) == 1, "ColorStyles carries no state");
