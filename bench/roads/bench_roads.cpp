// The per-request cost of the main road (headers with the token read, deadline timer, status
// checks, log line, JSON decode) against a bare QNetworkAccessManager GET of the same answer.
// Prints the figures and their ratio; it asserts nothing.

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>

#include <cstdio>

#include "FakeServer.h"
#include "MemoryStores.h"
#include "Server/GetData.h"

namespace {

constexpr int Requests = 1000;

QCoro::Task<> bareLoop(QString url, qint64 *elapsedMs)
{
    QNetworkAccessManager network;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Requests; ++i) {
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
        co_await qCoro(reply).waitForFinished();
        const Json decoded = JsonText::parse(reply->readAll());
        Q_UNUSED(decoded);
        reply->deleteLater();
    }
    *elapsedMs = timer.elapsed();
}

QCoro::Task<> roadLoop(QString url, qint64 *elapsedMs, int *failures)
{
    const JsonQuery query = Json::object();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Requests; ++i) {
        JsonHttpClient client(url, {});
        try {
            const Json answer = co_await client.sendJsonRequestGet(query, nullptr, false);
            Q_UNUSED(answer);
        } catch (...) {
            ++*failures;
        }
    }
    *elapsedMs = timer.elapsed();
}

QCoro::Task<> run(QString url)
{
    qint64 bareMs = 0;
    qint64 roadMs = 0;
    int failures = 0;
    try {
        co_await bareLoop(url, &bareMs);
        co_await roadLoop(url, &roadMs, &failures);
    } catch (const std::exception &e) {
        std::printf("bench failed: %s\n", e.what());
        QCoreApplication::exit(1);
        co_return;
    }
    std::printf("%d sequential GETs of a small JSON list\n", Requests);
    std::printf("  bare QNetworkAccessManager: %lld ms (%.3f ms per request)\n", static_cast<long long>(bareMs),
                double(bareMs) / Requests);
    std::printf("  JsonHttpClient:             %lld ms (%.3f ms per request), %d failures\n",
                static_cast<long long>(roadMs), double(roadMs) / Requests, failures);
    std::printf("  road / bare ratio:          %.2f\n", bareMs > 0 ? double(roadMs) / double(bareMs) : 0.0);
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The answer log line of every request would dominate the figure.
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const InstalledStores stores = installMemoryStores();
    stores.credentials->values[AccessTokenKey] = QStringLiteral("bench-token");

    FakeServer server;
    Json list = Json::array();
    for (int i = 1; i <= 5; ++i)
        list.push_back({{"levelId", i}, {"name", "سطح " + std::to_string(i)}, {"createDate", "2024-05-01T10:20:30"}});
    server.on("GET", "/api/Levels/filter", FakeResponse::json(list));

    const QString url = server.url(QStringLiteral("api/Levels/filter"));
    QTimer::singleShot(0, [url] { run(url); });
    return app.exec();
}
