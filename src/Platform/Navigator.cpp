/*
 * Keeps the application's stack of pages and the overlays above them, and completes each entry's
 * promise when it is removed. Every removal (pop, close, the pushes, overlay closes and teardown)
 * goes through removeEntry, which marks the widget gone, deletes it later and finishes its future
 * with the result. After the pages change, showTop shows and announces the new top, and
 * closeOrphanedOverlays closes overlays whose owner is no longer shown. Focus then returns through
 * returnFocus or the barrier's release. An application-wide event filter routes Tab and Enter, and
 * one global pointer lets navigatorKey() reach the instance.
 */
#include "Platform/Navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Platform/Accessibility.h"
#include "Platform/BusyControl.h"
#include "Platform/HideAndDeleteLater.h"
#include "Platform/OverlayBarrier.h"
#include "Platform/PageGuard.h"
#include "Platform/ReadingOrder.h"

namespace {
// Set by the most recently constructed Navigator, and cleared only by that same instance's
// destructor.
Navigator *g_navigator = nullptr;
} // namespace

Navigator *navigatorKey()
{
    return g_navigator;
}

Navigator::Navigator(QWidget *parent) : QWidget(parent), _stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("navigator"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    // Tells the reader the title of each page that comes; it draws nothing and takes nothing.
    _announcer = Accessibility::announcer(this, QStringLiteral("pageAnnouncer"));
    g_navigator = this;
    // Installed on the application, so key presses for every object pass through eventFilter
    // before their receiver handles them.
    qApp->installEventFilter(this);
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad modifier is masked out so that a keypad Tab still counts. Any other modifier,
    // such as Ctrl+Tab, is left to Qt.
    const bool tab = key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool backtab = key->key() == Qt::Key_Backtab ||
                         (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    if (tab || backtab) {
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *root = topOverlay() ? topOverlay() : topPage();
        // A press is handled only on the widget that holds its window's focus, lies inside the
        // root or the navigator, and does not keep Tab for itself. This way a press passed on to
        // parent widgets is not handled again.
        if (!widget || !root || widget != widget->window()->focusWidget() ||
            !(widget == root || root->isAncestorOf(widget) || isAncestorOf(widget)) || ReadingOrder::keepsTab(widget))
            return false;
        // tab is true for a forward step and false for Backtab or Shift+Tab.
        ReadingOrder::tabThrough(root, tab);
        return true;
    }
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || button->window()->focusWidget() != button || !button->isEnabled() || !isAncestorOf(button))
        return false;
    // A busy button swallows Enter without clicking. The key is consumed either way, so it never
    // reaches the button's own key handling.
    if (!BusyControl::isBusy(button))
        button->click();
    return true;
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    // The first page has nowhere to go back to: its back button asks to sign out, which a stray
    // Escape must not.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !_overlays.isEmpty() ||
        _pages.size() < 2 || !_pages.last().widget) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // appBarBack is tried before backButton. The first visible, enabled match is clicked and the
    // search ends.
    for (const char *name : {"appBarBack", "backButton"}) {
        for (auto *back : _pages.last().widget->findChildren<QAbstractButton *>(QString::fromLatin1(name))) {
            if (back->isVisible() && back->isEnabled()) {
                back->click();
                return;
            }
        }
    }
}

Navigator::~Navigator()
{
    if (g_navigator == this)
        g_navigator = nullptr;
    // Window teardown: every page and overlay goes, and every waiting opener hears of it.
    const auto overlays = std::exchange(_overlays, {});
    const auto pages = std::exchange(_pages, {});
    for (const auto &entry : overlays)
        removeEntry(entry, {});
    for (const auto &entry : pages)
        removeEntry(entry, {});
}

QFuture<QVariant> Navigator::addPage(QWidget *page)
{
    Entry entry;
    entry.widget = page;
    QWidget *from = topOverlay() ? topOverlay() : topPage();
    // The opener is the focused widget only when a page or overlay is showing. The first page gets
    // a mark with no widget.
    entry.opener = FocusReturn::mark(from ? window()->focusWidget() : nullptr, from);
    entry.promise = std::make_shared<QPromise<QVariant>>();
    // The promise is started here and finished only in removeEntry, so the future stays pending
    // for as long as the page is held.
    entry.promise->start();
    _stack->addWidget(page);
    _pages.append(entry);
    showTop();
    return entry.promise->future();
}

