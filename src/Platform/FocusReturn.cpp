#include "Platform/FocusReturn.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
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

class Follower : public QObject
{
public:
    explicit Follower(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &Follower::changed);
        qApp->installEventFilter(this);
    }

protected:
    // The focus moved by the keyboard or by the client (Enter on to the next field, a focus
    // given back): every area around the control scrolls it into view, a row sideways too.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow() == false) {
                for (QWidget *each = widget->parentWidget(); each && !each->isWindow(); each = each->parentWidget())
                    if (auto *scroll = qobject_cast<QScrollArea *>(each);
                        scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
                        scroll->ensureWidgetVisible(widget, 8, 8);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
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
                _restoring = true;
                FocusReturn::restore(mark);
                _restoring = false;
            });
        }
        if (now)
            _last = FocusReturn::mark(now, rootOf(now));
    }

    FocusReturn::Mark _last;
    bool _restoring = false;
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
    return result;
}

bool restore(const Mark &mark)
{
    if (takesFocus(mark.widget) && PageGuard::isShown(mark.widget)) {
        mark.widget->setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QList<QWidget *> found = namesakes(mark.root, mark.name);
    if (found.isEmpty() || mark.index < 0)
        return false;
    found[std::min<qsizetype>(mark.index, found.size() - 1)]->setFocus(Qt::OtherFocusReason);
    return true;
}

void follow()
{
    static QPointer<Follower> follower;
    if (!follower && qApp)
        follower = new Follower(qApp);
}

} // namespace FocusReturn
