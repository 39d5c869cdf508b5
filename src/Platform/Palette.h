#pragma once

#include <QColor>

// Every colour the screens draw, each named once by what it is. Screens, components and style
// sheets name these; none writes a colour of its own. A shade used with a transparency of its
// own is written as withAlpha(<colour>, alpha).
namespace Palette {

inline constexpr QColor White(0xFF, 0xFF, 0xFF);
inline constexpr QColor Black(0x00, 0x00, 0x00);

// The violet of the brand and its shades.
inline constexpr QColor Violet(0x51, 0x32, 0xB8);
inline constexpr QColor VioletHover(0x5F, 0x42, 0xC4); // a filled choice under the pointer
inline constexpr QColor FabHover(0x5F, 0x40, 0xC8);    // the floating button under the pointer
inline constexpr QColor DarkViolet(0x2E, 0x1A, 0x6E);
inline constexpr QColor SoftViolet(0x67, 0x4C, 0xC2);   // the violet text style
inline constexpr QColor UpdateViolet(0x5B, 0x3F, 0xD6); // the update card's button
inline constexpr QColor UpdateVioletDisabled(0x9A, 0x8B, 0xE0);
inline constexpr QColor GradientViolet(0x8B, 0x6C, 0xF0); // where the menu tile's gradient starts
inline constexpr QColor Purple(0x8B, 0x5C, 0xF6);         // where the person badges' gradient starts
inline constexpr QColor Lavender(0xB3, 0x9D, 0xDB);       // the outline of an opened file card
inline constexpr QColor TileViolet(0xEF, 0xEA, 0xFB);
inline constexpr QColor IconTileViolet(0xED, 0xE9, 0xFE);
inline constexpr QColor AvatarViolet(0xE8, 0xE0, 0xF8); // a chat's avatar, the pull indicator's track
inline constexpr QColor MemberAvatarViolet(0xE8, 0xDE, 0xF8);
inline constexpr QColor DateLine(0xE5, 0xE1, 0xF2);      // the outline of a day in the date strip
inline constexpr QColor CardLine(0xEC, 0xE9, 0xF5);      // the outline of a page's card
inline constexpr QColor FrameBackdrop(0xEC, 0xEA, 0xF3); // around the framed pages of a wide window
inline constexpr QColor HoverWash(0xF0, 0xEC, 0xFB);     // a text button of the update card under the pointer
inline constexpr QColor MenuHover(0xF3, 0xF0, 0xFC);     // a side-menu entry under the pointer
inline constexpr QColor ChatBackdrop(0xF3, 0xF0, 0xFA);
inline constexpr QColor SessionsBackdrop(0xF5, 0xF3, 0xFB);
inline constexpr QColor TileHover(0xF5, 0xF3, 0xFF); // a document tile under the pointer
inline constexpr QColor CardWash(0xF8, 0xF7, 0xFC);  // a grade's card

// Text and lines, darkest first.
inline constexpr QColor NearBlack(0x1C, 0x1B, 0x1F);
inline constexpr QColor Ink(0x11, 0x18, 0x27);
inline constexpr QColor TextDark(0x1F, 0x29, 0x37);
inline constexpr QColor Charcoal(0x21, 0x21, 0x21);
inline constexpr QColor SnackBarGrey(0x32, 0x32, 0x32);
inline constexpr QColor Slate(0x37, 0x41, 0x51);
inline constexpr QColor QuietInk(0x49, 0x45, 0x4F); // subtitles and empty-list texts of the chats
inline constexpr QColor Graphite(0x4B, 0x4B, 0x4B);
inline constexpr QColor Steel(0x4B, 0x55, 0x63); // messages and secondary lines
inline constexpr QColor Muted(0x6B, 0x72, 0x80);
inline constexpr QColor HintGrey(0x75, 0x75, 0x75);
inline constexpr QColor ComposeOutline(0x79, 0x74, 0x7E);
inline constexpr QColor BadgeGrey(0x9C, 0xA3, 0xAF);
inline constexpr QColor Grey(0x9E, 0x9E, 0x9E);
inline constexpr QColor Outline(0xD1, 0xD5, 0xDB);
inline constexpr QColor Divider(0xE5, 0xE7, 0xEB);
inline constexpr QColor TileGrey(0xF3, 0xF4, 0xF6);
inline constexpr QColor PageGrey(0xF9, 0xFA, 0xFB); // behind a page's cards

// A disabled control: grey text (4.6:1 on white, 3.5:1 on the fill), outline and fill.
inline constexpr QColor DisabledInk(0x75, 0x75, 0x75);
inline constexpr QColor DisabledLine(0xBD, 0xBD, 0xBD);
inline constexpr QColor DisabledFill(0xE0, 0xE0, 0xE0);

// The other hues, with their tints.
inline constexpr QColor Teal(0x00, 0x7F, 0x74);
inline constexpr QColor TealTint(0xE0, 0xF2, 0xF1);
inline constexpr QColor Blue(0x25, 0x63, 0xEB);
inline constexpr QColor SkyBlue(0x60, 0xA5, 0xFA);
inline constexpr QColor Emerald(0x05, 0x96, 0x69);
inline constexpr QColor LightEmerald(0x34, 0xD3, 0x99);
inline constexpr QColor Green(0x16, 0xA3, 0x4A);
inline constexpr QColor LeafGreen(0x40, 0xB1, 0x1F);
inline constexpr QColor ForestGreen(0x2E, 0x7D, 0x32);
inline constexpr QColor MintGreen(0x48, 0xCB, 0x85);
inline constexpr QColor LightMint(0x5A, 0xFF, 0xA7);
inline constexpr QColor SuccessInk(0x16, 0x65, 0x34); // a success toast's text and outline
inline constexpr QColor SuccessTint(0xDC, 0xFC, 0xE7);
inline constexpr QColor Amber(0xF5, 0x9E, 0x0B);
inline constexpr QColor OrangeTint(0xFF, 0xF3, 0xE0);
inline constexpr QColor DeepOrange(0xFF, 0x57, 0x22);
inline constexpr QColor Vermilion(0xF4, 0x51, 0x1E);
inline constexpr QColor Rust(0xE6, 0x4A, 0x19);
inline constexpr QColor Magenta(0xC2, 0x18, 0x5B);
inline constexpr QColor MagentaTint(0xFC, 0xE4, 0xEC);
inline constexpr QColor Red(0xDC, 0x26, 0x26);
inline constexpr QColor ErrorRed(0xD3, 0x2F, 0x2F);
inline constexpr QColor AlertRed(0xB3, 0x26, 0x1E); // the unread badge and the update card's error
inline constexpr QColor ErrorInk(0x99, 0x1B, 0x1B); // an error toast's text and outline
inline constexpr QColor ErrorTint(0xFE, 0xE2, 0xE2);
inline constexpr QColor RedTint(0xFD, 0xEC, 0xEC);
inline constexpr QColor Coral(0xF2, 0x6D, 0x6D);
inline constexpr QColor DeepCoral(0xCB, 0x48, 0x48);

// What stands over a page while a dialog is open: black at 54 %.
inline constexpr QColor Scrim(0x00, 0x00, 0x00, 138);

// `colour` with another transparency (0 clear to 255 opaque).
inline QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

} // namespace Palette
