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
        // the page hid or disabled it (Qt then hands the focus to whatever was made next).
        const bool wentAway = old && old == _last.widget && (!now || !old->isVisible() || !old->isEnabled());
        if (wentAway && !_restoring && _last.root) {
            const FocusReturn::Mark mark = _last;
            const QPointer<QWidget> placed = now;
            QTimer::singleShot(0, this, [this, mark, placed] {
                // Someone placed the focus since (a page that came, a dialog's opener).
                if (!mark.root || !mark.root->isVisible() || mark.root->window()->focusWidget() != placed.data())
                    return;
                put(mark);
            });
        }
        if (now) {
            FocusReturn::Mark mark = FocusReturn::mark(now, rootOf(now));
            // Given to a control of a list still being shown anew: it stands where the last one
            // of its name stood.
            if (mark.index < 0 && mark.name == _last.name && mark.root == _last.root)
                mark.index = _last.index;
            _last = mark;
        }
    }

    FocusReturn::Mark _last;
    FocusReturn::Mark _waiting;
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
        if (g_follower && mark.index >= 0)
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
