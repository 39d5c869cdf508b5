/*
 * Tests ResponsiveLayout, the frame that places the navigator in the window. The frame fills the
 * window below a width threshold and shows a centred panel with margins from that threshold on.
 * The backdrop behind the panel is drawn by drawBackdropPart as one image, or by a Backdrop object
 * that keeps only the corner parts and paints any region. The tests compare both to the single
 * image across clips, image formats and display scales. They then read back the frame and a
 * scrolled window from the screen to check that the panel's rounded corners leave no stale pixels.
 */
#include <QtTest>

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

#include "Component/ResponsiveLayout.h"
#include "TestApp.h"

class ResponsiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("panelWidth");
        // Below 900 the panel takes the full width. From 900 on it is 40 pixels narrower than the
        // window, e.g. 1000 gives 960, up to the 1440 the 2000 row expects.
        QTest::newRow("899") << 899 << false << 899;
        QTest::newRow("900") << 900 << true << 860;
        QTest::newRow("1000") << 1000 << true << 960;
        QTest::newRow("2000") << 2000 << true << 1440;
    }

    void frameFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, panelWidth);
        TestApp app(QSize(width, 700));
        ResponsiveLayout *frame = app.window()->frame();
        QTRY_COMPARE(app.window()->width(), width);
        QCOMPARE(ResponsiveLayout::isWide(frame), wide);
        QCOMPARE(app.navigator()->width(), panelWidth);
        const QRect panel = frame->panelRect();
        if (wide) {
            QCOMPARE(panel.top(), 20);
            QCOMPARE(panel.height(), frame->height() - 40);
            // For example, a width of 1000 with a panel of 960 puts the left edge at (1000 − 960)
            // / 2 = 20.
            QCOMPARE(panel.left(), (width - panelWidth) / 2); // centred
        } else {
            QCOMPARE(panel, frame->rect());
        }
    }

    // The frame is painted from its four corners; on every target, under every clip a paint
    // event brings, the pixels are those of the whole picture drawn in one piece, at every size
    // and display scale, fractional ones and sizes that end inside a device pixel too, and only
    // the corners are held.
    void backdropPaintsTheWholePicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("split");
        // split marks the sizes tall enough for the corner parts to pay off. The last three rows
        // are too low, so their memory check is skipped.
        QTest::newRow("1280x800") << QSize(1280, 800) << 1.0 << true;
        QTest::newRow("900x500") << QSize(900, 500) << 1.0 << true;
        QTest::newRow("odd 1111x777") << QSize(1111, 777) << 1.0 << true;
        QTest::newRow("wider than the panel") << QSize(2000, 900) << 1.0 << true;
        QTest::newRow("1280x800 at 1.25") << QSize(1280, 800) << 1.25 << true;
        QTest::newRow("odd at 1.25") << QSize(1111, 777) << 1.25 << true;
        QTest::newRow("odd at 1.5") << QSize(1111, 777) << 1.5 << true;
        QTest::newRow("900x500 at 1.75") << QSize(900, 500) << 1.75 << true;
        QTest::newRow("odd at 1.75") << QSize(1001, 613) << 1.75 << true;
        QTest::newRow("1280x800 at 2") << QSize(1280, 800) << 2.0 << true;
        QTest::newRow("wider than the panel at 2") << QSize(1999, 701) << 2.0 << true;
        QTest::newRow("one row between the corners") << QSize(1000, 90) << 1.0 << false;
        QTest::newRow("no row between the corners") << QSize(1000, 89) << 1.0 << false;
        QTest::newRow("too low for the split") << QSize(1000, 80) << 1.0 << false;
    }
    void backdropPaintsTheWholePicture()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(bool, split);
        ResponsiveLayout frame(new QWidget);
        frame.resize(size);
        const QRect covered = frame.panelRect();
        // The device-pixel size, rounded by toSize(). At 1.25, 1111×777 gives 1388.75×971.25,
        // which rounds to 1389×971.
        const QSize device = (QSizeF(size) * ratio).toSize();
        QImage whole = ResponsiveLayout::drawBackdropPart(size, ratio, covered, QRect(QPoint(), device));
        whole.setDevicePixelRatio(ratio);
        const ResponsiveLayout::Backdrop backdrop(size, ratio, covered);
        if (split)
            QVERIFY2(backdrop.bytes() * 8 < whole.sizeInBytes(), qPrintable(QString::number(backdrop.bytes())));

        // What a paint event exposes and clips to: everything, a rectangle, the frame around an
        // opaque panel, and the panel's corners as their cover paints them.
        QPainterPath corners;
        corners.addRect(QRectF(covered));
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(covered), ResponsiveLayout::Radius, ResponsiveLayout::Radius);
        // The rectangle minus the rounded rectangle leaves the four slivers outside the panel's
        // rounding.
        corners = corners.subtracted(rounded);
        const int r = ResponsiveLayout::Radius;
        QRegion squares;
        // Each point is the top-left of an r×r square sitting flush in one corner of the panel.
        // Subtracting r − 1 makes the square end on the panel's inclusive right and bottom edges.
        for (const QPoint at : {covered.topLeft(), covered.topRight() - QPoint(r - 1, 0),
                                covered.bottomLeft() - QPoint(0, r - 1), covered.bottomRight() - QPoint(r - 1, r - 1)})
            squares += QRect(at, QSize(r, r));
        // The clips are the whole frame, an inset rectangle, the frame minus the panel, and the
        // corner squares, which the painter further narrows to the slivers.
        const QList<QRegion> exposures = {QRect(QPoint(), size), QRect(QPoint(), size).adjusted(3, 5, -7, -2),
                                          QRegion(QRect(QPoint(), size)) - QRegion(covered), squares};
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            for (qsizetype clip = 0; clip < exposures.size(); ++clip) {
                const QRegion &exposed = exposures[clip];
                const auto paint = [&](const std::function<void(QPainter &)> &draw) {
                    QImage target(device, format);
                    target.setDevicePixelRatio(ratio);
                    // Magenta marks unpainted pixels. Both renderings start from it, so they match
                    // only if they paint the same pixels the same way.
                    target.fill(Qt::magenta);
                    QPainter painter(&target);
                    if (clip > 0)
                        painter.setClipRegion(exposed);
                    if (exposed == squares)
                        painter.setClipPath(corners, Qt::IntersectClip);
                    draw(painter);
                    return target;
                };
                const QImage drawn = paint([&](QPainter &painter) { backdrop.paint(painter, exposed); });
                const QImage inOnePiece = paint([&](QPainter &painter) { painter.drawImage(QPointF(0, 0), whole); });
                QVERIFY2(drawn == inOnePiece, qPrintable(QStringLiteral("format %1, clip %2").arg(format).arg(clip)));
                if (clip == 0)
                    QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), whole);
            }
        }
    }

    // The frame on screen, as the window paints it with the covers of the panel's corners
    // (at the display scale of the run), is the whole picture.
    void frameOnScreenIsTheWholePicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("odd 1111x777") << QSize(1111, 777);
        QTest::newRow("wider than the panel") << QSize(1999, 701);
    }
    void frameOnScreenIsTheWholePicture()
    {
        QFETCH(QSize, size);
        ResponsiveLayout frame(new QWidget);
        frame.resize(size);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const qreal ratio = frame.devicePixelRatioF();
        // The grab uses the window's own display scale, so the whole picture is drawn at that
        // ratio and at the grab's pixel size.
        const QImage held = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage whole = ResponsiveLayout::drawBackdropPart(size, ratio, frame.panelRect(), QRect(QPoint(), held.size()));
        whole.setDevicePixelRatio(ratio);
        QCOMPARE(held, whole);
    }

    void crossingTheWidthKeepsPagesAsTheyAre()
    {
        TestApp app(QSize(1200, 700));
        auto *page = makePlaceholderPage("Form");
        auto *field = new QLineEdit(page);
        field->setText("typed");
        app.setPage(page);
        app.window()->resize(600, 700);
        QTRY_COMPARE(app.navigator()->width(), 600);
        app.window()->resize(1300, 700);
        // At 1300 the frame is wide again and the navigator is 40 pixels narrower. The same page
        // object with its typed text survives both resizes.
        QTRY_COMPARE(app.navigator()->width(), 1260);
        QCOMPARE(app.navigator()->topPage(), page);
        QCOMPARE(field->text(), QStringLiteral("typed"));
    }

    // A page scrolled in the wide frame is repainted where it passes the panel's rounded corners:
    // no pixels of the frame behind a corner are carried into the panel, where they stayed as
    // notches down its edge. What the window holds (not a fresh rendering) is read back.
    void scrollingCarriesNoCornerIntoThePanel()
    {
        TestApp app(QSize(1100, 700));
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("LongPage"));
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(page);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        content->setMinimumHeight(4000);
        const QColor paper(0xFF, 0xF4, 0xE0);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, paper);
        content->setPalette(palette);
        // The content is 4000 pixels tall so the scroll bar has room for the 30 steps below.
        scroll->setWidget(content); // opaque: Qt blits it when it scrolls
        column->addWidget(scroll);
        app.setPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY(scroll->isVisible() && content->height() >= 4000);

        QScrollBar *bar = scroll->verticalScrollBar();
        const auto paint = [&app] {
            // Sent synchronously, so each scroll step is painted to the window before the next
            // one. This makes every step blit what was already on screen.
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(app.window(), &request);
        };
        paint();
        for (int step = 0; step < 30; ++step) {
            bar->setValue(bar->value() + 7);
            paint();
        }
        // 30 steps of 7 give 210, which shows no step was clamped.
        QCOMPARE(bar->value(), 210);

        // Reads what the window system holds, so stale blitted pixels show up in a way a fresh
        // grab() would hide.
        const QImage held = app.window()->screen()->grabWindow(app.window()->winId()).toImage();
        const QRect viewport(scroll->viewport()->mapTo(app.window(), QPoint()), scroll->viewport()->size());
        const int radius = ResponsiveLayout::Radius;
        QStringList stale;
        // The strip along the edge the scroll bar does not cover, between the corners.
        const int edge = scroll->layoutDirection() == Qt::RightToLeft ? viewport.right() : viewport.left();
        for (int y = viewport.top() + radius; y < viewport.bottom() - radius; ++y) {
            for (int inward = 0; inward < radius; ++inward) {
                // Walks up to radius pixels inward from the edge. The first pixel that is not
                // paper is recorded and ends the row, so each row adds at most one entry.
                const int x = edge == viewport.right() ? edge - inward : edge + inward;
                if (held.pixelColor(x, y).rgb() != paper.rgb()) {
                    stale << QStringLiteral("%1,%2").arg(x).arg(y);
                    break;
                }
            }
        }
        // The failure message lists at most the first ten stale positions.
        QVERIFY2(stale.isEmpty(), qPrintable(stale.first(qMin<qsizetype>(stale.size(), 10)).join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(ResponsiveTest)
#include "tst_responsive.moc"
