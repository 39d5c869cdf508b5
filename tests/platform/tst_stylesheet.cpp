/*
 * Proves the StyleSheet builder's output by drawing it: each row puts a frame or a push button
 * carrying a sheet over a teal backdrop, grabs the pixels and checks two sample points against
 * expected colours. drawn builds the widgets, the _data table pairs each sheet with its points,
 * colours and a per-channel tolerance, and drawsWhatItSays compares them through closeTo.
 * Transparent, rounded-away or unpainted areas therefore read as the backdrop colour.
 */
#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QtTest>

#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {

// Every widget and its backdrop are 40 by 40 pixels, so edge sample points sit at 1 and 38.
constexpr int Side = 40;
// Whatever the sheet leaves unpainted shows this colour, which the clear, rounded and flat rows
// expect.
constexpr QColor Backdrop = Palette::Teal;
// Matches only a QFrame whose object name is box, the name drawn gives the child widget.
const QString Box = QStringLiteral("QFrame#box");

// Push buttons need their own kinds because their sheets are drawn by the button style, and a
// disabled one by its disabled state.
enum class Kind { frame, button, disabledButton };

// The pixels of a Side x Side widget of `kind` carrying `sheet`, over a teal backdrop.
QImage drawn(Kind kind, const QString &sheet)
{
    QWidget backdrop;
    // Fixed left to right so that left, right and corner rules land on the image sides the sample
    // points expect.
    backdrop.setLayoutDirection(Qt::LeftToRight);
    backdrop.setFixedSize(Side, Side);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, Backdrop);
    backdrop.setPalette(palette);
    // Without auto-fill the backdrop's palette colour would not be painted under the child.
    backdrop.setAutoFillBackground(true);
    QWidget *shown = nullptr;
    if (kind == Kind::frame)
        shown = new QFrame(&backdrop);
    else
        shown = new QPushButton(&backdrop);
    // The object name lets the QFrame#box selector match; the button rows use a QPushButton
    // selector instead.
    shown->setObjectName(QStringLiteral("box"));
    shown->setGeometry(0, 0, Side, Side);
    // Only the disabled kind is disabled, so the disabled-state rules apply there alone.
    shown->setEnabled(kind != Kind::disabledButton);
    // The sheet is set on the child itself, so a sheet with no selector styles that widget.
    shown->setStyleSheet(sheet);
    // grab renders the backdrop with its child into a pixmap without the widget being shown.
    return backdrop.grab().toImage();
}

// Compares red, green and blue only, each within fuzz; alpha is ignored because the grab is
// already composited over the backdrop.
bool closeTo(QColor seen, QColor expected, int fuzz)
{
    return std::abs(seen.red() - expected.red()) <= fuzz && std::abs(seen.green() - expected.green()) <= fuzz &&
           std::abs(seen.blue() - expected.blue()) <= fuzz;
}

} // namespace

