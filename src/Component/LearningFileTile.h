#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "Server/Json.h"
#include "Server/LearningDownload.h"

class CircularProgress;
class QLabel;
class QToolButton;

// The plain JSON map a tile shows: "title", "description", "createDate", "file" (the server
// path of the download) and "fileName"; other keys are ignored.
using LearningFileEntry = Json;

// The row of one downloadable learning file. A tap downloads it with the signed-in account's
// token, showing the progress, into a private file as the bytes come, and opens it in the
// system's default application. A type that will not be opened is not fetched; a download
// past its size limit, or with no byte for the stall time, ends and leaves no file. Each tile
// has its own client; a tile removed during a download cancels it and shows nothing for it.
class LearningFileTile : public QFrame
{
    Q_OBJECT

public:
    explicit LearningFileTile(LearningFileEntry file, QWidget *parent = nullptr);
    ~LearningFileTile() override;

    const LearningFileEntry file;

    // Downloads and opens the file; does nothing while a download runs.
    QCoro::Task<> open();

    bool downloading() const { return _downloading; }
    // The received share of a download, or nothing while the server gave no size.
    std::optional<qreal> progress() const { return _progress; }

    // Only the server's own download addresses are fetched with the token.
    static bool isDownloadPath(const QString &path);

    // The most a file may weigh: a session task's file is at most what its editor sends; other
    // learning files have no stated bound, so theirs only keeps the disk from filling.
    struct SizeLimit {
        qint64 bytes;
        QString text;
    };
    static SizeLimit sizeLimit(const QString &path);
    static constexpr qint64 TaskFileLimit = 50LL * 1024 * 1024;
    static constexpr qint64 FileLimit = 1024LL * 1024 * 1024;

    // The ring follows the download at most this often; the last value always shows.
    static constexpr std::chrono::milliseconds ProgressInterval{100};

    static inline const QString DefaultTitle = QStringLiteral("فایل آموزشی");
    static inline const QString DefaultFileName = QStringLiteral("file");
    static inline const QString DownloadTooltip = QStringLiteral("دانلود و مشاهده");
    static inline const QString InvalidAddressText =
        QStringLiteral("آدرس فایل معتبر نیست؛ نسخه جدید سرور باید نصب شود.");
    static inline const QString IncompleteText = LearningDownload::IncompleteText;
    static inline const QString TaskFileTooLargeText = QStringLiteral("حداکثر حجم فایل ۵۰ مگابایت است.");
    static inline const QString TooLargeText = QStringLiteral("حجم فایل بیش از حد مجاز است.");

Q_SIGNALS:
    // The ring shows a new value of how far the download is.
    void progressReported();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setDownloading(bool on);
    void setProgress(qint64 received, qint64 total);
    // Throttled: a report inside the interval waits for its end, so the last one is never lost.
    void reportProgress(qint64 received, qint64 total);
    void showPendingProgress();
    void rebuild();

    bool _downloading = false;
    std::optional<qreal> _progress;
    qint64 _pendingReceived = 0;
    qint64 _pendingTotal = -1;
    QElapsedTimer _lastReport;
    QTimer _trailingReport;
    // A tile removed during a download aborts it: the download ends with this object.
    std::unique_ptr<QObject> _downloads;
    QToolButton *_download;
    CircularProgress *_ring;
};
