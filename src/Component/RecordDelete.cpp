/*
 * Sends one record's DELETE through JsonHttpClient and turns the answer into a toast and a yes or
 * no. A PageGuard on the context is checked after the await, so nothing is toasted once the page
 * is gone.
 */
#include "Component/RecordDelete.h"

#include <optional>

#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Server/GetData.h"

QCoro::Task<bool> deleteRecord(RecordDelete action, QWidget *context, std::function<void(bool)> onLoading)
{
    const PageGuard guard(context);
    JsonHttpClient client(action.url, std::move(onLoading));
    const Json body = action.body;
    std::optional<ResultEnvelope> result;
    try {
        const Json answer = co_await client.sendJsonRequestDelete(body, context, action.showLoading);
        // A failure to parse the answer throws into the same catch as a failed request.
        result = ResultEnvelope::fromJson(answer);
    } catch (const std::exception &e) {
        if (!guard)
            co_return false;
        ShowToastError::showError(e, context);
        co_return false;
    }
    if (!guard)
        co_return false;
    // `result` is always set here, because the catch returns on every failure.
    if (!result->isSuccess) {
        ShowToastError::showUnSuccess(result->messageOr(action.fallbackText), context);
        co_return false;
    }
    ShowToastError::showSuccess(action.successText, context);
    co_return true;
}
