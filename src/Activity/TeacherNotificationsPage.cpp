/*
 * Shows the notifications the server returns as a one-column list of cards and lets a tap on an
 * unread one mark it read. `load` fetches the list, checks its shape and stores it in `_items`;
 * `rebuild` then hands the list body one card per item, built by `buildCard`, and sets the loading
 * state and the refresh action. A tap on an unread card runs `markRead`, which posts to that
 * notification's read address and then awaits `load` again. Loads can overlap: `_inFlight` counts
 * the running ones for the loading state, and `_newestLoad` numbers them so only the newest one's
 * answer or error takes effect.
 */
#include "Activity/TeacherNotificationsPage.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/ListBody.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Platform/Accessibility.h"

namespace {
// Colour of the filled bell on unread cards; read cards draw an outline bell in Grey.
constexpr QColor TeacherNotificationsDeepOrange = Palette::Vermilion;
using Palette::Grey;

// A value shown as text: a string as it is, anything else as JSON; nothing for absent or null.
std::optional<QString> notificationText(const Json &item, const char *key)
{
    // Only an object is looked into, so `find` is never called on an array or a scalar. Example:
    // {"title": 5} gives "5", while {"title": null} gives nothing and `titleOf` falls back to
    // DefaultTitle.
    if (!item.is_object())
        return std::nullopt;
    const auto found = item.find(key);
    if (found == item.end() || found->is_null())
        return std::nullopt;
    if (found->is_string())
        return JsonText::fromStd(found->get<std::string>());
    return QString::fromUtf8(JsonText::dump(*found));
}

// One notification: the bell, the title and the message under it. Only an unread card reacts
// to a press.
class NotificationCard : public QAbstractButton
{
public:
    // `read` is fixed for the card's life: it sets the cursor, the mouse transparency, the
    // accessible role and the bell, and `hitButton` checks `_read` again. A changed state needs a
    // new card, which the reload after `markRead` provides.
    NotificationCard(const QString &title, const QString &message, bool read, QWidget *parent)
        : QAbstractButton(parent), _read(read)
    {
        setObjectName(QStringLiteral("notificationCard"));
        setCursor(read ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // A read card only shows: no press reaches it, but Tab does, and a screen reader reads
        // it as an entry of the list, not as a button.
        setFocusPolicy(Qt::StrongFocus);
        // With the attribute set, presses on a read card pass through to the widget beneath it
        // instead of arming the button.
        setAttribute(Qt::WA_TransparentForMouseEvents, read);
        if (read)
            Accessibility::setRole(this, QAccessible::ListItem);
        setAccessibleName(Accessibility::spoken(title));
        setAccessibleDescription(message);
        auto *row = BoxLayouts::row(this, 12, {14, 12, 14, 12});
        auto *bell = new QLabel(this);
        bell->setObjectName(read ? QStringLiteral("bellRead") : QStringLiteral("bellUnread"));
        bell->setPixmap(Icons::pixmap(read ? QStringLiteral("bell-outline") : QStringLiteral("bell-filled"), 26,
                                      read ? Grey : TeacherNotificationsDeepOrange, 2.0));
        bell->setFixedSize(26, 26);
        bell->setScaledContents(true);
        row->addWidget(bell, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        const FontStyles fonts;
        texts->addWidget(serverLabel(title, fonts.bodyBold14(Palette::Ink), this, "notificationTitle"));
        texts->addWidget(serverLabel(message, fonts.bodyRegular14(Palette::Steel), this, "notificationMessage"));
        row->addLayout(texts, 1);
        // The labels let presses through so a press on the title or message reaches the card
        // instead of stopping at the label.
        for (QLabel *label : findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool isRead() const { return _read; }

    // Both sizes come from the layout; `heightForWidth` lets the wrapped title and message set the
    // card's height at any width, since the grid is given no fixed card height.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // The frame is inset by half a pixel so the 1-pixel divider pen lands fully inside the widget;
    // a held-down card fills grey, otherwise white.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::Divider, 1));
        painter.setBrush(isDown() ? Palette::TileGrey : QColor(Qt::white));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    // A second barrier besides the mouse transparency: even a press that reaches a read card is
    // not counted as a hit, so it never emits `clicked`.
    bool hitButton(const QPoint &pos) const override { return !_read && rect().contains(pos); }

private:
    bool _read;
};
} // namespace

// `_frame` and `_body` must exist before `rebuild`, which uses both. The first `rebuild` shows the
// empty list, and `load` starts the first fetch right away.
TeacherNotificationsPage::TeacherNotificationsPage(QWidget *parent) : QWidget(parent)
{
    _frame = PageFrame(this, {.objectName = QStringLiteral("TeacherNotificationsPage"),
                              .bar = {.title = Title, .showProfile = false},
                              .back = PageFrame::Back::Close});

    EmptyState::Inputs empty;
    empty.title = EmptyText;
    _body = new ListBody(empty, this);
    _body->setObjectName(QStringLiteral("notificationsList"));
    _body->setGrid({.columns = 1, .cardHeight = 0, .spacing = 8, .margins = QMargins(16, 12, 16, 16)});
    _frame.addBody(_body);
    rebuild();
    load();
}

// Examples: 5 gives 5, 5.7 (a float) and "5" (a string) give nothing, -3 gives nothing, and an
// unsigned value above qint64's maximum gives nothing instead of wrapping negative. A missing key
// or a non-object item also gives nothing.
std::optional<qint64> TeacherNotificationsPage::notificationId(const Json &item)
{
    if (!item.is_object())
        return std::nullopt;
    const auto found = item.find("appNotificationId");
    if (found == item.end())
        return std::nullopt;
    // Integers only, in range: 5.7 is not notification 5, and a huge value must not wrap.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value < 0)
            return std::nullopt;
        return qint64(value);
    }
    return std::nullopt;
}

// Compared against a JSON true: an absent, null or false value leaves the card unread and
// clickable.
bool TeacherNotificationsPage::isRead(const Json &item)
{
    return item.is_object() && item.contains("isRead") && item["isRead"] == Json(true);
}

// A missing, null or non-object title falls back to DefaultTitle; the message falls back to an
// empty string below.
QString TeacherNotificationsPage::titleOf(const Json &item)
{
    return notificationText(item, "title").value_or(DefaultTitle);
}

QString TeacherNotificationsPage::messageOf(const Json &item)
{
    return notificationText(item, "message").value_or(QString());
}

// Called after every change of `_items` or `_inFlight`, so the refresh action, the cards and the
// loading indicator always match the current state.
void TeacherNotificationsPage::rebuild()
{
    // Refreshing stands where the list is: with cards and nothing loading.
    const bool refreshable = !isLoading() && !_items.isEmpty();
    _frame.appBar()->setRefresh(refreshable ? std::function<void()>([this] { load(); }) : nullptr);
    // The card count is the list's size, and each card is made from its own index into `_items`.
    _body->setCards(int(_items.size()), [this](int index) { return buildCard(index); });
    _body->setLoading(isLoading());
}

// The id is read and captured once, when the card is built. An unread card with no usable id is
// still clickable, but its tap sends nothing.
QWidget *TeacherNotificationsPage::buildCard(int index)
{
    const Json &item = _items.at(index);
    auto *card = new NotificationCard(titleOf(item), messageOf(item), isRead(item), nullptr);
    if (!isRead(item)) {
        const std::optional<qint64> id = notificationId(item);
        connect(card, &QAbstractButton::clicked, this, [this, id] {
            if (id)
                markRead(*id);
        });
    }
    return card;
}

// Example of overlap: load 1 starts, then a refresh starts load 2, and load 1 answers last.
// `_newestLoad` is then 2, so load 1's list is dropped and its error is not toasted. `_inFlight`
// returns to 0 only when both have finished, so the page shows loading until then.
QCoro::Task<> TeacherNotificationsPage::load()
{
    const PageGuard guard(this);
    const quint64 loadNumber = ++_newestLoad;
    ++_inFlight;
    rebuild();
    std::optional<QList<Json>> loaded;
    try {
        // Addresses join as BaseUrl plus "api/notifications"; the client's status callback is
        // ignored here.
        JsonHttpClient client(Addresses::BaseUrl + Path, [](bool) {});
        const JsonQuery query = JsonQuery::object();
        const Json answer = co_await client.sendJsonRequestGet(query, this, false);
        // A rejected answer throws, leaving `loaded` empty, so the previous `_items` stay on
        // screen. A non-object answer or any non-object element rejects the whole answer; a
        // missing or non-array `items` shows the server's `message` when it has one, otherwise
        // NotReceivedText.
        if (!answer.is_object())
            throw std::runtime_error(InvalidText.toStdString());
        const auto items = answer.find("items");
        if (items == answer.end() || !items->is_array())
            throw std::runtime_error(notificationText(answer, "message").value_or(NotReceivedText).toStdString());
        QList<Json> copied;
        for (const Json &element : *items) {
            if (!element.is_object())
                throw std::runtime_error(InvalidText.toStdString());
            copied.append(element);
        }
        loaded = std::move(copied);
    } catch (const std::exception &e) {
        if (guard && loadNumber == _newestLoad)
            ShowToastError::showError(e, this);
    }
    // After the await the page may have been destroyed; if so, no member is touched, not even the
    // `_inFlight` count.
    if (!guard)
        co_return;
    // Decremented on failure as well as success, so a failed load does not leave the page loading.
    --_inFlight;
    // An older load's answer never replaces a newer one's.
    if (loaded && loadNumber == _newestLoad)
        _items = std::move(*loaded);
    rebuild();
}

// Example: id 42 posts an empty JSON object to BaseUrl + "api/notifications/42/read". On failure
// the error is toasted and the list is not reloaded, so the card stays unread.
QCoro::Task<> TeacherNotificationsPage::markRead(qint64 id)
{
    const PageGuard guard(this);
    bool marked = false;
    try {
        JsonHttpClient client(
            Addresses::BaseUrl + Path + QLatin1Char('/') + QString::number(id) + QStringLiteral("/read"), [](bool) {});
        const Json body = Json::object();
        co_await client.sendJsonRequest(body, this, false);
        marked = true;
    } catch (const std::exception &e) {
        if (guard)
            ShowToastError::showError(e, this);
    }
    if (!guard || !marked)
        co_return;
    // Awaiting the reload keeps this task alive until the fresh list, with the card now read, has
    // been applied.
    co_await load();
}
