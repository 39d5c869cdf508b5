// The attendance report with 5,000 records over 500 classes (times --scale) served by the
// loopback server to the real page: the time from the answer's last byte to the first painted
// frame, a change of class, a change of day, the class drop-down opened by its key and an entry
// chosen in it by keys, a scroll step, the longest block of the UI thread
// in each, and the memory the report adds at its peak. Each step runs the event loop until its
// frame is painted and the loop is at rest. Wall time, the UI thread's CPU time and all threads'
// (the CPU times are the work itself on a shared machine). Today's size runs first in the same
// process; both are printed side by side. Exits non-zero when a step cannot be measured.
// Goals: no block over 50 ms at first paint, 16 ms per change of class or day and to open the
// drop-down.
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "Activity/AttendanceReportPage.h"
#include "BenchSupport.h"
#include "Component/ChipRow.h"
#include "Component/ExpandableSection.h"
#include "Component/ListBody.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "TestApp.h"

namespace {

constexpr int TodaysClasses = 500;
constexpr int StudentsPerClass = 5;
constexpr int SessionsPerClass = 2; // 500 × 5 × 2 = 5,000 records
constexpr int Repeats = 9;

std::string isoDay(int dayOfYear)
{
    // Days of 2024 from 1 March, as the server writes them; some carry a time part.
    static const int monthDays[] = {31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 28};
    int month = 0;
    int day = dayOfYear % 365;
    while (day >= monthDays[month]) {
        day -= monthDays[month];
        ++month;
    }
    const int year = month >= 10 ? 2025 : 2024;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, (month + 2) % 12 + 1, day + 1);
    return text;
}

QByteArray reportAnswer(int classCount)
{
    const char *names[] = {"سارا", "علی", "مریم", "رضا", "زهرا", "حسین", "ندا"};
    const char *lastNames[] = {"رضایی", "محمدی", "کریمی", "حسینی", "احمدی"};
    const char *statuses[] = {"Present", "Present", "Present", "Absent", "Late", "Unmarked"};
    Json items = Json::array();
    Json summaries = Json::array();
    Json alerts = Json::array();
    // Sessions in date order, each class's roster in turn: the server's usual order.
    for (int session = 0; session < SessionsPerClass; ++session) {
        for (int c = 0; c < classCount; ++c) {
            const std::string day = isoDay(c * 7 + session * 17);
            for (int s = 0; s < StudentsPerClass; ++s) {
                const int n = (c * StudentsPerClass + s);
                const char *status = statuses[(n + session) % 6];
                Json item = {{"classId", 100 + c},
                             {"className", "کلاس مکالمهٔ سطح " + std::to_string(c + 1)},
                             {"studentName", std::string(names[n % 7]) + " " + lastNames[n % 5]},
                             {"sessionDate", session % 3 == 0 ? day + "T16:30:00" : day},
                             {"status", status}};
                if (std::string(status) == "Late")
                    item["lateMinutes"] = 5 + n % 20;
                items.push_back(std::move(item));
            }
        }
    }
    for (int c = 0; c < classCount; ++c) {
        for (int s = 0; s < StudentsPerClass; ++s) {
            const int n = c * StudentsPerClass + s;
            const std::string name = std::string(names[n % 7]) + " " + lastNames[n % 5];
            summaries.push_back({{"classId", 100 + c},
                                 {"studentName", name},
                                 {"absentCount", n % 6},
                                 {"lateCount", n % 4},
                                 {"lateMinutes", (n % 4) * 7}});
            if (n % 6 > 3)
                alerts.push_back({{"studentName", name}, {"absentCount", n % 6}});
        }
    }
    return JsonText::dump(Json{{"items", items}, {"summaries", summaries}, {"alerts", alerts}});
}

using Bench::Clock;
using Bench::Lap;
using Bench::Laps;

// One change on the report: from the change to its frame painted and the loop at rest, with
// the longest block of the UI thread over every change, the UI CPU inside it and the change it
// came in (which one to look into).
struct Steps {
    QWidget *window = nullptr;
    Bench::BlockProbe *probe = nullptr;
    Clock *clock = nullptr;
    bool framesCame = true;
    double changeBlock = 0;
    double changeBlockCpu = 0;
    std::string changeBlockStep{};

    QCoro::Task<> step(Laps *laps, const char *what, std::function<void()> change)
    {
        probe->start();
        clock->start();
        change();
        const bool painted = co_await Bench::frame(window);
        framesCame = painted && framesCame;
        co_await Bench::turn();
        laps->all.push_back(clock->lap());
        probe->stop();
        if (probe->longestMs > changeBlock) {
            changeBlock = probe->longestMs;
            changeBlockCpu = probe->cpuInLongestMs;
            changeBlockStep = std::string(what) + " #" + std::to_string(laps->all.size());
        }
    }
};

