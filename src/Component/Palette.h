#pragma once

#include <QColor>

// The colours the screens share. A screen names a colour of its own only where no other uses it.
namespace Palette {

inline const QColor Violet(0x51, 0x32, 0xB8);
inline const QColor TileViolet(0xEF, 0xEA, 0xFB);
inline const QColor Ink(0x11, 0x18, 0x27);
inline const QColor TextDark(0x1F, 0x29, 0x37);
inline const QColor Slate(0x37, 0x41, 0x51);
inline const QColor Muted(0x6B, 0x72, 0x80);
inline const QColor BadgeGrey(0x9C, 0xA3, 0xAF);
inline const QColor Divider(0xE5, 0xE7, 0xEB);
inline const QColor TileGrey(0xF3, 0xF4, 0xF6);
inline const QColor Charcoal(0x21, 0x21, 0x21);
inline const QColor HintGrey(0x75, 0x75, 0x75);
inline const QColor Grey(0x9E, 0x9E, 0x9E);
inline const QColor Teal(0x00, 0x7F, 0x74);
inline const QColor Red(0xDC, 0x26, 0x26);
inline const QColor ErrorRed(0xD3, 0x2F, 0x2F);
// A disabled control: grey text (4.6:1 on white, 3.5:1 on the fill), outline and fill.
inline const QColor DisabledInk(0x75, 0x75, 0x75);
inline const QColor DisabledLine(0xBD, 0xBD, 0xBD);
inline const QColor DisabledFill(0xE0, 0xE0, 0xE0);

} // namespace Palette
