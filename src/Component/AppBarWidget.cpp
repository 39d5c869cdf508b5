#include "Component/AppBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageParts.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/Tuning.h"
#include "Server/UnreadCount.h"
#include "Platform/Accessibility.h"
#include "Platform/BusyControl.h"

namespace {

using Palette::Violet;
constexpr QColor BadgeColor = Palette::AlertRed;
constexpr int LeadingWidth = 56;
constexpr int TitleSpacing = 16;
constexpr int ButtonSize = 48;

QToolButton *iconButton(const QString &icon, const QString &objectName, const QString &name)
{
    QToolButton *button = PageParts::roundIconButton(
        icon, Qt::white, ButtonSize, Palette::withAlpha(Palette::White, 30), Palette::withAlpha(Palette::White, 60));
    button->setObjectName(objectName);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void runCallback(const std::function<void()> &callback)
{
    if (callback) {
        const auto copy = callback; // the callback may rebuild the bar
        copy();
    }
}

} // namespace

// The badge's question, one for every bar of a window: asked once the first bar of the window
// joins and then on every tick while a bar is left, never twice at once. Two bars (a covered
// hub under the communication centre) share one question and its answer.
class WindowUnreadPoll : public QObject
{
public:
    static WindowUnreadPoll *of(QWidget *window)
    {
        static const QString Name = QStringLiteral("windowUnreadPoll");
        if (auto *poll = window->findChild<WindowUnreadPoll *>(Name, Qt::FindDirectChildrenOnly))
            return poll;
        return new WindowUnreadPoll(Name, window);
    }

    void join(AppBarWidget *bar)
    {
        _bars.append(bar);
        if (_last)
            bar->showUnread(*_last);
        if (!_timer.isActive()) {
            _timer.start(Tuning::current().unreadPollInterval);
            ask();
        }
    }

    void leave(AppBarWidget *bar)
    {
        _bars.removeAll(bar);
        if (!_bars.isEmpty())
            return;
        _timer.stop();
        deleteLater();
    }

private:
    WindowUnreadPoll(const QString &name, QWidget *window) : QObject(window)
    {
        setObjectName(name);
        connect(&_timer, &QTimer::timeout, this, [this] { ask(); });
    }

    QCoro::Task<> ask()
    {
        const QPointer<WindowUnreadPoll> self(this);
        // A question still waiting is not asked again: a hanging server holds one request.
        if (_pending)
            co_return;
        _pending = true;
        std::optional<int> sum;
        try {
            sum = co_await UnreadCount::fetch(Tuning::current().unreadPollTimeout);
        } catch (...) {
            // Any failure leaves the badge as it was.
        }
        if (!self)
            co_return;
        _pending = false;
        if (!sum)
            co_return;
        _last = sum;
        const QList<QPointer<AppBarWidget>> bars = _bars;
        for (const QPointer<AppBarWidget> &bar : bars) {
            if (bar)
                bar->showUnread(*sum);
        }
    }

    QList<QPointer<AppBarWidget>> _bars;
    QTimer _timer;
    bool _pending = false;
    std::optional<int> _last;
};

// A title that cuts itself with an ellipsis to the room it is given.
class TitleLabel : public QLabel
{
public:
    explicit TitleLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        Accessibility::markTitle(this);
    }

    void setFullText(const QString &text)
    {
        _full = text;
        // Read whole, however it is cut to fit the bar.
        setAccessibleName(Accessibility::spoken(text));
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
    auto *layout = BoxLayouts::row(box, 0);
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

    _profile = iconButton(QStringLiteral("person-outline"), QStringLiteral("appBarProfile"), ProfileName);
    _badge = new QLabel(_profile);
    _badge->setObjectName(QStringLiteral("unreadBadge"));
    _badge->setTextFormat(Qt::PlainText);
    _badge->setAlignment(Qt::AlignCenter);
    FontStyles::style(FontStyles::SemiBold, 11, Qt::white).applyTo(_badge);
    _badge->setStyleSheet(
        StyleSheet(QStringLiteral("QLabel")).background(BadgeColor).color(Palette::White).radius(8).padding(0, 4));
    _badge->hide();
    connect(_profile, &QToolButton::clicked, this, [this] { runCallback(_inputs.onProfile); });

    auto *middle = new QWidget;
    middle->setObjectName(QStringLiteral("appBarMiddle"));
    auto *middleLayout = BoxLayouts::row(middle, 8);
    _logo = new QLabel;
    _logo->setObjectName(QStringLiteral("appBarLogo"));
    _logo->setFixedSize(34, 34);
    _logo->setAlignment(Qt::AlignCenter);
    _title = new TitleLabel(nullptr);
    _title->setObjectName(QStringLiteral("appBarTitle"));
    FontStyles().titleBold18(Qt::white).applyTo(_title);
    middleLayout->addWidget(_logo);
    middleLayout->addWidget(_title, 1);

    _refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("appBarRefresh"), RefreshTooltip);
    _refresh->setToolTip(RefreshTooltip);
    connect(_refresh, &QToolButton::clicked, this, [this] { runCallback(_inputs.onRefresh); });
    _notifications =
        iconButton(QStringLiteral("bell-outline"), QStringLiteral("appBarNotifications"), NotificationsTooltip);
    connect(_notifications, &QToolButton::clicked, this, [this] { runCallback(_inputs.onNotifications); });
    _back = iconButton(QStringLiteral("arrow-right"), QStringLiteral("appBarBack"), BackName);
    connect(_back, &QToolButton::clicked, this, &AppBarWidget::goBack);

