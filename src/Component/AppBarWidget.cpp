#include "Component/AppBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoro/QCoroNetworkReply>

#include <cmath>
#include <limits>

#include "Chat/ChatSession.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/Palette.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/GetData.h"
#include "Server/Json.h"

namespace {

using Palette::Violet;
const QColor BadgeColor(0xB3, 0x26, 0x1E);
constexpr int LeadingWidth = 56;
constexpr int TitleSpacing = 16;
constexpr int IconSize = 24;
constexpr int ButtonSize = 48;

std::chrono::milliseconds g_interval = AppBarWidget::PollInterval;
std::chrono::milliseconds g_timeout = AppBarWidget::PollTimeout;

QToolButton *iconButton(const QString &icon, const QString &objectName, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(name);
    QIcon shown = Icons::icon(icon, IconSize, Qt::white);
    QColor faded(Qt::white);
    faded.setAlphaF(0.38);
    for (const qreal ratio : {1.0, 2.0})
        shown.addPixmap(Icons::pixmap(icon, IconSize, faded, ratio), QIcon::Disabled);
    button->setIcon(shown);
    button->setIconSize(QSize(IconSize, IconSize));
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 24px; background: transparent; }"
                                         "QToolButton:hover { background: rgba(255, 255, 255, 30); }"
                                         "QToolButton:pressed { background: rgba(255, 255, 255, 60); }"));
    return button;
}

void runCallback(const std::function<void()> &callback)
{
    if (callback) {
        const auto copy = callback; // the callback may rebuild the bar
        copy();
    }
}

// The sum of the unread counts of a class-chat list, or nothing when the answer is not the
// expected shape.
std::optional<int> sumUnread(const QByteArray &body)
{
    Json answer;
    try {
        answer = JsonText::parse(body);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!answer.is_object())
        return std::nullopt;
    const auto items = answer.find("items");
    if (items != answer.end() && !items->is_null() && !items->is_array())
        return std::nullopt;
    // Counts far outside what a badge can show are held in range rather than overflowed.
    constexpr double Limit = 1e12;
    double total = 0;
    if (items != answer.end() && items->is_array()) {
        for (const Json &entry : *items) {
            if (!entry.is_object())
                return std::nullopt;
            const auto count = entry.find("unreadCount");
            if (count == entry.end() || count->is_null())
                continue;
            if (!count->is_number())
                return std::nullopt;
            double value = 0;
            if (count->is_number_unsigned())
                value = double(count->get<std::uint64_t>());
            else if (count->is_number_integer())
                value = double(count->get<std::int64_t>());
            else
                value = std::trunc(count->get<double>());
            total = std::clamp(total + std::clamp(value, -Limit, Limit), -Limit, Limit);
        }
    }
    return int(std::clamp(total, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// One question to the server, for the bearer token alone. The reply belongs to the
// application's network manager and ends at the latest with its own deadline.
QCoro::Task<std::optional<int>> fetchUnread()
{
    const std::optional<QString> token = co_await chatToken();
    if (!token || token->isEmpty())
        co_return std::nullopt;
    QNetworkRequest request(QUrl(Addresses::BaseUrl + AppBarWidget::UnreadPath));
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    AnswerReader::prepare(request);
    QNetworkReply *reply = JsonHttpClient::network().get(request);
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(g_timeout);
    const AnswerReader *reader = AnswerReader::read(reply);
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reader->tooLarge() || HttpReplies::isTransportFailure(*reply) || !status.isValid() || status.toInt() != 200)
        co_return std::nullopt;
    co_return sumUnread(reader->body());
}

} // namespace

// A title that cuts itself with an ellipsis to the room it is given.
class TitleLabel : public QLabel
{
public:
    explicit TitleLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    void setFullText(const QString &text)
    {
        _full = text;
        setToolTip(QString());
        refresh();
        updateGeometry();
    }
    QString fullText() const { return _full; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(_full) + 2, metrics.height()};
    }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    void refresh() { setText(QFontMetrics(font()).elidedText(_full, Qt::ElideRight, qMax(0, width()))); }

    QString _full;
};

namespace {

// The toolbar row: the leading slot at the start, the actions at the end, and the middle
// centred on the whole bar as far as the two sides leave room.
class BarRow : public QWidget
{
public:
    BarRow(QWidget *leading, QWidget *middle, QWidget *actions, QWidget *parent)
        : QWidget(parent), _leading(leading), _middle(middle), _actions(actions)
    {
        for (QWidget *child : {leading, middle, actions})
            child->setParent(this);
        setFixedHeight(AppBarWidget::BarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void relayout()
    {
        const int width = this->width();
        const int height = this->height();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Positions are measured from the start side; the right side in right-to-left.
        auto place = [&](QWidget *widget, int start, int w, int h) {
            const int x = rtl ? width - start - w : start;
            widget->setGeometry(x, (height - h) / 2, w, h);
        };
        const bool hasLeading = _leading->isVisibleTo(this);
        if (hasLeading)
            place(_leading, (LeadingWidth - ButtonSize) / 2, ButtonSize, ButtonSize);
        const int actionsWidth = _actions->sizeHint().width();
        place(_actions, width - actionsWidth, actionsWidth, ButtonSize);

        const int from = (hasLeading ? LeadingWidth : 0) + TitleSpacing;
        const int to = width - actionsWidth - TitleSpacing;
        const int room = qMax(0, to - from);
        const int wanted = qMin(_middle->sizeHint().width(), room);
        const int centred = (width - wanted) / 2;
        const int start = std::clamp(centred, from, qMax(from, to - wanted));
        place(_middle, start, wanted, qMin(height, qMax(_middle->sizeHint().height(), 34)));
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange)
            relayout();
        return QWidget::event(event);
    }

private:
    QWidget *_leading;
    QWidget *_middle;
    QWidget *_actions;
};

QWidget *actionsBox(std::initializer_list<QWidget *> buttons)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *button : buttons)
        layout->addWidget(button);
    return box;
}

