#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include "Platform/Palette.h"

class QWidget;

// A text style: the face at its size in logical pixels and the colour to draw it in.
struct TextStyle {
    QFont font;
    QColor color;

    // Sets the font and the text colours of a label, button or field.
    void applyTo(QWidget *widget) const;
};

// The text styles of the pages, in the three faces of the application's font. Members that take
// a colour draw in it; the others have their own.
class FontStyles
{
public:
    TextStyle labelSmallRegular10(QColor color) const { return style(Regular, 10, color); }
    TextStyle labelSmallSemiBold10() const { return style(SemiBold, 10, Qt::white); }
    TextStyle labelSmallBold10(QColor color) const { return style(Bold, 10, color); }
    TextStyle bodySmallRegular12(QColor color) const { return style(Regular, 12, color); }
    TextStyle bodySmallBold12() const { return style(Bold, 12, Qt::white); }
    TextStyle bodyRegular14(QColor color) const { return style(Regular, 14, color); }
    TextStyle bodySemiBold14() const { return style(SemiBold, 14, Palette::SoftViolet); }
    TextStyle bodyBold14(QColor color) const { return style(Bold, 14, color); }
    TextStyle labelRegular16(QColor color) const { return style(Regular, 16, color); }
    TextStyle labelSemiBold16() const { return style(SemiBold, 16, Palette::Charcoal); }
    TextStyle titleRegular18() const { return style(Regular, 18, Palette::Charcoal); }
    TextStyle titleBold18(QColor color) const { return style(Bold, 18, color); }
    TextStyle headLineBold20() const { return style(Bold, 20, Palette::Charcoal); }

    static inline const QString Regular = QStringLiteral("yekanBakh-Regular");
    static inline const QString SemiBold = QStringLiteral("yekanBakh-SemiBold");
    static inline const QString Bold = QStringLiteral("yekanBakh-Bold");

    // Any face of the three at any size, for the few places between the named styles.
    static TextStyle style(const QString &face, int pixelSize, QColor color);
};
