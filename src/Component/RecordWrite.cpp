/*
 * Carries out one RecordWrite. roadOf maps its verb to an HTTP method and a JsonHttpClient send.
 * writeRecord sends a multipart or JSON body through it, judges the answer by judgedBy and toasts
 * success or refusal. requireText checks a required field. The page guard is tested after the
 * await, so a page that went gets no toast and no done outcome.
 */
#include "Component/RecordWrite.h"

#include <QDebug>

#include <optional>

#include "Component/InputStyles.h"
#include "Component/PageFrame.h"
#include "Message/ShowToastError.h"
#include "Platform/Log.h"
#include "Platform/PageGuard.h"
#include "Platform/TypedText.h"

namespace {
// What a verb is on the road: the method of a multipart body, the send of a JSON one.
struct VerbRoad {
    QByteArray method;
    // A pointer to member, so one call in writeRecord serves every verb; it is called as
    // (client.*sendJson)(...).
    QCoro::Task<Json> (JsonHttpClient::*sendJson)(Json body, QWidget *context, bool showLoading);
};

VerbRoad roadOf(RecordWrite::Verb verb)
{
    switch (verb) {
    case RecordWrite::Verb::Put:
        return {"PUT", &JsonHttpClient::sendJsonRequestEdit};
    case RecordWrite::Verb::Delete:
        return {"DELETE", &JsonHttpClient::sendJsonRequestDelete};
    case RecordWrite::Verb::Post:
        break;
    }
    // Post, and any value not listed in the switch, takes the POST road.
    return {"POST", &JsonHttpClient::sendJsonRequest};
}
} // namespace

RecordWrite RecordWrite::of(QString url, Verb verb, QString successText, QString fallbackText)
{
    RecordWrite write;
    write.url = std::move(url);
    write.verb = verb;
    write.successText = std::move(successText);
    write.fallbackText = std::move(fallbackText);
    return write;
}

QCoro::Task<WriteOutcome> writeRecord(RecordWrite write, QWidget *context, std::function<void(bool)> onLoading)
{
    const PageGuard guard(context);
    JsonHttpClient client(write.url, std::move(onLoading), std::move(write.onUploadProgress));
    const VerbRoad road = roadOf(write.verb);
    WriteOutcome outcome;
    // The outcome answered on a failure or a page that went: done false, a default result and a
    // default answer.
    const WriteOutcome nothing;
    try {
        if (write.multipart) {
            const TextFields fields = write.multipart->fields;
            const QList<MultipartFileData> files = write.multipart->files;
            outcome.answer = co_await client.sendMultipart(road.method, context, fields, files, write.showLoading);
        } else {
            const Json body = write.body;
            outcome.answer = co_await (client.*road.sendJson)(body, context, write.showLoading);
        }
        outcome.result = ResultEnvelope::fromJson(outcome.answer);
    } catch (const std::exception &e) {
        // The console line is written before the guard test, so a failure is logged even when the
        // page went.
        if (write.failurePrefix)
            qCDebug(lcComponent).noquote() << *write.failurePrefix + ShowToastError::errorText(e);
        if (!guard)
            co_return nothing;
        ShowToastError::showError(e, context);
        co_return nothing;
    }
    if (!guard)
        co_return nothing;
    // Example: {"isSuccess":null} counts as not sent, so IsSuccessWhenSent accepts it, while
    // IsSuccess refuses it; Status never reads the field.
    const bool sentIsSuccess =
        outcome.answer.is_object() && outcome.answer.contains("isSuccess") && !outcome.answer.at("isSuccess").is_null();
    const bool refused =
        (write.judgedBy == RecordWrite::JudgedBy::IsSuccess && !outcome.result.isSuccess) ||
        (write.judgedBy == RecordWrite::JudgedBy::IsSuccessWhenSent && sentIsSuccess && !outcome.result.isSuccess);
    if (refused) {
        ShowToastError::showUnSuccess(outcome.result.messageOr(write.fallbackText), context);
        // A refused outcome still carries result and answer for the caller, with done left false.
        co_return outcome;
    }
    outcome.done = true;
    switch (write.successToast) {
    case RecordWrite::SuccessToast::Text:
        ShowToastError::showSuccess(write.successText, context);
        break;
    case RecordWrite::SuccessToast::MessageOrText:
        ShowToastError::showSuccess(outcome.result.messageOr(write.successText), context);
        break;
    case RecordWrite::SuccessToast::None:
        break;
    }
    co_return outcome;
}

bool requireText(const QString &value, const QString &toast, InputStyles *field, QWidget *context)
{
    if (!TypedText::isBlank(value))
        return true;
    // The field first in view, then the toast, which stands off the field where it now is.
    if (field) {
        field->setError();
        PageFrame::bringIntoView(field);
    }
    ShowToastError::showUnSuccess(toast, context);
    return false;
}
