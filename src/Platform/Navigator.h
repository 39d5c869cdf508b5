#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;
class OverlayBarrier;

// A page that decides for itself what a back request does (a hub asks whether to sign out).
class BackHandler
{
public:
    virtual ~BackHandler() = default;
    // True when the page handled the request itself and must not be popped.
    virtual bool handleBackRequest() = 0;
};

// The one navigator of the application: a stack of pages and, above them, the overlays
// (dialogs and sheets). Every push returns a future that completes exactly once, with the
// page's result, when whatever removes the page removes it. A removed page is marked gone
// before it is deleted later, so coroutines that resume after it went see their guard empty.
class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    QFuture<QVariant> push(QWidget *page);
    // Replaces the top page; the replaced page completes with `result`.
    QFuture<QVariant> pushReplacement(QWidget *page, const QVariant &result = {});
    // Makes `page` the only page: every other page and every overlay is closed.
    QFuture<QVariant> pushAndRemoveUntil(QWidget *page);

    // Closes the top overlay if there is one, else pops the top page with `result`. The last
    // page is never popped. Returns whether anything was removed.
    bool pop(const QVariant &result = {});
    // A back request (the back button of an app bar): a top page that is a BackHandler
    // decides; any other is popped.
    void maybePop(const QVariant &result = {});

    QFuture<QVariant> showDialog(QWidget *content, bool closeOnTapOutside);
    // A sheet along the bottom edge of the window, closed by a tap above it.
    QFuture<QVariant> showBottomSheet(QWidget *content);
    // Closes the overlay that holds `widget` (the content or anything inside it).
    bool closeOverlay(QWidget *widget, const QVariant &result = {});
    void closeAllOverlays();

    QWidget *topPage() const;
    QList<QWidget *> pages() const;
    int depth() const { return int(_pages.size()); }
    int overlayCount() const { return int(_overlays.size()); }
    QWidget *topOverlay() const;
    bool holds(const QWidget *page) const;

Q_SIGNALS:
    void pagesChanged();
    void overlaysChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        std::shared_ptr<QPromise<QVariant>> promise;
        OverlayBarrier *barrier = nullptr;
    };

    QFuture<QVariant> addPage(QWidget *page);
    void removeEntry(Entry entry, const QVariant &result);
    void showTop();
    void closeOverlayAt(qsizetype index, const QVariant &result);

    QStackedWidget *_stack;
    QList<Entry> _pages;
    QList<Entry> _overlays;
};

// The application's navigator, or nothing before the window exists.
Navigator *navigatorKey();
