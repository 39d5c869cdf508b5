#pragma once

#include <QChar>
#include <QColor>
#include <QString>

#include "Platform/Palette.h"

// A widget's style sheet said by what it draws, so that a page names colours from the palette
// and sizes, and no page writes the sheet's text. Rules follow one another; each takes the
// declarations given after it, in their order:
//     StyleSheet(QStringLiteral("QPushButton")).background(Palette::Violet).noBorder().radius(8)
//         .rule(QStringLiteral("QPushButton:disabled")).background(Palette::DisabledFill)
// A sheet begun without a selector holds declarations for the widget it is set on.
class StyleSheet
{
public:
    StyleSheet() = default;
    explicit StyleSheet(const QString &selector);

    // Ends the rule being written and begins one for `selector`.
    StyleSheet &rule(const QString &selector);

    StyleSheet &background(const QColor &colour);
    // From `from` at the top left to `to` at the bottom right.
    StyleSheet &diagonalGradient(const QColor &from, const QColor &to);
    StyleSheet &color(const QColor &colour);
    StyleSheet &border(const QColor &colour, qreal width = 1);
    StyleSheet &noBorder();
    StyleSheet &borderColor(const QColor &colour);
    StyleSheet &borderLeft(const QColor &colour, qreal width = 1);
    StyleSheet &borderBottom(const QColor &colour, qreal width = 1);
    StyleSheet &radius(int pixels);
    StyleSheet &topRadius(int pixels);   // the two top corners
    StyleSheet &rightRadius(int pixels); // the two right corners
    StyleSheet &leftRadius(int pixels);  // the two left corners
    StyleSheet &padding(int pixels);
    StyleSheet &padding(int vertical, int horizontal);
    StyleSheet &textAlign(Qt::Alignment alignment);
    // A QPushButton with an icon: with a text alignment of its own, Qt's style sheet style keeps
    // the icon beside the label and centres the two; without one it draws a right-to-left
    // button's label at the far left, its icon mid-way.
    StyleSheet &iconBesideLabel() { return textAlign(Qt::AlignCenter); }
    StyleSheet &passwordCharacter(QChar character);

    // The rules of a disabled QPushButton that stays readable: grey text and a grey outline,
    // or, on a filled button, grey text on a grey fill.
    StyleSheet &disabledButton();
    StyleSheet &disabledFilledButton();

    // The fragments the screens share.
    // Nothing drawn behind the widget's content: no frame, no fill.
    static StyleSheet flat(const QString &selector = {});
    // An editor that stands inside a frame of its own: no fill, no outline, no padding, charcoal text.
    static StyleSheet framedEditor(const QString &selector);
    // A white card with an outline (thin unless said) and rounded corners.
    static StyleSheet card(const QString &selector, int radius, const QColor &outline = Palette::Divider,
                           qreal outlineWidth = 1);
    // A filled box with rounded corners and no outline of its own (a panel, an avatar, a mark).
    static StyleSheet rounded(const QString &selector, const QColor &fill, int radius);
    static StyleSheet rounded(const QColor &fill, int radius) { return rounded(QString(), fill, radius); }
    // Text in `colour` over whatever stands behind it.
    static StyleSheet text(const QColor &colour);

    QString toString() const;
    operator QString() const { return toString(); }

    // A colour as a style sheet reads it: #RRGGBB when opaque, rgba(...) otherwise.
    static QString colour(const QColor &colour);

private:
    StyleSheet &add(QLatin1StringView property, const QString &value);
    void close();

    QString _done;
    QString _selector;
    QString _declarations;
};
