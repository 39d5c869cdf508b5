/*
 * Sets up and tears down what every chat-list test needs: a FakeServer that the client's addresses
 * point at, slow polling, animations turned off, a signed-in TestApp and a plain opener page under
 * whatever a test pushes. startFixture must run before any helper is used, and stopFixture runs
 * after the test. stopFixture drops the window before the server, so the server shuts down only
 * after its clients are gone. top and requestsTo read the navigator stack and the server's
 * recorded requests for assertions.
 */
#pragma once

#include <QtTest>
#include <QtWidgets>

#include <mutex>

#include "TuningScope.h"
#include "FakeServer.h"
#include "TestApp.h"
#include "UiHelpers.h"

#include "Server/ChatApi.h"
#include "Chat/ChatConversationPage.h"
#include "Chat/MessageList.h"
#include "Component/ClampedLabel.h"
#include "Message/CircularProgress.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

// These declarations let FakeResponse and Json be held in a QVariant, which QTest data columns
// need.
Q_DECLARE_METATYPE(FakeResponse)
Q_DECLARE_METATYPE(Json)

using namespace std::chrono_literals;

// The window over a FakeServer, signed in, with a plain page under whatever a test opens.
// Conversations answer empty, so a page opened from a list can be left at once.
class ChatsFixture : public QObject
{
protected:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;
    QWidget *opener = nullptr;
    std::optional<TuningScope> timing;

    // With `stubConversations`, every conversation answers empty (the demo server brings its own).
    void startFixture(QSize window = {1000, 700}, bool stubConversations = true)
    {
        server = std::make_unique<FakeServer>();
        // From here on, every client request goes to the fake server's base URL.
        Addresses::setBaseUrlForTests(server->baseUrl());
        timing.emplace();
        (*timing)->chatPollInterval = 60s;
        (*timing)->chatRecordTick = 1s;
        MessageList::setAnimationsEnabled(false);
        CircularProgress::setAnimationsEnabled(false);
        app = std::make_unique<TestApp>(window);
        app->credentials().values = {{"access_token", "chat-token"}};
        app->preferences().values = {{"isLogin", "true"}, {"instituteId", "1"}};
        if (stubConversations)
            stubAllConversations();
        opener = new QWidget;
        opener->setObjectName(QStringLiteral("Opener"));
        app->setPage(opener);
    }

    // Regexes match any conversation id. Pages opened for any class or direct chat get an empty
    // list, a 204 for read and no members.
    void stubAllConversations()
    {
        server->onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/.*/messages")), [](const FakeRequest &) {
            return FakeResponse::json({{"items", Json::array()}});
        });
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/[0-9]+/read")),
                        [](const FakeRequest &) { return FakeResponse::empty(204); });
        server->onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/classes/[0-9]+/members")),
                        [](const FakeRequest &) {
                            return FakeResponse::json({{"items", Json::array()}});
                        });
    }

    // The app goes first, and cached connections are cleared with pending events run, so the
    // server is reset after its clients. The timing scope is restored last.
    void stopFixture()
    {
        app.reset();
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        server.reset();
        timing.reset();
    }

    QWidget *top() const { return app->navigator()->topPage(); }

    // Requests for `path` (decoded, without the query), the unread poll left out.
    QList<FakeRequest> requestsTo(const QString &path, const QString &method = QStringLiteral("GET")) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : server->requests()) {
            if (request.method == method && request.path == path)
                found.append(request);
        }
        return found;
    }

    // Returns false for a null widget. isVisibleTo judges visibility relative to root, not on
    // screen.
    static bool shownIn(QWidget *root, QWidget *widget) { return widget && widget->isVisibleTo(root); }
};