void paintBar(QWidget *bar)
{
    QPainter painter(bar);
    painter.fillRect(bar->rect(), Violet);
}

} // namespace

AppBarWidget::AppBarWidget(Inputs inputs, QWidget *parent) : QWidget(parent), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _profile = iconButton(QStringLiteral("person-outline"), QStringLiteral("appBarProfile"), ProfileName, nullptr);
    _badge = new QLabel(_profile);
    _badge->setObjectName(QStringLiteral("unreadBadge"));
    _badge->setTextFormat(Qt::PlainText);
    _badge->setAlignment(Qt::AlignCenter);
    FontStyles::style(FontStyles::SemiBold, 11, Qt::white).applyTo(_badge);
    _badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; padding: 0 4px; }")
                              .arg(BadgeColor.name()));
    _badge->hide();
    connect(_profile, &QToolButton::clicked, this, [this] { runCallback(_inputs.onProfile); });

    auto *middle = new QWidget;
    middle->setObjectName(QStringLiteral("appBarMiddle"));
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(8);
    _logo = new QLabel;
    _logo->setObjectName(QStringLiteral("appBarLogo"));
    _logo->setFixedSize(34, 34);
    _logo->setAlignment(Qt::AlignCenter);
    _title = new TitleLabel(nullptr);
    _title->setObjectName(QStringLiteral("appBarTitle"));
    FontStyles().titleBold18(Qt::white).applyTo(_title);
    middleLayout->addWidget(_logo);
    middleLayout->addWidget(_title, 1);

    _refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("appBarRefresh"), RefreshTooltip, nullptr);
    _refresh->setToolTip(RefreshTooltip);
    connect(_refresh, &QToolButton::clicked, this, [this] { runCallback(_inputs.onRefresh); });
    _notifications = iconButton(QStringLiteral("bell-outline"), QStringLiteral("appBarNotifications"),
                                NotificationsTooltip, nullptr);
    _notifications->setToolTip(NotificationsTooltip);
    connect(_notifications, &QToolButton::clicked, this, [this] { runCallback(_inputs.onNotifications); });
    _back = iconButton(QStringLiteral("arrow-right"), QStringLiteral("appBarBack"), BackName, nullptr);
    connect(_back, &QToolButton::clicked, this, &AppBarWidget::goBack);

    _row = new BarRow(_profile, middle, actionsBox({_refresh, _notifications, _back}), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_row);

    rebuild();

    connect(&_pollTimer, &QTimer::timeout, this, [this] { _refreshUnread(); });
    _pollTimer.start(g_interval);
    _refreshUnread();
}

AppBarWidget::~AppBarWidget()
{
    // A poll still under way resumes after this and must find the bar gone.
    PageGuard::markGone(this);
}

void AppBarWidget::setInputs(Inputs inputs)
{
    _inputs = std::move(inputs);
    rebuild();
}

void AppBarWidget::setRefresh(std::function<void()> onRefresh)
{
    _inputs.onRefresh = std::move(onRefresh);
    _refresh->setVisible(bool(_inputs.onRefresh));
    relayout();
}

void AppBarWidget::setTitle(const QString &title)
{
    _inputs.title = title;
    _title->setFullText(title);
    relayout();
}

void AppBarWidget::relayout()
{
    static_cast<BarRow *>(_row)->relayout();
    updateGeometry();
}

