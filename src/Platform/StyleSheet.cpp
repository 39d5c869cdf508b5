/*
 * Builds Qt style sheet text step by step. Finished rules gather in _done, the rule being written
 * keeps its selector in _selector, and its declarations go in _declarations. Each property method
 * appends "name: value;" through add. rule() closes the current rule into _done and opens the
 * next, so declarations go to whichever rule was opened last. A sheet with no selector keeps bare
 * declarations. toString closes a copy, so the builder can keep growing afterwards.
 */
#include "Platform/StyleSheet.h"

#include "Platform/Palette.h"

namespace {

// QString::number drops trailing zeros: 1.5 gives "1.5px" and 2 gives "2px".
QString pixels(qreal value)
{
    return QString::number(value) + QLatin1String("px");
}

// For example, a width of 1 in opaque red gives "1px solid #FF0000".
QString line(const QColor &colour, qreal width)
{
    return pixels(width) + QLatin1String(" solid ") + StyleSheet::colour(colour);
}

} // namespace

StyleSheet::StyleSheet(const QString &selector) : _selector(selector) {}

StyleSheet &StyleSheet::rule(const QString &selector)
{
    // close() ignores an empty selector, so a rule after bare declarations would leave them
    // outside any braces.
    Q_ASSERT_X(!_selector.isEmpty() || _declarations.isEmpty(), "StyleSheet::rule",
               "bare declarations cannot be followed by a rule");
    close();
    _selector = selector;
    return *this;
}

void StyleSheet::close()
{
    if (_selector.isEmpty())
        return;
    // Rules are separated by one space.
    if (!_done.isEmpty())
        _done += QLatin1Char(' ');
    // For example: "QLabel { color: #FF0000; }".
    _done += _selector + QLatin1String(" {") + _declarations + QLatin1String(" }");
    _declarations.clear();
    _selector.clear();
}

StyleSheet &StyleSheet::add(QLatin1StringView property, const QString &value)
{
    // With a selector, even the first declaration gets a leading space, which makes "{ color: …;
    // }". A bare sheet's first declaration has none.
    if (!_declarations.isEmpty() || !_selector.isEmpty())
        _declarations += QLatin1Char(' ');
    _declarations += property + QLatin1String(": ") + value + QLatin1Char(';');
    return *this;
}

StyleSheet &StyleSheet::background(const QColor &colour)
{
    return add(QLatin1StringView("background"), StyleSheet::colour(colour));
}

StyleSheet &StyleSheet::diagonalGradient(const QColor &from, const QColor &to)
{
    return add(QLatin1StringView("background"), QLatin1String("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ") +
                                                    StyleSheet::colour(from) + QLatin1String(", stop:1 ") +
                                                    StyleSheet::colour(to) + QLatin1Char(')'));
}

StyleSheet &StyleSheet::color(const QColor &colour)
{
    return add(QLatin1StringView("color"), StyleSheet::colour(colour));
}

StyleSheet &StyleSheet::border(const QColor &colour, qreal width)
{
    return add(QLatin1StringView("border"), line(colour, width));
}

StyleSheet &StyleSheet::noBorder()
{
    return add(QLatin1StringView("border"), QStringLiteral("none"));
}

StyleSheet &StyleSheet::borderColor(const QColor &colour)
{
    return add(QLatin1StringView("border-color"), StyleSheet::colour(colour));
}

StyleSheet &StyleSheet::borderLeft(const QColor &colour, qreal width)
{
    return add(QLatin1StringView("border-left"), line(colour, width));
}

StyleSheet &StyleSheet::borderBottom(const QColor &colour, qreal width)
{
    return add(QLatin1StringView("border-bottom"), line(colour, width));
}

StyleSheet &StyleSheet::radius(int value)
{
    return add(QLatin1StringView("border-radius"), pixels(value));
}

StyleSheet &StyleSheet::topRadius(int value)
{
    // Two corners need two declarations; the second call's return value carries the chain on.
    add(QLatin1StringView("border-top-left-radius"), pixels(value));
    return add(QLatin1StringView("border-top-right-radius"), pixels(value));
}

