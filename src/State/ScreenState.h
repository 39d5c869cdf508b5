#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// What every screen state shares: whether its screen is still shown, from a predicate the
// screen hands it, and the guard its coroutines test after every co_await.
class ScreenState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the screen is still shown; none: always.
    void setShown(std::function<bool()> shown) { _shown = std::move(shown); }
    bool shown() const { return !_gone && (!_shown || _shown()); }

    // Holds while the state exists and its screen is shown: an answer for a screen that went
    // (or a state that was deleted meanwhile) stops there.
    class Guard
    {
    public:
        explicit Guard(const ScreenState *state) : _state(state) {}
        explicit operator bool() const { return _state && _state->shown(); }

    private:
        QPointer<const ScreenState> _state;
    };

protected:
    // From now on the screen counts as gone: a destructor that resumes its own requests calls it
    // first.
    void markGone() { _gone = true; }

private:
    std::function<bool()> _shown;
    bool _gone = false;
};
