#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

#include "RoadHarness.h"
#include "TuningScope.h"
#include "TestApp.h"

#include "Server/GetData.h"

using namespace std::chrono_literals;

namespace {
// Short enough for a quick test, long beside the pace of the reads.
constexpr auto ShortDeadline = 1500ms;

// An HTTP server in the test's own thread that reads one request's body at the pace the test
// sets, so an upload takes as long as the test wants, and answers when told.
class PacedServer : public QObject
{
public:
    struct Pace {
        qint64 bytesPerTick = 0; // 0: read as fast as it comes
        int tickMs = 120;
        qint64 stopAfter = -1; // stop reading once this much body arrived (-1: never)
        // From here on read as fast as it comes, so that what the client's kernel still holds
        // after its last byte arrives at once (-1: paced to the end).
        qint64 freeAfter = -1;
        int answerAfterMs = 0; // after the whole body arrived; -1: never answer
    };

    explicit PacedServer(Pace pace) : _pace(pace)
    {
        QVERIFY(_server.listen(QHostAddress::LocalHost));
#ifdef Q_OS_UNIX
        // A small window on the server's side, so the upload cannot hide in kernel buffers.
        const int size = 64 * 1024;
        ::setsockopt(int(_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
#endif
        connect(&_server, &QTcpServer::newConnection, this, [this] { _accept(); });
        _tick.setInterval(_pace.tickMs);
        connect(&_tick, &QTimer::timeout, this, [this] { _read(); });
    }

    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/api/upload").arg(_server.serverPort());
    }
    qint64 bodyReceived() const
    {
        return _received;
    }
    bool bodyComplete() const
    {
        return _contentLength >= 0 && _received >= _contentLength;
    }

private:
    void _accept()
    {
        _socket = _server.nextPendingConnection();
        _paced = _pace.bytesPerTick > 0;
        if (_paced) {
            _socket->setReadBufferSize(_pace.bytesPerTick);
            _tick.start();
        }
        connect(_socket, &QTcpSocket::readyRead, this, [this] {
            if (!_paced)
                _read();
        });
    }

    void _readFreely()
    {
        _paced = false;
        _tick.stop();
        _socket->setReadBufferSize(0);
        _read();
    }

    void _read()
    {
        if (!_socket || bodyComplete())
            return;
        if (_pace.stopAfter >= 0 && _received >= _pace.stopAfter)
            return;
        const QByteArray bytes = _socket->read(_paced ? _pace.bytesPerTick : _socket->bytesAvailable());
        if (_contentLength < 0) {
            _head += bytes;
            const qsizetype end = _head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            for (const QByteArray &line : _head.left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    _contentLength = line.mid(15).trimmed().toLongLong();
            _received = _head.size() - (end + 4);
        } else {
            _received += bytes.size();
        }
        if (_paced && _pace.freeAfter >= 0 && _received >= _pace.freeAfter) {
            _readFreely();
            return;
        }
        if (bodyComplete()) {
            _tick.stop();
            if (_pace.answerAfterMs >= 0)
                QTimer::singleShot(_pace.answerAfterMs, this, [this] { _answer(); });
        }
    }

    void _answer()
    {
        if (!_socket)
            return;
        const QByteArray body = R"({"isSuccess": true})";
        _socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
        _socket->disconnectFromHost();
    }

    Pace _pace;
    QTcpServer _server;
    QPointer<QTcpSocket> _socket;
    QTimer _tick;
    bool _paced = false;
    QByteArray _head;
    qint64 _contentLength = -1;
    qint64 _received = 0;
};
} // namespace

class UploadsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    std::optional<TuningScope> deadline;
    QPointer<QWidget> page;

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TestApp>();
        deadline.emplace();
        (*deadline)->roadDeadline = ShortDeadline;
        page = makePage();
        app->setPage(page);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
    }

    void cleanup()
    {
        app.reset();
        deadline.reset();
    }

