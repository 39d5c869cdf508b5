#pragma once

// The colour holder the pages and ButtonStyles keep. The colours themselves live where they are
// drawn; this type has no members.
class ColorStyles
{
};
