/*
 * Splits the text at newlines and lays each paragraph out with QTextLayout at the given width.
 * Wrapped lines are collected until one slot remains. That last slot takes all the remaining text,
 * joined with spaces, trimmed and elided.
 */
#include "Platform/ElidedLines.h"

#include <QFontMetrics>
#include <QTextLayout>

QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    const QFontMetrics metrics(font);
    // With one line or no width, newlines become spaces and the whole text is elided on one line;
    // a negative width is treated as zero.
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
            // On the last allowed line, the rest of this paragraph and all later paragraphs join
            // with spaces: with maxLines 3 and two lines filled, everything from here is elided
            // into the third.
            if (lines.size() == maxLines - 1) {
                QStringList rest{paragraphs[p].mid(line.textStart())};
                rest << paragraphs.mid(p + 1);
                lines << metrics.elidedText(rest.join(QLatin1Char(' ')).trimmed(), Qt::ElideRight, width);
                break;
            }
            // Trimming drops the spaces left at the wrap points.
            lines << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // An empty paragraph lays out no line but still takes a blank one; on the last slot, that
        // slot holds the later paragraphs, elided.
        if (!any) {
            const bool last = lines.size() == maxLines - 1;
            lines << (last ? metrics.elidedText(paragraphs.mid(p + 1).join(QLatin1Char(' ')).trimmed(), Qt::ElideRight,
                                                width)
                           : QString());
        }
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}
