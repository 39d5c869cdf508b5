/*
 * Builds the page of the staff member's classes and class conversations in three tabs, and reads
 * the server's class entries for its cards. tabs() gives each tab's label, request path, entry
 * kind and empty text. The constructor builds one view stack per tab (loading box, retry button,
 * and a pull-to-refresh that holds either an empty label or a card list), then starts tab 0's
 * load. _load fetches one tab, updates its TabState and calls _redraw, which picks the shown
 * widget from the loading, loaded and failed flags. Shortcuts and swipes go through setCurrentTab,
 * and the tab bar's change signal reaches _tabChanged, which loads a tab only on its first visit.
 */
#include "Activity/CommunicationCenterPage.h"

#include <QEvent>
#include <QGestureEvent>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QSwipeGesture>
#include <QTabBar>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

#include "Activity/Links.h"
#include "Component/PlainLabel.h"
#include "Server/ChatApi.h"
#include "Chat/ChatListCard.h"
#include "Component/FontStyles.h"
#include "Component/ListBody.h"
#include "Component/PageFrame.h"
#include "Component/PullToRefresh.h"
#include "Component/RetryButton.h"
#include "DateConvert/DateHelper.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
// The title used when an entry has neither a "className" nor a "name" text.
const QString DefaultTitle = QStringLiteral("کلاس");

// Gives JSON null both when the entry is not an object and when the key is absent, so the date
// converter gets the same value for absent and null.
Json valueOf(const Json &entry, const char *key)
{
    if (!entry.is_object())
        return nullptr;
    const auto found = entry.find(key);
    return found == entry.end() ? Json(nullptr) : *found;
}

// The answer's entries, each an object, or the one failure every bad shape gives.
QList<Json> entriesOf(const Json &answer)
{
    // Every bad shape throws the same error carrying InvalidAnswerText, so _load's catch shows one
    // message whatever went wrong; the lambda builds a fresh exception for each throw.
    const auto invalid = [] { return std::runtime_error(CommunicationCenterPage::InvalidAnswerText.toStdString()); };
    if (!answer.is_object())
        throw invalid();
    const auto items = answer.find("items");
    // A missing or non-array "items" rejects the answer, but an empty array is accepted and yields
    // an empty list, which the tab shows as its empty text.
    if (items == answer.end() || !items->is_array())
        throw invalid();
    QList<Json> entries;
    entries.reserve(qsizetype(items->size()));
    for (const Json &item : *items) {
        // One non-object item rejects the whole answer rather than being skipped, so a partly
        // broken list is never shown.
        if (!item.is_object())
            throw invalid();
        entries.append(item);
    }
    return entries;
}
} // namespace

