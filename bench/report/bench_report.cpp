// The attendance report with 20,000 records served by the loopback server to the real page: the
// time from the answer's last byte to the first painted frame, a change of class, a change of
// day, a scroll step, and the memory the report adds at its peak. Wall time and the UI thread's
// CPU time (the second is the work itself on a shared machine). Prints; asserts nothing.
// Goals: 150 ms to show, 16 ms per change of class or day.
#include <QApplication>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "Activity/AttendanceReportPage.h"
#include "Component/ChipRow.h"
#include "Component/ListBody.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "TestApp.h"

namespace {

constexpr int Classes = 40;
constexpr int StudentsPerClass = 25;
constexpr int SessionsPerClass = 20; // 40 × 25 × 20 = 20,000 records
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

QByteArray reportAnswer()
{
    const char *names[] = {"سارا", "علی", "مریم", "رضا", "زهرا", "حسین", "ندا"};
    const char *lastNames[] = {"رضایی", "محمدی", "کریمی", "حسینی", "احمدی"};
    const char *statuses[] = {"Present", "Present", "Present", "Absent", "Late", "Unmarked"};
    Json items = Json::array();
    Json summaries = Json::array();
    Json alerts = Json::array();
    // Sessions in date order, each class's roster in turn: the server's usual order.
    for (int session = 0; session < SessionsPerClass; ++session) {
        for (int c = 0; c < Classes; ++c) {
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
    for (int c = 0; c < Classes; ++c) {
        for (int s = 0; s < StudentsPerClass; ++s) {
            const int n = c * StudentsPerClass + s;
            const std::string name = std::string(names[n % 7]) + " " + lastNames[n % 5];
            summaries.push_back({{"classId", 100 + c}, {"studentName", name}, {"absentCount", n % 6},
                                 {"lateCount", n % 4}, {"lateMinutes", (n % 4) * 7}});
            if (n % 6 > 3)
                alerts.push_back({{"studentName", name}, {"absentCount", n % 6}});
        }
    }
    return JsonText::dump(Json{{"items", items}, {"summaries", summaries}, {"alerts", alerts}});
}

long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Lap {
    double wall = 0;
    double cpu = 0;
};

struct Clock {
    QElapsedTimer wall;
    double cpuStart = 0;
    static double cpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }
    void start()
    {
        cpuStart = cpuMs();
        wall.start();
    }
    Lap lap() const { return {wall.nsecsElapsed() / 1e6, cpuMs() - cpuStart}; }
};

struct Laps {
    std::vector<Lap> all;
    static double medianOf(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    Lap median() const
    {
        std::vector<double> wall, cpu;
        for (const Lap &lap : all) {
            wall.push_back(lap.wall);
            cpu.push_back(lap.cpu);
        }
        return {medianOf(wall), medianOf(cpu)};
    }
    Lap worst() const
    {
        Lap most;
        for (const Lap &lap : all) {
            most.wall = std::max(most.wall, lap.wall);
            most.cpu = std::max(most.cpu, lap.cpu);
        }
        return most;
    }
};

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 120000)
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

// Lets the cards a step dropped go, as the event loop does between frames.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void printRow(const char *what, Lap lap, double goal)
{
    std::printf("  %-40s %9.2f ms (cpu %9.2f)   goal %3.0f ms%s\n", what, lap.wall, lap.cpu, goal,
                lap.cpu <= goal ? "" : "   (over)");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const QByteArray bytes = reportAnswer();

    FakeServer server;
    Addresses::setBaseUrlForTests(server.baseUrl());
    // Everything but the last byte goes out at once; the last comes when the clock starts.
    server.on("GET", AttendanceReportPage::Path,
              FakeResponse::held(bytes, bytes.size() - 1, true, "application/json"));
    TestApp app(QSize(1280, 800));
    app.credentials().values["access_token"] = "bench-token";
    app.preferences().values = {{"isLogin", "true"}};
    // In place of the splash, which would replace whatever stands on top of it.
    app.setPage(new QWidget);
    QWidget *window = app.window();
    settle();

    resetPeak();
    const long startKiB = statusKiB("VmRSS:");
    QPointer<AttendanceReportPage> page = new AttendanceReportPage;
    app.navigator()->push(page);
    if (!server.waitForRequests(1, 30000)) {
        std::printf("bench_report: the report was never asked for\n");
        return 1;
    }
    // The bytes before the last one reach the client.
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    Clock clock;
    clock.start();
    server.releaseHeld();
    if (!waitUntil([&] { return !page || !page->isLoading(); }) || !page) {
        std::printf("bench_report: the report never arrived\n");
        return 1;
    }
    window->repaint();
    const Lap shown = clock.lap();
    settle();
    const double peakMiB = (statusKiB("VmHWM:") - startKiB) / 1024.0;
    if (const std::optional<QString> error = page->error()) {
        std::printf("bench_report: the report failed: %s\n", error->toUtf8().constData());
        return 1;
    }
    auto *records = page->findChild<ListBody *>(QStringLiteral("reportRecords"));
    auto *classes = page->findChild<QComboBox *>(QStringLiteral("classFilter"));
    auto *chips = page->findChild<ChipRow *>(QStringLiteral("dateChips"));
    const int allChips = chips->count();
    const int builtCards = int(records->cards().size());

    // A class, each time another one, and back to all of them.
    Laps classChange;
    Laps allAgain;
    for (int i = 0; i < Repeats; ++i) {
        clock.start();
        classes->setCurrentIndex(1 + (i * 7) % Classes);
        window->repaint();
        classChange.all.push_back(clock.lap());
        settle();
        clock.start();
        classes->setCurrentIndex(0);
        window->repaint();
        allAgain.all.push_back(clock.lap());
        settle();
    }

    // A day under all classes, then a day under one class.
    Laps dayChange;
    for (int i = 0; i < Repeats; ++i) {
        clock.start();
        chips->chip(1 + (i * 31) % (chips->count() - 1))->click();
        window->repaint();
        dayChange.all.push_back(clock.lap());
        settle();
    }
    classes->setCurrentIndex(3);
    settle();
    const int classChips = chips->count();
    Laps classDayChange;
    for (int i = 0; i < Repeats; ++i) {
        clock.start();
        chips->chip(1 + i % (chips->count() - 1))->click();
        window->repaint();
        classDayChange.all.push_back(clock.lap());
        settle();
    }

    classes->setCurrentIndex(0);
    settle();
    Laps scroll;
    QScrollBar *bar = records->scrollArea()->verticalScrollBar();
    for (int i = 0; i < 100; ++i) {
        clock.start();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        window->repaint();
        scroll.all.push_back(clock.lap());
        settle();
    }

    std::printf("bench_report: %lld records of %d classes, answer %lld bytes; %d date chips (%d for one class), "
                "%d cards built\n",
                qint64(page->items().size()), Classes, qint64(bytes.size()), allChips - 1, classChips - 1,
                builtCards);
    printRow("answer to first painted frame", shown, 150);
    printRow("change of class, median", classChange.median(), 16);
    printRow("change of class, worst", classChange.worst(), 16);
    printRow("back to all classes, median", allAgain.median(), 16);
    printRow("back to all classes, worst", allAgain.worst(), 16);
    printRow("change of day (all classes), median", dayChange.median(), 16);
    printRow("change of day (all classes), worst", dayChange.worst(), 16);
    printRow("change of day (one class), median", classDayChange.median(), 16);
    printRow("change of day (one class), worst", classDayChange.worst(), 16);
    printRow("scroll step, median", scroll.median(), 16);
    printRow("scroll step, worst", scroll.worst(), 16);
    std::printf("  %-40s %9.2f MiB\n", "peak memory added", peakMiB);
    app.navigator()->pop();
    settle();
    return 0;
}