QCoro::Task<Bench::Figures> run(int scale)
{
    const int classCount = TodaysClasses * scale;
    const QByteArray bytes = reportAnswer(classCount);

    FakeServer server;
    Addresses::setBaseUrlForTests(server.baseUrl());
    // Everything but the last byte goes out at once; the last comes when the clock starts.
    server.on("GET", AttendanceReportPage::Path, FakeResponse::held(bytes, bytes.size() - 1, true, "application/json"));
    TestApp app(QSize(1280, 800));
    app.credentials().values["access_token"] = "bench-token";
    app.preferences().values = {{"isLogin", "true"}};
    // In place of the splash, which would replace whatever stands on top of it.
    app.setPage(new QWidget);
    QWidget *window = app.window();
    co_await Bench::turn();

    Bench::Memory memory;
    memory.begin();
    QPointer<AttendanceReportPage> page = new AttendanceReportPage;
    app.navigator()->push(page);
    // The request and the bytes before the last one reach the client.
    const std::function<bool()> asked = [&server] { return server.requestCount() >= 1; };
    const bool wasAsked = co_await Bench::until(asked, 30000);
    if (!wasAsked)
        co_return Bench::cannotMeasure("bench_report", "the report was never asked for");
    co_await Bench::turn(500);

    Clock clock;
    Bench::BlockProbe probe;
    probe.start();
    clock.start();
    server.releaseHeld();
    const std::function<bool()> loaded = [&] { return !page || !page->isLoading(); };
    const bool arrived = co_await Bench::frame(window, loaded, 120000);
    const Lap shown = clock.lap();
    probe.stop();
    const double shownBlock = probe.longestMs;
    const double shownBlockCpu = probe.cpuInLongestMs;
    if (!arrived || !page)
        co_return Bench::cannotMeasure("bench_report", "the report never arrived");
    co_await Bench::turn();
    const double peakMiB = memory.peakMiB();
    if (const std::optional<QString> error = page->error())
        co_return Bench::cannotMeasure("bench_report", "the report failed: " + error->toStdString());
    auto *records = page->findChild<ListBody *>(QStringLiteral("reportRecords"));
    auto *classes = page->findChild<QComboBox *>(QStringLiteral("classFilter"));
    auto *chips = page->findChild<ChipRow *>(QStringLiteral("dateChips"));
    auto *alerts = page->findChild<ExpandableSection *>(QStringLiteral("alertsSection"));
    const int allChips = chips->count();
    const int builtCards = int(records->cards().size());

    Steps steps{.window = window, .probe = &probe, .clock = &clock};

    // The changes, each for the `i` of its loop.
    int i = 0;
    const std::function<void()> anotherClass = [&] { classes->setCurrentIndex(1 + (i * 7) % classCount); };
    const std::function<void()> allClasses = [&] { classes->setCurrentIndex(0); };
    const std::function<void()> closeAlerts = [&] { alerts->setExpanded(false); };
    const std::function<void()> anotherDay = [&] { chips->chip(1 + (i * 31) % (chips->count() - 1))->click(); };
    const std::function<void()> thirdClass = [&] { classes->setCurrentIndex(3); };
    const std::function<void()> nextDay = [&] { chips->chip(1 + i % (chips->count() - 1))->click(); };

    // A class, each time another one, and back to all of them: first under the open alerts (the
    // records below the view), then with the alerts closed and the records in view.
    Laps classChange, allAgain, classChangeClosed, allAgainClosed;
    for (i = 0; i < Repeats; ++i) {
        co_await steps.step(&classChange, "change of class", anotherClass);
        co_await steps.step(&allAgain, "back to all classes", allClasses);
    }
    co_await steps.step(&allAgain, "closing the alerts", closeAlerts);
    allAgain.all.pop_back();
    const int builtClosed = int(records->cards().size());
    for (i = 0; i < Repeats; ++i) {
        co_await steps.step(&classChangeClosed, "change of class (alerts closed)", anotherClass);
        co_await steps.step(&allAgainClosed, "back to all classes (alerts closed)", allClasses);
    }

    // A day under all classes, then a day under one class.
    Laps dayChange;
    for (i = 0; i < Repeats; ++i)
        co_await steps.step(&dayChange, "change of day (all classes)", anotherDay);
    Laps setUp;
    co_await steps.step(&setUp, "choosing a class for its days", thirdClass);
    const int classChips = chips->count();
    Laps classDayChange;
    for (i = 0; i < Repeats; ++i)
        co_await steps.step(&classDayChange, "change of day (one class)", nextDay);

    // The class drop-down opened by its key, and an entry a few below chosen by keys: from the
    // key to the list's first paint, and from the keys to the report's frame for that class.
    co_await steps.step(&setUp, "back to all classes for the drop-down", allClasses);
    classes->setFocus();
    co_await Bench::turn();
    Laps opening, choosing;
    double openBlock = 0, openBlockCpu = 0, chooseBlock = 0, chooseBlockCpu = 0;
    for (i = 0; i < Repeats; ++i) {
        const int from = classes->currentIndex();
        const int entry = std::min(classes->count() - 1, from + 1 + i);
        probe.start();
        clock.start();
        QTest::keyClick(classes, Qt::Key_F4);
        QWidget *popup = classes->view()->window();
        bool opened = popup != window && popup->isVisible();
        if (opened)
            opened = co_await Bench::frame(popup, 30000);
        opening.all.push_back(clock.lap());
        probe.stop();
        if (!opened)
            co_return Bench::cannotMeasure("bench_report", "the class drop-down never opened");
        if (probe.longestMs > openBlock) {
            openBlock = probe.longestMs;
            openBlockCpu = probe.cpuInLongestMs;
        }
        probe.start();
        clock.start();
        for (int down = from; down < entry; ++down)
            QTest::keyClick(classes->view(), Qt::Key_Down);
        QTest::keyClick(classes->view(), Qt::Key_Return);
        const std::function<bool()> taken = [&] { return !popup->isVisible() && classes->currentIndex() == entry; };
        const bool chosen = co_await Bench::frame(window, taken, 30000);
        co_await Bench::turn();
        choosing.all.push_back(clock.lap());
        probe.stop();
        if (!chosen)
            co_return Bench::cannotMeasure("bench_report", "the entry chosen by keys never showed");
        if (probe.longestMs > chooseBlock) {
            chooseBlock = probe.longestMs;
            chooseBlockCpu = probe.cpuInLongestMs;
        }
    }

    co_await steps.step(&setUp, "back to all classes for the scroll", allClasses);
    Laps scroll;
    QScrollBar *bar = records->scrollArea()->verticalScrollBar();
    const std::function<void()> scrollDown = [&] { bar->setValue(bar->value() + 3 * bar->singleStep()); };
    for (i = 0; i < 100; ++i)
        co_await steps.step(&scroll, "scroll step", scrollDown);

    std::printf("bench_report %dx: %lld records of %d classes, answer %lld bytes; %d date chips (%d for one class), "
                "%d cards built at first (%d with the alerts closed)%s\n",
                scale, qint64(page->items().size()), classCount, qint64(bytes.size()), allChips - 1, classChips - 1,
                builtCards, builtClosed, steps.framesCame ? "" : "; some step painted no frame");
    std::printf("bench_report %dx: the longest block over every change came in: %s\n", scale,
                steps.changeBlockStep.c_str());
    Bench::Figures figures;
    Bench::addLap(figures, "answer to first painted frame", shown);
    Bench::add(figures, "  longest UI block in it", shownBlock, 50);
    Bench::add(figures, "  UI cpu in that block", shownBlockCpu, 50);
    const auto medianAndWorst = [&figures](const std::string &what, const Laps &laps) {
        Bench::add(figures, what + ", median ui cpu", laps.median().cpu, 16);
        Bench::add(figures, what + ", worst ui cpu", laps.worst().cpu, 16);
    };
    medianAndWorst("change of class", classChange);
    medianAndWorst("back to all classes", allAgain);
    medianAndWorst("change of class (alerts closed)", classChangeClosed);
    medianAndWorst("back to all classes (alerts closed)", allAgainClosed);
    medianAndWorst("change of day (all classes)", dayChange);
    medianAndWorst("change of day (one class)", classDayChange);
    medianAndWorst("scroll step", scroll);
    Bench::add(figures, "class drop-down opened by its key, median wall", opening.median().wall, 16);
    Bench::add(figures, "class drop-down opened by its key, worst ui cpu", opening.worst().cpu, 16);
    Bench::add(figures, "  longest UI block in it", openBlock, 16);
    Bench::add(figures, "  UI cpu in that block", openBlockCpu, 16);
    Bench::add(figures, "an entry chosen by keys, median ui cpu", choosing.median().cpu, 16);
    Bench::add(figures, "an entry chosen by keys, worst ui cpu", choosing.worst().cpu, 16);
    Bench::add(figures, "  longest UI block in it", chooseBlock, 16);
    Bench::add(figures, "  UI cpu in that block", chooseBlockCpu, 16);
    Bench::add(figures, "longest UI block over every change", steps.changeBlock, 16);
    Bench::add(figures, "  UI cpu in that block", steps.changeBlockCpu, 16);
    Bench::add(figures, "peak memory added", peakMiB, 0, "MiB");
    app.navigator()->pop();
    co_await Bench::turn();
    co_return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    return Bench::runScaled("bench_report", argc, argv, run);
}
