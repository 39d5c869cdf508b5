#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>

#include "Platform/Workers.h"

// Qt's raster engine shares a large blend, a smooth scaling or a conversion out to its global
// pool, and the window's thread waits for every piece. The client's long work keeps out of that
// pool, so a window paints while all of it is busy.
class WorkersTest : public QObject
{
    Q_OBJECT

    // Holds every worker until released.
    struct AllBusy {
        QThreadPool *pool = Workers::pool();
        const int threads = pool->maxThreadCount();
        QSemaphore started;
        QSemaphore free;
        AllBusy()
        {
            for (int i = 0; i < threads; ++i)
                pool->start([this] {
                    started.release();
                    free.acquire();
                });
            started.acquire(threads);
        }
        ~AllBusy()
        {
            free.release(threads);
            pool->waitForDone();
        }
    };

    // A translucent scrim over a large window, as an overlay shows it (a blend in pieces),
    // then scaled smoothly and converted: each shared out in pieces.
    static QImage drawn()
    {
        QWidget scrim;
        scrim.resize(1600, 1000);
        scrim.setAutoFillBackground(true);
        QPalette palette = scrim.palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 128));
        scrim.setPalette(palette);
        return scrim.grab()
            .toImage()
            .scaled(800, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void aPaintDoesNotWaitForBusyWorkers()
    {
        const QImage before = drawn();
        const AllBusy busy;
        QCOMPARE(drawn(), before);
    }
};

QTEST_MAIN(WorkersTest)
#include "tst_workers.moc"
