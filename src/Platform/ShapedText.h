#pragma once

#include <QRect>
#include <QString>

class QPainter;

// Draws a text where and as `QPainter::drawText(rect, flags, text)` draws it, with the
// painter's font, pen and direction, from a layout kept per text, font, box and flags: lists
// paint the same names, classes and days again at every change and every scroll step, and
// shaping a Persian text costs several times drawing its glyphs. Texts with mnemonics, tabs,
// line breaks or length variants, and flags beyond alignment, word wrap and forced direction,
// go to drawText itself.
namespace ShapedText {

void draw(QPainter &painter, const QRect &rect, int flags, const QString &text);

// How many laid-out texts are kept (a bound, not a goal: the oldest go first).
inline constexpr int Kept = 1024;

} // namespace ShapedText
