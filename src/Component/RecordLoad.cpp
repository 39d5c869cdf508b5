/*
 * Backs the load template with its non-template pieces: the page's load counter, the reporting of
 * a failed load, finding the list inside a JSON answer, naming that place for a failure's detail,
 * and the toast for an answer with no list. Toasts are shown only while PageGuard::isShown holds
 * for the context.
 */
#include "Component/RecordLoad.h"

#include <QDebug>

#include <algorithm>

#include "Message/ShowToastError.h"
#include "Platform/Log.h"

void PageLoads::count(bool started)
{
    // An end without its start never drives the count below zero.
    _inFlight = started ? _inFlight + 1 : std::max(0, _inFlight - 1);
}

// The console line depends only on consolePrefix and the toast only on the page being shown, so a
// page that went still logs, and a load without a prefix still toasts.
void reportLoadFailure(const std::optional<QString> &consolePrefix, const std::exception &failure, QWidget *context)
{
    if (consolePrefix) {
        qCDebug(lcComponent).noquote() << *consolePrefix + QString::fromUtf8(failure.what());
        // Where the answer did not fit, for the developer; the user sees the fixed text only.
        if (const auto *format = dynamic_cast<const FormatFailure *>(&failure); format && !format->detail().empty())
            qCDebug(lcComponent).noquote() << QString::fromStdString(format->detail());
    }
    if (PageGuard::isShown(context))
        ShowToastError::showError(failure, context);
}

namespace RecordLoads {

const Json *listIn(const Json &answer, RecordLoad::ListAt listAt)
{
    const Json *list = &answer;
    // Example: [1,2] is answered as is; {"items":null,"value":[3]} falls through to value;
    // {"items":{}} answers nullptr without looking at value, because an items that is present and
    // not null decides alone.
    if (listAt == RecordLoad::ListAt::AnswerItemsOrValue) {
        if (answer.is_array())
            return &answer;
        if (!answer.is_object())
            return nullptr;
        const auto items = answer.find("items");
        if (items != answer.end() && !items->is_null())
            return items->is_array() ? &*items : nullptr;
        const auto value = answer.find("value");
        return value != answer.end() && value->is_array() ? &*value : nullptr;
    }
    // Items and Value look up their one key of an object; Answer keeps the answer itself; both
    // paths then require an array.
    if (listAt != RecordLoad::ListAt::Answer) {
        if (!answer.is_object())
            return nullptr;
        const auto found = answer.find(listAt == RecordLoad::ListAt::Items ? "items" : "value");
        if (found == answer.end())
            return nullptr;
        list = &*found;
    }
    return list->is_array() ? list : nullptr;
}

const char *placeName(RecordLoad::ListAt listAt)
{
    switch (listAt) {
    case RecordLoad::ListAt::Items:
        return "items";
    case RecordLoad::ListAt::Value:
        return "value";
    case RecordLoad::ListAt::AnswerItemsOrValue:
        return "list";
    case RecordLoad::ListAt::Answer:
        break;
    }
    return "answer";
}

void toastNotAList(const QString &text, QWidget *context)
{
    if (PageGuard::isShown(context))
        ShowToastError::showUnSuccess(text, context);
}

} // namespace RecordLoads
