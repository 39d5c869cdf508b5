#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "Platform/PageGuard.h"
#include "Platform/Workers.h"
#include "Server/GetData.h"
#include "Server/JsonFields.h"

// The loads of one page and its requests in flight, held by the page as a member. Loads are
// numbered: once a newer load has started, every answer of an older one is dropped, so a slow
// first load cannot bury a fast reload. The loading indicator shows while any request of the
// page (loads and writes alike) is in flight, not only until the first one ends. loadRecords
// reaches it only while the page guard holds.
class PageLoads
{
public:
    // Numbers a new load; every load started before it is superseded from now on.
    quint64 begin() { return ++_newest; }
    bool isNewest(quint64 load) const { return load == _newest; }

    // The road's loading callback: true when a request starts, false when it ends.
    void count(bool started);
    int inFlight() const { return _inFlight; }
    bool isLoading() const { return _inFlight > 0; }

private:
    quint64 _newest = 0;
    int _inFlight = 0;
};

// One list load of a page, given as data.
struct RecordLoad {
    // Where the list stands in the answer.
    enum class ListAt {
        Answer, // the answer is the list (the "filter" endpoints)
        Items,  // the answer object's "items"
        Value,  // the answer object's "value"
        // The answer when it is a list; else the object's "items", or its "value" when "items"
        // is absent or null (a list answer some servers wrap one way, some another).
        AnswerItemsOrValue,
    };
    // What an answer without a list there does.
    enum class NotAList {
        Fails,        // a failure like any other: console line, toast
        KeepsQuietly, // nothing changes and nothing is shown
        // The answer's "message" (an empty or null one counts as none), else notAListText, as an
        // error toast; no console line
        ToastsMessage,
    };

    QString url;
    JsonQuery query = JsonQuery::object();
    ListAt listAt = ListAt::Answer;
    NotAList notAList = NotAList::Fails;
    QString notAListText; // ToastsMessage's own text
    // Elements of the list that are not JSON objects are passed over; objects are still read
    // strictly (one that does not fit fails the load).
    bool skipsNonObjects = false;
    // The console line of a failure starts with this; none at all when absent.
    std::optional<QString> consolePrefix;
    bool showLoading = true;
    // The page's sequence (a member of the page given as context); absent, every answer is taken.
    PageLoads *loads = nullptr;
};

// Writes the console line of a failed load when `consolePrefix` is given (the failure's text,
// then for a decode failure the key path or byte offset, never text of the answer) and, while
// the page is shown, toasts the failure (a RequestFailure the road already showed stays silent).
void reportLoadFailure(const std::optional<QString> &consolePrefix, const std::exception &failure, QWidget *context);

namespace RecordLoads {
// The list of the answer where `listAt` says; nullptr when there is none.
const Json *listIn(const Json &answer, RecordLoad::ListAt listAt);
// The name of that place in a failure's detail: "answer", "items" or "value".
const char *placeName(RecordLoad::ListAt listAt);
// The error toast of an answer that held no list.
void toastNotAList(const QString &text, QWidget *context);

// From this many elements a list is read into records off the UI thread: a list of a large
// institute takes that thread for a second.
constexpr std::size_t BuildAwayFrom = 2000;

// The records of `list` in its order; an element that does not fit throws FormatFailure naming
// its place. Touches nothing but its arguments, so that it may run on a worker.
template <typename T> QList<T> build(const Json &list, RecordLoad::ListAt listAt, bool skipsNonObjects)
{
    QList<T> read;
    read.reserve(qsizetype(list.size()));
    std::size_t index = 0;
    for (const Json &element : list) {
        if (skipsNonObjects && !element.is_object()) {
            ++index;
            continue;
        }
        try {
            read.append(T::fromJson(element));
        } catch (const FormatFailure &e) {
            // The element's place, then the key the record named.
            throw FormatFailure(std::string(placeName(listAt)) + "[" + std::to_string(index) + "]: " + e.detail());
        }
        ++index;
    }
    return read;
}

// What a worker built: the records as prepared, or what it threw.
template <typename Prepared> struct Built {
    std::optional<Prepared> records;
    std::exception_ptr failure;
};
} // namespace RecordLoads