// Qt passes over a declaration it cannot read without a word, so what a sheet says is proven
// only by what Qt draws from it.
class StyleSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatItSays_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPoint>("elsewhere");
        QTest::addColumn<QColor>("elsewhereColour");
        QTest::addColumn<int>("fuzz");

        const QPoint centre(Side / 2, Side / 2);
        // Points one pixel in from the sides, so they fall inside a 3- or 4-pixel border and
        // inside the cut-away area of a 12-pixel corner.
        const QPoint topLeft(1, 1), topRight(Side - 2, 1), bottomLeft(1, Side - 2), bottomRight(Side - 2, Side - 2);
        const QPoint leftEdge(1, Side / 2), rightEdge(Side - 2, Side / 2), bottomEdge(Side / 2, Side - 2);
        const QColor black20 = QColor(0, 102, 93); // teal under black at 51 of 255

        // Both points inside the frame must show the fill; fuzz 0 demands the exact colour.
        QTest::newRow("fill") << Kind::frame << QString(StyleSheet(Box).background(Palette::Violet)) << centre
                              << Palette::Violet << topLeft << Palette::Violet << 0;
        // A sheet with no selector must still reach the frame it is set on.
        QTest::newRow("declarations for the widget itself")
            << Kind::frame << QString(StyleSheet().background(Palette::Violet)) << centre << Palette::Violet
            << bottomRight << Palette::Violet << 0;
        // Fuzz 1 allows one step of rounding in the blend of the translucent black over teal.
        QTest::newRow("translucent fill")
            << Kind::frame << QString(StyleSheet(Box).background(Palette::withAlpha(Palette::Black, 51))) << centre
            << black20 << topLeft << black20 << 1;
        // A transparent fill lets the teal backdrop show through at every point.
        QTest::newRow("clear fill") << Kind::frame << QString(StyleSheet(Box).background(Qt::transparent)) << centre
                                    << Backdrop << topLeft << Backdrop << 0;
        // The point at the left edge must show the red outline and the centre the white face.
        QTest::newRow("card") << Kind::frame << QString(StyleSheet::card(Box, 0, Palette::Red, 3)) << leftEdge
                              << Palette::Red << centre << Palette::White << 0;
        QTest::newRow("left outline") << Kind::frame
                                      << QString(StyleSheet(Box).background(Palette::White).borderLeft(Palette::Red, 4))
                                      << leftEdge << Palette::Red << rightEdge << Palette::White << 0;
        QTest::newRow("bottom outline") << Kind::frame
                                        << QString(
                                               StyleSheet(Box).background(Palette::White).borderBottom(Palette::Red, 4))
                                        << bottomEdge << Palette::Red << centre << Palette::White << 0;
        // A second rule for the same selector that sets only the border colour overrides the first
        // rule's red while keeping its width.
        QTest::newRow("outline colour of a later rule") << Kind::frame
                                                        << QString(StyleSheet(Box)
                                                                       .background(Palette::White)
                                                                       .border(Palette::Red, 3)
                                                                       .rule(Box)
                                                                       .borderColor(Palette::Blue))
                                                        << leftEdge << Palette::Blue << centre << Palette::White << 0;
        // noBorder after card removes the outline, so the left edge shows the white face.
        QTest::newRow("no outline") << Kind::frame << QString(StyleSheet::card(Box, 0, Palette::Red, 3).noBorder())
                                    << leftEdge << Palette::White << centre << Palette::White << 0;
        // A 12-pixel radius leaves the pixel at (1, 1) outside the curve, showing the backdrop,
        // while the centre is filled.
        QTest::newRow("rounded") << Kind::frame << QString(StyleSheet::rounded(Box, Palette::Violet, 12)) << topLeft
                                 << Backdrop << centre << Palette::Violet << 0;
        // Only the named corners are rounded: the top right is cut away and the bottom left stays
        // square and filled; the next two rows check the right and left pairs the same way.
        QTest::newRow("top corners") << Kind::frame
                                     << QString(StyleSheet(Box).background(Palette::Violet).topRadius(12)) << topRight
                                     << Backdrop << bottomLeft << Palette::Violet << 0;
        QTest::newRow("right corners") << Kind::frame
                                       << QString(StyleSheet(Box).background(Palette::Violet).rightRadius(12))
                                       << bottomRight << Backdrop << topLeft << Palette::Violet << 0;
        QTest::newRow("left corners") << Kind::frame
                                      << QString(StyleSheet(Box).background(Palette::Violet).leftRadius(12))
                                      << bottomLeft << Backdrop << topRight << Palette::Violet << 0;
        // Fuzz 24 because pixels one in from the corners sit near, not at, the two ends of the
        // gradient.
        QTest::newRow("diagonal gradient")
            << Kind::frame << QString(StyleSheet(Box).diagonalGradient(Palette::White, Palette::Black)) << topLeft
            << Palette::White << bottomRight << Palette::Black << 24;
        // A flat button must paint no face at all, so both points read as the backdrop.
        QTest::newRow("flat button draws no face")
            << Kind::button << QString(StyleSheet::flat(QStringLiteral("QPushButton"))) << centre << Backdrop << topLeft
            << Backdrop << 0;
        // disabledFilledButton must leave an enabled button's own fill untouched.
        QTest::newRow("enabled button keeps its own fill")
            << Kind::button
            << QString(StyleSheet(QStringLiteral("QPushButton"))
                           .background(Palette::Violet)
                           .noBorder()
                           .disabledFilledButton())
            << centre << Palette::Violet << topLeft << Palette::Violet << 0;
        // The same sheet on a disabled button must show the disabled fill instead of violet.
        QTest::newRow("disabled button") << Kind::disabledButton
                                         << QString(StyleSheet(QStringLiteral("QPushButton"))
                                                        .background(Palette::Violet)
                                                        .noBorder()
                                                        .disabledFilledButton())
                                         << centre << Palette::DisabledFill << topLeft << Palette::DisabledFill << 0;
        // A disabled outlined button swaps its outline colour for the disabled line while the face
        // stays white.
        QTest::newRow("disabled outlined button")
            << Kind::disabledButton
            << QString(StyleSheet::card(QStringLiteral("QPushButton"), 0, Palette::Violet, 3).disabledButton())
            << leftEdge << Palette::DisabledLine << centre << Palette::White << 0;
    }

    void drawsWhatItSays()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, sheet);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        QFETCH(QPoint, elsewhere);
        QFETCH(QColor, elsewhereColour);
        QFETCH(int, fuzz);
        // Each widget tree is built afresh per row, so no sheet carries over between rows.
        const QImage image = drawn(kind, sheet);
        // The failure message carries the sheet and the colour actually drawn, so a mismatch can
        // be read without a debugger.
        QVERIFY2(closeTo(image.pixelColor(at), colour, fuzz),
                 qPrintable(sheet + QStringLiteral(" drew ") + image.pixelColor(at).name()));
        QVERIFY2(closeTo(image.pixelColor(elsewhere), elsewhereColour, fuzz),
                 qPrintable(sheet + QStringLiteral(" drew ") + image.pixelColor(elsewhere).name()));
    }
};

QTEST_MAIN(StyleSheetTest)
#include "tst_stylesheet.moc"
