// What the main road costs the window per request against a bare QNetworkAccessManager GET of the
// same answer, parsed with the same JSON reader: the road reads the token, bounds the request
// with its deadlines and its answer reader, checks the status and decodes the body itself. The
// two alternate in pairs, so a machine whose load changes weighs on both alike; the figure is the
// UI thread's CPU time from the request to the decoded answer (the work itself on a shared
// machine), with the wall time beside it, and the longest block of the UI thread over the whole
// run. The answer is a list of 50 records (times --scale), compressed by the server as a client
// that accepts gzip gets it. Today's size runs first in the same process; both are printed side
// by side. Exits non-zero when it cannot measure (a request failed, no time was taken).
// Goal: the road's UI cpu per request at most 110 % of the bare request's.

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "FakeServer.h"
#include "MemoryStores.h"
#include "Server/GetData.h"

namespace {

constexpr int Pairs = 400;
constexpr int TodaysRecords = 50;

struct Run {
    Bench::Laps bare;
    Bench::Laps road;
    int failures = 0;
    bool done = false;
};

// One bare request: Qt's own decoding, the same JSON reader.
QCoro::Task<bool> bareRequest(QNetworkAccessManager &network, QString url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        co_return false;
    const Json decoded = JsonText::parse(reply->readAll());
    co_return decoded.is_array();
}

QCoro::Task<bool> roadRequest(QString url)
{
    const JsonQuery query = Json::object();
    JsonHttpClient client(url, {});
    try {
        const Json answer = co_await client.sendJsonRequestGet(query, nullptr, false);
        co_return answer.is_array();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> pairs(QString url, Run *run)
{
    QNetworkAccessManager network;
    // One of each first: the connection and the first-use costs stay out of the figures.
    co_await bareRequest(network, url);
    co_await roadRequest(url);
    for (int i = 0; i < Pairs; ++i) {
        Bench::Clock clock;
        clock.start();
        const bool bareRead = co_await bareRequest(network, url);
        run->bare.all.push_back(clock.lap());
        clock.restart();
        const bool roadRead = co_await roadRequest(url);
        run->road.all.push_back(clock.lap());
        run->failures += (bareRead ? 0 : 1) + (roadRead ? 0 : 1);
    }
    run->done = true;
}

// The road's figure in percent of the bare one's.
double ratio(double road, double bare)
{
    return bare > 0 ? 100 * road / bare : 0;
}

QCoro::Task<Bench::Figures> measure(int scale)
{
    FakeServer server;
    if (!server.isListening()) {
        std::printf("bench_roads: the loopback server did not start\n");
        co_return Bench::Figures{};
    }
    Json list = Json::array();
    for (int i = 1; i <= TodaysRecords * scale; ++i)
        list.push_back({{"levelId", i}, {"name", "سطح " + std::to_string(i)}, {"createDate", "2024-05-01T10:20:30"}});
    server.on("GET", "/api/Levels/filter", FakeResponse::json(list));
    const QString url = server.url(QStringLiteral("api/Levels/filter"));

    Run run;
    Bench::BlockProbe probe;
    probe.start();
    const QCoro::Task<> paired = pairs(url, &run);
    const std::function<bool()> done = [&run] { return run.done; };
    const bool ended = co_await Bench::until(done);
    probe.stop();
    if (!ended) {
        std::printf("bench_roads %dx: cannot measure (the pairs never ended)\n", scale);
        co_return Bench::Figures{};
    }

    const Bench::Lap bare = run.bare.median();
    const Bench::Lap road = run.road.median();
    if (run.failures > 0 || bare.cpu <= 0 || road.cpu <= 0) {
        std::printf("bench_roads %dx: cannot measure (%d requests failed, bare %.3f ms, road %.3f ms of UI cpu)\n",
                    scale, run.failures, bare.cpu, road.cpu);
        co_return Bench::Figures{};
    }
    std::printf("bench_roads %dx: %d pairs of GETs of a list of %d records (%lld bytes as JSON)\n", scale, Pairs,
                TodaysRecords * scale, static_cast<long long>(JsonText::dump(list).size()));
    Bench::Figures figures;
    Bench::add(figures, "bare request, median ui cpu", bare.cpu);
    Bench::add(figures, "road request, median ui cpu", road.cpu);
    Bench::add(figures, "road / bare, median ui cpu", ratio(road.cpu, bare.cpu), 110, "%");
    Bench::add(figures, "road / bare, mean ui cpu", ratio(run.road.mean().cpu, run.bare.mean().cpu), 110, "%");
    Bench::add(figures, "bare request, median wall", bare.wall);
    Bench::add(figures, "road request, median wall", road.wall);
    Bench::add(figures, "road / bare, median wall", ratio(road.wall, bare.wall), 0, "%");
    Bench::add(figures, "longest UI block over the run", probe.longestMs, 16);
    Bench::add(figures, "  UI cpu in that block", probe.cpuInLongestMs, 16);
    co_return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Quiet: a log line of every request would weigh on the road's figure alone.
    qputenv("QT_LOGGING_RULES", "*.debug=false;institute.*=false");
    QApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const InstalledStores stores = installMemoryStores();
    stores.credentials->values[AccessTokenKey] = QStringLiteral("bench-token");
    return Bench::runScaled("bench_roads", argc, argv, measure);
}
