/*
 * Tests AttachmentTile on a page of its own: titles and size text, voice playback with pause,
 * resume and replay, opening files through the launcher, busy and failure handling, and removal of
 * downloaded copies. Each tile loads through `answer`, a coroutine that waits on a timer, counts
 * its calls, then throws ChatFailure or writes the loader's bytes to a new private file. init
 * installs a TestApp, a temporary private-files root, a launcher and an audio player factory that
 * records every player it builds; cleanup removes them in reverse. copies() lists the temporary
 * folder, so a test can see when a tile's file appears and when it goes.
 */
#include <QtTest>
#include <QtWidgets>

#include <QCoro/QCoroTimer>

#include "TuningScope.h"
#include "TestApp.h"
#include "TestAudioPlayer.h"
#include "TestLauncher.h"

#include "Chat/AttachmentTile.h"
#include "Server/ChatApi.h"
#include "Component/ClampedLabel.h"
#include "Platform/PrivateFiles.h"

namespace {

// A loader the test controls: counts its calls, answers after `delayMs`, fails when told.
struct FakeLoader {
    // Counts loads that started; answered counts those that got past the delay. The two differ
    // while a load is still waiting.
    int calls = 0;
    int answered = 0;
    // Even at 0 the answer comes on a later turn of the event loop, because the single-shot timer
    // fires there.
    int delayMs = 0;
    bool fail = false;
    // The length is given explicitly, so exactly 16 bytes are used.
    QByteArray bytes = QByteArray("RIFF....WAVEdata", 16);
};

// Answers, as a download does, a new private file holding the bytes.
QCoro::Task<QString> answer(std::shared_ptr<FakeLoader> loader)
{
    // Counted before the wait, so a tile deleted mid-load still shows the call.
    ++loader->calls;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(loader->delayMs);
    co_await timer;
    ++loader->answered;
    // The failure is thrown after answered is counted, and its text becomes the error toast.
    if (loader->fail)
        throw ChatFailure(QStringLiteral("دریافت نشد"));
    // Each successful call writes a fresh file, so the number of copies tracks the number of
    // successful loads.
    co_return PrivateFiles::writeFile(loader->bytes, QStringLiteral("attachment"));
}

} // namespace

class AttachmentTileTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    std::unique_ptr<QTemporaryDir> folder;
    TestLauncher *launcher = nullptr;
    // Held by QPointer, so a test sees null once the tile destroys its player.
    QList<QPointer<TestAudioPlayer>> players;
    // While true, the factory returns null instead of a player.
    bool noOutput = false;
    QPointer<QWidget> page;

    // Builds a tile on the test page, by default 10 bytes in size, not pending and with no
    // download path. The loader lambda shares the FakeLoader, so its counts stay visible to the
    // test.
    AttachmentTile *tile(const QString &name, const QString &type, std::shared_ptr<FakeLoader> loader, qint64 size = 10,
                         bool pending = false, std::optional<QString> downloadPath = std::nullopt)
    {
        AttachmentTile::Inputs inputs;
        inputs.downloadPath = std::move(downloadPath);
        inputs.fileName = name;
        inputs.contentType = type;
        inputs.size = size;
        inputs.pending = pending;
        inputs.loader = [loader] { return answer(loader); };
        auto *made = new AttachmentTile(std::move(inputs), page);
        page->layout()->addWidget(made);
        made->show();
        return made;
    }
    static QAbstractButton *button(AttachmentTile *tile)
    {
        return tile->findChild<QAbstractButton *>(QStringLiteral("attachmentButton"));
    }
    // Files only, unlike the chat API test's listing, which also counts hidden files.
    QStringList copies() const { return QDir(PrivateFiles::temporaryFolder()).entryList(QDir::Files); }

    // Re-emplaced in each init, which replaces the previous scope.
    std::optional<TuningScope> timing;

