#include "Platform/FocusReturn.h"
#include "Platform/ScrollIntoView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"

namespace {

bool takesFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The shown controls of `name` on `root`, in the order they were made (a list's cards in theirs).
QList<QWidget *> namesakes(QWidget *root, const QString &name)
{
    QList<QWidget *> found;
    if (!root || name.isEmpty())
        return found;
    for (QWidget *each : root->findChildren<QWidget *>(name))
        if (takesFocus(each))
            found << each;
    return found;
}

// The root of a focused control: the overlay or page of the navigator it stands on, else its
// window.
QWidget *rootOf(QWidget *widget)
{
    if (Navigator *navigator = navigatorKey()) {
        for (QWidget *root : {navigator->topOverlay(), navigator->topPage()})
            if (root && (root == widget || root->isAncestorOf(widget)))
                return root;
    }
    return widget ? widget->window() : nullptr;
}

// Whether `root` is what the user looks at: the top overlay, else the top page (or a part of
// it, or what holds it), or anything outside the navigator. A dialog that has closed is not,
// though it is still on screen for a moment.
bool inFront(const QWidget *root)
{
    if (!root || !PageGuard::isShown(root))
        return false;
    Navigator *navigator = navigatorKey();
    if (!navigator || !navigator->isAncestorOf(root))
        return true;
    const QWidget *front = navigator->topOverlay() ? navigator->topOverlay() : navigator->topPage();
    return front && (front == root || front->isAncestorOf(root) || root->isAncestorOf(front));
}

// Scrolls `scroll` by as little as brings `widget` into its view. Qt's own ensureWidgetVisible
// reads a right-to-left area's sideways bar as if it ran left to right, and throws a card of a
// row far out of view.
void showWithin(QScrollArea *scroll, QWidget *widget)
{
    constexpr int Margin = 8;
    const QRect view = scroll->viewport()->rect();
    const QRect box(widget->mapTo(scroll->viewport(), QPoint()), widget->size());
    // How far the view moves on so that [from, to] stands within [low, high].
    const auto step = [](int from, int to, int low, int high) {
        if (to - from > high - low - 2 * Margin)
            return (from + to) / 2 - (low + high) / 2;
        if (from < low + Margin)
            return from - low - Margin;
        if (to > high - Margin)
            return to - high + Margin;
        return 0;
    };
    if (const int down = step(box.top(), box.bottom(), view.top(), view.bottom()))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + down);
    if (const int across = step(box.left(), box.right(), view.left(), view.right())) {
        // Right to left, a larger value shows what stands further left.
        QScrollBar *bar = scroll->horizontalScrollBar();
        bar->setValue(bar->value() + (scroll->isRightToLeft() ? -across : across));
    }
}

class Follower;
Follower *g_follower = nullptr;

class Follower : public QObject
{
public:
    explicit Follower(QObject *parent) : QObject(parent)
    {
        g_follower = this;
        connect(qApp, &QApplication::focusChanged, this, &Follower::changed);
        qApp->installEventFilter(this);
    }
    ~Follower() override
    {
        if (g_follower == this)
            g_follower = nullptr;
    }

