/*
 * Builds a record list page and drives its state. The constructor makes the page frame, an
 * optional header with a count chip, the ListBody with its empty states, an optional search box
 * and an optional floating add button. Loads go through beginLoad, countLoading and loadEnded, and
 * each of these ends in rebuild, which sets the body's loading flag and whether the app bar offers
 * refresh. searchChanged merges keystrokes from one event-loop turn before it calls the records'
 * search. The coroutines add, openAndReload and confirmAndDelete reload when an opened page
 * returns true or a confirmed delete succeeds.
 */
#include "Component/RecordListPage.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FloatingActionButton.h"
#include "Component/FontStyles.h"
#include "Component/OpenerMark.h"
#include "Component/PlainLabel.h"
#include "Component/SearchBox.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

RecordListPage::RecordListPage(Look look, QWidget *page) : QWidget(page), _look(std::move(look))
{
    setObjectName(QStringLiteral("recordList"));
    // The frame copies the page's object name, and addBody then places this widget in it; the
    // profile action is a lambda that does nothing.
    _frame = PageFrame(page, {.objectName = page->objectName(),
                              .bar = {.onProfile = [] {}, .title = _look.title, .showProfile = _look.showProfile},
                              .back = _look.back});
    _frame.addBody(this);

    auto *column = BoxLayouts::column(this, 0);
    if (_look.header)
        column->addWidget(buildHeader(*_look.header));
    // withAdd gives the empty state an add callback when it has action text but no callback of its
    // own, so its button opens the add page.
    _body = new ListBody(withAdd(_look.empty), this);
    _body->setGrid(_look.grid);
    // Both states are set only when a no-hit state is given; otherwise the body keeps the single
    // empty state from its constructor.
    if (_look.noHit)
        _body->setEmptyStates(withAdd(_look.empty), *_look.noHit);
    // Retry on the failed state runs the same reload as the app bar's refresh.
    _body->setOnRetry([this] { reload(); });
    // With an empty hint no box is made, so _search stays null and needle() returns an empty
    // string.
    if (!_look.searchHint.isEmpty()) {
        SearchBox::Inputs search;
        search.hint = _look.searchHint;
        search.onChanged = [this](const QString &) { searchChanged(); };
        search.onCleared = [this] { searchChanged(); };
        _search = new SearchBox(search, this);
        _body->setTop(_search);
    }
    column->addWidget(_body, 1);

    // Stays available while the list loads.
    if (!_look.addName.isEmpty()) {
        _add = new FloatingActionButton(
            _look.addIcon, [this] { add(); }, this);
        _add->setObjectName(_look.addName);
        _add->setAccessibleName(_look.addText);
        if (_look.addLink)
            Links::markOpener(_add);
    }
}

QWidget *RecordListPage::buildHeader(const Header &header)
{
    const FontStyles fonts;
    auto *box = new QWidget(this);
    box->setObjectName(header.name + QStringLiteral("Header"));
    auto *row = BoxLayouts::row(box, 12, {16, 16, 16, 12});

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(plainLabel(header.title, fonts.titleBold18(Palette::Ink), box));
    titles->addWidget(plainLabel(header.subtitle, fonts.bodyRegular14(Palette::Muted), box));
    row->addLayout(titles);
    row->addStretch(1);

    auto *chip = new QFrame(box);
    const QString chipName = header.name + QStringLiteral("CountChip");
    chip->setObjectName(chipName);
    // The selector is scoped to the chip's own object name, because the labels inside are QFrames
    // too and would otherwise take the rounded background.
    chip->setStyleSheet(StyleSheet::rounded(QStringLiteral("QFrame#") + chipName, Palette::TileGrey, 16));
    auto *chipRow = BoxLayouts::row(chip, 6, {12, 6, 12, 6});
    auto *icon = new QLabel(chip);
    icon->setPixmap(header.icon);
    chipRow->addWidget(icon);
    // _count is set only here, so showCards updates a count only on pages with a header.
    _count = plainLabel(QString(), fonts.bodyBold14(Palette::Violet), chip);
    _count->setObjectName(header.name + QStringLiteral("Count"));
    chipRow->addWidget(_count);
    chipRow->addWidget(plainLabel(header.countWord, fonts.bodyRegular14(Palette::Violet), chip));
    row->addWidget(chip, 0, Qt::AlignVCenter);
    return box;
}

