#include "Component/RecordWrite.h"

#include <optional>

#include "Component/InputStyles.h"
#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Server/GetData.h"

QCoro::Task<bool> writeRecord(RecordWrite write, QWidget *context, std::function<void(bool)> onLoading)
{
    const PageGuard guard(context);
    JsonHttpClient client(write.url, std::move(onLoading));
    const Json body = write.body;
    const auto send = write.verb == RecordWrite::Verb::Put      ? &JsonHttpClient::sendJsonRequestEdit
                      : write.verb == RecordWrite::Verb::Delete ? &JsonHttpClient::sendJsonRequestDelete
                                                                : &JsonHttpClient::sendJsonRequest;
    std::optional<ResultEnvelope> result;
    try {
        const Json answer = co_await (client.*send)(body, context, write.showLoading);
        result = ResultEnvelope::fromJson(answer);
    } catch (const std::exception &e) {
        if (!guard)
            co_return false;
        ShowToastError::showError(e, context);
        co_return false;
    }
    if (!guard)
        co_return false;
    if (!result->isSuccess) {
        ShowToastError::showUnSuccess(result->messageOr(write.fallbackText), context);
        co_return false;
    }
    ShowToastError::showSuccess(write.successText, context);
    co_return true;
}

bool requireText(const QString &value, const QString &toast, InputStyles *field, QWidget *context)
{
    if (!value.trimmed().isEmpty())
        return true;
    ShowToastError::showUnSuccess(toast, context);
    if (field)
        field->setError();
    return false;
}