void Navigator::removeEntry(Entry entry, const QVariant &result)
{
    // The entry is taken by value, so its shared promise stays alive after its list has dropped
    // it. A widget already deleted leaves a null pointer and is skipped.
    if (QWidget *widget = entry.widget.data()) {
        PageGuard::markGone(widget);
        if (_stack->indexOf(widget) >= 0)
            _stack->removeWidget(widget);
        hideAndDeleteLater(widget);
    }
    if (entry.barrier) {
        PageGuard::markGone(entry.barrier);
        hideAndDeleteLater(entry.barrier);
    }
    if (entry.promise) {
        // addResult followed by finish completes the future. Each entry reaches here once, after
        // it has left its list.
        entry.promise->addResult(result);
        entry.promise->finish();
    }
}

void Navigator::showTop()
{
    // A top page whose widget was already deleted is not shown, but pagesChanged still goes out.
    if (!_pages.isEmpty() && _pages.last().widget) {
        QWidget *top = _pages.last().widget.data();
        _stack->setCurrentWidget(top);
        // With an overlay open, the focus stays in the overlay; the page only becomes current
        // behind it.
        if (_overlays.isEmpty())
            ReadingOrder::focusFirstControl(top);
        // Only a page that was not the last one announced is announced.
        if (_announced != top)
            announceTop();
    }
    Q_EMIT pagesChanged();
}

void Navigator::announceTop()
{
    QWidget *top = topPage();
    _announced = top;
    const QString title = Accessibility::titleOf(top);
    if (title.isEmpty())
        return;
    Accessibility::announce(_announcer, title);
}

void Navigator::returnFocus(const Entry &closed)
{
    // Focus goes back only when no overlay is open and the page now on top is the one the opener
    // was marked on. Otherwise the opener's control is not in view.
    if (!_overlays.isEmpty() || _pages.isEmpty() || closed.opener.root != _pages.last().widget)
        return;
    FocusReturn::restore(closed.opener);
}

QFuture<QVariant> Navigator::push(QWidget *page)
{
    return addPage(page);
}

QFuture<QVariant> Navigator::pushReplacement(QWidget *page, const QVariant &result)
{
    if (_pages.isEmpty())
        return addPage(page);
    // The old page leaves the list before addPage, so the new page takes its index. The old page
    // is removed only after the new one is current, so the stack is never left without a page.
    const Entry old = _pages.takeLast();
    auto future = addPage(page);
    // The page in its place goes back where the replaced one would have.
    _pages.last().opener = old.opener;
    removeEntry(old, result);
    // Overlays owned by the replaced page close with it.
    closeOrphanedOverlays();
    return future;
}

QFuture<QVariant> Navigator::pushAndRemoveUntil(QWidget *page)
{
    closeAllOverlays();
    // After the new page is shown, the old pages are removed top first, and each completes with an
    // empty result.
    const auto old = std::exchange(_pages, {});
    auto future = addPage(page);
    for (qsizetype i = old.size() - 1; i >= 0; --i)
        removeEntry(old[i], {});
    return future;
}

bool Navigator::pop(const QVariant &result)
{
    if (!_overlays.isEmpty()) {
        // A refusing top overlay makes pop fail without looking at the pages.
        if (overlayRefuses(_overlays.size() - 1))
            return false;
        closeOverlayAt(_overlays.size() - 1, result);
        return true;
    }
    // With one page or none, nothing is popped, so the first page always stays.
    if (_pages.size() <= 1)
        return false;
    const Entry top = _pages.takeLast();
    removeEntry(top, result);
    showTop();
    // Orphaned overlays close before returnFocus, because returnFocus does nothing while any
    // overlay is open.
    closeOrphanedOverlays();
    returnFocus(top);
    return true;
}

void Navigator::maybePop(const QVariant &result)
{
    if (!_overlays.isEmpty()) {
        // A back request never reaches the page under an open overlay.
        const qsizetype top = _overlays.size() - 1;
        // A non-dismissible or refusing top overlay keeps the request, and the page under it still
        // never sees it.
        if (_overlays[top].dismissible && !overlayRefuses(top))
            closeOverlayAt(top, result);
        return;
    }
    if (!_pages.isEmpty()) {
        // Example: a hub page whose handleBackRequest asks whether to sign out returns true and
        // stays. A page that is not a BackHandler is popped.
        if (auto *handler = dynamic_cast<BackHandler *>(_pages.last().widget.data())) {
            if (handler->handleBackRequest())
                return;
        }
    }
    pop(result);
}

