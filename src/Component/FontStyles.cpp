#include "Component/FontStyles.h"

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

#include "Platform/AppFonts.h"
#include "Platform/Palette.h"

namespace {
using Palette::Charcoal;
constexpr QColor FontStylesViolet = Palette::SoftViolet;
} // namespace

void TextStyle::applyTo(QWidget *widget) const
{
    widget->setFont(font);
    QPalette palette = widget->palette();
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

TextStyle FontStyles::labelSmallRegular10(QColor color) const
{
    return style(Regular, 10, color);
}
TextStyle FontStyles::labelSmallSemiBold10() const
{
    return style(SemiBold, 10, Qt::white);
}
TextStyle FontStyles::labelSmallBold10(QColor color) const
{
    return style(Bold, 10, color);
}
TextStyle FontStyles::bodySmallRegular12(QColor color) const
{
    return style(Regular, 12, color);
}
TextStyle FontStyles::bodySmallBold12() const
{
    return style(Bold, 12, Qt::white);
}
TextStyle FontStyles::bodyRegular14(QColor color) const
{
    return style(Regular, 14, color);
}
TextStyle FontStyles::bodySemiBold14() const
{
    return style(SemiBold, 14, FontStylesViolet);
}
TextStyle FontStyles::bodyBold14(QColor color) const
{
    return style(Bold, 14, color);
}
TextStyle FontStyles::labelRegular16(QColor color) const
{
    return style(Regular, 16, color);
}
TextStyle FontStyles::labelSemiBold16() const
{
    return style(SemiBold, 16, Charcoal);
}
TextStyle FontStyles::titleRegular18() const
{
    return style(Regular, 18, Charcoal);
}
TextStyle FontStyles::titleBold18(QColor color) const
{
    return style(Bold, 18, color);
}
TextStyle FontStyles::headLineBold20() const
{
    return style(Bold, 20, Charcoal);
}
