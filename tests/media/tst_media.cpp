/*
 * Tests the native media helpers that keep chat files and voice recordings in a per-user temporary
 * folder. They cover name cleaning, unique private paths, opening files through the platform
 * launcher, playback of a private copy, and sweeping leftovers from earlier runs. Each test gets a
 * fresh temporary root from init, and a test launcher records the URLs it is asked to open and can
 * be told to refuse. TuningScope bends the wall clock or the playback timeout for the tests that
 * need a still clock or a short wait. On Unix file modes are compared exactly; elsewhere only
 * existence is checked.
 */
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <memory>
#include <optional>

#include "Platform/PrivateFiles.h"
#include "TuningScope.h"
#include "Chat/MediaPlatformNative.h"
#include "Platform/Clock.h"
#include "TestAudioPlayer.h"
#include "TestLauncher.h"

using namespace MediaPlatformNative;
using namespace PrivateFiles;

namespace {

// Filled in by play. done turns true once playMedia has returned or thrown; path holds the copy on
// success and error holds the exception text on failure.
struct PlayOutcome {
    bool done = false;
    QString path;
    QString error;
};

// Runs playMedia to its end and notes what came of it; it throws nothing itself.
QCoro::Task<> play(AudioPlayer *player, QByteArray bytes, QString name, PlayOutcome *outcome)
{
    // The tests never await this task; they poll done instead. So outcome must outlive the
    // coroutine, and catching here turns a failure into text the test can compare.
    try {
        outcome->path = co_await playMedia(player, bytes, name, QStringLiteral("audio/wav"));
    } catch (const std::exception &e) {
        outcome->error = QString::fromUtf8(e.what());
    }
    outcome->done = true;
}

#ifdef Q_OS_UNIX
// Uses lstat, so a symbolic link reports its own mode rather than its target's. Returns -1 when
// the path is absent, and otherwise only the permission bits, for example 0700 for a private
// folder.
int modeOf(const QString &path)
{
    struct stat info {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}
// Where there are no modes, the folder's parent keeps others out (and is not ours to test here).
#define VERIFY_MODE(path, mode) QCOMPARE(modeOf(path), mode)
#else
#define VERIFY_MODE(path, mode) QVERIFY(QFileInfo::exists(path))
#endif

qint64 stampOf(const QString &path)
{
    // Static, so the pattern is built once for every call.
    static const QRegularExpression stamp(QStringLiteral("/(?:chat|voice)-([0-9]+)"));
    // Reads the digits right after chat- or voice-. For .../chat-1714557600000123-a.txt it gives
    // 1714557600000123, and 0 when nothing matches because the empty capture converts to 0.
    return stamp.match(path).captured(1).toLongLong();
}

} // namespace

class Media : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test, so every test starts with an empty folder under its own root.
    std::unique_ptr<QTemporaryDir> _root;
    TestLauncher *_launcher = nullptr;

