#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QToolButton;
class TitleLabel;
class WindowUnreadPoll;

// The bar of most pages: the logo and title in the middle, the profile button with the unread
// badge at the start, refresh, notifications and back at the end, an optional tab bar under it.
// Every bar keeps its badge current for as long as it exists, also while later pages cover its
// page; the bars of one window share one poll. The bar opens nothing itself: each action runs
// the page's callback.
// The application's name, the title of the pages that have none of their own.
inline const QString AppTitle = QStringLiteral("وسک موسسه");

class AppBarWidget : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        std::function<void()> onProfile = {};       // absent: the profile button is disabled
        std::function<void()> onBack = {};          // absent: a back request (Navigator::maybePop)
        std::function<void()> onNotifications = {}; // given: the notifications action is shown
        bool showNotifications = false;             // shown also without onNotifications, then disabled
        QString notificationsName = {};             // whose notifications; empty: the teacher's
        std::function<void()> onRefresh = {};       // given: the refresh action is shown
        QString title;
        QString logoAsset = QStringLiteral("assets/images/logo.png");
        bool showProfile = true;
        QWidget *bottom = nullptr; // a tab bar under the bar; the bar takes it over
    };

    explicit AppBarWidget(Inputs inputs, QWidget *parent = nullptr);
    ~AppBarWidget() override;

    // The page rebuilt its bar: the new inputs are shown; the count and the poll go on.
    void setInputs(Inputs inputs);
    // Shows refresh running `onRefresh`, or hides it when absent; the rest of the bar, the
    // refresh button itself included, stays as it is.
    void setRefresh(std::function<void()> onRefresh);
    void setTitle(const QString &title);
    const Inputs &inputs() const { return _inputs; }

    int unreadCount() const { return _unreadCount; }
    // The badge's label: the count below 100, else "+۹۹"; shown only above 0.
    static QString badgeText(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int BarHeight = 56;

    // How often the badge asks and how long one question may take: Tuning::unreadPollInterval and
    // Tuning::unreadPollTimeout.

    static inline const QString RefreshTooltip = QStringLiteral("بازخوانی");
    // The names a screen reader tells for the bar's icon buttons.
    static inline const QString ProfileName = QStringLiteral("حساب کاربری");
    static inline const QString BackName = QStringLiteral("بازگشت");
    static inline const QString NotificationsTooltip = QStringLiteral("اعلان\u200Cهای استاد");
    // After the count of unread messages in the profile button's name.
    static inline const QString UnreadSuffix = QStringLiteral(" پیام خوانده\u200Cنشده");
    static inline const QString InstituteNotificationsName = QStringLiteral("اعلان\u200Cهای مدیر مؤسسه");
    static inline const QString BranchNotificationsName = QStringLiteral("اعلان\u200Cهای مدیر شعبه");

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class WindowUnreadPoll;
    void _scheduleJoin();
    void showUnread(int count);
    void rebuild();
    void relayout();
    void updateBadge();
    void goBack();

    Inputs _inputs;
    int _unreadCount = 0;
    QPointer<WindowUnreadPoll> _poll;
    bool _joinScheduled = false;

    QWidget *_row;
    QToolButton *_profile;
    QLabel *_badge;
    QLabel *_logo;
    TitleLabel *_title;
    QToolButton *_refresh;
    QToolButton *_notifications;
    QToolButton *_back;
    QPointer<QWidget> _bottom;
};

// A plain bar: the title in the middle, the profile button at the start, back at the end. No
// logo, badge or poll.
class AppBarWidgetWithOutIcon : public QWidget
{
    Q_OBJECT

public:
    AppBarWidgetWithOutIcon(std::function<void()> onProfile, std::function<void()> onBack, QString title,
                            QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The sessions page's bar: an AppBarWidget with the logo, back and refresh, without profile.
class SessionPageAppBar : public QWidget
{
    Q_OBJECT

public:
    SessionPageAppBar(QString title, std::function<void()> onRefresh, QWidget *parent = nullptr);

    // Absent hides the refresh action (while the page loads).
    void setOnRefresh(std::function<void()> onRefresh);
    void setTitle(const QString &title);
    AppBarWidget *appBar() const { return _bar; }

    QSize sizeHint() const override;

private:
    AppBarWidget::Inputs inputs() const;

    QString _title;
    std::function<void()> _onRefresh;
    AppBarWidget *_bar;
};