// Loads the records of one list in the answer's order and answers what `prepare` made of them:
// it runs where the records are read (a long list's worker, so the window gets what it needs of
// them ready), and touches nothing but its argument. Every failure (the road's, an answer
// without the list, one element that does not fit) is reported once and answers nothing, so
// the page keeps the list it had. Nothing is answered either when the page went meanwhile, or
// when a newer load of the same page started: that one's answer is the one shown.
template <typename T, typename Prepare, typename Prepared = std::invoke_result_t<Prepare, QList<T>>>
QCoro::Task<std::optional<Prepared>> loadPreparedRecords(RecordLoad load, QWidget *context,
                                                         std::function<void(bool)> onLoading, Prepare prepare)
{
    const PageGuard guard(context);
    const quint64 number = load.loads ? load.loads->begin() : 0;
    const auto superseded = [&guard, &load, number] { return !guard || (load.loads && !load.loads->isNewest(number)); };
    JsonHttpClient client(load.url, std::move(onLoading));
    const JsonQuery query = load.query;
    std::optional<Prepared> records;
    bool quietlyKept = false;
    std::optional<QString> notAListToast;
    try {
        Json answer = co_await client.sendJsonRequestGet(query, context, load.showLoading);
        if (superseded())
            co_return std::nullopt;
        const Json *list = RecordLoads::listIn(answer, load.listAt);
        if (!list) {
            if (load.notAList == RecordLoad::NotAList::KeepsQuietly) {
                quietlyKept = true;
            } else if (load.notAList == RecordLoad::NotAList::ToastsMessage) {
                quietlyKept = true;
                notAListToast = ResultEnvelope::fromJson(answer).messageOr(load.notAListText);
            } else {
                throw FormatFailure(std::string(RecordLoads::placeName(load.listAt)) + ": expected a list");
            }
        } else if (list->size() < RecordLoads::BuildAwayFrom) {
            records = prepare(RecordLoads::build<T>(*list, load.listAt, load.skipsNonObjects));
        } else {
            // A long list is read into records on a worker; the answer goes with it, whole, and
            // is freed there too (a hundred thousand records take their time to free).
            auto held = std::make_shared<const Json>(std::move(answer));
            const Json *heldList = RecordLoads::listIn(*held, load.listAt);
            const RecordLoad::ListAt listAt = load.listAt;
            const bool skipsNonObjects = load.skipsNonObjects;
            QFuture<std::shared_ptr<RecordLoads::Built<Prepared>>> building =
                QtConcurrent::run(Workers::pool(), [held = std::move(held), heldList, listAt, skipsNonObjects,
                                                    prepare = std::move(prepare)]() mutable {
                    auto built = std::make_shared<RecordLoads::Built<Prepared>>();
                    try {
                        QList<T> read = RecordLoads::build<T>(*heldList, listAt, skipsNonObjects);
                        held.reset();
                        built->records = prepare(std::move(read));
                    } catch (...) {
                        built->failure = std::current_exception();
                    }
                    held.reset();
                    return built;
                });
            const std::shared_ptr<RecordLoads::Built<Prepared>> built = co_await building;
            if (superseded())
                co_return std::nullopt;
            if (built->failure)
                std::rethrow_exception(built->failure);
            records = std::move(built->records);
        }
    } catch (const std::exception &e) {
        if (superseded())
            co_return std::nullopt;
        reportLoadFailure(load.consolePrefix, e, context);
        co_return std::nullopt;
    }
    if (superseded())
        co_return std::nullopt;
    if (notAListToast)
        RecordLoads::toastNotAList(*notAListToast, context);
    if (quietlyKept)
        co_return std::nullopt;
    co_return std::move(records);
}

// The records of one list, as loadPreparedRecords answers them.
template <typename T>
QCoro::Task<std::optional<QList<T>>> loadRecords(RecordLoad load, QWidget *context, std::function<void(bool)> onLoading)
{
    return loadPreparedRecords<T>(std::move(load), context, std::move(onLoading),
                                  [](QList<T> records) { return records; });
}
