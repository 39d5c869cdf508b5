/*
 * Builds a TextStyle from a face and a pixel size, and applies one to a widget by setting its font
 * and the palette colours used for text.
 */
#include "Component/FontStyles.h"

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

#include "Platform/AppFonts.h"
#include "Platform/Palette.h"

void TextStyle::applyTo(QWidget *widget) const
{
    widget->setFont(font);
    QPalette palette = widget->palette();
    // One colour goes into window text, text and button text alike, so labels, fields and buttons
    // all draw in it.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    // A disabled button must read as disabled, whatever colour its text has when enabled.
    if (qobject_cast<QAbstractButton *>(widget))
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::DisabledInk);
    widget->setPalette(palette);
}

TextStyle FontStyles::style(const QString &face, int pixelSize, QColor color)
{
    QFont font = AppFonts::font(face, pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return {font, color};
}
