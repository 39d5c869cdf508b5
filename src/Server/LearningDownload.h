#pragma once

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "Server/Transport.h"

class QFile;
class QWidget;

// The road of a learning file's download: GET of its absolute "/api/..." path with the bearer
// token alone, the body streamed into a new private file. Connecting has its time, and so has
// the whole download; within it the download goes on as long as its bytes keep coming.
namespace LearningDownload {

struct Order {
    QString path;
    // Makes the new private file (what it throws is shown, nothing is fetched).
    std::function<std::unique_ptr<QFile>()> createFile;
    qint64 limit;
    QString tooLargeText; // for a file past `limit`
    std::chrono::milliseconds connect;
    std::chrono::milliseconds stall;
    std::chrono::milliseconds total;
    Transport::Progress onReceived;
    // The download is aborted when this object is destroyed.
    QPointer<QObject> abortWith;
};

// The complete file, still open; or the text to show; or neither when the session was ended
// (no token, or a 401 of the session it was sent in), which shows the sign-in page instead.
struct Outcome {
    std::unique_ptr<QFile> file;
    std::optional<QString> failure;
};

QCoro::Task<Outcome> fetch(QWidget *context, Order order);

inline const QString DownloadFailedText = QStringLiteral("دریافت فایل ممکن نشد.");
inline const QString IncompleteText = QStringLiteral("دریافت فایل کامل نشد؛ دوباره تلاش کنید.");

} // namespace LearningDownload
