#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "ListItem/JsonFields.h"
#include "Platform/PageGuard.h"
#include "Server/GetData.h"

// One list load of a list page: where it goes, what it asks, and the line the console gets
// when it fails.
struct RecordLoad {
    QString url;
    JsonQuery query = JsonQuery::object();
    QString consolePrefix; // written before the failure's text
    bool showLoading = true;
};

// Writes the console line of a failed load and, while the page is shown, toasts the failure
// (a RequestFailure the road already showed stays silent).
void reportLoadFailure(const QString &consolePrefix, const std::exception &failure, QWidget *context);

// Loads a bare JSON array of records in the answer's order. Every failure (the road's, an answer
// that is not a list, one element that does not fit) is reported once and answers nothing, so
// the page keeps the list it had. Nothing is answered either when the page went meanwhile.
template <typename T>
QCoro::Task<std::optional<QList<T>>> loadRecords(RecordLoad load, QWidget *context, std::function<void(bool)> onLoading)
{
    const PageGuard guard(context);
    JsonHttpClient client(load.url, std::move(onLoading));
    const JsonQuery query = load.query;
    std::optional<QList<T>> records;
    try {
        const Json answer = co_await client.sendJsonRequestGet(query, context, load.showLoading);
        records = JsonFields::listFromJson<T>(answer);
    } catch (const std::exception &e) {
        reportLoadFailure(load.consolePrefix, e, guard ? context : nullptr);
        co_return std::nullopt;
    }
    if (!guard)
        co_return std::nullopt;
    co_return records;
}
