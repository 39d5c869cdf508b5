/*
 * Checks that ShapedText::draw paints exactly the pixels QPainter::drawText paints, for a table of
 * texts, alignment flags, boxes and layout directions. Each case is drawn at two pixel sizes and
 * then drawn twice by ShapedText, so both the first layout and the reuse of what it keeps are
 * compared. The helper drawn gives every image the same margin, white ground, font and pen, so the
 * images differ only through the call under test. initTestCase registers the fonts before any row
 * draws.
 */
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "Platform/AppFonts.h"
#include "Platform/ShapedText.h"

// Lets Qt::LayoutDirection serve as a QTest data column; without it addColumn and QFETCH for the
// direction would not compile.
Q_DECLARE_METATYPE(Qt::LayoutDirection)

namespace {

// `text` drawn in a box of `box` by `draw`, over white, with the painter in `direction`.
QImage drawn(const QSize &box, Qt::LayoutDirection direction, qreal pixelSize,
             const std::function<void(QPainter &, const QRect &)> &draw)
{
    // A 10-pixel margin on every side keeps ink that falls outside the box inside the image, so a
    // difference in clipping shows up in the comparison.
    QImage image(box + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds unset memory, so it is filled before drawing to make two images with the
    // same drawing compare equal.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter's direction decides where non-absolute left and right alignment lands and how
    // mixed text is ordered.
    painter.setLayoutDirection(direction);
    // Both paths use this font and size, so any pixel difference comes from layout or drawing
    // alone.
    painter.setFont(AppFonts::font(QStringLiteral("yekanBakh-Regular"), pixelSize));
    painter.setPen(QColor(40, 40, 60));
    // The box starts at (10, 10), inside the margin laid out above.
    draw(painter, QRect(QPoint(10, 10), box));
    return image;
}

} // namespace

// The kept layouts must draw what drawText draws, pixel for pixel: they stand in for it on
// every card, line and chip.
class ShapedTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every row, so AppFonts::font can return the registered face.
    void initTestCase() { AppFonts::registerFonts(); }

