#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Component/PageLink.h"
#include "Component/AppBarWidget.h"
#include "Component/ButtonStyles.h"
#include "Component/ConfirmDialog.h"
#include "Component/EmptyState.h"
#include "Component/ListBody.h"
#include "Component/PageFrame.h"
#include "Component/RecordCard.h"
#include "Component/RecordLoad.h"
#include "Component/RecordWrite.h"
#include "Component/SearchTexts.h"
#include "ListItem/PersonName.h"
#include "Platform/BidiText.h"
#include "Platform/PageGuard.h"
#include "Platform/Workers.h"
#include "Platform/Accessibility.h"

class FloatingActionButton;
class QLabel;
class SearchBox;

// The whole of a list page of records, held by the page (RecordList<T> below): it builds the
// page's frame (PageFrame) and stands in it under the app bar; it owns an optional header with the count, an
// optional search, the virtual list with its empty, no-hit and failed states, the floating add
// button, the numbered loads, delete with its question, and add and edit through the link table
// with a reload when the opened page closes with true. The page gives what differs as data.
//
// A failed load keeps the cards shown; when nothing was loaded yet it shows the failed state with
// a retry. The empty state stands only for an empty answer. The app bar's refresh stands over the
// cards and the failed state (and over the empty state when `refreshOverEmpty`), never while the
// list loads.
class RecordListPage : public QWidget
{
    Q_OBJECT

public:
    // A header above the list: a title, a line under it and a chip with the count and its word.
    // Object names: name + "Header", name + "CountChip", name + "Count".
    struct Header {
        QString name;
        QString title;
        QString subtitle;
        QString countWord;
        QPixmap icon;
    };

    struct Look {
        QString title = AppTitle;
        bool showProfile = true;
        PageFrame::Back back = PageFrame::Back::Request;
        bool refreshOverEmpty = false;
        std::optional<Header> header;
        ListBody::Grid grid;
        // Its action, when it has a text and no callback, opens the add page.
        EmptyState::Inputs empty;
        std::optional<EmptyState::Inputs> noHit; // searching without a match
        QString searchHint;                      // empty: no search
        QString addIcon = QStringLiteral("plus");
        QString addName;                            // the add button's object name; empty: no add button
        QString addText = QStringLiteral("افزودن"); // its name for a screen reader
        // Made at each press: the page's inputs may have changed since.
        std::function<Links::PageLink()> addLink;
        // The delete's question: title, icon, closing on a tap outside; the record gives the message.
        ConfirmDialogLook deleteLook;
        // The delete's write: address and texts; the record gives the body.
        RecordWrite deleteWrite;
    };

    // Ever since the page opened, until its first load ended, and while any request is in flight.
    bool isLoading() const { return !_started || _loads.isLoading(); }
    bool isSearching() const;
    ListBody *body() const { return _body; }
    SearchBox *search() const { return _search; }
    // The trimmed, lower-case text searched for.
    QString needle() const;

    void setAddShown(bool shown);
    void setEmptyState(EmptyState::Inputs empty);

    // Opens the page of `link` and reloads when it closes with true.
    QCoro::Task<> openAndReload(Links::PageLink link);
    QCoro::Task<> add();
    // Asks the delete's question with `message`, then sends the delete with `body` and reloads.
    QCoro::Task<> confirmAndDelete(QString message, Json body);

    // The road's loading callback.
    void countLoading(bool started);

    // An empty or no-hit state in one line; its icon, of the icon set, as the lists show them.
    static EmptyState::Inputs state(const QString &icon, QString title, QString subtitle = {}, QString actionText = {});
    static QPixmap stateIcon(const QString &icon);
    // The words a searchable two-column grid of people (students, staff) has of its own, and
    // that grid's look: closed by its back action, cards 220 high and 12 apart, the group empty
    // state with a person-add action 48 high, the search-off state, searched by name, last name
    // or user name.
    struct PeopleTexts {
        QString emptyTitle;
        QString emptySubtitle;
        QString emptyAction;
        QString noHitTitle;
    };
    static Look peopleGrid(const PeopleTexts &texts);
    // The delete's question and its write, in one line each.
    static ConfirmDialogLook question(QString title, QString icon, bool closeOnTapOutside);
    static RecordWrite deleteAt(QString url, QString doneText, QString refusedText);
    // "آیا از حذف " `name` " مطمئن هستید؟"
    static QString deleteQuestion(const QString &name);
    // A card's view button ("viewButton"): violet bold text on nothing, after an icon when given.
    // It opens `link`; an empty link leaves it disabled.
    static QAbstractButton *viewButton(const QString &text, const QString &icon, Links::PageLink link, QWidget *parent);

protected:
    // The records' side, given by RecordList<T>.
    struct Records {
        std::function<QCoro::Task<>()> load;
        std::function<void()> search; // the search text changed
    };

