/*
 * Draws plain text wrapped by elidedLines into at most _maxLines lines. It reports a height for
 * each width, so a layout can give it as many lines as the text needs at that width. Every size
 * question and every paint computes the lines again from the text, font and width; nothing is
 * cached.
 */
#include "Component/ClampedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include "Platform/ElidedLines.h"
#include "Platform/Accessibility.h"

// maxLines is clamped to at least 1.
ClampedLabel::ClampedLabel(QString text, TextStyle style, int maxLines, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), _text(std::move(text)), _style(std::move(style)), _maxLines(qMax(1, maxLines)),
      _alignment(alignment)
{
    setFont(_style.font);
    // Drawn, not a label: a reader is given the whole text, however many lines are shown.
    Accessibility::setText(this, _text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ClampedLabel::lines(int width) const
{
    if (width < 0)
        width = this->width();
    // A width of 0 is raised to 1 so wrapping always has room.
    width = qMax(1, width);
    return elidedLines(_text, _style.font, width, _maxLines);
}

int ClampedLabel::heightForWidth(int width) const
{
    // Empty text still takes one line. Example: 3 lines at a line spacing of 20 give 60.
    const int count = qMax(1, int(lines(width).size()));
    return count * QFontMetrics(_style.font).lineSpacing();
}

QSize ClampedLabel::sizeHint() const
{
    const QFontMetrics metrics(_style.font);
    const int natural = metrics.horizontalAdvance(_text) + 2;
    // Natural width plus 2, capped at 400, so a long text asks to wrap at 400 px.
    const int width = qMin(natural, 400);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {20, QFontMetrics(_style.font).lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A painter lays text out in the application's direction; the label's own decides.
    painter.setLayoutDirection(layoutDirection());
    painter.setFont(_style.font);
    painter.setPen(_style.color);
    const int lineHeight = QFontMetrics(_style.font).lineSpacing();
    const QStringList shown = lines();
    const int total = int(shown.size()) * lineHeight;
    // Centred only with AlignVCenter, else at the top; text taller than the widget starts at 0,
    // not above it.
    int y = (_alignment & Qt::AlignVCenter) ? qMax(0, (height() - total) / 2) : 0;
    for (const QString &line : shown) {
        painter.drawText(QRect(0, y, width(), lineHeight),
                         int(_alignment & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}
