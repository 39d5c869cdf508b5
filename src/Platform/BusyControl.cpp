/*
 * Marks a widget busy with a dynamic property, which one shared event filter reads to swallow
 * mouse presses and activating keys while it is set. setBusy can also disable a control without
 * focus, and it records that in a second property. Clearing busy then re-enables only what it
 * disabled itself. Each change is announced to accessibility tools.
 */
#include "Platform/BusyControl.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

const char *const BusyProperty = "busy";
const char *const DisabledProperty = "busyDisabled";

// Swallows the presses and the keys that would press a busy control.
class Inert : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One filter serves every busy control, and a control without the property passes every
        // event through.
        if (!watched->property(BusyProperty).toBool())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        // Only the keys that activate a control are eaten; Tab, arrows and other keys still pass,
        // so the focus can move on.
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
        }
        default:
            return false;
        }
    }
};

QObject *inert()
{
    // The filter is owned by the application object and made on first use; the QPointer makes a
    // later call create a new one if that owner has deleted it.
    static QPointer<Inert> filter;
    if (!filter)
        filter = new Inert(QCoreApplication::instance());
    return filter;
}

void tellBusy(QWidget *control)
{
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

namespace BusyControl {

void setBusy(QWidget *control, bool busy, Unfocused unfocused)
{
    // A call that changes nothing returns early, so no second state event is sent and a repeated
    // busy call cannot mark a control as disabled by this code.
    if (!control || isBusy(control) == busy)
        return;
    control->setProperty(BusyProperty, busy);
    if (busy) {
        control->installEventFilter(inert());
        // A control the page had already disabled is not marked here, so it stays disabled when
        // busy ends.
        if (control->window()->focusWidget() != control && unfocused == Unfocused::Disable && control->isEnabled()) {
            control->setProperty(DisabledProperty, true);
            control->setEnabled(false);
        }
    } else {
        control->removeEventFilter(inert());
        // Only a control this code disabled is re-enabled.
        if (control->property(DisabledProperty).toBool()) {
            control->setProperty(DisabledProperty, QVariant());
            control->setEnabled(true);
        }
    }
    tellBusy(control);
}

bool isBusy(const QWidget *control)
{
    return control && control->property(BusyProperty).toBool();
}

} // namespace BusyControl