    void drawsWhatDrawTextDraws_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // AlignLeft without AlignAbsolute follows the painter's direction, so in a right-to-left
        // painter this puts the text at the right of the box.
        const int start = Qt::AlignLeft | Qt::AlignVCenter;
        const int wrap = start | Qt::TextWordWrap;
        const QString name = QStringLiteral("سارا رضایی");
        const QString longLine = QStringLiteral("کلاس مکالمهٔ سطح ۱۲ • ۱۴۰۳/۰۲/۱۵ و کلاس گرامر پیشرفته • ۱۴۰۳/۰۲/۱۶");
        const auto rtl = Qt::RightToLeft;
        QTest::newRow("a name at the start") << name << start << QSize(300, 24) << rtl;
        // AlignAbsolute keeps AlignRight at the right whatever the direction.
        QTest::newRow("a name at the end, absolute")
            << name << int(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop) << QSize(300, 24) << rtl;
        // TextShowMnemonic on a text with no ampersand must leave the drawing unchanged.
        QTest::newRow("centred, as a chip")
            << QStringLiteral("۱۴۰۳/۰۵/۰۶") << int(Qt::AlignCenter | Qt::TextShowMnemonic) << QSize(120, 34) << rtl;
        QTest::newRow("left to right painter")
            << QStringLiteral("Sara Rezaei") << start << QSize(300, 24) << Qt::LeftToRight;
        QTest::newRow("English in a right-to-left box")
            << QStringLiteral("Grammar 2") << start << QSize(300, 24) << rtl;
        // TextForceRightToLeft orders the Latin and digit runs right to left whatever the text's
        // first strong character.
        QTest::newRow("mixed, forced right to left")
            << QStringLiteral("کلاس A1 • 4:30 PM") << int(start | Qt::TextForceRightToLeft) << QSize(300, 24) << rtl;
        QTest::newRow("wrapped over three lines") << longLine << wrap << QSize(160, 90) << rtl;
        QTest::newRow("wrapped, left to right") << QStringLiteral("A class of spoken English for the evening group")
                                                << wrap << QSize(120, 90) << Qt::LeftToRight;
        // A 30-pixel box cannot hold the three wrapped lines, so the lower lines must be cut off
        // just where drawText cuts them.
        QTest::newRow("wrapped into a box too low: clipped") << longLine << wrap << QSize(160, 30) << rtl;
        // Without TextWordWrap a 100-pixel box holds only part of the line.
        QTest::newRow("too wide, not wrapped: clipped") << longLine << start << QSize(100, 24) << rtl;
        QTest::newRow("trailing and leading spaces") << QStringLiteral("  سارا  ") << start << QSize(300, 24) << rtl;
        QTest::newRow("wrapped with spaces at the breaks")
            << QStringLiteral("سارا   رضایی   مریم   کریمی   زهرا") << wrap << QSize(90, 120) << rtl;
        QTest::newRow("bottom, centred") << name << int(Qt::AlignBottom | Qt::AlignHCenter) << QSize(300, 60) << rtl;
        // With no space to break at, wrapping must split the word itself the way drawText does.
        QTest::newRow("a word longer than the box")
            << QStringLiteral("بیییییییییییییییییییییییییییییییییشتر") << wrap << QSize(60, 60) << rtl;
        // Passed to drawText as they are.
        QTest::newRow("a mnemonic") << QStringLiteral("&ذخیره") << int(Qt::AlignCenter | Qt::TextShowMnemonic)
                                    << QSize(120, 34) << rtl;
        QTest::newRow("a line break") << QStringLiteral("سارا\nرضایی") << start << QSize(300, 60) << rtl;
        QTest::newRow("justified") << longLine << int(Qt::AlignJustify | Qt::TextWordWrap) << QSize(160, 90) << rtl;
    }
    void drawsWhatDrawTextDraws()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QSize, box);
        QFETCH(Qt::LayoutDirection, direction);
        // Two pixel sizes, so a layout kept at one size and reused at another would be caught.
        for (const qreal size : {12.0, 14.0}) {
            const QImage expected = drawn(box, direction, size, [&](QPainter &painter, const QRect &rect) {
                painter.drawText(rect, flags, text);
            });
            // Twice: the first lays the text out, the second draws what was kept.
            for (int pass = 0; pass < 2; ++pass) {
                const QImage seen = drawn(box, direction, size, [&](QPainter &painter, const QRect &rect) {
                    ShapedText::draw(painter, rect, flags, text);
                });
                // QImage equality compares size, format and every pixel; the message names the
                // size and pass that failed.
                QVERIFY2(seen == expected, qPrintable(QStringLiteral("size %1, pass %2").arg(size).arg(pass)));
            }
        }
    }

    // At the left of its box in either direction: start in one, end in the other. The same
    // box and place, but each direction orders a mixed text its own way.
    void oneTextInBothDirections()
    {
        const QString text = QStringLiteral("کلاس A1 • Grammar ۲");
        const QSize box(300, 24);
        const std::pair<Qt::LayoutDirection, int> draws[] = {{Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter},
                                                             {Qt::RightToLeft, Qt::AlignRight | Qt::AlignVCenter}};
        // Named copies: clang 14 lets no lambda capture a structured binding.
        for (const auto &draw : draws) {
            const Qt::LayoutDirection direction = draw.first;
            const int flags = draw.second;
            // The font size is fixed at 13 here; only direction and alignment change between the
            // two draws.
            const QImage expected = drawn(
                box, direction, 13, [&](QPainter &painter, const QRect &rect) { painter.drawText(rect, flags, text); });
            const QImage seen = drawn(box, direction, 13, [&](QPainter &painter, const QRect &rect) {
                ShapedText::draw(painter, rect, flags, text);
            });
            QVERIFY2(seen == expected, direction == Qt::LeftToRight ? "left to right" : "right to left");
        }
    }
};

QTEST_MAIN(ShapedTextTest)
#include "tst_shapedtext.moc"
