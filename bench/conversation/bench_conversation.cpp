// Prints what a long conversation costs the window, as time on the user-interface thread (the
// thread's own CPU time, while it waits for answers without spinning) and as wall time, request
// included: a first page of 1,000 mixed messages to its first paint, older pages of 300 until
// 5,000 messages (times --scale) are loaded, a poll merging the newest page of 300 with them
// (nothing new, then one new message), a window resize with them, a bubble resized in view,
// the longest block of the UI thread with the UI thread's time in it, the memory per loaded
// message and what a run of polls leaves behind. Each step that can run again runs several
// times; the median is printed, and for the older pages the worst one as well. Today's size
// runs first in the same process; both are printed side by side. A step that never ends within
// its time is a failure: the bench then exits non-zero instead of printing what it could not
// measure.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <mutex>

#include "TuningScope.h"
#include "BenchSupport.h"
#include "FakeServer.h"
#include "MemoryStores.h"
#include "MyApp.h"

#include "Chat/ChatConversationPage.h"
#include "Chat/MessageList.h"
#include "Message/CircularProgress.h"
#include "Platform/AppFonts.h"
#include "Platform/Navigator.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "TestAppMetadata.h"

using namespace std::chrono_literals;

namespace {

Json mixedMessages(qint64 from, qint64 to)
{
    static const char *texts[] = {
        "سلام", "فایل جلسه را فرستادم، لطفاً تا فردا بخوانید.",
        // One long message, written on two lines.
        ("کلاس فردا ساعت چهار برگزار می‌شود و تمرین‌های صفحه ۱۲ تا ۱۵ را همراه بیاورید؛ "
         "اگر سؤالی بود همین‌جا بپرسید تا پیش از کلاس پاسخ بدهم."),
        "باشه", "ممنون استاد"};
    static const char *names[] = {"سارا کریمی", "علی رضایی", "مریم احمدی", "حسین موسوی"};
    Json items = Json::array();
    for (qint64 id = from; id <= to; ++id) {
        // A minute apart, so that no two times read alike within a day.
        const QDateTime sent = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(60 * (id % 200000));
        Json item = {{"messageId", id},
                     {"isMine", id % 3 == 0},
                     {"senderName", names[id % 4]},
                     {"text", texts[id % 5]},
                     {"sentAt", sent.toString(Qt::ISODate).toStdString()}};
        if (id % 25 == 0)
            item["attachment"] = {{"fileName", "جزوه.pdf"},
                                  {"contentType", id % 50 == 0 ? "audio/wav" : "application/pdf"},
                                  {"size", 120000},
                                  {"downloadPath", "/api/chat/attachments/1"}};
        items.push_back(item);
    }
    return items;
}

qint64 threadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The UI thread's time and the wall time of one step.
struct Measure {
    qint64 cpu = 0;
    qint64 wall = 0;
};

class Stopwatch
{
public:
    Stopwatch() : _cpu(threadNs()) { _wall.start(); }
    Measure read() const { return {threadNs() - _cpu, _wall.nsecsElapsed()}; }

private:
    qint64 _cpu;
    QElapsedTimer _wall;
};

double ms(qint64 ns)
{
    return ns / 1e6;
}

double medianCpu(std::vector<Measure> runs)
{
    std::vector<qint64> values;
    for (const Measure &run : runs)
        values.push_back(run.cpu);
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : ms(values[values.size() / 2]);
}

// The median of the runs (beside the first and the fastest), UI thread and wall.
void print(const char *what, std::vector<Measure> runs, double goal)
{
    const auto median = [&runs](qint64 Measure::*field) {
        std::vector<qint64> values;
        for (const Measure &run : runs)
            values.push_back(run.*field);
        std::sort(values.begin(), values.end());
        return std::pair(values[values.size() / 2], values.front());
    };
    const auto [cpu, fastestCpu] = median(&Measure::cpu);
    const auto [wall, fastestWall] = median(&Measure::wall);
    std::printf("conversation: %-50s UI thread %6.1f ms (goal <= %3.0f ms; first run %6.1f, fastest %6.1f)"
                "  wall %6.1f ms (fastest %6.1f), %d run(s)\n",
                what, ms(cpu), goal, ms(runs.front().cpu), ms(fastestCpu), ms(wall), ms(fastestWall), int(runs.size()));
}

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long currentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Why a step could not be measured; the bench then prints it and ends with a failure.
Bench::Figures cannotMeasure(const char *why)
{
    std::printf("conversation: cannot measure: %s\n", why);
    return {};
}

// Polls of the conversation on show: each brings the newest page and is timed to the painted
// end, with the longest block of the UI thread over all of them.
struct Poller {
    MyApp *window = nullptr;
    ChatConversationPage *page = nullptr;
    Bench::BlockProbe *probe = nullptr;
    double block = 0;
    double blockCpu = 0;