    RecordListPage(Look look, QWidget *page);
    void setRecords(Records records) { _records = std::move(records); }
    // Numbers a load and shows the list loading until it ended; `isNewestLoad` tells whether a
    // later one started since.
    int beginLoad();
    bool isNewestLoad(int number) const { return number == _loadNumber; }
    // The load ended; the newest one's outcome shows: cards or empty state, or the failed state
    // while nothing was loaded yet (a failure keeps the cards).
    void loadEnded(int number, bool loaded);
    void showCards(int count, int total, ListBody::CardFactory factory);
    PageLoads *loads() { return &_loads; }

private:
    QWidget *buildHeader(const Header &header);
    EmptyState::Inputs withAdd(EmptyState::Inputs inputs);
    void searchChanged();
    void rebuild();
    void reload();

    Look _look;
    Records _records;
    PageLoads _loads;
    int _loadNumber = 0;
    bool _started = false;
    bool _everLoaded = false;
    bool _searchTurn = false;    // a search ran in this turn of the event loop
    bool _searchPending = false; // and the text changed again since

    PageFrame _frame;
    QLabel *_count = nullptr;
    SearchBox *_search = nullptr;
    ListBody *_body;
    FloatingActionButton *_add = nullptr;
};

// How a list stores the records it loads: as read, or each behind a shared pointer (the list
// hands the very record to the page it opens).
template <typename T> struct RecordListElement {
    using Read = T;
    static QList<T> stored(QList<T> read) { return read; }
};

template <typename T> struct RecordListElement<std::shared_ptr<T>> {
    using Read = T;
    static QList<std::shared_ptr<T>> stored(QList<T> read)
    {
        QList<std::shared_ptr<T>> records;
        records.reserve(read.size());
        for (T &record : read)
            records.append(std::make_shared<T>(std::move(record)));
        return records;
    }
};