void AppBarWidget::rebuild()
{
    _profile->setVisible(_inputs.showProfile);
    _profile->setEnabled(bool(_inputs.onProfile));
    _refresh->setVisible(bool(_inputs.onRefresh));
    // A hub shows its notifications action before the page exists, disabled until it does.
    _notifications->setVisible(_inputs.showNotifications || bool(_inputs.onNotifications));
    _notifications->setEnabled(bool(_inputs.onNotifications));

    const QPixmap logo(QStringLiteral(":/") + _inputs.logoAsset);
    if (logo.isNull()) {
        _logo->setPixmap(Icons::pixmap(QStringLiteral("school"), 30, Qt::white, 2.0));
    } else {
        QPixmap scaled = logo.scaled(68, 68, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(2.0);
        _logo->setPixmap(scaled);
    }
    _title->setFullText(_inputs.title);

    if (_bottom != _inputs.bottom) {
        if (_bottom)
            _bottom->deleteLater();
        _bottom = _inputs.bottom;
        if (_bottom)
            layout()->addWidget(_bottom);
    }
    updateBadge();
    relayout();
}

QString AppBarWidget::badgeText(int count)
{
    return count < 100 ? QString::number(count) : QStringLiteral("+۹۹");
}

void AppBarWidget::updateBadge()
{
    const bool shown = _unreadCount > 0;
    _badge->setVisible(shown);
    if (!shown)
        return;
    _badge->setText(badgeText(_unreadCount));
    const QSize size(qMax(16, _badge->sizeHint().width()), 16);
    // Over the icon's top corner on the end side of the button.
    const bool rtl = _profile->layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? ButtonSize / 2 - 4 - size.width() : ButtonSize / 2 + 4;
    _badge->setGeometry(std::clamp(x, 0, ButtonSize - size.width()), 6, size.width(), size.height());
    _badge->raise();
}

void AppBarWidget::goBack()
{
    if (_inputs.onBack) {
        runCallback(_inputs.onBack);
        return;
    }
    // A back request, so the page's own back guard holds; the last page is never popped.
    if (Navigator *navigator = navigatorKey())
        navigator->maybePop();
}

QCoro::Task<> AppBarWidget::_refreshUnread()
{
    const PageGuard guard(this);
    // A question still waiting is not asked again: a hanging server holds one request per bar.
    if (_pollPending)
        co_return;
    _pollPending = true;
    std::optional<int> sum;
    try {
        sum = co_await fetchUnread();
    } catch (...) {
        // Any failure leaves the badge as it was.
    }
    if (!guard)
        co_return;
    _pollPending = false;
    if (!sum)
        co_return;
    _unreadCount = *sum;
    updateBadge();
}

QSize AppBarWidget::sizeHint() const
{
    int height = BarHeight;
    if (_bottom)
        height += _bottom->sizeHint().height();
    return {QWIDGETSIZE_MAX / 2, height};
}

QSize AppBarWidget::minimumSizeHint() const { return {0, sizeHint().height()}; }

void AppBarWidget::paintEvent(QPaintEvent *) { paintBar(this); }

void AppBarWidget::setPollTimingForTests(std::chrono::milliseconds interval, std::chrono::milliseconds timeout)
{
    g_interval = interval;
    g_timeout = timeout;
}

void AppBarWidget::resetPollTiming()
{
    g_interval = PollInterval;
    g_timeout = PollTimeout;
}

AppBarWidgetWithOutIcon::AppBarWidgetWithOutIcon(std::function<void()> onProfile, std::function<void()> onBack,
                                                 QString title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appBarWithOutIcon"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(AppBarWidget::BarHeight);

    auto *profile = iconButton(QStringLiteral("person-outline"), QStringLiteral("appBarProfile"),
                               AppBarWidget::ProfileName, nullptr);
    profile->setEnabled(bool(onProfile));
    connect(profile, &QToolButton::clicked, this, [onProfile] { runCallback(onProfile); });
    auto *back =
        iconButton(QStringLiteral("arrow-right"), QStringLiteral("appBarBack"), AppBarWidget::BackName, nullptr);
    back->setEnabled(bool(onBack));
    connect(back, &QToolButton::clicked, this, [onBack] { runCallback(onBack); });

    auto *titleLabel = new TitleLabel(nullptr);
    titleLabel->setObjectName(QStringLiteral("appBarTitle"));
    FontStyles().titleBold18(Qt::white).applyTo(titleLabel);
    titleLabel->setFullText(title);

    auto *row = new BarRow(profile, titleLabel, actionsBox({back}), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
}

QSize AppBarWidgetWithOutIcon::sizeHint() const { return {QWIDGETSIZE_MAX / 2, AppBarWidget::BarHeight}; }

void AppBarWidgetWithOutIcon::paintEvent(QPaintEvent *) { paintBar(this); }

SessionPageAppBar::SessionPageAppBar(QString title, std::function<void()> onRefresh, QWidget *parent)
    : QWidget(parent), _title(std::move(title)), _onRefresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("sessionPageAppBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(AppBarWidget::BarHeight);
    _bar = new AppBarWidget(inputs(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_bar);
}

AppBarWidget::Inputs SessionPageAppBar::inputs() const
{
    AppBarWidget::Inputs inputs;
    inputs.onBack = [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    };
    inputs.onRefresh = _onRefresh;
    inputs.title = _title;
    inputs.logoAsset = QStringLiteral("assets/images/logo.png");
    inputs.showProfile = false;
    return inputs;
}

void SessionPageAppBar::setOnRefresh(std::function<void()> onRefresh)
{
    _onRefresh = onRefresh;
    _bar->setRefresh(std::move(onRefresh));
}

void SessionPageAppBar::setTitle(const QString &title)
{
    _title = title;
    _bar->setTitle(title);
}

QSize SessionPageAppBar::sizeHint() const { return {QWIDGETSIZE_MAX / 2, AppBarWidget::BarHeight}; }
