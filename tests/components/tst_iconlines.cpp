/*
 * Checks that IconLines reports a height for a width that follows its lines, and that it paints at
 * that width. Each line is an icon box beside a title, with an optional subtitle under the title
 * and an optional end text. The expected heights are rebuilt here from the three styles' font
 * heights, the IconBox and Spacing constants and the margins, so the test repeats the layout
 * arithmetic the widget must keep.
 */
#include <QtTest>

#include "Component/FontStyles.h"
#include "Component/IconLines.h"

namespace {
IconLines::Styles styles()
{
    // Built fresh on each call; the test calls it again later to read the fonts, relying on the
    // same values each time.
    const FontStyles fonts;
    return {fonts.bodyBold14(Qt::black), fonts.bodySmallRegular12(Qt::gray), fonts.bodyRegular14(Qt::black)};
}

IconLines::Line line(const QString &title, const QString &subtitle = QString(), const QString &end = QString())
{
    return {QStringLiteral("person-outline"), Qt::red, title, subtitle, end};
}
} // namespace

class IconLinesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heightsFollowTheLinesAndTheirWrapping()
    {
        IconLines lines(styles());
        lines.setContentsMargins(8, 0, 8, 8);
        // With no lines only the bottom margin of 8 is left, because the top margin is 0.
        QCOMPARE(lines.heightForWidth(400), 8);

        // A line is as high as its icon box at least, with room above and below.
        lines.setLines(
            {line(QStringLiteral("سارا")), line(QStringLiteral("رضا"), QString(), QStringLiteral("۴ غیبت"))});
        const int one = lines.heightForWidth(400);
        const int titleHeight = QFontMetrics(styles().title.font).height();
        const int endHeight = QFontMetrics(styles().end.font).height();
        // Each line takes the tallest of its parts plus 8. A line without end text leaves the end
        // font out of its maximum, as the first line does here.
        const int first = qMax(IconLines::IconBox, titleHeight) + 8;
        const int second = std::max({IconLines::IconBox, titleHeight, endHeight}) + 8;
        // The lines are separated by Spacing, and the last 8 is the bottom margin.
        QCOMPARE(one, first + IconLines::Spacing + second + 8);

        // A second line under the title, and a title that wraps, make a line taller.
        lines.setLines({line(QStringLiteral("سارا"), QStringLiteral("۴ غیبت • ۰ تأخیر")), line(QStringLiteral("رضا"))});
        const int subtitleHeight = QFontMetrics(styles().subtitle.font).height();
        QCOMPARE(lines.heightForWidth(400),
                 qMax(IconLines::IconBox, titleHeight + 2 + subtitleHeight) + 8 + IconLines::Spacing + first + 8);
        // Twelve repeats make a title that wraps into many rows at width 200 but few at 2000.
        const QString longName = QStringLiteral("نام بسیار بلند هنرجو ").repeated(12);
        lines.setLines({line(longName), line(QStringLiteral("رضا"))});
        const int wide = lines.heightForWidth(2000);
        const int narrow = lines.heightForWidth(200);
        // The margin of 40 asks for more than one extra wrapped row, not a rounding difference;
        // both heights are printed on failure.
        QVERIFY2(narrow > wide + 40, qPrintable(QStringLiteral("%1 %2").arg(narrow).arg(wide)));

        // Painting draws what is in view, at any width.
        lines.resize(200, narrow);
        QImage image(lines.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Rendering at the narrow width must not fail or alter the lines; the check below reads
        // the title back unchanged.
        lines.render(&image);
        QCOMPARE(lines.lines().first().title, longName);
    }
};

QTEST_MAIN(IconLinesTest)
#include "tst_iconlines.moc"