StyleSheet &StyleSheet::rightRadius(int value)
{
    add(QLatin1StringView("border-top-right-radius"), pixels(value));
    return add(QLatin1StringView("border-bottom-right-radius"), pixels(value));
}

StyleSheet &StyleSheet::leftRadius(int value)
{
    add(QLatin1StringView("border-top-left-radius"), pixels(value));
    return add(QLatin1StringView("border-bottom-left-radius"), pixels(value));
}

StyleSheet &StyleSheet::padding(int value)
{
    // Zero is written without a unit.
    return add(QLatin1StringView("padding"), value == 0 ? QStringLiteral("0") : pixels(value));
}

StyleSheet &StyleSheet::padding(int vertical, int horizontal)
{
    const auto one = [](int value) { return value == 0 ? QStringLiteral("0") : pixels(value); };
    return add(QLatin1StringView("padding"), one(vertical) + QLatin1Char(' ') + one(horizontal));
}

StyleSheet &StyleSheet::textAlign(Qt::Alignment alignment)
{
    // Only a lone AlignLeft or AlignRight is matched. Anything else, including no horizontal flag
    // or both flags, becomes "center".
    const Qt::Alignment side = alignment & Qt::AlignHorizontal_Mask;
    const QString value = side == Qt::AlignLeft    ? QStringLiteral("left")
                          : side == Qt::AlignRight ? QStringLiteral("right")
                                                   : QStringLiteral("center");
    return add(QLatin1StringView("text-align"), value);
}

StyleSheet &StyleSheet::passwordCharacter(QChar character)
{
    // The code point in decimal, e.g. '*' gives "42".
    return add(QLatin1StringView("lineedit-password-character"), QString::number(character.unicode()));
}

StyleSheet &StyleSheet::disabledButton()
{
    // Opens a new rule, so declarations chained after this call go to the disabled state.
    return rule(QStringLiteral("QPushButton:disabled")).color(Palette::DisabledInk).borderColor(Palette::DisabledLine);
}

StyleSheet &StyleSheet::disabledFilledButton()
{
    return rule(QStringLiteral("QPushButton:disabled")).color(Palette::DisabledInk).background(Palette::DisabledFill);
}

StyleSheet StyleSheet::flat(const QString &selector)
{
    return StyleSheet(selector).noBorder().background(Qt::transparent);
}

StyleSheet StyleSheet::framedEditor(const QString &selector)
{
    return flat(selector).padding(0).color(Palette::Charcoal);
}

StyleSheet StyleSheet::card(const QString &selector, int radius, const QColor &outline, qreal outlineWidth)
{
    return StyleSheet(selector).background(Palette::White).border(outline, outlineWidth).radius(radius);
}

StyleSheet StyleSheet::rounded(const QString &selector, const QColor &fill, int radius)
{
    return StyleSheet(selector).background(fill).radius(radius);
}

StyleSheet StyleSheet::text(const QColor &colour)
{
    // No selector, so the result is bare declarations for the widget it is set on.
    return StyleSheet().color(colour).background(Qt::transparent);
}

QString StyleSheet::toString() const
{
    // A bare sheet returns its declarations; one whose rules are all closed returns _done.
    if (_selector.isEmpty())
        return _done.isEmpty() ? _declarations : _done;
    // The copy lets a const call close the open rule without ending it in this builder.
    StyleSheet copy = *this;
    copy.close();
    return copy._done;
}

QString StyleSheet::colour(const QColor &colour)
{
    // Any colour with zero alpha is "transparent", whatever its RGB.
    if (colour.alpha() == 0)
        return QStringLiteral("transparent");
    // Uppercase hex, e.g. "#FF8800".
    if (colour.alpha() == 255)
        return colour.name(QColor::HexRgb).toUpper();
    // Alpha stays on 0–255, e.g. half-transparent red gives "rgba(255, 0, 0, 128)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}
