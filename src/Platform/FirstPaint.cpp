/*
 * Runs a callback once after a widget first paints: a watcher filters the widget's events and, on
 * the first Paint, unhooks itself, queues the callback and deletes itself.
 */
#include "Platform/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *widget, std::function<void()> then) : QObject(widget), _then(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && _then) {
            watched->removeEventFilter(this);
            // After the paint event, so that the page is on screen when `then` runs.
            QTimer::singleShot(0, std::move(_then));
            // A moved-from function may still test true, so it is cleared and the check above then
            // stops a second run.
            _then = nullptr;
            deleteLater();
        }
        // False, so the paint still reaches the widget.
        return false;
    }

private:
    std::function<void()> _then;
};
} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> then)
{
    new FirstPaintWatch(widget, std::move(then));
}