bool Navigator::close(QWidget *widget, const QVariant &result)
{
    if (!widget)
        return false;
    for (qsizetype i = 0; i < _pages.size(); ++i) {
        if (_pages[i].widget != widget)
            continue;
        // The page is found but is the only one, so close returns false without searching the
        // overlays.
        if (_pages.size() <= 1)
            return false;
        const bool wasTop = i == _pages.size() - 1;
        const Entry entry = _pages.takeAt(i);
        removeEntry(entry, result);
        // Removing a page below the top changes nothing on screen, so only pagesChanged goes out
        // and the focus stays where it is.
        if (wasTop)
            showTop();
        else
            Q_EMIT pagesChanged();
        closeOrphanedOverlays();
        if (wasTop)
            returnFocus(entry);
        return true;
    }
    // Not a page: the widget may be an overlay's content or lie inside one.
    return closeOverlay(widget, result);
}

QFuture<QVariant> Navigator::showDialog(QWidget *content, bool closeOnTapOutside)
{
    OverlayOptions options;
    options.closeOnTapOutside = closeOnTapOutside;
    return showDialog(content, options);
}

QFuture<QVariant> Navigator::showDialog(QWidget *content, OverlayOptions options)
{
    Entry entry;
    entry.widget = content;
    entry.dismissible = options.dismissible;
    // Without an explicit owner, the overlay belongs to the page on top. With no page at all it is
    // unowned and is never closed as an orphan.
    entry.owner = options.owner ? options.owner : topPage();
    entry.owned = !entry.owner.isNull();
    entry.promise = std::make_shared<QPromise<QVariant>>();
    entry.promise->start();
    // The barrier callback holds a QPointer. After the content is deleted, it passes null,
    // overlayIndex finds nothing and the request is dropped.
    QPointer<QWidget> target = content;
    // Read as a dialog named by its title: the first line of text at its top.
    if (content->accessibleName().isEmpty()) {
        for (QLabel *label : content->findChildren<QLabel *>()) {
            // Hidden labels and labels with only whitespace are skipped. Accessibility::spoken
            // shapes the text that becomes the name.
            if (!label->isHidden() && !label->text().trimmed().isEmpty()) {
                content->setAccessibleName(Accessibility::spoken(label->text()));
                break;
            }
        }
    }
    Accessibility::setRole(content, QAccessible::Dialog);
    entry.barrier = new OverlayBarrier(
        content, options, [this, target](bool escape) { dismissOverlay(target.data(), escape); }, this);
    // The first overlay covers the page stack, and each later one covers the barrier of the
    // overlay below it, so the barriers stack upward.
    QWidget *covered = _overlays.isEmpty() ? static_cast<QWidget *>(_stack) : _overlays.last().barrier;
    // The default button takes the focus only if it lies inside the content; otherwise the content
    // itself does.
    QWidget *focusTarget =
        options.defaultButton && content->isAncestorOf(options.defaultButton) ? options.defaultButton : content;
    // The entry is listed before engage, so topOverlay() already returns the new content while the
    // barrier engages.
    _overlays.append(entry);
    entry.barrier->engage(covered, focusTarget);
    Q_EMIT overlaysChanged();
    return entry.promise->future();
}

QFuture<QVariant> Navigator::showBottomSheet(QWidget *content)
{
    OverlayOptions options;
    options.closeOnTapOutside = true;
    QFuture<QVariant> closed = showDialog(content, options);
    // showDialog appended the sheet, so it is the last entry. Anchoring comes after engage, so the
    // sheet has to be placed again.
    if (!_overlays.isEmpty() && _overlays.last().barrier) {
        _overlays.last().barrier->anchorAtBottom();
        _overlays.last().barrier->place();
    }
    return closed;
}