    // Nothing when the poll never ended.
    QCoro::Task<std::optional<Measure>> poll()
    {
        MessageList *list = page->messageList();
        probe->start();
        Stopwatch step;
        const QCoro::Task<> loading = page->load(true);
        const std::function<bool()> ended = [this, list] {
            return !page->state().loadInFlight() && list->isVisible() && list->offset() == list->maximum() &&
                   !list->building();
        };
        const bool done = co_await Bench::until(ended);
        if (!done)
            co_return std::nullopt;
        window->repaint();
        const Measure took = step.read();
        probe->stop();
        if (probe->longestMs > block) {
            block = probe->longestMs;
            blockCpu = probe->cpuInLongestMs;
        }
        co_return took;
    }
};

QCoro::Task<Bench::Figures> run(int scale)
{
    const int loadedGoal = 5000 * scale;
    // Every id a run pages back to stays positive, whatever the scale.
    const qint64 Newest = 10000 + 5000LL * scale;
    Bench::Figures figures;
    Bench::BlockProbe probe;

    struct Shared {
        std::mutex mutex;
        QByteArray newest;
    };
    auto shared = std::make_shared<Shared>();
    const auto serve = [shared](const Json &items) {
        const QByteArray body = QByteArray::fromStdString(Json({{"items", items}}).dump());
        std::lock_guard lock(shared->mutex);
        shared->newest = body;
    };
    serve(mixedMessages(Newest - 999, Newest));
    FakeServer server;
    Addresses::setBaseUrlForTests(server.baseUrl());
    server.onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/direct/teacher/1/messages")),
                   [shared](const FakeRequest &r) {
                       if (r.hasQuery(QStringLiteral("beforeId"))) {
                           const qint64 before = r.queryValue(QStringLiteral("beforeId")).toLongLong();
                           return FakeResponse::json({{"items", mixedMessages(before - 300, before - 1)}});
                       }
                       std::lock_guard lock(shared->mutex);
                       return FakeResponse::bytes(shared->newest, 200, "application/json");
                   });

    const long baseKb = currentKb();
    MyApp window;
    window.resize(1000, 760);
    window.show();
    auto *opener = new QWidget;
    window.navigator()->pushAndRemoveUntil(opener);
    const std::function<bool()> openerOnTop = [&] { return window.navigator()->topPage() == opener; };
    const bool openerShown = co_await Bench::until(openerOnTop);
    if (!openerShown)
        co_return cannotMeasure("the window never showed its first page");

    TuningScope tuning;
    tuning->chatPollInterval = 1h;
    tuning->chatRecordTick = 1s;
    ChatConversationPage::Inputs inputs;
    inputs.recipientType = QStringLiteral("teacher");
    inputs.recipientId = 1;
    inputs.title = QStringLiteral("گفتگو");

    // The first page: from the push (the request is sent at once) to the painted end; three
    // pages one after the other, the last one kept for what follows.
    ChatConversationPage *page = nullptr;
    MessageList *list = nullptr;
    const auto atEnd = [&] { return list->isVisible() && list->offset() == list->maximum(); };
    const std::function<bool()> built = [&] { return !list->building(); };
    const std::function<bool()> endBuilt = [&] { return atEnd() && !list->building(); };
    const std::function<bool()> firstArrived = [&] {
        return page->state().messages().size() == 1000 && atEnd() && !list->building();
    };
    std::vector<Measure> firsts;
    for (int run = 0; run < 3; ++run) {
        if (page) {
            window.navigator()->pop();
            const bool closed = co_await Bench::until(openerOnTop);
            if (!closed)
                co_return cannotMeasure("the conversation never closed");
        }
        Stopwatch first;
        page = new ChatConversationPage(inputs);
        window.navigator()->push(page);
        list = page->messageList();
        const bool arrived = co_await Bench::until(firstArrived);
        if (!arrived)
            co_return cannotMeasure("the first page never arrived");
        window.repaint();
        firsts.push_back(first.read());
    }
    print("1000 messages, answer to first paint", firsts, 100);
    Bench::add(figures, "first page of 1000 to first paint, median ui cpu", medianCpu(firsts), 100);
    std::printf("conversation: %d bubbles built\n", int(list->builtBubbles().size()));
    const long firstKb = currentKb();
    const qsizetype firstCount = page->state().messages().size();

