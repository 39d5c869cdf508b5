// The student list page with 10,000 students (times --scale) served by the loopback server: the
// time from the answer's last byte to the first painted frame of cards, one search keystroke,
// five keystrokes typed together, one scroll step, the longest block of the UI thread in each,
// and the memory the list adds at its peak. The same steps at today's size run first in the
// same process, and both are printed side by side. Prints the figures; asserts nothing.
// Goals: no block over 50 ms and 500 ms of UI-thread CPU to show; 16 ms per keystroke and per
// scroll frame.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include <string>

#include "Activity/ShowAllStudentsPage.h"
#include "BenchSupport.h"
#include "Component/ListBody.h"
#include "Component/SearchBox.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "TestApp.h"

namespace {

constexpr int TodaysCount = 10000;
constexpr int ScrollSteps = 100;

QByteArray studentsAnswer(int count)
{
    const char *names[] = {"سارا", "علی", "مریم", "رضا", "زهرا", "Hossein", "Neda"};
    const char *lastNames[] = {"رضایی", "محمدی", "کریمی", "حسینی", "Ahmadi"};
    Json answer = Json::array();
    for (int i = 0; i < count; ++i) {
        answer.push_back({{"studentId", i + 1},
                          {"instituteBranchId", 2},
                          {"name", names[i % 7]},
                          {"lastName", lastNames[i % 5]},
                          {"userName", "student" + std::to_string(i)},
                          {"password", "x"},
                          {"mobile", "09120000000"},
                          {"codePosti", "1234567890"},
                          {"address", "تهران، خیابان انقلاب"},
                          {"createDate", "2024-05-01T10:20:30.123Z"},
                          {"updateDate", "2024-05-02T08:00:00"},
                          {"code", 1},
                          {"codemeli", "0012345678"}});
    }
    return JsonText::dump(answer);
}

void type(QLineEdit *field, const QString &text)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(field, &key);
}

Bench::Figures run(int scale)
{
    const int count = TodaysCount * scale;
    const QByteArray bytes = studentsAnswer(count);
    FakeServer server;
    Addresses::setBaseUrlForTests(server.baseUrl());
    server.on("GET", "/api/Students/Filter", FakeResponse::held(bytes, bytes.size() - 1, true, "application/json"));
    TestApp app(QSize(1000, 700));
    app.credentials().values["access_token"] = "bench-token";
    app.preferences().values = {{"isLogin", "true"}};
    app.setPage(new QWidget);
    QWidget *window = app.window();
    Bench::runLoopFor(0);

    Bench::Memory memory;
    memory.begin();
    QPointer<ShowAllStudentsPage> page = new ShowAllStudentsPage(2, 1);
    app.navigator()->push(page);
    for (int waited = 0; waited < 30000 && server.requestCount() < 1; waited += 200)
        Bench::runLoopFor(200);
    Bench::runLoopFor(300);

    Bench::Clock clock;
    Bench::BlockProbe probe;
    auto *body = page->findChild<ListBody *>();
    probe.start();
    clock.start();
    server.releaseHeld();
    const bool arrived = Bench::waitForFrame(
        window, [&] { return page && !page->isLoading() && !body->cards().empty(); }, 120000);
    const Bench::Lap shown = clock.lap();
    probe.stop();
    const double showBlock = probe.longestMs;
    const double showBlockCpu = probe.cpuInLongestMs;
    Bench::runLoopFor(0);
    const double peak = memory.peakMiB();
    if (!arrived || !page || page->students().size() != count) {
        std::printf("bench_lists: the %d students never showed\n", count);
        return {};
    }

    QLineEdit *field = page->findChild<SearchBox *>()->lineEdit();
    field->setFocus();
    const auto keystroke = [&](const std::function<void()> &typing, Bench::Lap &lap, double &block) {
        probe.start();
        clock.start();
        typing();
        Bench::waitForFrame(window);
        Bench::runLoopFor(0);
        lap = clock.lap();
        probe.stop();
        block = probe.longestMs;
    };
    Bench::Lap search;
    double searchBlock = 0;
    field->setText(QStringLiteral("student1"));
    Q_EMIT field->textEdited(field->text());
    Bench::runLoopFor(0);
    keystroke([&] { type(field, QStringLiteral("2")); }, search, searchBlock);
    const int hits = int(page->shownStudents().size());
    field->clear();
    Q_EMIT field->textEdited(QString());
    Bench::runLoopFor(0);

    // Five keys that reach the window in one turn of its event loop, as when typed while it
    // was busy.
    Bench::Lap burst;
    double burstBlock = 0;
    keystroke(
        [&] {
            for (const char *key : {"s", "t", "u", "d", "e"})
                QApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                                             QString::fromLatin1(key)));
        },
        burst, burstBlock);
    const int burstHits = int(page->shownStudents().size());
    field->clear();
    Q_EMIT field->textEdited(QString());
    Bench::runLoopFor(0);

    Bench::Laps scroll;
    QScrollBar *bar = body->scrollArea()->verticalScrollBar();
    probe.start();
    for (int i = 0; i < ScrollSteps; ++i) {
        clock.start();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        window->repaint();
        scroll.all.push_back(clock.lap());
        Bench::runLoopFor(0);
    }
    probe.stop();
    const double scrollBlock = probe.longestMs;

    std::printf("bench_lists %dx: %d students, answer %lld bytes, %d cards built; \"student12\" %d hits, "
                "\"stude\" %d hits\n",
                scale, count, qint64(bytes.size()), int(body->cards().size()), hits, burstHits);
    Bench::Figures figures;
    Bench::addLap(figures, "answer to first painted frame", shown, 500);
    Bench::add(figures, "  longest UI block in it", showBlock, 50);
    Bench::add(figures, "  UI cpu in that block", showBlockCpu, 50);
    Bench::addLap(figures, "search keystroke", search, 16);
    Bench::add(figures, "  longest UI block in it", searchBlock, 16);
    Bench::addLap(figures, "five keystrokes in one turn", burst, 16);
    Bench::add(figures, "  longest UI block in it", burstBlock, 16);
    Bench::add(figures, "scroll step, mean ui cpu", scroll.mean().cpu, 16);
    Bench::add(figures, "scroll step, worst ui cpu", scroll.worst().cpu, 16);
    Bench::add(figures, "  longest UI block while scrolling", scrollBlock, 16);
    Bench::add(figures, "peak memory added", peak, 0, "MiB");
    app.navigator()->pop();
    Bench::runLoopFor(0);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    return Bench::runScaled("bench_lists", argc, argv, run);
}