    // A return that found nothing in its place (a list reloading, a section rebuilt after a
    // save) waits for a control of that name to show on its root, until the user moves on.
    void wait(const FocusReturn::Mark &mark)
    {
        // A control without a name has nothing to come back as: the wait stays as it was.
        if (!mark.root || mark.name.isEmpty())
            return;
        _waiting = mark.root && !mark.name.isEmpty() ? mark : FocusReturn::Mark{};
    }
    void stopWaiting(const FocusReturn::Mark &mark)
    {
        if (_waiting.root == mark.root && _waiting.name == mark.name)
            _waiting = {};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The focus moved by the keyboard or by the client (Enter on to the next field, a
            // focus given back): every area around the control scrolls it into view, a row
            // sideways too.
            if (const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                reason != Qt::MouseFocusReason) {
                if (auto *widget = qobject_cast<QWidget *>(watched); widget && !widget->isWindow())
                    FocusReturn::showInView(widget);
            }
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            // The user goes on from wherever the focus is now.
            _waiting = {};
            userMoves();
            break;
        case QEvent::Show:
            if (_waiting.root && watched->objectName() == _waiting.name && !_checkQueued) {
                _checkQueued = true;
                // Once the rest of the rebuilt part is shown too.
                QTimer::singleShot(0, this, [this] {
                    _checkQueued = false;
                    comeBack();
                });
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void comeBack()
    {
        if (!_waiting.root) {
            _waiting = {};
            return;
        }
        if (!PageGuard::isShown(_waiting.root))
            return;
        const FocusReturn::Mark mark = std::exchange(_waiting, {});
        if (!put(mark))
            _waiting = mark;
    }

    bool put(const FocusReturn::Mark &mark)
    {
        _restoring = true;
        const bool put = FocusReturn::restore(mark);
        _restoring = false;
        return put;
    }

    void changed(QWidget *old, QWidget *now)
    {
        // The control lost the focus without a Tab or click of the user's: it was deleted, or
        // the page hid or disabled it (Qt then hands the focus to whatever was made next). So
        // did a stand-in the focus was handed to meanwhile.
        const bool wentAway =
            old && (old == _last.widget || _keeping) && (!now || !old->isVisible() || !old->isEnabled());
        if (wentAway && !_restoring && _last.root) {
            // Qt hands the focus on, often several times while a part is built anew (to the
            // next control, to a stack's new page, to a scrolling area): none of that is the
            // user's, so the control's place is kept until a control of its name stands there
            // again, or the user moves on.
            _keeping = true;
            const FocusReturn::Mark mark = _last;
            QTimer::singleShot(0, this, [this, mark] {
                // Gone with its page, or a page or a dialog came since: the focus is theirs.
                if (!mark.root || !mark.root->isVisible() || !inFront(mark.root))
                    return;
                QWidget *placed = mark.root->window()->focusWidget();
                if (placed && rootOf(placed) != mark.root)
                    return;
                put(mark);
            });
        }
        if (!now)
            return;
        // Held by what holds the control while that is built anew: a stand-in as well.
        if (old && now->isAncestorOf(old) && !_restoring && !_userMoved && old == _last.widget) {
            _keeping = true;
            return;
        }
        FocusReturn::Mark mark = FocusReturn::mark(now, rootOf(now));
        // A stand-in on the same root, not chosen by the user: the place stays the kept one's.
        if (_keeping && !_restoring && !_userMoved && mark.root == _last.root)
            return;
        _keeping = false;
        // Given to a control of a list still being shown anew: it stands where the last one
        // of its name stood.
        if (mark.index < 0 && mark.name == _last.name && mark.root == _last.root)
            mark.index = _last.index;
        _last = mark;
    }

    // Marks the key press or click being handled now as the user's move, until it is done.
    void userMoves()
    {
        _keeping = false;
        if (_userMoved)
            return;
        _userMoved = true;
        QTimer::singleShot(0, this, [this] { _userMoved = false; });
    }

    FocusReturn::Mark _last;
    FocusReturn::Mark _waiting;
    bool _keeping = false;
    bool _userMoved = false;
    bool _restoring = false;
    bool _checkQueued = false;
};

} // namespace

namespace FocusReturn {

Mark mark(QWidget *widget, QWidget *root)
{
    Mark result;
    if (!widget && root)
        widget = root->window()->focusWidget();
    if (!widget)
        return result;
    result.widget = widget;
    result.root = root;
    result.name = widget->objectName();
    result.index = int(namesakes(root, result.name).indexOf(widget));
    // Not shown yet or any more (a card being filled anew): its place among all of its name.
    if (result.index < 0 && root && !result.name.isEmpty())
        result.index = int(root->findChildren<QWidget *>(result.name).indexOf(widget));
    return result;
}

// When nothing stands in the mark's place yet (a list that reloads, a section rebuilt after a
// save), the follower puts the focus there as soon as a control of that name is shown on the
// root again, unless the user pressed a key or clicked meanwhile.
bool restore(const Mark &mark)
{
    if (takesFocus(mark.widget) && PageGuard::isShown(mark.widget)) {
        if (g_follower)
            g_follower->stopWaiting(mark);
        mark.widget->setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QList<QWidget *> found = namesakes(mark.root, mark.name);
    if (found.isEmpty() || mark.index < 0) {
        // A dialog or page that has gone (still on screen while it closes) waits for nothing: the
        // wait is the place the focus goes back to on the page under it.
        if (g_follower && mark.index >= 0 && inFront(mark.root))
            g_follower->wait(mark);
        return false;
    }
    if (g_follower)
        g_follower->stopWaiting(mark);
    found[std::min<qsizetype>(mark.index, found.size() - 1)]->setFocus(Qt::OtherFocusReason);
    return true;
}

void showInView(QWidget *widget)
{
    if (!widget)
        return;
    // The innermost area first: an outer one then scrolls to where the inner one shows it.
    for (QWidget *each = widget->parentWidget(); each && !each->isWindow(); each = each->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(each);
            scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
            showWithin(scroll, widget);
}

void follow()
{
    static QPointer<Follower> follower;
    if (!follower && qApp)
        follower = new Follower(qApp);
}

} // namespace FocusReturn
