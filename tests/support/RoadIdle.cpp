#include "RoadIdle.h"

#include <QApplication>
#include <QNetworkReply>
#include <QTest>
#include <QWidget>

#include "FakeServer.h"
#include "Server/RoadActivity.h"

namespace {

// Replies of the managers owned by the application or by a window (a file tile's own).
qsizetype repliesAlive()
{
    if (!QCoreApplication::instance())
        return 0;
    qsizetype alive = QCoreApplication::instance()->findChildren<QNetworkReply *>().size();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *window : QApplication::topLevelWidgets())
            alive += window->findChildren<QNetworkReply *>().size();
    return alive;
}

int serverConnections()
{
    int open = 0;
    for (const FakeServer *server : FakeServer::live())
        open += server->connectionsOpen();
    return open;
}

} // namespace

bool roadsAreIdle()
{
    return roadsInFlight().isEmpty();
}

QString roadsInFlight()
{
    QStringList busy;
    if (const int road = RoadActivity::requestsInFlight())
        busy << QStringLiteral("%1 of the roads").arg(road);
    if (const qsizetype replies = repliesAlive())
        busy << QStringLiteral("%1 network replies").arg(replies);
    if (const int open = serverConnections())
        busy << QStringLiteral("%1 server connections").arg(open);
    return busy.join(QStringLiteral(", "));
}

bool settleRoads(int timeoutMs)
{
    const QList<FakeServer *> servers = FakeServer::live();
    for (FakeServer *server : servers)
        server->setDraining(true);
    const bool idle = waitForRoadsIdle(timeoutMs);
    for (FakeServer *server : FakeServer::live())
        if (servers.contains(server))
            server->setDraining(false);
    return idle;
}

bool waitForRoadsIdle(int timeoutMs)
{
    // Idle on two checks with a pass of the event loop between: what was queued to start on
    // the next pass has started by the second.
    int idleChecks = 0;
    return QTest::qWaitFor(
        [&idleChecks] {
            idleChecks = roadsAreIdle() ? idleChecks + 1 : 0;
            return idleChecks >= 2;
        },
        timeoutMs);
}
