/*
 * Gives tests one conversation page on a real window, backed by a FakeServer whose message
 * endpoints are answered by a locked Conversation model. messageRange builds message lists, and
 * Conversation slices them into the newest page or an older page below beforeId. Conversation can
 * also delay, hang or replace its answers. startFixture wires the recorder, player, file picker,
 * launcher and temporary folder before a test opens class 5 or direct teacher 9, and stopFixture
 * unwires them. The remaining helpers find the page's widgets by object name, count requests,
 * write files and type into the compose box.
 */
#pragma once

#include <QtTest>
#include <QtWidgets>

#include <mutex>

#include "TuningScope.h"
#include "FakeServer.h"
#include "TestApp.h"
#include "TestAudioPlayer.h"
#include "TestAudioRecorder.h"
#include "TestFilePicker.h"
#include "TestLauncher.h"

#include "Chat/AttachmentTile.h"
#include "Server/ChatApi.h"
#include "Chat/ChatConversationPage.h"
#include "Chat/MessageList.h"
#include "Platform/PrivateFiles.h"
#include "Server/Addresses.h"

using namespace std::chrono_literals;

// Messages with ids from..to, the newest last, every third one the user's own.
inline Json messageRange(qint64 from, qint64 to, const QString &text = QStringLiteral("پیام"))
{
    // For example, messageRange(1, 4) gives ids 1 to 4, with only id 3 marked isMine, texts ending
    // in " 1" to " 4", and the same sentAt on all of them.
    Json items = Json::array();
    // The range is inclusive. When from is greater than to, the result is an empty array.
    for (qint64 id = from; id <= to; ++id) {
        items.push_back({{"messageId", id},
                         {"isMine", id % 3 == 0},
                         {"senderName", "سارا"},
                         {"text", (text + QStringLiteral(" %1").arg(id)).toStdString()},
                         {"sentAt", "2024-10-01T10:00:00"}});
    }
    return items;
}

// One conversation on the FakeServer: its newest page and older pages by "beforeId", each
// answer optionally late. Handlers run on the server's threads, so all of it is locked.
struct Conversation {
    std::mutex mutex;
    Json messages = Json::array(); // all of them, oldest first
    // The most messages one answer carries. The newest ones below the cutoff are the ones kept.
    int pageSize = 200;
    // Delays are in milliseconds and are applied through withDelay to newest and older answers
    // separately.
    int newestDelayMs = 0;
    int olderDelayMs = 0;
    // When set, newest requests are never answered. Older pages are still served.
    bool hangNewest = false;
    // Returned as it is for every newest request, and checked before hangNewest.
    std::optional<FakeResponse> newestOverride;
    // Read by the read handler; when unset, that handler answers 204.
    std::optional<FakeResponse> readAnswer;
    // Counts every newest request, including ones that were overridden or hung.
    int newestServed = 0;
    // These items are appended after the slice, with no beforeId filter and no page size limit.
    Json olderExtra = Json::array(); // added to every older page

    // Replaces the whole list under the lock, so a running handler sees either the old list or the
    // new one.
    void set(Json all)
    {
        std::lock_guard lock(mutex);
        messages = std::move(all);
    }
    // Items are moved out of `more`, so the caller's copy is left holding moved-from values.
    void append(Json more)
    {
        std::lock_guard lock(mutex);
        for (Json &item : more)
            messages.push_back(std::move(item));
    }

    FakeResponse answer(const FakeRequest &request)
    {
        // Handlers run on server threads, so the lock is held for the whole answer, including
        // reading the override and hang flags.
        std::lock_guard lock(mutex);
        const bool olderPage = request.hasQuery(QStringLiteral("beforeId"));
        // Only newest requests are counted and can be overridden or hung. Older pages are always
        // built from the list.
        if (!olderPage) {
            ++newestServed;
            if (newestOverride)
                return *newestOverride;
            if (hangNewest)
                return FakeResponse::never();
        }
        // A newest request uses the largest qint64 as its cutoff, so every message qualifies.
        const qint64 before = olderPage ? request.queryValue(QStringLiteral("beforeId")).toLongLong()
                                        : std::numeric_limits<qint64>::max();
        Json picked = Json::array();
        for (const Json &item : messages) {
            if (item["messageId"].get<qint64>() < before)
                picked.push_back(item);
        }
        Json page = Json::array();
        // Keeps the last pageSize of the picked messages. With 250 picked and pageSize 200, from
        // is 50 and the page holds indices 50 to 249, oldest first.
        const size_t from = picked.size() > size_t(pageSize) ? picked.size() - size_t(pageSize) : 0;
        for (size_t i = from; i < picked.size(); ++i)
            page.push_back(picked[i]);
        if (olderPage) {
            for (const Json &item : olderExtra)
                page.push_back(item);
        }
        return FakeResponse::json({{"items", page}}).withDelay(olderPage ? olderDelayMs : newestDelayMs);
    }
};

