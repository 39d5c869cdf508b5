#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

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
    TextStyle labelSmallRegular10(QColor color) const;
    TextStyle labelSmallSemiBold10() const;
    TextStyle labelSmallBold10(QColor color) const;
    TextStyle bodySmallRegular12(QColor color) const;
    TextStyle bodySmallBold12() const;
    TextStyle bodyRegular14(QColor color) const;
    TextStyle bodySemiBold14() const;
    TextStyle bodyBold14(QColor color) const;
    TextStyle labelRegular16(QColor color) const;
    TextStyle labelSemiBold16() const;
    TextStyle titleRegular18() const;
    TextStyle titleBold18(QColor color) const;
    TextStyle headLineBold20() const;

    static inline const QString Regular = QStringLiteral("yekanBakh-Regular");
    static inline const QString SemiBold = QStringLiteral("yekanBakh-SemiBold");
    static inline const QString Bold = QStringLiteral("yekanBakh-Bold");

    // Any face of the three at any size, for the few places between the named styles.
    static TextStyle style(const QString &face, int pixelSize, QColor color);
};
