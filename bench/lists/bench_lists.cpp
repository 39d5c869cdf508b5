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

// One keystroke: from the typing to the frame that paints its hits.
struct Stroke {
    Bench::Lap lap;
    double block = 0;
    double blockCpu = 0;
    bool painted = false;
};

// The search box of the list on show, typed into and timed.
struct Typing {
    QWidget *window = nullptr;
    const QPointer<ShowAllStudentsPage> *page = nullptr;
    QLineEdit *field = nullptr;
    Bench::BlockProbe *probe = nullptr;
    Bench::Clock *clock = nullptr;

    ListBody *body() const { return *page ? (*page)->findChild<ListBody *>() : nullptr; }

    // From `typing` to the frame that paints `hits` hits of what the box holds then.
    QCoro::Task<Stroke> keystroke(std::function<void()> typing, qsizetype hits)
    {
        Stroke stroke;
        probe->start();
        clock->start();
        typing();
        const std::function<bool()> shown = [this, hits] {
            return *page && body()->count() == hits && (*page)->isSearching();
        };
        stroke.painted = co_await Bench::frame(window, shown, 60000);
        stroke.lap = clock->lap();
        probe->stop();
        stroke.block = probe->longestMs;
        stroke.blockCpu = probe->cpuInLongestMs;
        co_await Bench::turn();
        co_return stroke;
    }

    QCoro::Task<> clear()
    {
        field->clear();
        Q_EMIT field->textEdited(QString());
        co_await Bench::frame(window, 5000);
        co_await Bench::turn();
    }
};

QCoro::Task<Bench::Figures> run(int scale)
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
    const bool windowPainted = co_await Bench::frame(window, 30000);
    if (!windowPainted)
        co_return Bench::cannotMeasure(Name, "the window never painted");
    co_await Bench::turn();

    Bench::Memory memory;
    memory.begin();
    Bench::Clock clock;
    Bench::BlockProbe probe;
    Typing typing{.window = window, .page = &page, .probe = &probe, .clock = &clock};
    probe.start();
    clock.start();
    opener->click();
    const std::function<bool()> cardsShown = [&] {
        return page && !page->isLoading() && typing.body() && !typing.body()->cards().empty();
    };
    const bool arrived = co_await Bench::frame(window, cardsShown, 300000);
    const Bench::Lap shown = clock.lap();
    probe.stop();
    const double showBlock = probe.longestMs, showBlockCpu = probe.cpuInLongestMs;
    if (!arrived || !page || page->students().size() != count)
        co_return Bench::cannotMeasure(Name, "the " + std::to_string(count) + " students never showed");

    QLineEdit *field = page->findChild<SearchBox *>()->lineEdit();
    typing.field = field;
    field->setFocus();
    bool measured = true;

    // Right after the paint: the first letter finds its hits whenever the texts are ready,
    // and the window answers meanwhile.
    const QString persian = QStringLiteral("محمدی");
    const std::function<void()> firstLetter = [&] { type(field, persian.left(1)); };
    const Stroke first = co_await typing.keystroke(firstLetter, plainHits(count, persian.left(1)));
    measured = first.painted && measured;
    co_await Bench::turn();
    const double peak = memory.peakMiB();
    co_await typing.clear();

    Bench::Laps letters;
    double lettersBlock = 0, lettersBlockCpu = 0;
    for (qsizetype typed = 1; typed <= persian.size(); ++typed) {
        const std::function<void()> letter = [&] { type(field, persian.mid(typed - 1, 1)); };
        const Stroke stroke = co_await typing.keystroke(letter, plainHits(count, persian.left(typed)));
        measured = stroke.painted && measured;
        letters.all.push_back(stroke.lap);
        if (stroke.block > lettersBlock) {
            lettersBlock = stroke.block;
            lettersBlockCpu = stroke.blockCpu;
        }
    }
    const qsizetype persianHits = page->shownStudents().size();
    co_await typing.clear();

    field->setText(QStringLiteral("student1"));
    Q_EMIT field->textEdited(field->text());
    co_await Bench::turn();
    const std::function<void()> latin = [&] { type(field, QStringLiteral("2")); };
    const Stroke search = co_await typing.keystroke(latin, plainHits(count, QStringLiteral("student12")));
    measured = search.painted && measured;
    const qsizetype hits = page->shownStudents().size();
    co_await typing.clear();

    // Five keys that reach the window in one turn of its event loop, as when typed while it
    // was busy.
    const std::function<void()> fiveKeys = [&] {
        for (const char *key : {"s", "t", "u", "d", "e"})
            QApplication::postEvent(
                field, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(key)));
    };
    const Stroke burst = co_await typing.keystroke(fiveKeys, plainHits(count, QStringLiteral("stude")));
    measured = burst.painted && measured;
    const qsizetype burstHits = page->shownStudents().size();
    co_await typing.clear();
    if (!measured)
        co_return Bench::cannotMeasure(Name, "a keystroke's hits were never painted, or not those of a plain scan");

    Bench::Laps scroll;
    QScrollBar *bar = typing.body()->scrollArea()->verticalScrollBar();
    probe.start();
    for (int i = 0; i < ScrollSteps; ++i) {
        clock.start();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        window->repaint();
        scroll.all.push_back(clock.lap());
        co_await Bench::turn();
    }
    probe.stop();

    std::printf("%s %dx: %d students, answer %lld bytes, %d cards built; \"%s\" %lld hits, \"student12\" %lld "
                "hits, \"stude\" %lld hits\n",
                Name, scale, count, qint64(bytes.size()), int(typing.body()->cards().size()),
                persian.toUtf8().constData(), qint64(persianHits), qint64(hits), qint64(burstHits));
    Bench::Figures figures;
    Bench::addLap(figures, "click to first painted frame of cards", shown, scale >= 10 ? 150 : 0);
    Bench::addBlock(figures, "while the answer arrives and is shown", showBlock, showBlockCpu, blockGoal);
    Bench::addLap(figures, "first letter right after that paint, to its hits", first.lap, 16);
    Bench::add(figures, "  longest UI block in it", first.block, 16);
    Bench::add(figures, "  UI cpu in that block", first.blockCpu, 16);
    Bench::add(figures, "Persian letter typed one by one, median ui cpu", letters.median().cpu, 16);
    Bench::add(figures, "Persian letter typed one by one, worst ui cpu", letters.worst().cpu, 16);
    Bench::add(figures, "Persian letter typed one by one, worst wall", letters.worst().wall, 16);
    Bench::add(figures, "  longest UI block over the five", lettersBlock, 16);
    Bench::add(figures, "  UI cpu in that block", lettersBlockCpu, 16);
    Bench::addLap(figures, "Latin keystroke (\"student12\")", search.lap, 16);
    Bench::add(figures, "  longest UI block in it", search.block, 16);
    Bench::add(figures, "  UI cpu in that block", search.blockCpu, 16);
    Bench::addLap(figures, "five keystrokes in one turn", burst.lap, 16);
    Bench::add(figures, "  longest UI block in it", burst.block, 16);
    Bench::add(figures, "  UI cpu in that block", burst.blockCpu, 16);
    Bench::add(figures, "scroll step, mean ui cpu", scroll.mean().cpu, 16);
    Bench::add(figures, "scroll step, worst ui cpu", scroll.worst().cpu, 16);
    Bench::addBlock(figures, "while scrolling", probe, 16);
    Bench::add(figures, "peak memory added, to the first hits", peak, 0, "MiB");
    app.navigator()->pop();
    co_await Bench::turn();
    co_return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    return Bench::runScaled(Name, argc, argv, run);
}