    // The deadline of a multipart request restarts with each upload progress and gives the
    // answer its whole length after the last byte; an upload that stops moving still ends.
    void deadlineFollowsTheUpload_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("bytesPerTick");
        QTest::addColumn<qint64>("stopAfter");
        QTest::addColumn<qint64>("freeAfter");
        QTest::addColumn<int>("answerAfterMs");
        QTest::addColumn<bool>("succeeds");
        const qint64 large = 12 * 1024 * 1024; // far beyond what the kernel buffers hold
        // Several deadlines long in all, never one without progress; answered late after it.
        const qint64 paced = 8 * 1024 * 1024; // read at 256 KB a tick: over two deadlines
        QTest::newRow("long upload that keeps moving")
            << large << qint64(256 * 1024) << qint64(-1) << paced << int(ShortDeadline.count() / 2) << true;
        QTest::newRow("no answer after the last byte")
            << qint64(4096) << qint64(0) << qint64(-1) << qint64(-1) << -1 << false;
        // Stops early enough that the rest cannot all wait in the client's kernel buffers.
        const qint64 stalled = 4 * 1024 * 1024;
        QTest::newRow("upload that stalls") << large << qint64(256 * 1024) << stalled << qint64(-1) << 0 << false;
    }

    void deadlineFollowsTheUpload()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, bytesPerTick);
        QFETCH(qint64, stopAfter);
        QFETCH(qint64, freeAfter);
        QFETCH(int, answerAfterMs);
        QFETCH(bool, succeeds);
        PacedServer::Pace pace;
        pace.bytesPerTick = bytesPerTick;
        pace.stopAfter = stopAfter;
        pace.freeAfter = freeAfter;
        pace.answerAfterMs = answerAfterMs;
        PacedServer server(pace);

        QList<std::pair<qint64, qint64>> progress;
        QElapsedTimer clock;
        clock.start();
        JsonHttpClient client(server.url(), {}, [&progress](qint64 sent, qint64 total) {
            progress.append({sent, total});
        });
        const QList<MultipartFileData> files{{"file", std::nullopt, QByteArray(size, 'x'), QStringLiteral("big.bin")}};
        const auto outcome = start([&] { return client.sendMultipart("POST", page, {}, files, false); });
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000);

        if (succeeds) {
            QCOMPARE(outcome->failureKind, QString());
            QCOMPARE(*outcome->value, Json({{"isSuccess", true}}));
            // Longer in all than one deadline: a fixed deadline would have cut it.
            QVERIFY2(clock.elapsed() > 2 * ShortDeadline.count(), qPrintable(QString::number(clock.elapsed())));
            QVERIFY(app->errorToasts().isEmpty());
        } else {
            QCOMPARE(outcome->failureKind, QStringLiteral("RequestFailure"));
            QCOMPARE(outcome->failureText, JsonHttpClient::TimeoutText);
            QCOMPARE(app->errorToasts(), QStringList{JsonHttpClient::TimeoutText});
        }
        // The caller follows the upload, up to its last byte when it all went out.
        QVERIFY(!progress.isEmpty());
        const qint64 total = progress.last().second;
        QVERIFY(total > size);
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i].first >= progress[i - 1].first);
        QCOMPARE(progress.last().first == total, stopAfter < 0);
        QCOMPARE(server.bodyComplete(), stopAfter < 0);
    }

    // Requests without a body to upload keep one deadline over sending and reading.
    void plainRequestKeepsOneDeadline()
    {
        PacedServer::Pace pace;
        pace.answerAfterMs = int(ShortDeadline.count() * 2);
        PacedServer server(pace);
        JsonHttpClient client(server.url(), {});
        const Json body = Json::object();
        const auto outcome = start([&] { return client.sendJsonRequest(body, page, false); });
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QCOMPARE(outcome->failureText, JsonHttpClient::TimeoutText);
    }
};

QTEST_MAIN(UploadsTest)
#include "tst_uploads.moc"
