/*
 * Sends a form as POST or PUT with the loading indicator on, reads the answer as a ResultEnvelope
 * and toasts the outcome. The page guard is tested after the await, so a page that closed
 * meanwhile gets no toast and is not reported saved. It also checks a required text field.
 */
#include "Component/RecordSave.h"

#include <optional>

#include "Component/InputStyles.h"
#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Server/GetData.h"

QCoro::Task<bool> saveRecord(RecordSave save, QWidget *context, std::function<void(bool)> onLoading)
{
    const PageGuard guard(context);
    JsonHttpClient client(save.url, std::move(onLoading));
    const Json body = save.body;
    std::optional<ResultEnvelope> result;
    try {
        if (save.verb == RecordSave::Verb::Put) {
            const Json answer = co_await client.sendJsonRequestEdit(body, context, true);
            result = ResultEnvelope::fromJson(answer);
        } else {
            const Json answer = co_await client.sendJsonRequest(body, context, true);
            result = ResultEnvelope::fromJson(answer);
        }
    } catch (const std::exception &e) {
        // A failure that comes after the page went stays silent, since the toast needs a page that
        // is still shown.
        if (!guard)
            co_return false;
        ShowToastError::showError(e, context);
        co_return false;
    }
    if (!guard)
        co_return false;
    // Every path that reaches here assigned result inside the try.
    if (!result->isSuccess) {
        ShowToastError::showUnSuccess(result->messageOr(save.fallbackText), context);
        co_return false;
    }
    ShowToastError::showSuccess(save.successText, context);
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