    // Older pages, read at the top as a user paging back does, until `loadedGoal` are loaded:
    // from the click to the paint once the list has built what stands around the view.
    std::vector<Measure> olderPages;
    double olderBlock = 0;
    double olderBlockCpu = 0;
    while (page->state().messages().size() < loadedGoal) {
        list->jumpTo(0);
        const bool topBuilt = co_await Bench::until(built);
        if (!topBuilt)
            co_return cannotMeasure("the top of the conversation was never built");
        window.repaint();
        const qsizetype before = page->state().messages().size();
        probe.start();
        Stopwatch step;
        const QCoro::Task<> paging = page->older();
        const std::function<bool()> olderArrived = [&] {
            return !page->state().loadingOlder() && page->state().messages().size() > before && !list->building();
        };
        const bool older = co_await Bench::until(olderArrived);
        if (!older)
            co_return cannotMeasure("an older page never arrived");
        window.repaint();
        olderPages.push_back(step.read());
        probe.stop();
        if (probe.longestMs > olderBlock) {
            olderBlock = probe.longestMs;
            olderBlockCpu = probe.cpuInLongestMs;
        }
    }
    const long pagedKb = currentKb();
    const qsizetype paged = page->state().messages().size();
    qint64 olderTotal = 0;
    Measure olderWorst;
    for (const Measure &one : olderPages) {
        olderTotal += one.cpu;
        if (one.cpu > olderWorst.cpu)
            olderWorst = one;
    }
    print("older pages of 300, each", olderPages, 16);
    std::printf("conversation: %-50s UI thread %6.1f ms (goal <= %3.0f ms)  wall %6.1f ms\n",
                "older page of 300, worst", ms(olderWorst.cpu), 16.0, ms(olderWorst.wall));
    std::printf("conversation: %-50s %6.1f ms, UI thread %6.1f ms of it (goal <= %3.0f ms)\n",
                "longest UI block while paging back", olderBlock, olderBlockCpu, 16.0);
    Bench::add(figures, "older page of 300, median ui cpu", medianCpu(olderPages), 16);
    Bench::add(figures, "older page of 300, worst ui cpu", ms(olderWorst.cpu), 16);
    Bench::add(figures, "older page of 300, worst page's wall", ms(olderWorst.wall));
    Bench::add(figures, "older pages, ui cpu in all", ms(olderTotal));
    Bench::add(figures, "  longest UI block while paging back", olderBlock, 16);
    Bench::add(figures, "  ui cpu in that block", olderBlockCpu, 16);

    list->jumpTo(list->maximum());
    const bool endShown = co_await Bench::until(endBuilt);
    if (!endShown)
        co_return cannotMeasure("the end of the conversation was never built");
    window.repaint();

    // A poll brings the newest page of a direct conversation, 300 messages.
    Poller poller{.window = &window, .page = page, .probe = &probe};
    char what[120];
    serve(mixedMessages(Newest - 299, Newest));
    std::vector<Measure> same;
    for (int run = 0; run < 5; ++run) {
        const std::optional<Measure> took = co_await poller.poll();
        if (!took)
            co_return cannotMeasure("a poll never ended");
        same.push_back(*took);
    }
    std::snprintf(what, sizeof what, "poll merge, nothing new, %d loaded", int(page->state().messages().size()));
    print(what, same, 5);
    Bench::add(figures, "poll, nothing new, median ui cpu", medianCpu(same), 5);
    Bench::add(figures, "poll, nothing new, first ui cpu", ms(same.front().cpu), 5);
    std::vector<Measure> oneNew;
    for (int run = 1; run <= 5; ++run) {
        serve(mixedMessages(Newest - 299 + run, Newest + run));
        const std::optional<Measure> took = co_await poller.poll();
        if (!took)
            co_return cannotMeasure("a poll with a new message never ended");
        oneNew.push_back(*took);
    }
    std::snprintf(what, sizeof what, "poll merge, one new message, %d loaded", int(page->state().messages().size()));
    print(what, oneNew, 10);
    Bench::add(figures, "poll, one new message, median ui cpu", medianCpu(oneNew), 10);
    Bench::add(figures, "  longest UI block over the polls", poller.block, 10);
    Bench::add(figures, "  ui cpu in that block", poller.blockCpu, 10);

