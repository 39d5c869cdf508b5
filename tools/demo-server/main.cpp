// The demo server: an in-memory institute on loopback for trying every screen by hand.
//   demo-server --port 8080 --seed tools/demo-server/seed.json

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "DemoHandlers.h"
#include "platform/StopRequest.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: demo-server --port PORT --seed FILE\n");
    // Exit status 2 marks a bad command line; an unreadable seed or a port that cannot be opened
    // gives 1 instead.
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int port = 8080;
    QString seedPath;
    const QStringList arguments = app.arguments();
    // Each flag needs a following value; any other argument, or a flag at the end, stops with
    // usage.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--port") && i + 1 < arguments.size())
            port = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--seed") && i + 1 < arguments.size())
            seedPath = arguments[++i];
        else
            return usage();
    }
    if (port <= 0 || port > 65535 || seedPath.isEmpty())
        return usage();

    QFile seedFile(seedPath);
    if (!seedFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "demo-server: cannot read %s\n", qPrintable(seedPath));
        return 1;
    }
    Json seed;
    try {
        // A parse failure exits with status 1 before any server or handler exists.
        seed = JsonText::parse(seedFile.readAll());
    } catch (const std::exception &) {
        std::fprintf(stderr, "demo-server: %s is not valid JSON\n", qPrintable(seedPath));
        return 1;
    }

    // Before the server threads start (see StopRequest).
    StopRequest stopRequest;

    DemoStore store(std::move(seed));
    // The range check above keeps the quint16 cast exact.
    FakeServer server(FakeServer::Transport::Http, quint16(port));
    if (!server.isListening()) {
        std::fprintf(stderr, "demo-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    registerAllHandlers(server, store);

    std::printf("demo-server listening on %s\n", qPrintable(server.baseUrl()));
    std::printf("sign-in accounts:\n");
    for (const Json &account : store.accounts()) {
        std::printf("  %-10s %-12s %s\n", account.value("userName", "").c_str(), account.value("password", "").c_str(),
                    account.value("role", "").c_str());
    }
    std::printf("registration and password-recovery codes are printed here as \"demo code for ...\"\n");
    // Flushes so the banner shows at once when stdout is a pipe or file.
    std::fflush(stdout);

    // Blocks the main thread until a stop is asked for; returning then destroys server before
    // store, in reverse order of construction.
    stopRequest.wait();
    return 0;
}
