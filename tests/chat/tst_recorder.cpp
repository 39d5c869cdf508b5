#include <QtTest>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtEndian>

#include "Platform/AudioRecorder.h"
#include "Platform/WavWriter.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

// Windows keeps who may read a file in its access list, and Qt reads modes from that list only
// when this counter is above zero.
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif

namespace {

#ifdef Q_OS_WIN
// Wine's ntdll names its version; Windows' does not.
bool underWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}
#endif

// The file's modes as the system keeps them.
QFileDevice::Permissions permissionsOf(const QString &path)
{
#ifdef Q_OS_WIN
    ++qt_ntfs_permission_lookup;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    --qt_ntfs_permission_lookup;
    return permissions;
#else
    return QFile::permissions(path);
#endif
}

struct StartOutcome {
    bool done = false;
    QString error;
};

QCoro::Task<> startOn(AudioRecorder *recorder, QString path, StartOutcome *outcome)
{
    try {
        RecordConfig config;
        co_await recorder->start(config, path);
    } catch (const std::exception &e) {
        outcome->error = QString::fromUtf8(e.what());
    }
    outcome->done = true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// The WAV writer and the system recorder without a microphone.
class RecorderTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

private Q_SLOTS:
    void headerAndSizes()
    {
        const QString path = folder.filePath(QStringLiteral("take.wav"));
        WavWriter writer;
        QVERIFY(writer.start(path, WavWriter::fileFormat()));
        QCOMPARE(readAll(path).size(), WavWriter::HeaderSize);
        QByteArray samples(3200, '\0');
        for (int i = 0; i < 1600; ++i)
            qToLittleEndian<qint16>(qint16(i * 10), samples.data() + 2 * i);
        QCOMPARE(writer.write(samples), qint64(samples.size()));
        QVERIFY(writer.finish());

        const QByteArray file = readAll(path);
        QCOMPARE(file.size(), 44 + 3200);
        QCOMPARE(file.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 4), quint32(36 + 3200));
        QCOMPARE(file.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(file.constData() + 20), quint16(1));     // PCM
        QCOMPARE(qFromLittleEndian<quint16>(file.constData() + 22), quint16(1));     // mono
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 24), quint32(16000)); // Hz
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 28), quint32(32000)); // bytes a second
        QCOMPARE(qFromLittleEndian<quint16>(file.constData() + 34), quint16(16));    // bits
        QCOMPARE(file.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 40), quint32(3200));
        QCOMPARE(file.mid(44), samples);
#ifdef Q_OS_WIN
        // Qt asks Windows' Authz functions who may read the file; Wine has them only as stubs
        // that fail, and Qt then reports every permission as granted.
        if (underWine())
            QSKIP("Wine cannot tell who may read a file: its Authz functions are stubs");
#endif
        QCOMPARE(permissionsOf(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    // A device that records 48000 Hz stereo floats gives the same small file: mixed down and
    // resampled to 16000 Hz mono 16-bit.
    void convertsTheDevicesFormat()
    {
        const PcmFormat input{48000, 2, PcmFormat::Sample::Float};
        const QString path = folder.filePath(QStringLiteral("converted.wav"));
        WavWriter writer;
        QVERIFY(writer.start(path, input));
        QByteArray second(48000 * 2 * 4, '\0');
        auto *frames = reinterpret_cast<float *>(second.data());
        for (int i = 0; i < 48000; ++i) {
            frames[2 * i] = 0.5f;
            frames[2 * i + 1] = 0.0f;
        }
        // In uneven pieces, as a device delivers them.
        writer.write(second.left(1001));
        writer.write(second.mid(1001));
        QVERIFY(writer.finish());
        const QByteArray file = readAll(path);
        QVERIFY(std::abs(int(qFromLittleEndian<quint32>(file.constData() + 40)) - 32000) <= 2);
        QCOMPARE(qFromLittleEndian<qint16>(file.constData() + 44 + 200), qint16(std::lround(0.25 * 32767)));
    }

    void existingFileIsNotReplaced()
    {
        const QString path = folder.filePath(QStringLiteral("taken.wav"));
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        WavWriter writer;
        QVERIFY(!writer.start(path, WavWriter::fileFormat()));
        QCOMPARE(readAll(path), QByteArray("mine"));
    }

    void systemRecorderWithoutInput()
    {
        if (!QMediaDevices::defaultAudioInput().isNull())
            QSKIP("this machine has an audio input");
        QtAudioRecorder recorder;
        QVERIFY(QCoro::waitFor(recorder.hasPermission()));
        const QString path = folder.filePath(QStringLiteral("none.wav"));
        StartOutcome outcome;
        startOn(&recorder, path, &outcome);
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(!recorder.isRecording());
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(RecorderTest)
#include "tst_recorder.moc"