// A conversation page on a real window over a FakeServer, with every host seam in place.
class ConversationFixture : public QObject
{
protected:
    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    // Shared with the handler lambdas, so the server's threads keep the model alive while they use
    // it.
    std::shared_ptr<Conversation> conversation;
    std::shared_ptr<TestAudioRecorder::Setup> recorderSetup;
    std::shared_ptr<TestAudioRecorder::Log> recorderLog;
    TestFilePicker *picker = nullptr;
    TestLauncher *launcher = nullptr;
    // Becomes null once the page is destroyed, which leave() waits for and named() checks.
    QPointer<ChatConversationPage> page;
    std::optional<TuningScope> timing;

    void startFixture(QSize window = {1000, 700})
    {
        app = std::make_unique<TestApp>(window);
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        timing.emplace();
        (*timing)->chatPollInterval = 300ms;
        (*timing)->chatRecordTick = 20ms;
        MessageList::setAnimationsEnabled(false);
        app->credentials().values[AccessTokenKey] = QStringLiteral("chat-token");
        app->preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        folder = std::make_unique<QTemporaryDir>();
        // Private files are written under the fixture's temporary folder, so tests can list them
        // and the folder removes them.
        PrivateFiles::setTemporaryRootForTests(folder->path());
        recorderSetup = std::make_shared<TestAudioRecorder::Setup>();
        recorderLog = std::make_shared<TestAudioRecorder::Log>();
        // The setup and log are shared, so a test can configure the recorder beforehand and
        // inspect what it did afterwards.
        TestAudioRecorder::install(recorderSetup, recorderLog);
        AudioPlayer::installFactory([] { return std::make_unique<TestAudioPlayer>(); });
        picker = TestFilePicker::install();
        launcher = TestLauncher::install();
        // A page under the conversation, as the opener would be.
        auto *opener = new QWidget;
        opener->setObjectName(QStringLiteral("Opener"));
        app->setPage(opener);
        // Waits until the opener is on top, so a conversation pushed later sits above it.
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("Opener"));
        conversation = std::make_shared<Conversation>();
        // A copy for the lambdas to capture, so they hold their own reference.
        const std::shared_ptr<Conversation> shared = conversation;
        const FakeHandler messages = [shared](const FakeRequest &r) { return shared->answer(r); };
        // One handler serves both class 5 and direct teacher 9, so both conversations see the same
        // messages and settings.
        server->onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/(classes/5|direct/teacher/9)/messages")),
                        messages);
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/read")),
                        [shared](const FakeRequest &) {
                            // readAnswer may be set from the test thread while this runs on a
                            // server thread.
                            std::lock_guard lock(shared->mutex);
                            return shared->readAnswer.value_or(FakeResponse::empty(204));
                        });
        server->on(
            "GET", "/api/chat/classes/5/members",
            FakeResponse::json({{"items", Json::array({{{"name", "علی"}, {"role", "استاد"}}, {{"name", "سارا"}}})}}));
    }

    // The app goes before the server. Both factories are reset to empty, and the private-files
    // root is cleared before its folder is deleted.
    void stopFixture()
    {
        app.reset();
        server.reset();
        timing.reset();
        AudioRecorder::installFactory({});
        AudioPlayer::installFactory({});
        PrivateFiles::setTemporaryRootForTests({});
        folder.reset();
    }

    ChatConversationPage *openClass()
    {
        ChatConversationPage::Inputs inputs;
        inputs.classId = 5;
        inputs.title = QStringLiteral("کلاس مکالمه");
        return open(inputs);
    }
    ChatConversationPage *openDirect()
    {
        ChatConversationPage::Inputs inputs;
        inputs.recipientType = QStringLiteral("teacher");
        inputs.recipientId = 9;
        inputs.title = QStringLiteral("علی رضایی");
        return open(inputs);
    }
    ChatConversationPage *open(ChatConversationPage::Inputs inputs)
    {
        page = new ChatConversationPage(std::move(inputs));
        app->navigator()->push(page);
        return page;
    }
    // Waits until the page object is destroyed, not only popped off the navigator.
    void leave()
    {
        app->navigator()->pop();
        QTRY_VERIFY(page.isNull());
    }

    template <class T = QWidget> T *named(const char *name) const
    {
        // Returns null once the page is gone, so later lookups do not touch a deleted object.
        return page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    QAbstractButton *button(const char *name) const { return named<QAbstractButton>(name); }
    bool shown(const char *name) const
    {
        QWidget *widget = named(name);
        return widget && widget->isVisibleTo(page);
    }
    // Ids come from the page's state, in the state's order, not from the widgets.
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (const ChatMessage::Message &message : page->state().messages())
            ids.append(ChatMessage::id(message));
        return ids;
    }
    // Matches a substring of the path, so "/messages" counts requests for both class and direct
    // conversations.
    int requestsTo(const QString &pathPart, const QString &method = QStringLiteral("GET")) const
    {
        int count = 0;
        for (const FakeRequest &r : server->requests())
            count += (r.method == method && r.path.contains(pathPart)) ? 1 : 0;
        return count;
    }
    // Returns a path inside the fixture's temporary folder.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    void type(const QString &text)
    {
        auto *box = named<QPlainTextEdit>("composeBox");
        box->setFocus();
        // One KeyPress with Key_unknown carries the whole text, so the box receives the string as
        // a single event.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(box, &press);
    }
};
