#include <QtTest>

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <thread>

// When a thread ends, its thread_local objects are destroyed while its thread-local storage
// still holds them, whatever made the thread (Platform/ThreadExit.cpp).
namespace {

std::atomic<int> g_seen{-1};
thread_local int t_written = 0;

// At its destruction, reports what its thread wrote into its storage while it ran: a storage
// already freed and made anew reads 0.
struct Witness {
    int touched = 0;
    ~Witness() { g_seen = t_written; }
};
thread_local Witness t_witness;

void writeAndWitness()
{
    t_written = 42;
    t_witness.touched = 1;
}

using Starter = std::function<void(void (*)())>;

} // namespace

Q_DECLARE_METATYPE(Starter)

class ThreadExitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void objectsGoBeforeTheirStorage_data()
    {
        QTest::addColumn<Starter>("runInAThread");
        QTest::newRow("QThread") << Starter([](void (*work)()) {
            std::unique_ptr<QThread> thread(QThread::create(work));
            thread->start();
            thread->wait();
        });
        QTest::newRow("std::thread") << Starter([](void (*work)()) { std::thread(work).join(); });
        QTest::newRow("thread pool") << Starter([](void (*work)()) {
            QThreadPool pool;
            pool.start(work);
        });
    }
    void objectsGoBeforeTheirStorage()
    {
        QFETCH(Starter, runInAThread);
        g_seen = -1;
        runInAThread(writeAndWitness);
        // A QThread counts as finished just before its thread's last clean-up on some systems.
        QTRY_COMPARE(g_seen.load(), 42);
    }
};

QTEST_MAIN(ThreadExitTest)
#include "tst_threadexit.moc"
