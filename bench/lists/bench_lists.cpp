// The student list with 10,000 students (times --scale), as a user meets it: the server on
// loopback sends the answer as it makes it, and the clock runs from the click that opens the
// list to the first painted frame of its cards. Then a Persian letter typed right after that
// paint (the list's search texts may still be in the making), five Persian letters typed one
// by one, a Latin keystroke, five keys that reach the window in one turn, and scroll steps; each
// keystroke is timed to the frame that paints its hits, and every hit count is checked against a
// plain scan of the records. For each: wall, UI-thread CPU, the longest block of the UI thread
// and the UI CPU in it. Today's size runs first in the same process; both are printed side by
// side. Exits non-zero when a step cannot be measured.
// Goals: no UI block over 16 ms (50 ms at 30x) while the answer arrives and is shown; 150 ms of
// UI CPU from the click to the first paint at 10x; 16 ms per keystroke and scroll frame.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <string>

#include "Activity/ShowAllStudentsPage.h"
#include "BenchSupport.h"
#include "Component/ListBody.h"
#include "Component/SearchBox.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "TestApp.h"

namespace {

constexpr const char *Name = "bench_lists";
constexpr int TodaysCount = 10000;
constexpr int ScrollSteps = 100;

const char *const Names[] = {"سارا", "علی", "مریم", "رضا", "زهرا", "Hossein", "Neda"};
const char *const LastNames[] = {"رضایی", "محمدی", "کریمی", "حسینی", "Ahmadi"};

std::string userName(int i)
{
    return "student" + std::to_string(i);
}

QByteArray studentsAnswer(int count)
{
    Json answer = Json::array();
    for (int i = 0; i < count; ++i) {
        answer.push_back({{"studentId", i + 1},
                          {"instituteBranchId", 2},
                          {"name", Names[i % 7]},
                          {"lastName", LastNames[i % 5]},
                          {"userName", userName(i)},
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

// What the list must find for `needle` (trimmed, lower-case): a plain scan of the records'
// full names and user names.
qsizetype plainHits(int count, const QString &needle)
{
    qsizetype hits = 0;
    for (int i = 0; i < count; ++i) {
        const QString full =
            (QString::fromUtf8(Names[i % 7]) + QLatin1Char(' ') + QString::fromUtf8(LastNames[i % 5])).toLower();
        if (full.contains(needle) || QString::fromStdString(userName(i)).contains(needle))
            ++hits;
    }
    return hits;
}

void type(QLineEdit *field, const QString &text)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(field, &key);
}

Bench::Figures run(int scale)
{
    const int count = TodaysCount * scale;
    const double blockGoal = scale >= 30 ? 50 : 16;
    const QByteArray bytes = studentsAnswer(count);
    FakeServer server;
    Addresses::setBaseUrlForTests(server.baseUrl());
    server.on("GET", "/api/Students/Filter", FakeResponse::bytes(bytes, 200, "application/json"));
    TestApp app(QSize(1000, 700));
    app.credentials().values["access_token"] = "bench-token";
    app.preferences().values = {{"isLogin", "true"}};

    // A page with the opener, in place of the splash.
    auto *host = new QWidget;
    auto *opener = new QPushButton(QStringLiteral("هنرجویان"), host);
    (new QVBoxLayout(host))->addWidget(opener);
    QPointer<ShowAllStudentsPage> page;
    QObject::connect(opener, &QPushButton::clicked, host, [&] {
        page = new ShowAllStudentsPage(2, 1);
        app.navigator()->push(page);
    });
    app.setPage(host);
    QWidget *window = app.window();
    if (!Bench::waitForFrame(window, {}, 30000))
        return Bench::cannotMeasure(Name, "the window never painted");
    Bench::runLoopFor(0);

    Bench::Memory memory;
    memory.begin();
    Bench::Clock clock;
    Bench::BlockProbe probe;
    const auto body = [&] { return page ? page->findChild<ListBody *>() : nullptr; };
    probe.start();
    clock.start();
    opener->click();
    const bool arrived = Bench::waitForFrame(
        window, [&] { return page && !page->isLoading() && body() && !body()->cards().empty(); }, 300000);
    const Bench::Lap shown = clock.lap();
    probe.stop();
    const double showBlock = probe.longestMs, showBlockCpu = probe.cpuInLongestMs;
    if (!arrived || !page || page->students().size() != count)
        return Bench::cannotMeasure(Name, "the " + std::to_string(count) + " students never showed");

    QLineEdit *field = page->findChild<SearchBox *>()->lineEdit();
    field->setFocus();
    bool measured = true;
    // From the typing to the frame that paints the hits of what the box holds then.
    const auto keystroke = [&](const std::function<void()> &typing, qsizetype hits, Bench::Lap &lap, double &block,
                               double &blockCpu) {
        probe.start();
        clock.start();
        typing();
        measured = Bench::waitForFrame(
                       window, [&] { return page && body()->count() == hits && page->isSearching(); }, 60000) &&
                   measured;
        lap = clock.lap();
        probe.stop();
        block = probe.longestMs;
        blockCpu = probe.cpuInLongestMs;
        Bench::runLoopFor(0);
    };
    const auto clearField = [&] {
        field->clear();
        Q_EMIT field->textEdited(QString());
        Bench::waitForFrame(window, {}, 5000);
        Bench::runLoopFor(0);
    };

    // Right after the paint: the first letter finds its hits whenever the texts are ready,
    // and the window answers meanwhile.
    const QString persian = QStringLiteral("محمدی");
    Bench::Lap first;
    double firstBlock = 0, firstBlockCpu = 0;
    keystroke([&] { type(field, persian.left(1)); }, plainHits(count, persian.left(1)), first, firstBlock,
              firstBlockCpu);
    Bench::runLoopFor(0);
    const double peak = memory.peakMiB();
    clearField();

    Bench::Laps letters;
    double lettersBlock = 0, lettersBlockCpu = 0;
    for (qsizetype typed = 1; typed <= persian.size(); ++typed) {
        Bench::Lap lap;
        double block = 0, blockCpu = 0;
        keystroke([&] { type(field, persian.mid(typed - 1, 1)); }, plainHits(count, persian.left(typed)), lap, block,
                  blockCpu);
        letters.all.push_back(lap);
        if (block > lettersBlock) {
            lettersBlock = block;
            lettersBlockCpu = blockCpu;
        }
    }
    const qsizetype persianHits = page->shownStudents().size();
    clearField();

    Bench::Lap search;
    double searchBlock = 0, searchBlockCpu = 0;
    field->setText(QStringLiteral("student1"));
    Q_EMIT field->textEdited(field->text());
    Bench::runLoopFor(0);
    keystroke([&] { type(field, QStringLiteral("2")); }, plainHits(count, QStringLiteral("student12")), search,
              searchBlock, searchBlockCpu);
    const qsizetype hits = page->shownStudents().size();
    clearField();

    // Five keys that reach the window in one turn of its event loop, as when typed while it
    // was busy.
    Bench::Lap burst;
    double burstBlock = 0, burstBlockCpu = 0;
    keystroke(
        [&] {
            for (const char *key : {"s", "t", "u", "d", "e"})
                QApplication::postEvent(
                    field, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(key)));
        },
        plainHits(count, QStringLiteral("stude")), burst, burstBlock, burstBlockCpu);
    const qsizetype burstHits = page->shownStudents().size();
    clearField();
    if (!measured)
        return Bench::cannotMeasure(Name, "a keystroke's hits were never painted, or not those of a plain scan");

    Bench::Laps scroll;
    QScrollBar *bar = body()->scrollArea()->verticalScrollBar();
    probe.start();
    for (int i = 0; i < ScrollSteps; ++i) {
        clock.start();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        window->repaint();
        scroll.all.push_back(clock.lap());
        Bench::runLoopFor(0);
    }
    probe.stop();

    std::printf("%s %dx: %d students, answer %lld bytes, %d cards built; \"%s\" %lld hits, \"student12\" %lld "
                "hits, \"stude\" %lld hits\n",
                Name, scale, count, qint64(bytes.size()), int(body()->cards().size()), persian.toUtf8().constData(),
                qint64(persianHits), qint64(hits), qint64(burstHits));
    Bench::Figures figures;
    Bench::addLap(figures, "click to first painted frame of cards", shown, scale >= 10 ? 150 : 0);
    Bench::addBlock(figures, "while the answer arrives and is shown", showBlock, showBlockCpu, blockGoal);
    Bench::addLap(figures, "first letter right after that paint, to its hits", first, 16);
    Bench::add(figures, "  longest UI block in it", firstBlock, 16);
    Bench::add(figures, "  UI cpu in that block", firstBlockCpu, 16);
    Bench::add(figures, "Persian letter typed one by one, median ui cpu", letters.median().cpu, 16);
    Bench::add(figures, "Persian letter typed one by one, worst ui cpu", letters.worst().cpu, 16);
    Bench::add(figures, "Persian letter typed one by one, worst wall", letters.worst().wall, 16);
    Bench::add(figures, "  longest UI block over the five", lettersBlock, 16);
    Bench::add(figures, "  UI cpu in that block", lettersBlockCpu, 16);
    Bench::addLap(figures, "Latin keystroke (\"student12\")", search, 16);
    Bench::add(figures, "  longest UI block in it", searchBlock, 16);
    Bench::add(figures, "  UI cpu in that block", searchBlockCpu, 16);
    Bench::addLap(figures, "five keystrokes in one turn", burst, 16);
    Bench::add(figures, "  longest UI block in it", burstBlock, 16);
    Bench::add(figures, "  UI cpu in that block", burstBlockCpu, 16);
    Bench::add(figures, "scroll step, mean ui cpu", scroll.mean().cpu, 16);
    Bench::add(figures, "scroll step, worst ui cpu", scroll.worst().cpu, 16);
    Bench::addBlock(figures, "while scrolling", probe, 16);
    Bench::add(figures, "peak memory added, to the first hits", peak, 0, "MiB");
    app.navigator()->pop();
    Bench::runLoopFor(0);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    return Bench::runScaled(Name, argc, argv, run);
}
