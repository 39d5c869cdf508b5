#pragma once

#include <QString>

#include <exception>

class PageGuard;
class QWidget;

// The one place that shows short messages: red toasts for errors, with a repeat of the same
// error within 2 s dropped, and green toasts for successes. A context that is no longer shown
// shows nothing.
class ShowToastError
{
public:
    static void showError(const std::exception &error, QWidget *context);
    // The failure of a request a page awaited, shown while that page is still shown. The caller
    // still tests its guard after the catch: a page that went must not go on.
    static void showErrorIfShown(const std::exception &error, const PageGuard &guard);
    static void showUnSuccess(const QString &text, QWidget *context);
    static void showSuccess(const QString &text, QWidget *context);
    // The toast shown for the page of `context` goes: the step it spoke of is done.
    static void dismissFor(QWidget *context);

    // What the user reads for an error: its text form (a RequestFailure's is its message)
    // without the first "Exception: ".
    static QString errorText(const std::exception &error);

    // Forgets the last error (tests start from the state of a fresh process).
    static void resetForTests();
};