namespace PortalClassEntry {
std::optional<int> classId(const Json &entry)
{
    // The bounds are int's own range, so the cast below cannot overflow; a value such as
    // 3000000000 gives nothing, and its card does not open.
    const std::optional<qint64> id =
        ChatValues::whole(entry, "classId", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return id ? std::optional<int>(int(*id)) : std::nullopt;
}

QString title(const Json &entry)
{
    // "className" wins over "name": {"name":"A"} gives "A", and {} gives the default title.
    if (const std::optional<QString> name = ChatValues::text(entry, "className"))
        return *name;
    return ChatValues::text(entry, "name").value_or(DefaultTitle);
}

qint64 unreadCount(const Json &entry)
{
    // Any whole number within qint64 passes; anything the reader rejects gives a badge of 0.
    return ChatValues::whole(entry, "unreadCount", std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max())
        .value_or(0);
}

QString subtitle(const Json &entry)
{
    // Two lines; _card allows the card three subtitle lines.
    return QStringLiteral("استاد: ") + ChatValues::text(entry, "teacherName").value_or(QStringLiteral("—")) +
           QLatin1Char('\n') + QStringLiteral("شروع: ") +
           DateHelper::toPersianDateFromIso(valueOf(entry, "startDate")) + QStringLiteral(" • پایان: ") +
           DateHelper::toPersianDateFromIso(valueOf(entry, "endDate"));
}
} // namespace PortalClassEntry

namespace ChatClassEntry {
QString subtitle(const Json &entry)
{
    // A missing branch leaves the first line empty, so the last message still sits on the second
    // line.
    return ChatValues::text(entry, "branchName").value_or(QString()) + QLatin1Char('\n') +
           ChatValues::text(entry, "lastMessage").value_or(QStringLiteral("شروع گفتگو"));
}
} // namespace ChatClassEntry

const std::array<CommunicationCenterPage::TabSpec, CommunicationCenterPage::TabCount> &CommunicationCenterPage::tabs()
{
    // Built once on first call. The array order is the tab-bar order and also the index into _tabs
    // and _views: 0 ongoing, 1 history, 2 conversations.
    static const std::array<TabSpec, TabCount> specs{{
        {QStringLiteral("در حال برگزاری"), QStringLiteral("api/portal/classes?history=false"), EntryKind::Portal,
         QStringLiteral("کلاس فعالی وجود ندارد.")},
        {QStringLiteral("تاریخچه"), QStringLiteral("api/portal/classes?history=true"), EntryKind::Portal,
         QStringLiteral("هنوز سابقه کلاسی ثبت نشده است.")},
        {QStringLiteral("گفتگوها"), QStringLiteral("api/chat/classes"), EntryKind::Chat,
         QStringLiteral("گفتگویی برای نمایش وجود ندارد.")},
    }};
    return specs;
}

CommunicationCenterPage::CommunicationCenterPage(QWidget *parent) : QWidget(parent)
{
    _tabBar = new QTabBar;
    _tabBar->setObjectName(QStringLiteral("centerTabs"));
    _tabBar->setExpanding(true);
    _tabBar->setDrawBase(false);
    _tabBar->setDocumentMode(true);
    FontStyles::style(FontStyles::SemiBold, 14, Qt::white).applyTo(_tabBar);
    // Unselected tabs carry a transparent 3px bottom border, so selecting a tab only changes
    // colours and never shifts the tab's height.
    _tabBar->setStyleSheet(StyleSheet(QStringLiteral("QTabBar::tab"))
                               .color(Palette::withAlpha(Palette::White, 180))
                               .background(Qt::transparent)
                               .padding(10, 16)
                               .noBorder()
                               .borderBottom(Qt::transparent, 3)
                               .rule(QStringLiteral("QTabBar::tab:selected"))
                               .color(Palette::White)
                               .borderBottom(Palette::White, 3));
    for (const TabSpec &spec : tabs())
        _tabBar->addTab(spec.label);

    const PageFrame frame(this, {.objectName = QStringLiteral("CommunicationCenterPage"),
                                 .bar = {.title = Title, .showProfile = false, .bottom = _tabBar},
                                 .back = PageFrame::Back::Close});

    _pages = new QStackedWidget;
    _pages->setObjectName(QStringLiteral("centerPages"));
    // Each stack's order matters to _redraw: 0 loading box, 1 retry, 2 pull-to-refresh; inside
    // content, the empty label and the list are swapped.
    for (int index = 0; index < TabCount; ++index) {
        TabView &view = _views[size_t(index)];
        view.stack = new QStackedWidget;
        view.stack->setObjectName(QStringLiteral("tabView%1").arg(index));

        auto *loadingBox = new QWidget;
        view.progress = new CircularProgress(nullptr, 36, Palette::Violet);
        view.progress->setObjectName(QStringLiteral("tabLoading"));
        auto *loadingLayout = new QVBoxLayout(loadingBox);
        loadingLayout->addWidget(view.progress, 0, Qt::AlignCenter);

        // Retry, pull and a closing chat all call _load(index); _load ignores calls while that tab
        // is loading.
        view.retry =
            new RetryButton(RetryButton::TryAgainText, QStringLiteral("retryButton"), [this, index] { _load(index); });

        view.emptyText = plainLabel(tabs()[size_t(index)].emptyText,
                                    FontStyles::style(FontStyles::Regular, 14, Palette::QuietInk), nullptr, "tabEmpty");
        view.emptyText->setAlignment(Qt::AlignCenter);
        // ListBody is given default-constructed EmptyState inputs; the page shows its own empty
        // label instead.
        EmptyState::Inputs unused;
        view.list = new ListBody(unused);
        view.list->setObjectName(QStringLiteral("tabList"));
        view.list->setGrid({.columns = 1, .cardHeight = 0, .spacing = 8, .margins = QMargins(16, 12, 16, 16)});
        view.content = new QStackedWidget;
        view.content->addWidget(view.emptyText);
        view.content->addWidget(view.list);
        view.pull = new PullToRefresh(view.content, [this, index] { _load(index); });

        view.stack->addWidget(loadingBox);
        view.stack->addWidget(view.retry);
        view.stack->addWidget(view.pull);
        _pages->addWidget(view.stack);
        // With a fresh TabState (not loaded), this shows the loading box for every tab before any
        // request starts.
        _redraw(index);
    }
    // Swiping sideways changes the tab where the system reports swipes.
    _pages->grabGesture(Qt::SwipeGesture);
    // Routes _pages' gesture events to eventFilter below.
    _pages->installEventFilter(this);

    frame.addBody(_pages);

    auto *next = new QShortcut(QKeySequence::NextChild, this);
    connect(next, &QShortcut::activated, this, [this] { _step(1); });
    auto *previous = new QShortcut(QKeySequence::PreviousChild, this);
    connect(previous, &QShortcut::activated, this, [this] { _step(-1); });

    // Connected only after the tabs were added, so adding the first tab does not reach
    // _tabChanged; tab 0 is loaded explicitly on the next line.
    connect(_tabBar, &QTabBar::currentChanged, this, &CommunicationCenterPage::_tabChanged);
    _load(0);
}

int CommunicationCenterPage::currentTab() const
{
    return _tabBar->currentIndex();
}

void CommunicationCenterPage::setCurrentTab(int index)
{
    _tabBar->setCurrentIndex(index);
}

void CommunicationCenterPage::_step(int by)
{
    // Adding TabCount keeps the sum non-negative before the modulo: from tab 0 with by = -1, (0 -
    // 1 + 3) % 3 = 2, so stepping wraps both ways.
    setCurrentTab((currentTab() + by + TabCount) % TabCount);
}

bool CommunicationCenterPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _pages && event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event);
        // A gesture event without a swipe falls through to the base filter.
        if (auto *swipe = static_cast<QSwipeGesture *>(gesture->gesture(Qt::SwipeGesture))) {
            if (swipe->state() == Qt::GestureFinished) {
                // Right to left: the next tab lies to the left, brought in by a swipe to the right.
                if (swipe->horizontalDirection() == QSwipeGesture::Right)
                    _step(1);
                else if (swipe->horizontalDirection() == QSwipeGesture::Left)
                    _step(-1);
            }
            // The swipe is accepted and consumed in every state, not only when finished, so later
            // states of the same swipe keep arriving here.
            gesture->accept(swipe);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommunicationCenterPage::_tabChanged(int index)
{
    // Out-of-range indexes, such as -1 for a bar with no current tab, are ignored.
    if (index < 0 || index >= TabCount)
        return;
    _pages->setCurrentIndex(index);
    // A tab loads on its first visit; later visits show what it holds, a failure included.
    const TabState &state = _tabs[size_t(index)];
    // A tab that has loaded once, even with a failure, is not reloaded by visiting it; only retry,
    // pull or a closing chat reload it.
    if (!state.loaded && !state.loading)
        _load(index);
}

void CommunicationCenterPage::_redraw(int index)
{
    const TabState &state = _tabs[size_t(index)];
    TabView &view = _views[size_t(index)];
    // Index 0 is the loading box. A failure shows the retry button even when older entries are
    // still held.
    if (state.loading || !state.loaded)
        view.stack->setCurrentIndex(0);
    else if (state.failed)
        view.stack->setCurrentWidget(view.retry);
    else
        view.stack->setCurrentWidget(view.pull);
    // The content child is chosen even while it is hidden, so the right child is ready once the
    // pull view is shown.
    view.content->setCurrentWidget(state.entries.isEmpty() ? static_cast<QWidget *>(view.emptyText) : view.list);
}

QCoro::Task<> CommunicationCenterPage::_load(int index)
{
    // The guard is checked after each suspension; once it reads false, the coroutine stops without
    // touching members.
    const PageGuard guard(this);
    // A call while this tab is loading returns at once, so one tab never has two requests running
    // at the same time.
    if (index < 0 || index >= TabCount || _tabs[size_t(index)].loading)
        co_return;
    _tabs[size_t(index)].loading = true;
    _tabs[size_t(index)].failed = false;
    _redraw(index);

    std::optional<QList<Json>> entries;
    try {
        JsonHttpClient client(Addresses::BaseUrl + tabs()[size_t(index)].path, [](bool) {});
        const JsonQuery query = JsonQuery::object();
        const Json answer = co_await client.sendJsonRequestGet(query, this, false);
        if (!guard)
            co_return;
        // An answer of the wrong shape throws here and is caught below like a network failure,
        // leaving entries empty.
        entries = entriesOf(answer);
    } catch (const std::exception &e) {
        ShowToastError::showErrorIfShown(e, guard);
    }
    if (!guard)
        co_return;
    TabState &state = _tabs[size_t(index)];
    // A failed load keeps the entries it had; the retry button stands in for them.
    state.failed = !entries;
    // The list is rebuilt only on success; its factory reads state.entries by index whenever it
    // makes a card.
    if (entries) {
        state.entries = std::move(*entries);
        _views[size_t(index)].list->setCards(int(state.entries.size()),
                                             [this, index](int entry) { return _card(index, entry); });
    }
    state.loading = false;
    // Set even after a failure, so _tabChanged does not retry on its own.
    state.loaded = true;
    _redraw(index);
}

QWidget *CommunicationCenterPage::_card(int index, int entry)
{
    // Entry indexes come from the count passed to setCards, and .at checks them against entries.
    const Json &item = _tabs[size_t(index)].entries.at(entry);
    ChatListCard::Inputs inputs;
    inputs.icon = QStringLiteral("chat-bubbles");
    // Both kinds take their title from the portal reader.
    inputs.title = PortalClassEntry::title(item);
    inputs.subtitle = tabs()[size_t(index)].kind == EntryKind::Chat ? ChatClassEntry::subtitle(item)
                                                                    : PortalClassEntry::subtitle(item);
    inputs.subtitleLines = 3;
    inputs.badge = PortalClassEntry::unreadCount(item);
    // Cards without a usable class id are still listed but marked as not opening; _openChat also
    // returns for them.
    inputs.opens = PortalClassEntry::classId(item).has_value();
    auto *card = new ChatListCard(inputs);
    card->setObjectName(QStringLiteral("classEntryCard"));
    // The entry is captured by value, so a click still has it after a reload has replaced the
    // tab's entries.
    connect(card, &QAbstractButton::clicked, this, [this, item] { _openChat(item); });
    return card;
}

void CommunicationCenterPage::_openChat(const Json &entry)
{
    const std::optional<int> classId = PortalClassEntry::classId(entry);
    // Entries without a usable class id open nothing.
    if (!classId)
        return;
    // Once the conversation has closed, the tab shown then is loaded again (its counts moved).
    Links::open(Links::classChatPage(*classId, PortalClassEntry::title(entry)), this,
                [this](const QVariant &) { _load(currentTab()); });
}