// The list page of records of type T. The page makes it in its constructor, as its only child;
// it loads once the page stands on the navigator.
template <typename T> class RecordList : public RecordListPage
{
public:
    using Read = typename RecordListElement<T>::Read;

    struct Inputs {
        Look look;
        RecordLoad load; // address, query, console prefix; numbered by the list
        // Instead of `load`: the page's own road, answering nothing on a failure it reported.
        std::function<QCoro::Task<std::optional<QList<T>>>()> fetch;
        std::function<QWidget *(const T &)> card;
        // The lower-case texts of a record the search looks in, with look.searchHint: a record
        // matches when one of them holds the trimmed, lower-case needle. Read once per load.
        std::function<QStringList(const T &)> searchTexts;
        // False: a reload shows every record, whatever the box holds, until its text next changes.
        bool reloadKeepsSearch = true;
        std::function<QString(const T &)> deleteMessage;
        std::function<Json(const T &)> deleteBody;
        std::function<Links::PageLink(const T &)> editLink;
    };

    RecordList(Inputs inputs, QWidget *page) : RecordListPage(inputs.look, page), _inputs(std::move(inputs))
    {
        setRecords({[this] { return load(); }, [this] { applySearch(); }});
        show(_all);
        QTimer::singleShot(0, this, [this] { load(); });
    }

    const QList<T> &records() const { return _all; }
    // The records shown, in order. A search keeps only their places in records(); the list of
    // them is made when asked for.
    const QList<T> &shown() const
    {
        if (!_shownMade) {
            _shown.reserve(qsizetype(_shownAt.size()));
            for (const qsizetype at : _shownAt)
                _shown.append(_all.at(at));
            _shownMade = true;
        }
        return _shown;
    }
    // Makes the cards again (what they show changed).
    void showAgain() { showShown(); }

    QCoro::Task<> load()
    {
        const PageGuard guard(this);
        const int number = beginLoad();
        std::optional<Prepared> loaded;
        if (_inputs.fetch) {
            QCoro::Task<std::optional<QList<T>>> fetching = _inputs.fetch();
            std::optional<QList<T>> fetched = co_await std::move(fetching);
            if (fetched)
                loaded = Prepared{std::move(*fetched), nullptr};
        } else {
            RecordLoad request = _inputs.load;
            request.loads = loads();
            const std::function<void(bool)> onLoading = guard.callback(&RecordListPage::countLoading);
            // The records' texts are read where the records are: a long list's on the worker
            // that reads it, so the first letter typed once the list shows is searched at once.
            QCoro::Task<std::optional<Prepared>> loading =
                loadPreparedRecords<Read>(request, this, onLoading, [texts = _inputs.searchTexts](QList<Read> read) {
                    Prepared prepared{RecordListElement<T>::stored(std::move(read)), nullptr};
                    if (texts)
                        prepared.searchable = searchTextsOf(prepared.records, texts);
                    return prepared;
                });
            loaded = co_await std::move(loading);
        }
        if (!guard)
            co_return;
        if (loaded && isNewestLoad(number)) {
            // The last load's records are let go away from the window (the lists share their
            // data: the last owner frees it).
            Workers::pool()->start([old = std::make_pair(std::move(_all), std::move(_shown))] {});
            _all = std::move(loaded->records);
            prepareSearch(std::move(loaded->searchable));
            if (_inputs.reloadKeepsSearch && !needle().isEmpty() && !searchReady()) {
                // Under the loading indicator, which stays until the new records are searched:
                // the last load's hits never stand for the new records.
                show(_all);
                const QFuture<Searchable> preparing = _preparing;
                co_await preparing;
                if (!guard)
                    co_return;
            }
            if (isNewestLoad(number)) {
                if (_inputs.reloadKeepsSearch)
                    applySearch();
                else
                    show(_all);
            }
        }
        loadEnded(number, bool(loaded));
    }

    QCoro::Task<> edit(T record) { return openAndReload(_inputs.editLink(record)); }
    QCoro::Task<> remove(T record)
    {
        return confirmAndDelete(_inputs.deleteMessage(record), _inputs.deleteBody(record));
    }

    // A card's edit and delete buttons ("editButton", "deleteButton"): small ones, or with the
    // edit text beside its icon. Each is named with `recordName` for a screen reader, as many
    // cards hold the same buttons.
    struct CardButtons {
        QWidget *edit;
        QWidget *remove;
    };
    CardButtons cardButtons(const T &record, bool withText, const QString &recordName)
    {
        const ButtonStyles buttons;
        const auto onEdit = [this, record] { edit(record); };
        const auto onRemove = [this, record] { remove(record); };
        QWidget *editButton = withText ? buttons.editByIconButton12Bold(ButtonStyles::EditText, onEdit)
                                       : buttons.editByIconButton10Bold(onEdit);
        QWidget *removeButton =
            withText ? buttons.deleteByIconButton12Bold(onRemove) : buttons.deleteByIconButton10Bold(onRemove);
        editButton->setObjectName(QStringLiteral("editButton"));
        removeButton->setObjectName(QStringLiteral("deleteButton"));
        editButton->setAccessibleName(ButtonStyles::EditText + QLatin1Char(' ') + recordName);
        removeButton->setAccessibleName(ButtonStyles::DeleteText + QLatin1Char(' ') + recordName);
        return {editButton, removeButton};
    }

    // The card of a record that opens on a press anywhere on it no button took (a press of
    // `view`), with its edit and delete when `editable`; its buttons name `recordName`.
    QWidget *openingCard(const T &record, QWidget *content, QAbstractButton *view, bool editable, const QString &name,
                         const QString &recordName)
    {
        view->setAccessibleName(Accessibility::spoken(view->text() + QLatin1Char(' ') + recordName));
        QList<RecordCard::Action> actions;
        if (editable) {
            const auto [editButton, removeButton] = cardButtons(record, false, recordName);
            actions = {{editButton, 0}, {removeButton, 0}};
        }
        auto *card = new RecordCard(content, actions);
        card->setPressButton(view);
        card->setObjectName(name);
        card->setCursor(Qt::PointingHandCursor);
        return card;
    }

private:
    using Searchable = std::shared_ptr<const SearchTexts>;
    // Loaded records with their texts, when they were read beside them.
    struct Prepared {
        QList<T> records;
        Searchable searchable;
    };

    static Searchable searchTextsOf(const QList<T> &records, const std::function<QStringList(const T &)> &texts)
    {
        auto prepared = std::make_shared<SearchTexts>();
        prepared->reserve(records.size(), records.size() * 48);
        for (const T &record : records)
            prepared->add(texts(record));
        return prepared;
    }

    // The records' texts, given when they were read beside the records, are read otherwise as
    // soon as the records are loaded: a long list's on a worker. A search that comes sooner
    // waits without holding the window: it runs when they are ready, with the text the box
    // holds then.
    void prepareSearch(Searchable prepared = nullptr)
    {
        _searchable = std::move(prepared);
        _preparing = {};
        _lastNeedle.clear();
        _searchWaits = false;
        if (!_inputs.searchTexts || _searchable)
            return;
        if (_all.size() < qsizetype(RecordLoads::BuildAwayFrom)) {
            _searchable = searchTextsOf(_all, _inputs.searchTexts);
            return;
        }
        _preparing = QtConcurrent::run(
            Workers::pool(), [records = _all, texts = _inputs.searchTexts] { return searchTextsOf(records, texts); });
        if (!_prepared) {
            _prepared = new QFutureWatcher<Searchable>(this);
            QObject::connect(_prepared, &QFutureWatcherBase::finished, this, [this] {
                // Only the newest preparation is watched; it answers the search that waited.
                if (searchReady() && std::exchange(_searchWaits, false))
                    applySearch();
            });
        }
        _prepared->setFuture(_preparing);
    }

    // Whether the texts of the records loaded last can be searched now.
    bool searchReady()
    {
        if (!_searchable && _preparing.isValid() && _preparing.isFinished())
            _searchable = _preparing.result();
        return bool(_searchable);
    }

    void applySearch()
    {
        const QString text = needle();
        if (text.isEmpty() || !_inputs.searchTexts) {
            _lastNeedle.clear();
            _searchWaits = false;
            show(_all);
            return;
        }
        if (!searchReady() && !_preparing.isValid())
            prepareSearch();
        if (!searchReady()) {
            _searchWaits = true;
            return;
        }
        // A needle that extends the last one is found only among the last one's hits.
        const bool refines = !_lastNeedle.isEmpty() && text.contains(_lastNeedle) && !_showsAll;
        std::optional<std::vector<qsizetype>> hits =
            refines ? _searchable->findAmong(text, _shownAt) : _searchable->find(text);
        if (!hits) {
            // A needle the prepared texts cannot answer: the records' own texts, one by one.
            hits.emplace();
            for (qsizetype i = 0; i < _all.size(); ++i) {
                const QStringList texts = _inputs.searchTexts(_all.at(i));
                if (std::any_of(texts.cbegin(), texts.cend(),
                                [&text](const QString &one) { return one.contains(text); }))
                    hits->push_back(i);
            }
        }
        _lastNeedle = text;
        // Every record a hit (a one-letter needle): the list itself, shared, not a copy.
        if (qsizetype(hits->size()) == _all.size()) {
            show(_all);
            return;
        }
        _showsAll = false;
        _shownAt = std::move(*hits);
        // Made again only when asked for; the last one goes away from the window.
        if (!_shown.isEmpty())
            Workers::pool()->start([old = std::move(_shown)] {});
        _shown = {};
        _shownMade = false;
        showShown();
    }

    // Shows every record of `records`, the list loaded (shared, not copied).
    void show(const QList<T> &records)
    {
        _showsAll = true;
        _shownAt.clear();
        _shown = records;
        _shownMade = true;
        showShown();
    }

    const T &shownAt(int index) const { return _showsAll ? _all.at(index) : _all.at(_shownAt[size_t(index)]); }

    void showShown()
    {
        const int count = int(_showsAll ? _all.size() : qsizetype(_shownAt.size()));
        // Cards are made as they come into view, always from the list shown then.
        showCards(count, int(_all.size()), [this](int index) { return _inputs.card(shownAt(index)); });
    }

    Inputs _inputs;
    QList<T> _all;
    // What is shown: every record, or those at _shownAt; _shown is their list once made.
    bool _showsAll = true;
    std::vector<qsizetype> _shownAt;
    mutable QList<T> _shown;
    mutable bool _shownMade = true;
    QFuture<Searchable> _preparing;
    QFutureWatcher<Searchable> *_prepared = nullptr;
    Searchable _searchable;    // _all's texts, in its order
    bool _searchWaits = false; // a search came before the texts were ready
    QString _lastNeedle;       // the last search's, whose hits are shown
};

