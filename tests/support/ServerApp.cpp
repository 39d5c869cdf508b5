#include "ServerApp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include "Server/Addresses.h"
#include "Server/GetData.h"

ServerApp::ServerApp()
{
    Addresses::setBaseUrlForTests(server->baseUrl());
}

void ServerApp::openWindow(QSize size)
{
    app = std::make_unique<TestApp>(size);
}

void ServerApp::stop()
{
    app.reset();
    // Closed connections let the server stop at once instead of waiting out keep-alive.
    JsonHttpClient::network().clearConnectionCache();
    QCoreApplication::processEvents();
    server.reset();
}
