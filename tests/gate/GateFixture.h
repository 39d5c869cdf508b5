#pragma once

#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QVBoxLayout>

#include "TuningScope.h"
#include "Component/AppUpdateGate.h"
#include "Message/CircularProgress.h"
#include "FakeServer.h"
#include "RoadIdle.h"
#include "MemoryStores.h"
#include "TestAppMetadata.h"

inline const QString Package = QStringLiteral("ir.vesk.institute");
inline const QString CacheKey = QStringLiteral("app_update_v1_ir.vesk.institute_windows_website");
inline const QString DismissedKey = CacheKey + QStringLiteral("_dismissed");
inline const QString CheckPath = QStringLiteral("/api/app-updates/check");

// An answer of the check for this app, with an update from 57 to `latest`.
inline Json updateAnswer(int latest = 60, int minimum = 55)
{
    return Json{{"app", "institute"},          {"platform", "windows"},
                {"channel", "website"},        {"hasUpdate", true},
                {"latestBuildNumber", latest}, {"minSupportedBuildNumber", minimum},
                {"latestVersion", "2.4.0"},    {"title", "نسخهٔ تازه"},
                {"message", "رفع چند خطا"},    {"downloadUrl", "https://vesk.example/download"}};
}

inline Json noUpdateAnswer()
{
    Json answer = updateAnswer(57, 0);
    answer["hasUpdate"] = false;
    return answer;
}

inline QString jsonText(const Json &value)
{
    return QString::fromUtf8(JsonText::dump(value));
}

// A page with a field and a button under a gate, in a window of its own, over memory stores
// and a loopback server. The host answers build 57 of this package unless the test says else.
struct GateFixture {
    TuningScope tuning; // first: the last to go
    InstalledStores stores = installMemoryStores();
    FakeServer server;
    TestAppMetadata *host = TestAppMetadata::install(TestAppMetadata::info(Package, 57));
    std::unique_ptr<QWidget> window;
    QWidget *page = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;
    AppUpdateGate *gate = nullptr;
    int clicks = 0;

    GateFixture()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        CircularProgress::setAnimationsEnabled(false);
    }

    void start(QString baseUrl = {})
    {
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        page = new QWidget;
        page->setObjectName("Page");
        auto *pageLayout = new QVBoxLayout(page);
        field = new QLineEdit(page);
        field->setObjectName("field");
        button = new QPushButton("ثبت", page);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        pageLayout->addWidget(field);
        pageLayout->addWidget(button);
        if (baseUrl.isNull())
            baseUrl = server.baseUrl();
        gate = new AppUpdateGate("institute", Package, baseUrl, page);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(gate);
        window->resize(800, 600);
        window->show();
    }

    void startedUp() const { QTRY_VERIFY(!gate->initialising()); }

    QList<FakeRequest> checks() const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : server.requests())
            if (request.path == CheckPath)
                found.append(request);
        return found;
    }

    template <class T = QWidget> T *find(const char *name) const
    {
        return gate->findChild<T *>(QString::fromLatin1(name));
    }
    // Shown on screen, not just not hidden: every widget up to the gate is visible.
    bool showing(const char *name) const
    {
        QWidget *w = find(name);
        return w && w->isVisibleTo(gate) && gate->isVisible();
    }
};