// A page that is one RecordList<T>: the list pages of records. The page fills the list's inputs
// in its constructor and hands them to makeList; its own accessors read _list.
template <typename T> class RecordListHolder : public QWidget
{
public:
    bool isLoading() const { return _list->isLoading(); }

protected:
    explicit RecordListHolder(QWidget *parent) : QWidget(parent) {}
    void makeList(typename RecordList<T>::Inputs inputs) { _list = new RecordList<T>(std::move(inputs), this); }

    RecordList<T> *_list = nullptr;
};

// The number of a student's or an employee's record.
template <typename Person> qint64 personNumber(const Person &person)
{
    if constexpr (requires { person.studentId; })
        return person.studentId;
    else
        return person.employeeId;
}

// A person's name and last name in one isolate (a Latin name keeps its word order, and cannot
// reorder the text around), or what says the record has none.
template <typename Person> QString personName(const Person &person)
{
    return PersonName::shown(person.name, person.lastName, personNumber(person));
}

// The same without direction marks: for an accessible name.
template <typename Person> QString personPlainName(const Person &person)
{
    return PersonName::plain(person.name, person.lastName, personNumber(person));
}

// A person is found by the full name or the user name.
template <typename Person> QStringList personSearchTexts(const Person &person)
{
    return {(person.name + QLatin1Char(' ') + person.lastName).toLower(), person.userName.toLower()};
}