EmptyState::Inputs RecordListPage::withAdd(EmptyState::Inputs inputs)
{
    // A state that already has a callback, or has no action text, passes through unchanged.
    if (!inputs.actionText.isEmpty() && !inputs.onAction)
        inputs.onAction = [this] { add(); };
    return inputs;
}

QPixmap RecordListPage::stateIcon(const QString &icon)
{
    return Icons::pixmap(icon, 44, Palette::BadgeGrey, 2.0);
}

RecordListPage::Look RecordListPage::peopleGrid(const PeopleTexts &texts)
{
    Look look;
    look.back = PageFrame::Back::Close;
    look.grid = {.columns = 2, .cardHeight = 220, .spacing = 12};
    look.empty = state(QStringLiteral("group"), texts.emptyTitle, texts.emptySubtitle, texts.emptyAction);
    look.empty.actionIcon = QStringLiteral("person-add");
    look.empty.actionHeight = 48;
    look.noHit =
        state(QStringLiteral("search-off"), texts.noHitTitle, QStringLiteral("عبارت دیگری برای جستجو امتحان کنید"));
    look.searchHint = QStringLiteral("جستجوی نام، نام خانوادگی یا نام کاربری");
    return look;
}

EmptyState::Inputs RecordListPage::state(const QString &icon, QString title, QString subtitle, QString actionText)
{
    EmptyState::Inputs inputs;
    // An empty icon name leaves the state without an icon instead of asking the icon set for one.
    if (!icon.isEmpty())
        inputs.icon = stateIcon(icon);
    inputs.title = std::move(title);
    inputs.subtitle = std::move(subtitle);
    inputs.actionText = std::move(actionText);
    return inputs;
}

ConfirmDialogLook RecordListPage::question(QString title, QString icon, bool closeOnTapOutside)
{
    // Starts from the deleting preset and overrides only the icon and tap-outside closing;
    // confirmAndDelete sets the message per record.
    ConfirmDialogLook look = ConfirmDialogLook::deleting(std::move(title));
    look.icon = std::move(icon);
    look.closeOnTapOutside = closeOnTapOutside;
    return look;
}

RecordWrite RecordListPage::deleteAt(QString url, QString doneText, QString refusedText)
{
    // The Post verb is replaced by Delete in confirmAndDelete, which also sets the body.
    return RecordWrite::of(std::move(url), RecordWrite::Verb::Post, std::move(doneText), std::move(refusedText));
}

QString RecordListPage::deleteQuestion(const QString &name)
{
    return QStringLiteral("آیا از حذف ") + name + QStringLiteral(" مطمئن هستید؟");
}

QAbstractButton *RecordListPage::viewButton(const QString &text, const QString &icon, Links::PageLink link,
                                            QWidget *parent)
{
    StyledButton::Look look;
    look.background = Qt::transparent;
    look.text = FontStyles().bodyBold14(Palette::Violet);
    if (!icon.isEmpty()) {
        look.image = Icons::pixmap(icon, 18, Palette::Violet, 2.0);
        look.imageSize = 18;
    }
    auto *view = new StyledButton(text, look, parent);
    view->setObjectName(QStringLiteral("viewButton"));
    view->setCursor(Qt::PointingHandCursor);
    Links::bind(view, std::move(link));
    return view;
}

bool RecordListPage::isSearching() const
{
    return !needle().isEmpty();
}

QString RecordListPage::needle() const
{
    return _search ? _search->text().trimmed().toLower() : QString();
}

void RecordListPage::searchChanged()
{
    // Keystrokes that came together (typed while the window was busy) are searched once: the
    // first at once, the others in the next turn of the event loop with the text as it is then.
    // An empty box shows every record at once, which costs nothing.
    if (_searchTurn && isSearching()) {
        // For example, three keys queued while busy: the first searches and posts a turn, the next
        // two only set _searchPending, and the posted call searches once more with the box's final
        // text.
        _searchPending = true;
        return;
    }
    _searchPending = false;
    _records.search();
    // If a turn is already posted (reached here with an empty box), no second callback is queued;
    // the queued one still checks _searchPending.
    if (std::exchange(_searchTurn, true))
        return;
    // Posted: it runs once the keys queued by now are handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _searchTurn = false;
            if (_searchPending)
                searchChanged();
        },
        Qt::QueuedConnection);
}

