#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

#include "Server/Json.h"

class CircularProgress;
class ListBody;
class PullToRefresh;
class QLabel;
class QStackedWidget;
class QTabBar;
class RetryButton;

// One class of the portal's lists and one class conversation, as the server sent them; these
// read their keys, absent and null alike.
namespace PortalClassEntry {
// "classId" with its fraction dropped; nothing when it is no number a class can have.
std::optional<int> classId(const Json &entry);
// "className", else "name", else "کلاس".
QString title(const Json &entry);
// "unreadCount" with its fraction dropped; 0 when absent, null or no number.
qint64 unreadCount(const Json &entry);
// "استاد: " teacher, a line break, "شروع: " start " • پایان: " end.
QString subtitle(const Json &entry);
} // namespace PortalClassEntry

namespace ChatClassEntry {
// The branch (or nothing), a line break, then the last message, else "شروع گفتگو".
QString subtitle(const Json &entry);
} // namespace ChatClassEntry

// The staff member's classes and class conversations in three tabs: ongoing classes, past
// classes and conversations, each a list of cards with its unread count. A tab loads on its
// first visit, by its retry button or a pull, and when a conversation opened from it closes.
class CommunicationCenterPage : public QWidget
{
    Q_OBJECT

public:
    enum class EntryKind { Portal, Chat };
    struct TabSpec {
        QString label;
        QString path; // after the base address, with its query
        EntryKind kind;
        QString emptyText;
    };
    struct TabState {
        QList<Json> entries;
        bool loading = false;
        bool loaded = false;
        bool failed = false;
    };
    static constexpr int TabCount = 3;
    static const std::array<TabSpec, TabCount> &tabs();

    explicit CommunicationCenterPage(QWidget *parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int index);
    const TabState &tab(int index) const { return _tabs.at(size_t(index)); }
    QTabBar *tabBar() const { return _tabBar; }
    ListBody *list(int index) const { return _views.at(size_t(index)).list; }
    PullToRefresh *pull(int index) const { return _views.at(size_t(index)).pull; }

    QCoro::Task<> _load(int index);
    void _openChat(const Json &entry);

    static inline const QString Title = QStringLiteral("کلاس\u200Cها و گفتگوها");
    static inline const QString InvalidAnswerText = QStringLiteral("پاسخ فهرست کلاس\u200Cها معتبر نیست.");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TabView {
        QStackedWidget *stack = nullptr;
        CircularProgress *progress = nullptr;
        RetryButton *retry = nullptr;
        PullToRefresh *pull = nullptr;
        QStackedWidget *content = nullptr;
        QLabel *emptyText = nullptr;
        ListBody *list = nullptr;
    };

    void _tabChanged(int index);
    void _step(int by);
    void _redraw(int index);
    QWidget *_card(int index, int entry);

    std::array<TabState, TabCount> _tabs;
    std::array<TabView, TabCount> _views;
    QTabBar *_tabBar;
    QStackedWidget *_pages;
};
