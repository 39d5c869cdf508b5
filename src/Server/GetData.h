#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Server/AccountSession.h"
#include "Server/Json.h"
#include "Server/Transport.h"

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// A GET's query: a JSON object walked in its order (null skipped, a list repeats its key).
using JsonQuery = Json;

// The main road to the server. A page makes one for one request and awaits one send
// operation; every failure reaches it as a RequestFailure that has already been toasted on that
// page if it is still shown (else only logged). A
// decode failure of a good answer is a FormatFailure instead, neither logged nor toasted here.
class JsonHttpClient
{
public:
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

    JsonHttpClient(QString url, std::function<void(bool)> onLoading, UploadProgress onUploadProgress = {});

    const std::function<void(bool)> onLoading;
    const QString url;
    // Bytes of a multipart body sent so far, and in all, as the upload goes.
    const UploadProgress onUploadProgress;

    QCoro::Task<Json> sendJsonRequestGet(JsonQuery query, QWidget *context, bool showLoading);
    QCoro::Task<Json> sendJsonRequest(Json body, QWidget *context, bool showLoading);
    QCoro::Task<Json> sendJsonRequestEdit(Json body, QWidget *context, bool showLoading);
    QCoro::Task<Json> sendJsonRequestDelete(Json body, QWidget *context, bool showLoading);
    QCoro::Task<Json> sendMultipartRequest(QWidget *context, TextFields fields, QList<MultipartFileData> files,
                                           bool showLoading);
    QCoro::Task<Json> sendMultipartRequestPut(QWidget *context, TextFields fields, std::optional<QString> file,
                                              std::optional<QString> fieldName, std::optional<QString> fileName);
    // A multipart body with any method; the two above are its POST and PUT.
    QCoro::Task<Json> sendMultipart(QByteArray method, QWidget *context, TextFields fields,
                                    QList<MultipartFileData> files, bool showLoading);

    // The error text of a failed answer.
    static QString _message(int status, const QByteArray &body);
    // The address a GET goes to: `url`'s own query merged with `query`, encoded by us.
    static QUrl mergedQueryUrl(const QString &url, const Json &query);

    // The road's network manager: replies belong to it, never to a page.
    static QNetworkAccessManager &network();

    static inline const QString SessionExpiredText = QStringLiteral("نشست شما پایان یافته است. دوباره وارد شوید.");
    static inline const QString TimeoutText = QStringLiteral("پاسخ سرور طول کشید. دوباره تلاش کنید.");
    static inline const QString ConnectionText = QStringLiteral("مشکل در ارتباط با سرور. اتصال اینترنت را بررسی کنید.");
    static inline const QString WrongCredentialsText = QStringLiteral("نام کاربری یا رمز عبور اشتباه است.");
    static inline const QString ForbiddenText = QStringLiteral("اجازه انجام این عملیات را ندارید.");
    static inline const QString TooLargeText = QStringLiteral("حجم فایل بیش از حد مجاز است.");
    static inline const QString FailedText = QStringLiteral("انجام درخواست ممکن نشد. دوباره تلاش کنید.");
    // A file part that cannot be opened: told apart from a network failure.
    static inline const QString FileUnreadableText =
        QStringLiteral("فایل انتخاب‌شده خوانده نشد.");

private:
    // What a good answer must be: any JSON value (a large one parsed off the UI thread), or an
    // object.
    enum class Answer { Any, Object };
    // The exchange, its failure reported, and the good answer's JSON; a body that is not the
    // JSON asked for throws FormatFailure.
    QCoro::Task<Json> _perform(Transport::Request request, QWidget *context, bool showLoading, Answer wanted);
    QCoro::Task<Json> _json(QByteArray method, Json body, QWidget *context, bool showLoading);
    static Json _decode(const QByteArray &body);
    void _setLoading(bool on) const;
};

namespace HttpReplies {

// Transport::isTransportFailure, for the readers that know it by this name.
inline bool isTransportFailure(const QNetworkReply &reply)
{
    return Transport::isTransportFailure(reply);
}

// A standard multipart/form-data body: the text fields, then one part per file. Every file is
// opened here, before anything is sent; one that cannot be opened throws RequestFailure with
// JsonHttpClient::FileUnreadableText.
std::unique_ptr<QHttpMultiPart> buildMultipart(const TextFields &fields, const QList<MultipartFileData> &files);

inline QByteArray quotedParameter(const QString &value)
{
    return Transport::quotedParameter(value);
}

// The text form of a JSON value in a query or a message: strings as they are, numbers in
// decimal, booleans as true/false.
QString textForm(const Json &value);
// The text form of the value of `key`; absent and null read as empty.
QString fieldText(const Json &map, const char *key);

} // namespace HttpReplies

// The write body of the prefixed resources: {"items": [record, ...]}.
namespace ItemsEnvelope {
Json of(Json record);
Json ofList(Json records);
} // namespace ItemsEnvelope

// The delete body of the prefixed resources: {key: [id]}, the key named after the entity.
namespace DeleteIdsBody {
inline const QString InstituteBranchIds = QStringLiteral("InstituteBranchIds");
inline const QString EmployeeIds = QStringLiteral("employeeIds");
inline const QString LevelIds = QStringLiteral("levelIds");
inline const QString ClassIds = QStringLiteral("classIds");
inline const QString StudentIds = QStringLiteral("studentIds");
inline const QString ClassStudentIds = QStringLiteral("classStudentIds");
inline const QString ClassTimeIds = QStringLiteral("classTimeIds");
inline const QString ClassFileIds = QStringLiteral("classFileIds");
inline const QString InstituteBranchCourseIds = QStringLiteral("instituteBranchCourseIds");
inline const QString InstituteBranchCourseFileIds = QStringLiteral("instituteBranchCourseFileIds");

Json of(const QString &key, qint64 id);
} // namespace DeleteIdsBody

// The answer of a write: done only when "isSuccess" is the JSON true.
struct ResultEnvelope {
    bool isSuccess = false;
    std::optional<QString> message; // absent when missing, null or empty
    Json data;                      // null when absent
    Json value;                     // null when absent

    static ResultEnvelope fromJson(const Json &answer);
    // The server's message, or the page's own text when it sent none.
    QString messageOr(const QString &fallback) const { return message.value_or(fallback); }
};
