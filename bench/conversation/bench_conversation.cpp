// Prints what a long conversation costs: a first page of 1,000 mixed messages to the laid-out
// list, a painted scroll to the end, a reload merge (the same answer, then one new message),
// three older pages, and the memory it took, beside 1,000 bare labels as a floor.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QScrollArea>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "FakeServer.h"
#include "MemoryStores.h"
#include "MyApp.h"

#include "Chat/ChatConversationPage.h"
#include "Chat/MessageList.h"
#include "Component/CircularProgress.h"
#include "Platform/AppFonts.h"
#include "Platform/Navigator.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "TestAppMetadata.h"

using namespace std::chrono_literals;

namespace {

Json mixedMessages(qint64 from, qint64 to)
{
    static const char *texts[] = {"سلام", "فایل جلسه را فرستادم، لطفاً تا فردا بخوانید.",
                                  "کلاس فردا ساعت چهار برگزار می‌شود و تمرین‌های صفحه ۱۲ تا ۱۵ را همراه بیاورید؛ "
                                  "اگر سؤالی بود همین‌جا بپرسید تا پیش از کلاس پاسخ بدهم.",
                                  "باشه", "ممنون استاد"};
    Json items = Json::array();
    for (qint64 id = from; id <= to; ++id) {
        Json item = {{"messageId", id},
                     {"isMine", id % 3 == 0},
                     {"senderName", "سارا کریمی"},
                     {"text", texts[id % 5]},
                     {"sentAt", "2024-10-01T10:00:00"}};
        if (id % 25 == 0)
            item["attachment"] = {{"fileName", "جزوه.pdf"}, {"contentType", id % 50 == 0 ? "audio/wav" : "application/pdf"},
                                  {"size", 120000}, {"downloadPath", "/api/chat/attachments/1"}};
        items.push_back(item);
    }
    return items;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double ms(qint64 ns) { return ns / 1e6; }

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

    struct Shared {
        std::mutex mutex;
        Json newest;
    };
    auto shared = std::make_shared<Shared>();
    shared->newest = mixedMessages(2001, 3000);
    FakeServer server;
    Addresses::setBaseUrlForTests(server.baseUrl());
    server.onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/direct/teacher/1/messages")),
                   [shared](const FakeRequest &r) {
                       if (r.hasQuery(QStringLiteral("beforeId"))) {
                           const qint64 before = r.queryValue(QStringLiteral("beforeId")).toLongLong();
                           return FakeResponse::json({{"items", mixedMessages(before - 300, before - 1)}});
                       }
                       std::lock_guard lock(shared->mutex);
                       return FakeResponse::json({{"items", shared->newest}});
                   });

    const long baseKb = currentKb();
    MyApp window;
    window.resize(1000, 760);
    window.show();
    auto *opener = new QWidget;
    window.navigator()->pushAndRemoveUntil(opener);
    waitUntil([&] { return window.navigator()->topPage() == opener; });

    ChatConversationPage::setTimingForTests(1h, 1s);
    ChatConversationPage::Inputs inputs;
    inputs.recipientType = QStringLiteral("teacher");
    inputs.recipientId = 1;
    inputs.title = QStringLiteral("گفتگو");

    QElapsedTimer timer;
    timer.start();
    auto *page = new ChatConversationPage(inputs);
    window.navigator()->push(page);
    if (!waitUntil([&] { return page->messages().size() == 1000 && page->messageList()->isVisible(); })) {
        std::printf("conversation: the first page never arrived\n");
        return 1;
    }
    page->messageList()->maximum();
    const qint64 firstNs = timer.nsecsElapsed();
    window.grab();
    const qint64 paintedNs = timer.nsecsElapsed();

    timer.restart();
    page->messageList()->jumpTo(page->messageList()->maximum());
    window.grab();
    const qint64 scrollNs = timer.nsecsElapsed();

    timer.restart();
    QCoro::Task<> same = page->load(true);
    waitUntil([&] { return !page->loadInFlight(); });
    const qint64 sameNs = timer.nsecsElapsed();
    {
        std::lock_guard lock(shared->mutex);
        shared->newest = mixedMessages(2002, 3001);
    }
    timer.restart();
    QCoro::Task<> more = page->load(true);
    waitUntil([&] { return !page->loadInFlight() && page->messages().size() == 1001; });
    const qint64 oneNewNs = timer.nsecsElapsed();

    timer.restart();
    for (int i = 0; i < 3; ++i) {
        const qsizetype before = page->messages().size();
        QCoro::Task<> older = page->older();
        waitUntil([&] { return !page->loadingOlder() && page->messages().size() > before; });
    }
    window.grab();
    const qint64 olderNs = timer.nsecsElapsed();
    const long pageKb = currentKb();

    std::printf("conversation: 1000 messages laid out in %.1f ms, painted at %.1f ms; %d bubbles built\n",
                ms(firstNs), ms(paintedNs), int(page->messageList()->builtBubbles().size()));
    std::printf("conversation: painted scroll to the end %.1f ms\n", ms(scrollNs));
    std::printf("conversation: reload merge, same answer %.1f ms (request included), one new message %.1f ms\n",
                ms(sameNs), ms(oneNewNs));
    std::printf("conversation: three older pages (900 messages) %.1f ms, %d shown\n", ms(olderNs),
                int(page->messages().size()));

    // The floor: 1000 bare labels in a scroll area, laid out and painted.
    timer.restart();
    auto *floorPage = new QScrollArea;
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    const Json floorMessages = mixedMessages(1, 1000);
    for (const Json &message : floorMessages) {
        auto *label = new QLabel(QString::fromStdString(message["text"].get<std::string>()));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    floorPage->setWidget(column);
    floorPage->setWidgetResizable(true);
    window.navigator()->push(floorPage);
    waitUntil([&] { return floorPage->isVisible(); });
    layout->activate();
    window.grab();
    const qint64 floorNs = timer.nsecsElapsed();
    std::printf("floor: 1000 bare QLabels laid out and painted in %.1f ms\n", ms(floorNs));

    std::printf("memory: %ld kB before the window, %ld kB with the conversation of %d messages, peak %ld kB, "
                "%ld kB at the end\n",
                baseKb, pageKb, int(page->messages().size()), peakKb(), currentKb());
    return 0;
}