    // Called afresh each time rather than cached. folderMustBeOurOwnAndPrivate relies on a call
    // putting the folder back to 0700.
    QString folder() const { return temporaryFolder(); }
    QStringList filesInFolder() const
    {
        // System and Hidden are included so that links and dot files placed in the folder are
        // counted too.
        return QDir(folder()).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        // The root is set before the launcher is installed. In cleanup it is cleared before the
        // directory is deleted, so the helpers never point at a removed root between tests.
        _root = std::make_unique<QTemporaryDir>();
        setTemporaryRootForTests(_root->path());
        _launcher = TestLauncher::install();
    }
    void cleanup()
    {
        setTemporaryRootForTests({});
        _root.reset();
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("safe");

        // Only the last component after either separator is kept, and each forbidden character
        // becomes an underscore.
        QTest::newRow("Windows path") << "C:\\Users\\a\\report?.pdf"
                                      << "report_.pdf";
        QTest::newRow("all seven characters") << "a<b>c:d\"e|f?g*h.txt"
                                              << "a_b_c_d_e_f_g_h.txt";
        QTest::newRow("Unix path") << "/x/y/photo.png"
                                   << "photo.png";
        QTest::newRow("mixed separators") << "a/b\\c.pdf"
                                          << "c.pdf";
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << "passwd";
        // Names that leave nothing after the last separator, or that are only dots, become empty.
        QTest::newRow("ending in a separator") << "folder/"
                                               << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
        // Control characters, DEL included, are replaced in the same way as forbidden characters.
        QTest::newRow("control characters") << "a\nb\tc\x7F.pdf"
                                            << "a_b_c_.pdf";
        // Trailing dots and blanks are stripped, so the type shown is the last one left.
        QTest::newRow("trailing dots and blanks") << "setup.exe. . "
                                                  << "setup.exe";
        QTest::newRow("Persian name") << "گزارش کلاس.pdf"
                                      << "گزارش کلاس.pdf";
        // Names are capped at 100 characters with the extension kept: 300 x's plus .pdf become 96
        // x's plus .pdf.
        QTest::newRow("over-long keeps its extension")
            << QString(300, QLatin1Char('x')) + ".pdf" << QString(96, QLatin1Char('x')) + ".pdf";
        // A cut never leaves a dot or blank at the end, nor a type the name did not have.
        const QString a95(95, QLatin1Char('a')), a96(96, QLatin1Char('a')), z20(20, QLatin1Char('z'));
        // The first 100 characters are 95 a's and then .pdf. with a trailing dot. The trailing dot
        // goes, and the inner dot becomes an underscore because .pdf was not the name's type.
        QTest::newRow("cut through a dot") << a95 + ".pdf." + z20 << a95 + "_pdf";
        QTest::newRow("cut right after a type") << a96 + ".pdf." + z20 << a96 + "_pdf";
        // Keeping .pdf leaves room for 96 characters: 94 b's, then a dot and a blank. The dot and
        // blank are stripped, so the type follows the b's directly.
        QTest::newRow("cut before the kept type ends in dots")
            << QString(94, QLatin1Char('b')) + ". . ." + QString(50, QLatin1Char('c')) + ".pdf"
            << QString(94, QLatin1Char('b')) + ".pdf";
        // The 96-character stem would end inside the first emoji's surrogate pair. Neither emoji
        // survives, which leaves 95 d's and the type.
        QTest::newRow("cut between a surrogate pair")
            << QString(95, QLatin1Char('d')) + QString::fromUtf8("\U0001F600\U0001F600.png")
            << QString(95, QLatin1Char('d')) + ".png";
        // A name shows and saves the type it really has.
        QTest::newRow("right-to-left override") << QString::fromUtf8("report\u202Efdp.exe") << "reportfdp.exe";
        // Bidirectional isolates, embeddings and marks are removed rather than replaced, so the
        // order shown matches the order stored.
        QTest::newRow("isolates and marks")
            << QString::fromUtf8("\u2067گزارش\u2069.pdf\u200F") << QString::fromUtf8("گزارش.pdf");
        QTest::newRow("embeddings and the Arabic letter mark")
            << QString::fromUtf8("a\u202Bb\u202C\u061C\u200E.pdf") << "ab.pdf";
        // Reserved device names get a leading underscore, matched without regard to case. This
        // also applies when only invisible controls follow, or when a type, blanks or dots come
        // after the name.
        QTest::newRow("a device name behind a control") << QString::fromUtf8("CON\u202E") << "_CON";
        QTest::newRow("device name") << "CON"
                                     << "_CON";
        QTest::newRow("device name with a type") << "nul.txt"
                                                 << "_nul.txt";
        QTest::newRow("device name, blank and two types") << "Com1 .tar.gz"
                                                          << "_Com1 .tar.gz";
        QTest::newRow("device name with dots after it") << "aux. ."
                                                        << "_aux";
        // A superscript digit after LPT counts as a port, and CONIN$ counts as a device.
        QTest::newRow("superscript port") << QString::fromUtf8("lpt\u00B9.pdf") << QString::fromUtf8("_lpt\u00B9.pdf");
        QTest::newRow("console input") << "conin$.log"
                                       << "_conin$.log";
        // Only a whole device name before the first dot counts. Longer words, two-digit ports and
        // names inside other text are left as they are.
        QTest::newRow("no device: longer") << "console.txt"
                                           << "console.txt";
        QTest::newRow("no device: two digits") << "COM10.txt"
                                               << "COM10.txt";
        QTest::newRow("no device: inside") << "my CON.txt"
                                           << "my CON.txt";
    }
    void safeNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, safe);
        QCOMPARE(_name(fileName), safe);
    }

    void recordingPathsAreNewAndPrivate()
    {
        TuningScope tuning;
        const QString first = recordingPath();
        const QString second = recordingPath();
        // Two calls give different paths and neither creates the file. The folder is made private
        // (0700) along the way.
        QVERIFY(first != second);
        QVERIFY(first.startsWith(folder() + "/voice-"));
        QVERIFY(first.endsWith(".wav"));
        QVERIFY(!QFileInfo::exists(first));
        VERIFY_MODE(folder(), 0700);

        // Under a clock that stands still the paths still differ.
        tuning->wallClock = [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)); };
        // With a clock that never moves, uniqueness cannot come from the time alone.
        QVERIFY(recordingPath() != recordingPath());
    }

    void openMediaWritesAPrivateFileAndOpensIt()
    {
        const QByteArray bytes("%PDF-1.4 test");
        // The name carries a Windows path and a forbidden ?, so the file opened is chat-, a
        // 16-digit stamp, then report_.pdf.
        openMedia(bytes, QStringLiteral("C:\\docs\\report?.pdf"));

        QCOMPARE(_launcher->launches().size(), 1);
        const QUrl url = _launcher->launches().first();
        QVERIFY(url.isLocalFile());
        const QString path = url.toLocalFile();
        QVERIFY(QRegularExpression("^" + QRegularExpression::escape(folder()) + "/chat-[0-9]{16}-report_\\.pdf$")
                    .match(path)
                    .hasMatch());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // The written copy is readable only by its owner.
        VERIFY_MODE(path, 0600);
    }

    void sameNameInTheSameMillisecondGetsTwoFiles()
    {
        TuningScope tuning;
        // Both saves share one millisecond and one name, yet they produce two files and two
        // distinct URLs.
        tuning->wallClock = [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)); };
        openMedia("one", QStringLiteral("a.txt"));
        openMedia("two", QStringLiteral("a.txt"));
        QCOMPARE(_launcher->launches().size(), 2);
        QVERIFY(_launcher->launches().at(0) != _launcher->launches().at(1));
        QCOMPARE(filesInFolder().size(), 2);
    }

    // A file or a link someone placed at the next name is neither replaced nor followed.
    void existingFileOrLinkIsLeftAlone()
    {
        TuningScope tuning;
        tuning->wallClock = [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)); };
        openMedia("first", QStringLiteral("a.txt"));
        // The stamps one and two above the first file's are taken in advance: one by a plain file,
        // and one by a link to a file outside the folder.
        const qint64 last = stampOf(_launcher->launches().first().toLocalFile());

        const QString planted = QStringLiteral("%1/chat-%2-a.txt").arg(folder()).arg(last + 1);
        QFile plantedFile(planted);
        QVERIFY(plantedFile.open(QIODevice::WriteOnly));
        plantedFile.write("planted");
        plantedFile.close();
        const QString victim = _root->filePath("victim.txt");
        QFile victimFile(victim);
        QVERIFY(victimFile.open(QIODevice::WriteOnly));
        victimFile.write("victim");
        victimFile.close();
        const QString link = QStringLiteral("%1/chat-%2-a.txt").arg(folder()).arg(last + 2);
        QVERIFY(QFile::link(victim, link));

        openMedia("second", QStringLiteral("a.txt"));
        const QString written = _launcher->launches().last().toLocalFile();
        // The written file lands on neither taken name, and both the planted file and the link's
        // target keep their bytes.
        QVERIFY(written != planted && written != link);
        QFile plantedAgain(planted), victimAgain(victim), writtenFile(written);
        QVERIFY(plantedAgain.open(QIODevice::ReadOnly) && victimAgain.open(QIODevice::ReadOnly) &&
                writtenFile.open(QIODevice::ReadOnly));
        QCOMPARE(plantedAgain.readAll(), QByteArray("planted"));
        QCOMPARE(victimAgain.readAll(), QByteArray("victim"));
        QCOMPARE(writtenFile.readAll(), QByteArray("second"));
    }

    void unexpectedTypesAreRefused_data()
    {
        QTest::addColumn<QString>("fileName");
        // Covers executables, scripts, markup, a shortcut, a double type ending in .exe, and names
        // with no type, the empty one included.
        for (const char *name : {"setup.exe", "run.bat", "run.cmd", "script.ps1", "page.js", "macro.vbs", "install.msi",
                                 "tool.sh", "page.html", "drawing.svg", "shortcut.lnk", "report.pdf.exe", "README", ""})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void unexpectedTypesAreRefused()
    {
        QFETCH(QString, fileName);
        try {
            openMedia("MZ", fileName);
            QFAIL("an unexpected type was opened");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("برنامه\u200Cای برای بازکردن این نوع فایل پیدا نشد."));
        }
        // Refusal leaves no trace: nothing is launched and nothing stays in the folder.
        QVERIFY(_launcher->launches().isEmpty());
        QVERIFY(filesInFolder().isEmpty());
    }

    void expectedTypesOpen()
    {
        // The type's case does not matter, as a.PDF shows.
        for (const char *name : {"a.PDF", "b.docx", "c.xlsx", "d.jpg", "e.mp3", "f.mp4", "g.zip", "h.txt", "i.csv"})
            QVERIFY2(canOpen(QString::fromLatin1(name)), name);
    }

    void launcherThatOpensNothing()
    {
        // The launcher now reports failure. Each call still asks it once, so two calls leave two
        // launches, and the copies written for them are gone afterwards.
        _launcher->setAnswer(false);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, openMedia("x", QStringLiteral("notes.pdf")));
        try {
            openMedia("x", QStringLiteral("notes.pdf"));
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("برنامه\u200Cای برای بازکردن این نوع فایل پیدا نشد."));
        }
        QCOMPARE(_launcher->launches().size(), 2);
        QVERIFY(filesInFolder().isEmpty());
    }

    void microphoneSettings()
    {
        openMicrophoneSettings();
        // The settings page is requested through this URL on every platform the test runs on.
        QCOMPARE(_launcher->launches(), QList<QUrl>{QUrl("ms-settings:privacy-microphone")});
        _launcher->setAnswer(false);
        try {
            // A refused launch must surface as an exception carrying its fixed message rather than
            // pass silently.
            openMicrophoneSettings();
            QFAIL("a failed launch was reported as done");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("تنظیمات میکروفن را از تنظیمات دستگاه باز کنید."));
        }
    }

    void readAndRemoveRecordings()
    {
        const QString path = recordingPath();
        // Reading a file that is not there logs a warning and throws. The warning is declared as
        // expected so that it does not count against the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Reading .* failed: "));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readRecording(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF....WAVE");
        file.close();
        QCOMPARE(readRecording(path), QByteArray("RIFF....WAVE"));

        // A second removal, no path and an empty path all return without throwing.
        removeRecording(path);
        QVERIFY(!QFileInfo::exists(path));
        removeRecording(path);
        removeRecording(std::nullopt);
        removeRecording(QString());
    }

    void playMediaStartsPlaying()
    {
        TestAudioPlayer player;
        PlayOutcome outcome;
        // The coroutine starts at once. QTRY_VERIFY then spins the event loop until the player has
        // answered.
        play(&player, "RIFF-audio", QStringLiteral("voice.wav"), &outcome);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.error, QString());
        QCOMPARE(player.state(), AudioPlayer::State::Playing);
        QCOMPARE(player.played().size(), 1);
        // The player receives the private copy's path, the given MIME type and the exact bytes
        // passed in.
        QCOMPARE(player.played().first().path, outcome.path);
        QCOMPARE(player.played().first().mimeType, QStringLiteral("audio/wav"));
        QCOMPARE(player.played().first().bytes, QByteArray("RIFF-audio"));
        QVERIFY(outcome.path.startsWith(folder() + "/chat-"));
        VERIFY_MODE(outcome.path, 0600);
        // The copy stays after playback starts until it is removed; removing it empties the
        // folder.
        removeRecording(outcome.path);
        QVERIFY(filesInFolder().isEmpty());
    }

    void failedPlaybackRemovesItsCopy_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("error");
        // The start mode travels as an int to fit a test column. Fails ends with the player's own
        // error, and Hangs ends with the timeout message.
        QTest::newRow("player fails") << int(TestAudioPlayer::Start::Fails) << "test player: cannot decode";
        QTest::newRow("player never starts") << int(TestAudioPlayer::Start::Hangs) << "پخش فایل صوتی شروع نشد.";
    }
    void failedPlaybackRemovesItsCopy()
    {
        TuningScope tuning;
        QFETCH(int, start);
        QFETCH(QString, error);
        // The short timeout ends the hanging case after about 50 ms.
        tuning->playbackTimeout = std::chrono::milliseconds(50);
        TestAudioPlayer player;
        player.setStart(TestAudioPlayer::Start(start));
        PlayOutcome outcome;
        play(&player, "bytes", QStringLiteral("voice.wav"), &outcome);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.error, error);
        // In both cases the player was asked once, and the copy is gone.
        QCOMPARE(player.played().size(), 1);
        QVERIFY(filesInFolder().isEmpty());
    }

    void playerDeletedWhileStarting()
    {
        auto *player = new TestAudioPlayer;
        player->setStart(TestAudioPlayer::Start::Hangs);
        PlayOutcome outcome;
        play(player, "bytes", QStringLiteral("voice.wav"), &outcome);
        // Deleting the player while it is starting must still end the coroutine with an error and
        // leave no copy behind.
        delete player;
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(filesInFolder().isEmpty());
    }

    // A file that cannot be had is told in Persian; which file and why go to the log.
    void fileFailuresArePersian_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("create") << "create" << QString::fromUtf8(CreateFailedText);
        QTest::newRow("read") << "read" << QString::fromUtf8(ReadFailedText);
        QTest::newRow("copy") << "copy" << QString::fromUtf8(CopyFailedText);
        QTest::newRow("remove") << "remove" << QString::fromUtf8(RemoveFailedText);
    }
    void fileFailuresArePersian()
    {
        QFETCH(QString, step);
        QFETCH(QString, text);
        // A 60-character name, together with its prefix, makes the full file path too long for the
        // deep root built below.
        const QString name = QString(60, QLatin1Char('n')) + ".pdf";
        QString missing = _root->filePath("missing.wav");
        if (step == "create") {
            // The folder fits in a path, a file in it does not (the user runs as an administrator
            // here, so modes would not stop it).
            const int folderLength = int(folder().size() - _root->path().size());
            QString deep = _root->path();
            // Appends segments of at most 200 d's, and cuts the last segment so that root plus
            // folder suffix lands at exactly 4040 characters. For example, a root at 3900 with a
            // 20-character suffix gets one final segment of 119.
            while (deep.size() + folderLength < 4040)
                deep += QLatin1Char('/') +
                        QString(std::min<qsizetype>(200, 4040 - deep.size() - folderLength - 1), QLatin1Char('d'));
            QVERIFY(QDir().mkpath(deep));
            setTemporaryRootForTests(deep);
            QVERIFY(QFileInfo(temporaryFolder()).isDir());
        } else if (step == "remove") {
            // A directory sitting at a recording path makes removeRecording fail on it.
            missing = recordingPath();
            QVERIFY(QDir().mkdir(missing));
        }
        // Each failing step logs its own warning with the path and the reason.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed: .+"));
        try {
            if (step == "create")
                writeFile("bytes", name);
            else if (step == "read")
                readRecording(missing);
            else if (step == "copy")
                copyFile(missing, name);
            else
                removeRecording(missing);
            QFAIL("the failure went unreported");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), text);
        }
        // No failing step launches anything.
        QVERIFY(_launcher->launches().isEmpty());
    }

    void leftoversOfEarlierRunsAreRemoved()
    {
        // chat- and voice- files count as this client's leftovers; other.txt does not, and it
        // stays.
        for (const char *name : {"chat-1-a.pdf", "voice-2.wav", "other.txt"}) {
            QFile file(folder() + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        removeLeftovers();
        QCOMPARE(filesInFolder(), QStringList{"other.txt"});
    }

    // A second client's start keeps what the first may still be using (a download being
    // written, a file open in another program); once no other client runs, whether its lock
    // went with it or a crashed run left the lock behind, the files go.
    void leftoversStayWhileAnotherClientRuns()
    {
        const QString runs = folder() + "/runs";
        QVERIFY(QDir().mkpath(runs));
        // A lock held by this process stands for a second running client, so the chat file must
        // survive the sweep.
        auto running = std::make_unique<QLockFile>(runs + "/run-1-1.lock");
        QVERIFY(running->tryLock(0));
        QFile inUse(folder() + "/chat-1-answer.json");
        QVERIFY(inUse.open(QIODevice::WriteOnly));
        inUse.close();
        removeLeftovers();
        QCOMPARE(filesInFolder(), QStringList{"chat-1-answer.json"});

        // A crashed run's lock: what the running one holds (its process, its name, this machine
        // as Qt names it), with the id of a process that is gone.
        QFile held(running->fileName());
        QVERIFY(held.open(QIODevice::ReadOnly));
        QByteArray lines = held.readAll();
        held.close();
        // Releasing the live lock removes its file, so only the crashed one is left for the next
        // sweep.
        running.reset();
        // mid keeps the text from the first newline on, so only the first line, the process id,
        // changes.
        lines = "2147483646" + lines.mid(lines.indexOf('\n'));
        QFile crashed(runs + "/run-2-2.lock");
        QVERIFY(crashed.open(QIODevice::WriteOnly));
        QCOMPARE(crashed.write(lines), lines.size());
        crashed.close();
        removeLeftovers();
        QVERIFY(filesInFolder().isEmpty());
        // The sweep drops the stale lock and leaves exactly one lock, whose name starts with this
        // process's id.
        const QStringList locks = QDir(runs).entryList(QDir::Files);
        QCOMPARE(locks.size(), 1);
        QVERIFY(locks.first().startsWith(QStringLiteral("run-%1-").arg(QCoreApplication::applicationPid())));
    }

    void folderMustBeOurOwnAndPrivate()
    {
#ifndef Q_OS_UNIX
        QSKIP("modes and symbolic links are POSIX's");
#else
        const QString path = folder();
        // The folder is widened to 0705; the next folder() call must narrow it back to 0700 and
        // keep the same path.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));
        QCOMPARE(modeOf(path), 0705);
        QCOMPARE(folder(), path);
        QCOMPARE(modeOf(path), 0700);

        // A link in its place (someone else's folder, say) is refused, not written through.
        QVERIFY(QDir(path).removeRecursively());
        QDir(_root->path()).mkdir("elsewhere");
        // The folder's path now leads to a directory the test made itself, and it is still
        // refused.
        QVERIFY(QFile::link(_root->filePath("elsewhere"), path));
        // The user reads why in Persian; the path and the reason are for the log.
        const QString refused = QStringLiteral("پوشهٔ فایل\u200Cهای موقت برنامه قابل استفاده نیست.");
        const QRegularExpression logged("cannot be used: not a folder of this user");
        QTest::ignoreMessage(QtWarningMsg, logged);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, openMedia("x", QStringLiteral("a.pdf")));
        QTest::ignoreMessage(QtWarningMsg, logged);
        try {
            recordingPath();
            QFAIL("a link in the folder's place was used");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), refused);
        }
        QTest::ignoreMessage(QtWarningMsg, logged);
        // The sweep also refuses the link and leaves the target's contents alone.
        removeLeftovers();
        QVERIFY(QDir(_root->filePath("elsewhere")).isEmpty());
        QVERIFY(_launcher->launches().isEmpty());
        // The run's lock went with the folder it was in; giving it back says so.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not remove our own lock file"));
        setTemporaryRootForTests(_root->path());
#endif
    }
};

QTEST_GUILESS_MAIN(Media)
#include "tst_media.moc"