    // A narrower window makes every bubble narrower; the wider one makes them wide again.
    std::vector<Measure> narrower;
    std::vector<Measure> wider;
    for (int run = 0; run < 3; ++run) {
        for (const int width : {480, 1000}) {
            Stopwatch step;
            window.resize(width, 760);
            const std::function<bool()> resized = [&] {
                return list->window()->width() == width && atEnd() && !list->building();
            };
            const bool endAgain = co_await Bench::until(resized);
            if (!endAgain)
                co_return cannotMeasure("the resized window never showed the end");
            window.repaint();
            (width == 480 ? narrower : wider).push_back(step.read());
        }
    }
    std::snprintf(what, sizeof what, "window made 480 px wide, %d loaded", int(page->state().messages().size()));
    print(what, narrower, 50);
    Bench::add(figures, "window made 480 px wide, median ui cpu", medianCpu(narrower), 50);
    std::snprintf(what, sizeof what, "window made 1000 px wide again, %d loaded", int(page->state().messages().size()));
    print(what, wider, 50);
    Bench::add(figures, "window made 1000 px wide again, median ui cpu", medianCpu(wider), 50);

    // A bubble whose content changes its height (a voice note shows its seek row) asks the list
    // to place it anew, read in the middle of what is loaded: the list's share of that.
    list->jumpTo(list->maximum() / 2);
    const bool middleBuilt = co_await Bench::until(built);
    if (!middleBuilt)
        co_return cannotMeasure("the middle of the conversation was never built");
    window.repaint();
    std::vector<Measure> bubbleResized;
    for (int run = 0; run < 5; ++run) {
        const std::optional<std::pair<qint64, int>> seen = list->firstVisible();
        MessageBubble *bubble = seen ? list->bubble(seen->first) : nullptr;
        if (!bubble)
            co_return cannotMeasure("no bubble stood in view");
        Stopwatch step;
        Q_EMIT bubble->resized();
        const bool neighboursBuilt = co_await Bench::until(built);
        if (!neighboursBuilt)
            co_return cannotMeasure("a resized bubble's neighbours were never built");
        window.repaint();
        bubbleResized.push_back(step.read());
    }
    std::snprintf(what, sizeof what, "a bubble resized in view, %d loaded", int(page->state().messages().size()));
    print(what, bubbleResized, 16);
    Bench::add(figures, "a bubble resized in view, median ui cpu", medianCpu(bubbleResized), 16);
    list->jumpTo(list->maximum());
    const bool endBuiltAgain = co_await Bench::until(endBuilt);
    if (!endBuiltAgain)
        co_return cannotMeasure("the end of the conversation was never built");
    window.repaint();

    // What polls with nothing new leave behind: resident memory before and after a run of them.
    serve(mixedMessages(Newest - 299 + 5, Newest + 5));
    for (int run = 0; run < 20; ++run) {
        const std::optional<Measure> took = co_await poller.poll();
        if (!took)
            co_return cannotMeasure("a poll never ended");
    }
    server.clearRequests();
    constexpr int Polls = 300;
    const long beforePolls = currentKb();
    for (int run = 0; run < Polls; ++run) {
        const std::optional<Measure> took = co_await poller.poll();
        if (!took)
            co_return cannotMeasure("a poll never ended");
        server.clearRequests(); // the loopback server's own record of them is not the client's
    }
    const long afterPolls = currentKb();
    Bench::add(figures, "resident memory kept per poll", double(afterPolls - beforePolls) * 1024.0 / Polls, 0, "B");

    const long withConversation = currentKb();
    std::printf("memory: %ld kB before the window, %ld kB with the conversation of %d messages, peak %ld kB\n", baseKb,
                withConversation, int(page->state().messages().size()), peakKb());
    Bench::add(figures, "resident memory per message paged back",
               double(pagedKb - firstKb) * 1024.0 / double(paged - firstCount), 1024, "B");
    window.navigator()->pop();
    const bool closedAtLast = co_await Bench::until(openerOnTop);
    if (!closedAtLast)
        co_return cannotMeasure("the conversation never closed");
    co_return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    CircularProgress::setAnimationsEnabled(false);
    MessageList::setAnimationsEnabled(false);
    AppFonts::registerFonts();
    const InstalledStores stores = installMemoryStores();
    stores.credentials->values[AccessTokenKey] = QStringLiteral("bench-token");
    TestAppMetadata::prepareForWindow();
    return Bench::runScaled("bench_conversation", argc, argv, run);
}