    _row = new BarRow(_profile, middle, actionsBox({_refresh, _notifications, _back}), this);
    auto *layout = BoxLayouts::column(this, 0);
    layout->addWidget(_row);

    rebuild();

    // The bar joins its window's poll once it stands in a page; a bar moved into another
    // window joins that one's.
    _scheduleJoin();
}

AppBarWidget::~AppBarWidget()
{
    PageGuard::markGone(this);
    if (_poll)
        _poll->leave(this);
}

bool AppBarWidget::event(QEvent *event)
{
    // A page is often built before it stands in the window: its bar moves to the window's poll
    // once it is shown there.
    if (event->type() == QEvent::ParentChange ||
        (event->type() == QEvent::Show && _poll && _poll->parent() != window()))
        _scheduleJoin();
    return QWidget::event(event);
}

void AppBarWidget::_scheduleJoin()
{
    if (_joinScheduled)
        return;
    _joinScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _joinScheduled = false;
        WindowUnreadPoll *poll = WindowUnreadPoll::of(window());
        if (poll == _poll)
            return;
        if (_poll)
            _poll->leave(this);
        _poll = poll;
        poll->join(this);
    });
}

void AppBarWidget::showUnread(int count)
{
    _unreadCount = count;
    updateBadge();
}

void AppBarWidget::setInputs(Inputs inputs)
{
    _inputs = std::move(inputs);
    rebuild();
}

void AppBarWidget::setRefresh(std::function<void()> onRefresh)
{
    _inputs.onRefresh = std::move(onRefresh);
    // A refresh pressed from the keyboard stays, busy, while the page loads: hidden, it would
    // throw the focus to the next control, where a second Enter does something else.
    if (!_inputs.onRefresh && _refresh->isVisible() && window()->focusWidget() == _refresh) {
        BusyControl::setBusy(_refresh, true);
    } else {
        BusyControl::setBusy(_refresh, false);
        _refresh->setVisible(bool(_inputs.onRefresh));
    }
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
    const QString notificationsName =
        _inputs.notificationsName.isEmpty() ? NotificationsTooltip : _inputs.notificationsName;
    _notifications->setToolTip(notificationsName);
    _notifications->setAccessibleName(notificationsName);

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
    return count < 100 ? Digits::persian(count) : QStringLiteral("+۹۹");
}

void AppBarWidget::updateBadge()
{
    const bool shown = _unreadCount > 0;
    _badge->setVisible(shown);
    // The badge is drawn over the button: the button's name carries the count.
    _profile->setAccessibleName(shown ? ProfileName + QStringLiteral("، ") +
                                            Accessibility::spoken(badgeText(_unreadCount)) + UnreadSuffix
                                      : ProfileName);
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

QSize AppBarWidget::sizeHint() const
{
    int height = BarHeight;
    if (_bottom)
        height += _bottom->sizeHint().height();
    return {QWIDGETSIZE_MAX / 2, height};
}

QSize AppBarWidget::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void AppBarWidget::paintEvent(QPaintEvent *)
{
    paintBar(this);
}

AppBarWidgetWithOutIcon::AppBarWidgetWithOutIcon(std::function<void()> onProfile, std::function<void()> onBack,
                                                 QString title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appBarWithOutIcon"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(AppBarWidget::BarHeight);

    auto *profile =
        iconButton(QStringLiteral("person-outline"), QStringLiteral("appBarProfile"), AppBarWidget::ProfileName);
    profile->setEnabled(bool(onProfile));
    connect(profile, &QToolButton::clicked, this, [onProfile] { runCallback(onProfile); });
    auto *back = iconButton(QStringLiteral("arrow-right"), QStringLiteral("appBarBack"), AppBarWidget::BackName);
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

QSize AppBarWidgetWithOutIcon::sizeHint() const
{
    return {QWIDGETSIZE_MAX / 2, AppBarWidget::BarHeight};
}

void AppBarWidgetWithOutIcon::paintEvent(QPaintEvent *)
{
    paintBar(this);
}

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

QSize SessionPageAppBar::sizeHint() const
{
    return {QWIDGETSIZE_MAX / 2, AppBarWidget::BarHeight};
}
