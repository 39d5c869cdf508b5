#pragma once

// The colour holder the pages and ButtonStyles keep. The colours themselves are named in
// Platform/Palette; this type has no members.
class ColorStyles
{
};