qsizetype Navigator::overlayIndex(const QWidget *widget) const
{
    // The search runs top-down, so a widget inside nested overlays maps to the highest overlay
    // that holds it. A null widget gives -1.
    for (qsizetype i = _overlays.size() - 1; i >= 0; --i) {
        const QWidget *content = _overlays[i].widget.data();
        if (content && widget && (content == widget || content->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

bool Navigator::closeOverlay(QWidget *widget, const QVariant &result)
{
    const qsizetype index = overlayIndex(widget);
    if (index < 0)
        return false;
    closeOverlayAt(index, result);
    return true;
}

void Navigator::dismissOverlay(QWidget *content, bool escape)
{
    const qsizetype index = overlayIndex(content);
    // escape is true only for Escape. A tap outside passes false, so when closeOnTapOutside is set
    // a non-dismissible overlay still closes on a tap, unless it refuses.
    if (index < 0 || (escape && !_overlays[index].dismissible) || overlayRefuses(index))
        return;
    closeOverlayAt(index, {});
}

bool Navigator::overlayRefuses(qsizetype index) const
{
    const Entry &entry = _overlays[index];
    if (entry.busy)
        return true;
    // A content that is a BackHandler is asked on every request. An answer of true both refuses
    // the close and counts as handled.
    auto *handler = dynamic_cast<BackHandler *>(entry.widget.data());
    return handler && handler->handleBackRequest();
}

void Navigator::setOverlayBusy(QWidget *widget, bool busy)
{
    // A widget that lies in no overlay is ignored.
    if (const qsizetype index = overlayIndex(widget); index >= 0)
        _overlays[index].busy = busy;
}

bool Navigator::isOverlayBusy(const QWidget *widget) const
{
    const qsizetype index = overlayIndex(widget);
    return index >= 0 && _overlays[index].busy;
}

void Navigator::closeOverlayAt(qsizetype index, const QVariant &result)
{
    const Entry entry = _overlays.takeAt(index);
    // If index is still below the size after takeAt, an overlay stood above the one that closed.
    if (index < _overlays.size()) {
        // A lower overlay closes: the one above it now covers what it covered.
        _overlays[index].barrier->setCovered(entry.barrier->covered());
        removeEntry(entry, result);
    } else {
        // Given back before the layer hides, so the focus never passes through anything else.
        const bool restored = entry.barrier->release();
        removeEntry(entry, result);
        // When release() did not restore the focus, focusTop gives it to the overlay now on top
        // or, if there is none, to the top page.
        if (!restored)
            focusTop();
    }
    Q_EMIT overlaysChanged();
    // An overlay opened for something inside this one goes with it.
    closeOrphanedOverlays();
}

void Navigator::closeOrphanedOverlays()
{
    for (qsizetype i = _overlays.size() - 1; i >= 0; --i) {
        // closeOverlayAt closes orphans itself, so the list may shrink by more than one in a step.
        // Indices past the end are skipped.
        if (i >= _overlays.size())
            continue;
        const Entry &entry = _overlays[i];
        // Unowned overlays are never closed here, whatever page is on top.
        if (entry.owned && !PageGuard::isShown(entry.owner.data()))
            closeOverlayAt(i, {});
    }
}

void Navigator::focusTop()
{
    if (!_overlays.isEmpty()) {
        OverlayBarrier *barrier = _overlays.last().barrier;
        // The default button is used only when it is enabled; otherwise the overlay's content
        // takes the focus.
        QWidget *button = barrier->defaultButton();
        if (button && button->isEnabled())
            button->setFocus(Qt::OtherFocusReason);
        else if (barrier->content())
            barrier->content()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!_pages.isEmpty() && _pages.last().widget)
        _pages.last().widget->setFocus(Qt::OtherFocusReason);
}

void Navigator::closeAllOverlays()
{
    // Overlays close from the top down, so each close takes the branch that releases the barrier
    // and returns the focus.
    while (!_overlays.isEmpty())
        closeOverlayAt(_overlays.size() - 1, {});
}

QWidget *Navigator::topPage() const
{
    return _pages.isEmpty() ? nullptr : _pages.last().widget.data();
}

QWidget *Navigator::topOverlay() const
{
    return _overlays.isEmpty() ? nullptr : _overlays.last().widget.data();
}

QList<QWidget *> Navigator::pages() const
{
    QList<QWidget *> result;
    for (const auto &entry : _pages)
        result.append(entry.widget.data());
    return result;
}

bool Navigator::holds(const QWidget *page) const
{
    for (const auto &entry : _pages) {
        if (entry.widget == page)
            return true;
    }
    return false;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every barrier spans the whole navigator, whatever layer it covers.
    for (const auto &entry : _overlays) {
        if (entry.barrier)
            entry.barrier->setGeometry(rect());
    }
}
