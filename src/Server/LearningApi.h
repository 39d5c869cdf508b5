#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <variant>

#include "Message/RequestFailure.h"
#include "Server/GetData.h"
#include "Server/Json.h"

class QWidget;

// The learning road's failure: its message is the Persian text the calling page shows.
class LearningFormatError : public RequestFailure
{
public:
    using RequestFailure::RequestFailure;
};

// A multipart form of the learning road: text fields first, then the file parts.
struct MultipartForm {
    TextFields fields;
    QList<MultipartFileData> files;
};

// No body, a JSON body, or a multipart form.
using LearningData = std::variant<std::monostate, Json, MultipartForm>;
// Bytes of the body sent so far and in total.
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

// The road of the learning endpoints: absolute "/api/..." paths on chatBaseUrl, the bearer
// token as the one header, every status read as an answer, upload progress. It neither logs,
// nor toasts, nor reports loading; the page shows the thrown LearningFormatError's message.
class LearningApi
{
public:
    // The answer object. Failures: LearningFormatError with the road's texts; an answer below
    // 400 that is not a JSON object throws FormatFailure instead.
    static QCoro::Task<Json> request(QWidget *context, QString method, QString path, LearningData data,
                                     UploadProgress onProgress);
    static QCoro::Task<Json> request(QWidget *context, QString method, QString path, LearningData data);
    static QCoro::Task<Json> request(QWidget *context, QString method, QString path);
    // The same road without a body, for an answer too large to read here: a good answer's body
    // as it came, for the caller to read away from the window; the failures are request's.
    static QCoro::Task<QByteArray> requestBody(QWidget *context, QString method, QString path);

    // Connecting (TLS included), sending the request and the whole request each have a bound
    // (Tuning::learningConnect, learningSend, learningTotal); an upload that still moves starts
    // sending and the whole again. Running out is a failure with ConnectionText.

    static inline const QString SessionExpiredText = QStringLiteral("نشست شما پایان یافته است.");
    static inline const QString ForbiddenText = QStringLiteral("اجازهٔ انجام این عملیات را ندارید.");
    static inline const QString FailedText = QStringLiteral("انجام درخواست ممکن نشد.");
    static inline const QString ConnectionText = QStringLiteral("ارتباط با سرور کامل نشد؛ دوباره تلاش کنید.");

private:
    // The one way of every request: with `goodBody`, a good answer's body is handed over unread
    // and the Json answered is null.
    static QCoro::Task<Json> exchange(QWidget *context, QString method, QString path, LearningData data,
                                      UploadProgress onProgress, QByteArray *goodBody);
};

// The learning endpoints of one class: "/api/learning/classes/" and its id.
QString learningBasePath(qint64 classId);

// Every address of a class's learning road, below its learningBasePath `base`.
namespace LearningPath {
// One path segment: a real date stays as it is, anything else cannot leave the segment.
QString segment(const QString &text);
QString sessions(const QString &base);                          // the overview
QString session(const QString &base, const QString &date);      // one date's detail
QString sessionTasks(const QString &base, const QString &date); // a new task of a date
QString task(const QString &base, qint64 taskId);               // a task's change and delete
QString taskGrades(const QString &base, qint64 taskId);         // a task's grades
QString homeworkFinal(const QString &base);                     // a student's final homework score
} // namespace LearningPath