void RecordListPage::setAddShown(bool shown)
{
    if (_add)
        _add->setVisible(shown);
}

void RecordListPage::setEmptyState(EmptyState::Inputs empty)
{
    // The stored state is replaced, so the add action is attached again through withAdd.
    _look.empty = std::move(empty);
    _body->setEmptyStates(withAdd(_look.empty), _look.noHit);
}

void RecordListPage::countLoading(bool started)
{
    // Each start and end passes through _loads and then rebuild, so the body's loading state and
    // the refresh action follow the count.
    _loads.count(started);
    rebuild();
}

int RecordListPage::beginLoad()
{
    // From here on, only _loads can keep isLoading true.
    _started = true;
    // Counted until the answer is shown, so the body never shows a state between.
    countLoading(true);
    // Numbers start at 1. For example, if loads 1 and 2 overlap and load 1 ends second, 1 differs
    // from _loadNumber 2, so it changes no failed state.
    return ++_loadNumber;
}

void RecordListPage::loadEnded(int number, bool loaded)
{
    // The count drops for every ended load, stale or newest, balancing beginLoad's count.
    _loads.count(false);
    if (isNewestLoad(number)) {
        // _everLoaded only ever goes from false to true.
        _everLoaded = _everLoaded || loaded;
        // Once something was shown, a failed reload keeps it; the toast told why.
        _body->setFailed(!_everLoaded);
    }
    rebuild();
}

void RecordListPage::showCards(int count, int total, ListBody::CardFactory factory)
{
    // The chip counts all records, not the shown ones: with 40 records and 3 hits it shows 40, in
    // Persian digits, over 3 cards.
    if (_count)
        _count->setText(Digits::persian(total));
    _body->setSearching(isSearching());
    _body->setCards(count, std::move(factory));
    rebuild();
}

void RecordListPage::rebuild()
{
    _body->setLoading(isLoading());
    // Raised above its siblings, the body included, after the body changes.
    if (_add)
        _add->raise();

    const ListBody::Shown shown = _body->shown();
    const bool canRefresh = shown == ListBody::Shown::Cards || shown == ListBody::Shown::Failed ||
                            (shown == ListBody::Shown::Empty && _look.refreshOverEmpty);
    // Refresh is offered only over cards, the failed state or, with refreshOverEmpty, the empty
    // state; any other state clears it by passing nullptr.
    _frame.appBar()->setRefresh(canRefresh ? std::function<void()>([this] { reload(); }) : nullptr);
}

void RecordListPage::reload()
{
    // Before setRecords gives a load, reload does nothing.
    if (_records.load)
        _records.load();
}

QCoro::Task<> RecordListPage::openAndReload(Links::PageLink link)
{
    const PageGuard guard(this);
    const QFuture<QVariant> closed = Links::push(link, this);
    const QVariant result = co_await closed;
    // The guard is checked after the await before this is touched; any result other than exactly
    // true skips the reload.
    if (!guard || !isExactlyTrue(result))
        co_return;
    reload();
}

QCoro::Task<> RecordListPage::add()
{
    // addLink is called at each press; without it an empty PageLink is passed.
    return openAndReload(_look.addLink ? _look.addLink() : Links::PageLink());
}

QCoro::Task<> RecordListPage::confirmAndDelete(QString message, Json body)
{
    const PageGuard guard(this);
    // A copy, so the stored deleteLook never keeps one record's message.
    ConfirmDialogLook look = _look.deleteLook;
    look.message = std::move(message);
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    RecordWrite write = _look.deleteWrite;
    write.verb = RecordWrite::Verb::Delete;
    write.body = std::move(body);
    // When the write shows no loading, a no-op callback leaves the load count untouched; otherwise
    // countLoading counts it, wrapped by the guard.
    const std::function<void(bool)> onLoading =
        write.showLoading ? guard.callback(&RecordListPage::countLoading) : std::function<void(bool)>([](bool) {});
    const WriteOutcome deleted = co_await writeRecord(write, this, onLoading);
    // The list reloads only after a confirmation, a still-valid guard and a successful delete.
    if (!guard || !deleted)
        co_return;
    reload();
}
