#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

#include "Platform/FocusReturn.h"

class QStackedWidget;
class OverlayBarrier;

// How an overlay behaves. Enter presses the focused button of the content, else the default one.
struct OverlayOptions {
    bool closeOnTapOutside = false;   // a press on the darkened layer outside the content closes it
    bool dismissible = true;          // Escape and back requests close it with an empty result
    QWidget *defaultButton = nullptr; // takes the focus when the overlay opens
    // The page (or a widget on it) the overlay is opened for: the overlay closes, with an empty
    // result, when that is removed. None: the page on top as the overlay opens.
    QWidget *owner = nullptr;
};

// A page that decides for itself what a back request does (a hub asks whether to sign out), or
// an overlay's content that keeps itself open (a dialog that saves refuses Escape, a tap
// outside, back requests and pop() for as long as it answers true).
class BackHandler
{
public:
    virtual ~BackHandler() = default;
    // True when the page or overlay handled the request itself and must not be closed.
    virtual bool handleBackRequest() = 0;
};

// The one navigator of the application: a stack of pages and, above them, the overlays
// (dialogs and sheets), each closed with the page it was opened for. Every push returns a
// future that completes exactly once, with the page's result, when whatever removes the page
// removes it. A removed page is marked gone before it is deleted later, so coroutines that
// resume after it went see their guard empty. While an overlay is open nothing under it takes
// key, focus or pointer input; when it closes, the focus goes back to where it was. So does it
// when a page closes: to the control that opened it, or the one that stands in its place. A page
// that comes tells the screen reader its title; a dialog is read as a dialog named by its title.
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

    // Closes the top overlay if there is one (a busy one refuses), else pops the top page with
    // `result`. The last page is never popped. Returns whether anything was removed. A page
    // that closes itself uses close(this, result) instead: the top may be something else.
    bool pop(const QVariant &result = {});
    // A back request (the back button of an app bar, Escape in a dialog): the top overlay
    // closes if it may be dismissed and is not busy; else a top page that is a BackHandler
    // decides; any other is popped.
    void maybePop(const QVariant &result = {});
    // Removes exactly `widget`: a page anywhere in the stack, or the overlay that holds it.
    // Completes that one future with `result`; the last page is never removed. Returns whether
    // anything was removed.
    bool close(QWidget *widget, const QVariant &result = {});

    QFuture<QVariant> showDialog(QWidget *content, OverlayOptions options);
    QFuture<QVariant> showDialog(QWidget *content, bool closeOnTapOutside);
    // A sheet along the bottom edge of the window, closed by a tap above it or Escape.
    QFuture<QVariant> showBottomSheet(QWidget *content);
    // Closes the overlay that holds `widget` (the content or anything inside it), busy or not.
    bool closeOverlay(QWidget *widget, const QVariant &result = {});
    void closeAllOverlays();
    // While busy (saving), the overlay that holds `widget` refuses Escape, a tap outside, back
    // requests and pop(); only closing it by identity or resetting the stack removes it.
    void setOverlayBusy(QWidget *widget, bool busy);
    bool isOverlayBusy(const QWidget *widget) const;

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
    // Escape on a page above the first does what its back button does, where it has one enabled.
    void keyPressEvent(QKeyEvent *event) override;
    // Enter on a focused button of a page or an overlay presses it, as Space does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        std::shared_ptr<QPromise<QVariant>> promise;
        OverlayBarrier *barrier = nullptr;
        bool dismissible = true;
        bool busy = false;
        // An overlay's page; it closes once that is gone. Unset when opened over no page.
        QPointer<QWidget> owner;
        bool owned = false;
        // A page's: the control that had the focus as it was pushed.
        FocusReturn::Mark opener;
    };

    QFuture<QVariant> addPage(QWidget *page);
    void removeEntry(Entry entry, const QVariant &result);
    void showTop();
    void closeOverlayAt(qsizetype index, const QVariant &result);
    // Closes every overlay whose page has gone, so that none stays over the next page.
    void closeOrphanedOverlays();
    qsizetype overlayIndex(const QWidget *widget) const;
    // A request that the user made (Escape, a tap outside, back): honoured only when allowed.
    void dismissOverlay(QWidget *content, bool escape);
    // Busy, or its content is a BackHandler that keeps it open.
    bool overlayRefuses(qsizetype index) const;
    void focusTop();
    // The focus back to the opener of the page that closed, where the page under it is on top.
    void returnFocus(const Entry &closed);
    void announceTop();

    QStackedWidget *_stack;
    QList<Entry> _pages;
    QList<Entry> _overlays;
    QWidget *_announcer;
    QPointer<QWidget> _announced;
};

// A page closed with exactly `true` (not any value that converts to it) changed what its opener shows.
inline bool isExactlyTrue(const QVariant &result)
{
    return result.typeId() == QMetaType::Bool && result.toBool();
}

// The application's navigator, or nothing before the window exists.
Navigator *navigatorKey();

// Goes back from the page on top, when there is a page to go back to.
inline void closePage()
{
    if (Navigator *navigator = navigatorKey())
        navigator->maybePop();
}
