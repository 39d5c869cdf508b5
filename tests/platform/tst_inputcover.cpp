/*
 * Renders an InputCover over a white image and checks every pixel of the result. It compares each
 * pixel with white blended once with the scrim inside the repainted rectangle, and with plain
 * white outside it. The cases vary the height, the device pixel ratio and a repaint region that
 * does not start at the origin.
 */
#include <QtTest>

#include <QImage>
#include <QPainter>

#include "Platform/InputCover.h"

// A cover's scrim over an opaque picture: every pixel it repaints is blended exactly once (no
// row left out, none darkened twice where the painting is split), and nothing outside.
class InputCoverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scrimBlendsEachRepaintedPixelOnce_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("repainted");
        QTest::newRow("lower than a strip") << QSize(300, 40) << 1.0 << QRect(0, 0, 300, 40);
        QTest::newRow("strips to the pixel") << QSize(200, 128) << 1.0 << QRect(0, 0, 200, 128);
        QTest::newRow("strips and a rest") << QSize(900, 500) << 1.0 << QRect(0, 0, 900, 500);
        QTest::newRow("at twice the pixels") << QSize(900, 500) << 2.0 << QRect(0, 0, 900, 500);
        QTest::newRow("a repaint below the top") << QSize(900, 500) << 1.0 << QRect(30, 37, 500, 201);
    }
    void scrimBlendsEachRepaintedPixelOnce()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(QRect, repainted);
        // Translucent black: a pixel blended twice would come out darker than `blended` and fail.
        const QColor scrim(0, 0, 0, 0xA6);
        QWidget host;
        host.resize(size);
        InputCover cover(&host, scrim);
        cover.setGeometry(QRect(QPoint(), size));

        // Device pixels are the logical size times the ratio: 900x500 at 2.0 is 1800x1000.
        QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::white);
        // At its place: the region starts at the offset it is drawn at.
        cover.render(&picture, repainted.topLeft(), QRegion(repainted), QWidget::DrawChildren);

        // The reference colour is one white pixel filled once with the scrim by QPainter.
        QImage once(1, 1, QImage::Format_ARGB32_Premultiplied);
        once.fill(Qt::white);
        QPainter(&once).fillRect(0, 0, 1, 1, scrim);
        const QRgb blended = once.pixel(0, 0);
        // Scaled to device pixels: (30,37,500,201) at ratio 2 would be (60,74,1000,402).
        const QRect inDevice(repainted.topLeft() * ratio, repainted.size() * ratio);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb expected = inDevice.contains(x, y) ? blended : qRgb(255, 255, 255);
                // The first wrong pixel ends the test, with its place and both colours in hex.
                if (picture.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(picture.pixel(x, y), 0, 16)
                                         .arg(expected, 0, 16)));
            }
        }
    }
};

QTEST_MAIN(InputCoverTest)
#include "tst_inputcover.moc"
