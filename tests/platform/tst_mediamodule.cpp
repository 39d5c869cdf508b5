#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include "Platform/AudioPlayer.h"
#include "Platform/AudioRecorder.h"
#include "Platform/MediaModule.h"

#include <optional>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

// The media module is loaded the first time a voice note plays or records, from the program's
// own folder alone.
class MediaModuleTest : public QObject
{
    Q_OBJECT

    // The module's file as the build put it beside this program.
    static QString moduleFile()
    {
        const QStringList found =
            QDir(QCoreApplication::applicationDirPath()).entryList({QStringLiteral("institute_media.*")}, QDir::Files);
        return found.size() == 1 ? found.first() : QString();
    }

private Q_SLOTS:
    void foundBesideTheProgram()
    {
        QVERIFY2(!moduleFile().isEmpty(), "no media module beside the test program");
        MediaModule::Backend *media = MediaModule::backend();
        QVERIFY(media);
        QCOMPARE(MediaModule::backend(), media);
        // A recorder and a player of the system come from it.
        QVERIFY(dynamic_cast<QtAudioRecorder *>(AudioRecorder::create().get()));
        const std::unique_ptr<AudioPlayer> player = AudioPlayer::create();
        QCOMPARE(bool(dynamic_cast<MediaAudioPlayer *>(player.get())), media->hasAudioOutput());
    }

    // What is not the module in its place is not loaded, and nothing breaks.
    void refusedFolders_data()
    {
        // An empty folder stands for a fresh temporary one, which holds `content` under the
        // module's name where it is given.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<std::optional<QByteArray>>("content");
        QTest::newRow("no module") << QString() << std::optional<QByteArray>();
        // It starts as a library does, and ends there.
        QTest::newRow("not a library") << QString() << std::optional(QByteArray("\x7f") + "ELF");
        QTest::newRow("empty file") << QString() << std::optional(QByteArray());
        // The working folder holds the module here, but a relative folder is never searched.
        QTest::newRow("relative folder") << QStringLiteral(".") << std::optional<QByteArray>();
    }
    void refusedFolders()
    {
        QFETCH(QString, folder);
        QFETCH(std::optional<QByteArray>, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QCoreApplication::applicationDirPath()));
        if (folder.isEmpty()) {
            folder = dir.path();
            if (content) {
                QFile fake(dir.filePath(moduleFile()));
                QVERIFY(fake.open(QIODevice::WriteOnly));
                QCOMPARE(fake.write(*content), content->size());
            }
        }
        QVERIFY(!MediaModule::loadFrom({folder}));
        QVERIFY(QDir::setCurrent(previous));
    }
};

QTEST_MAIN(MediaModuleTest)
#include "tst_mediamodule.moc"
