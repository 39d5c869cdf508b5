#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// The "still shown" test. A widget is shown while it exists and neither it nor any widget
// around it has been marked gone; the navigator marks a page gone before it deletes it, and
// components that own requests mark themselves gone at the start of their destructor, so a
// coroutine resuming after the page went finds the guard empty.
class PageGuard
{
public:
    explicit PageGuard(QWidget *widget) : _widget(widget) {}

    explicit operator bool() const { return isShown(_widget.data()); }
    QWidget *widget() const { return _widget.data(); }

    // A callback that reaches the member only while the page is shown.
    template <class T, class... Args> std::function<void(Args...)> callback(void (T::*member)(Args...)) const
    {
        QPointer<QWidget> target = _widget;
        return [target, member](Args... args) {
            if (isShown(target.data()))
                (static_cast<T *>(target.data())->*member)(std::forward<Args>(args)...);
        };
    }

    static bool isShown(const QWidget *widget);
    static void markGone(QWidget *widget);

private:
    QPointer<QWidget> _widget;
};