private Q_SLOTS:
    void init()
    {
        timing.emplace();
        app = std::make_unique<TestApp>();
        folder = std::make_unique<QTemporaryDir>();
        PrivateFiles::setTemporaryRootForTests(folder->path());
        (*timing)->playbackTimeout = std::chrono::milliseconds(2000);
        launcher = TestLauncher::install();
        players.clear();
        noOutput = false;
        // The factory reads noOutput when it is called, so a test can set it after init. Every
        // player it builds is recorded.
        AudioPlayer::installFactory([this]() -> std::unique_ptr<AudioPlayer> {
            if (noOutput)
                return nullptr;
            auto player = std::make_unique<TestAudioPlayer>();
            players.append(player.get());
            return player;
        });
        page = new QWidget;
        page->setObjectName(QStringLiteral("TilePage"));
        new QVBoxLayout(page);
        app->setPage(page);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("TilePage"));
    }
    void cleanup()
    {
        // The app goes first, so tiles and their players are gone before the factory is cleared
        // and the temporary root is reset.
        app.reset();
        AudioPlayer::installFactory({});
        PrivateFiles::setTemporaryRootForTests({});
        folder.reset();
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("line");
        // Sizes show in kilobytes rounded up, in Persian digits: 0 gives 0, 1 and 1024 give 1,
        // 1025 gives 2. A pending tile puts a prefix before the size.
        QTest::newRow("0") << qint64(0) << false << "۰ کیلوبایت";
        QTest::newRow("1") << qint64(1) << false << "۱ کیلوبایت";
        QTest::newRow("1024") << qint64(1024) << false << "۱ کیلوبایت";
        QTest::newRow("1025 pending") << qint64(1025) << true << "آماده ارسال • ۲ کیلوبایت";
    }
    void texts()
    {
        QFETCH(qint64, size);
        QFETCH(bool, pending);
        QFETCH(QString, line);
        AttachmentTile *made = tile(QStringLiteral("جزوه.pdf"), QStringLiteral("application/pdf"),
                                    std::make_shared<FakeLoader>(), size, pending);
        QCOMPARE(made->findChild<QLabel *>(QStringLiteral("attachmentSize"))->text(), line);
        QCOMPARE(made->findChild<ClampedLabel *>(QStringLiteral("attachmentTitle"))->text(),
                 QStringLiteral("جزوه.pdf"));
        QCOMPARE(button(made)->toolTip(), QStringLiteral("دریافت فایل"));
        // 7000 ms gives 0:07, 185000 gives 3:05 and 750000 gives 12:30, so minutes are unpadded
        // and seconds have two digits.
        QCOMPARE(AttachmentTile::timeText(7000), QStringLiteral("۰:۰۷"));
        QCOMPARE(AttachmentTile::timeText(185000), QStringLiteral("۳:۰۵"));
        QCOMPARE(AttachmentTile::timeText(750000), QStringLiteral("۱۲:۳۰"));
    }

    void playPauseResumeReplay()
    {
        auto loader = std::make_shared<FakeLoader>();
        AttachmentTile *made = tile(QStringLiteral("voice-1.wav"), QStringLiteral("audio/wav"), loader);
        // A .wav file shows the voice title instead of its file name.
        QCOMPARE(made->findChild<ClampedLabel *>(QStringLiteral("attachmentTitle"))->text(),
                 QStringLiteral("پیام صوتی"));
        QCOMPARE(button(made)->toolTip(), QStringLiteral("پخش ویس"));
        QVERIFY(!made->findChild<QWidget *>(QStringLiteral("attachmentSeekRow"))->isVisible());

        // The first tap loads, prepares and plays. The bytes are handed to the player and not kept
        // in the tile.
        button(made)->click();
        QTRY_VERIFY(made->playing());
        QTRY_VERIFY(!made->busy());
        QVERIFY(made->prepared());
        QVERIFY(!made->hasCachedBytes());
        QCOMPARE(button(made)->toolTip(), QStringLiteral("توقف"));
        QCOMPARE(players.size(), 1);
        QCOMPARE(players[0]->played().size(), 1);
        QCOMPARE(players[0]->played()[0].bytes, loader->bytes);
        QVERIFY(made->findChild<QWidget *>(QStringLiteral("attachmentSeekRow"))->isVisible());

        button(made)->click(); // pause
        QTRY_VERIFY(!made->playing());
        QTRY_VERIFY(!made->busy());
        // A seek while paused is kept: resuming continues from 400.
        players[0]->seek(400);
        button(made)->click(); // resume where it stopped
        QTRY_VERIFY(made->playing());
        QCOMPARE(players[0]->position(), 400);

        players[0]->complete();
        QTRY_VERIFY(!made->playing());
        QTRY_VERIFY(!made->busy());
        // After completion, a tap replays the same prepared item from 0. There is still one load
        // call, one played item and one copy.
        button(made)->click(); // replay from the start: no new download, no new copy
        QTRY_VERIFY(made->playing());
        QCOMPARE(players[0]->position(), 0);
        QCOMPARE(loader->calls, 1);
        QCOMPARE(players[0]->played().size(), 1);
        QCOMPARE(copies().size(), 1);

        // The player goes after the tile, then its copy.
        delete made;
        // The player is destroyed, which QPointer shows as null.
        QTRY_VERIFY(players[0].isNull());
        QTRY_VERIFY(copies().isEmpty());
    }

    void zeroDuration()
    {
        AttachmentTile *made =
            tile(QStringLiteral("v.wav"), QStringLiteral("audio/wav"), std::make_shared<FakeLoader>());
        button(made)->click();
        QTRY_VERIFY(made->prepared());
        // A zero duration still gives the slider a range of 0 to 1, not 0 to 0, and the label
        // shows 0:00.
        Q_EMIT players[0]->durationChanged(0);
        auto *slider = made->findChild<QSlider *>(QStringLiteral("attachmentSlider"));
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 1);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(made->findChild<QLabel *>(QStringLiteral("attachmentDuration"))->text(), QStringLiteral("۰:۰۰"));
    }

    void twoOpensOneDownload()
    {
        auto loader = std::make_shared<FakeLoader>();
        loader->bytes = QByteArray("%PDF-1.4");
        AttachmentTile *made = tile(QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), loader);
        button(made)->click();
        // The first tap loads once and launches. The second reuses the loaded file (calls stays
        // 1), yet the two launches differ.
        QTRY_COMPARE(launcher->launches().size(), 1);
        QTRY_VERIFY(!made->busy());
        button(made)->click();
        QTRY_COMPARE(launcher->launches().size(), 2);
        QCOMPARE(loader->calls, 1);
        QVERIFY(launcher->launches()[0] != launcher->launches()[1]);
    }

    void busyTapDoesNothing()
    {
        auto loader = std::make_shared<FakeLoader>();
        // While the 200 ms load runs, the button is disabled and progress is shown. Calling
        // _handleTap directly gets past the disabled button and still starts nothing new.
        loader->delayMs = 200;
        AttachmentTile *made = tile(QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), loader);
        button(made)->click();
        QVERIFY(made->busy());
        QVERIFY(!button(made)->isEnabled());
        QVERIFY(made->findChild<QWidget *>(QStringLiteral("attachmentProgress"))->isVisible());
        made->_handleTap();
        QTRY_VERIFY(!made->busy());
        QCOMPARE(loader->calls, 1);
        QCOMPARE(launcher->launches().size(), 1);
    }

    void retryAfterFailure()
    {
        auto loader = std::make_shared<FakeLoader>();
        loader->fail = true;
        AttachmentTile *made = tile(QStringLiteral("v.wav"), QStringLiteral("audio/wav"), loader);
        button(made)->click();
        // The toast carries the loader's message, and the tile is left unprepared, so a second tap
        // loads again (calls becomes 2).
        QTRY_COMPARE(app->errorToasts(), QStringList{QStringLiteral("دریافت نشد")});
        QTRY_VERIFY(!made->busy());
        QVERIFY(!made->prepared());
        loader->fail = false;
        button(made)->click();
        QTRY_VERIFY(made->playing());
        QCOMPARE(loader->calls, 2);
    }

    void localFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path"); // empty: a file already here
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("title");
        const QString noApplication = QString::fromUtf8(PrivateFiles::NoApplicationText);
        const QString chatPath = QStringLiteral("/api/chat/attachments/7/download");
        // An executable is refused when it would be opened.
        QTest::newRow("installer") << "setup.exe"
                                   << "application/octet-stream" << chatPath << noApplication << "setup.exe";
        // Shown as what it is, and refused as what it is.
        QTest::newRow("installer disguised by an override")
            << QStringLiteral("report\u202Efdp.exe") << "application/pdf" << chatPath << noApplication
            << "reportfdp.exe";
        // The address first: nothing would fetch it, whatever its type.
        QTest::newRow("installer at an address not the chat's")
            << "setup.exe"
            << "application/octet-stream" << QStringLiteral("/api/auth/login") << ChatApi::InvalidFileAddressText
            << "setup.exe";
        // A voice file loads, but the player fails to start, which gives the playback-failed
        // toast.
        QTest::newRow("player fails") << "v.wav"
                                      << "audio/wav" << chatPath << AttachmentTile::PlaybackFailedText
                                      << AttachmentTile::VoiceTitle;
    }
    void localFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QString, toast);
        QFETCH(QString, title);
        // Replaces init's factory with one whose players fail to start; only the audio row reaches
        // a player.
        AudioPlayer::installFactory([this]() -> std::unique_ptr<AudioPlayer> {
            auto player = std::make_unique<TestAudioPlayer>();
            player->setStart(TestAudioPlayer::Start::Fails);
            players.append(player.get());
            return player;
        });
        auto loader = std::make_shared<FakeLoader>();
        // An empty path column means no download path.
        AttachmentTile *made = tile(name, type, loader, 10, false, path.isEmpty() ? std::nullopt : std::optional(path));
        QCOMPARE(made->findChild<ClampedLabel *>(QStringLiteral("attachmentTitle"))->text(), title);
        button(made)->click();
        QTRY_COMPARE(app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!made->busy());
        QVERIFY(launcher->launches().isEmpty());
        // A type the client does not open is not even fetched; a fetched file stays with the
        // tile for the next tap, and goes with it.
        QCOMPARE(loader->calls, type.startsWith("audio/") ? 1 : 0);
        QCOMPARE(copies().size(), loader->calls);
        delete made;
        QTRY_VERIFY(copies().isEmpty());
    }

    void noOutputDevice()
    {
        // The factory returns null, so the tile shows a no-device toast and stays unprepared.
        noOutput = true;
        AttachmentTile *made =
            tile(QStringLiteral("v.wav"), QStringLiteral("audio/wav"), std::make_shared<FakeLoader>());
        button(made)->click();
        QTRY_COMPARE(app->errorToasts(), QStringList{QStringLiteral("دستگاه پخش صدا پیدا نشد.")});
        QTRY_VERIFY(!made->busy());
        QVERIFY(!made->prepared());
    }

    void goneMidLoad()
    {
        auto loader = std::make_shared<FakeLoader>();
        loader->delayMs = 100;
        // The tile is deleted while its 100 ms load waits. The loader still finishes and writes a
        // file, but no player, launch or toast follows.
        QPointer<AttachmentTile> made = tile(QStringLiteral("v.wav"), QStringLiteral("audio/wav"), loader);
        button(made)->click();
        delete made.data();
        QTRY_COMPARE(loader->answered, 1);
        // Lets queued continuations run before the test asserts that nothing happened.
        QCoreApplication::processEvents();
        QVERIFY(players.isEmpty());
        QVERIFY(launcher->launches().isEmpty());
        QVERIFY(app->errorToasts().isEmpty());
        // What the loader fetched for the gone tile is removed.
        QTRY_VERIFY(copies().isEmpty());
    }
};

QTEST_MAIN(AttachmentTileTest)
#include "tst_attachmenttile.moc"
