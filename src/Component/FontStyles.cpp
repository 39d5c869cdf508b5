#include "Component/FontStyles.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

#include "Component/Palette.h"
#include "Platform/AppFonts.h"

namespace {
using Palette::Charcoal;
const QColor FontStylesViolet(0x67, 0x4C, 0xC2);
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

TextStyle FontStyles::labelSmallRegular10(QColor color) const { return style(Regular, 10, color); }
TextStyle FontStyles::labelSmallSemiBold10() const { return style(SemiBold, 10, Qt::white); }
TextStyle FontStyles::labelSmallBold10(QColor color) const { return style(Bold, 10, color); }
TextStyle FontStyles::bodySmallRegular12(QColor color) const { return style(Regular, 12, color); }
TextStyle FontStyles::bodySmallBold12() const { return style(Bold, 12, Qt::white); }
TextStyle FontStyles::bodyRegular14(QColor color) const { return style(Regular, 14, color); }
TextStyle FontStyles::bodySemiBold14() const { return style(SemiBold, 14, FontStylesViolet); }
TextStyle FontStyles::bodyBold14(QColor color) const { return style(Bold, 14, color); }
TextStyle FontStyles::labelRegular16(QColor color) const { return style(Regular, 16, color); }
TextStyle FontStyles::labelSemiBold16() const { return style(SemiBold, 16, Charcoal); }
TextStyle FontStyles::titleRegular18() const { return style(Regular, 18, Charcoal); }
TextStyle FontStyles::titleBold18(QColor color) const { return style(Bold, 18, color); }
TextStyle FontStyles::headLineBold20() const { return style(Bold, 20, Charcoal); }

QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    const QFontMetrics metrics(font);
    if (maxLines <= 1 || width <= 0) {
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << metrics.elidedText(flat, Qt::ElideRight, qMax(0, width));
        return lines;
    }
    // "\n" starts a new line; the last line allowed takes the rest of the text, cut to fit.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size() && lines.size() < maxLines; ++p) {
        QTextLayout layout(paragraphs[p], font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            any = true;
            line.setLineWidth(width);
            if (lines.size() == maxLines - 1) {
                QStringList rest{paragraphs[p].mid(line.textStart())};
                rest << paragraphs.mid(p + 1);
                lines << metrics.elidedText(rest.join(QLatin1Char(' ')).trimmed(), Qt::ElideRight, width);
                break;
            }
            lines << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (!any) {
            const bool last = lines.size() == maxLines - 1;
            lines << (last ? metrics.elidedText(paragraphs.mid(p + 1).join(QLatin1Char(' ')).trimmed(),
                                                Qt::ElideRight, width)
                           : QString());
        }
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}
