/*
 * Shows error and success toasts through the ToastHost, only for a context that PageGuard reports
 * as shown. An error toast is dropped when a RequestFailure was already shown, or when the same
 * text came within two seconds; a last-error record shared by all callers tracks this.
 */
#include "Message/ShowToastError.h"

#include "Message/RequestFailure.h"
#include "Message/ToastHost.h"
#include "Platform/Clock.h"
#include "Platform/PageGuard.h"

namespace {
// The last error toast shown, kept to drop repeats; any is false until one has been shown.
struct LastError {
    QString text;
    qint64 shownAt = 0;
    bool any = false;
};
LastError g_last;

constexpr qint64 RepeatWindowMs = 2000;

QString withoutExceptionPrefix(QString text)
{
    // Removes the first "Exception: " and its 11 characters: "Exception: Timed out" becomes "Timed
    // out".
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}
} // namespace

void ShowToastError::showError(const std::exception &error, QWidget *context)
{
    // The mutable mark means the same failure, caught again further up, is not toasted a second
    // time; other exceptions carry no such mark.
    if (const auto *failure = dynamic_cast<const RequestFailure *>(&error)) {
        if (failure->shown)
            return;
        failure->shown = true;
    }
    showUnSuccess(errorText(error), context);
}

void ShowToastError::showErrorIfShown(const std::exception &error, const PageGuard &guard)
{
    if (guard)
        showError(error, guard.widget());
}

QString ShowToastError::errorText(const std::exception &error)
{
    return withoutExceptionPrefix(QString::fromUtf8(error.what()));
}

void ShowToastError::showUnSuccess(const QString &rawText, QWidget *context)
{
    // When the context is hidden nothing is recorded, so the same text can still show on the next
    // call.
    if (!PageGuard::isShown(context))
        return;
    const QString text = withoutExceptionPrefix(rawText);
    const qint64 now = Clock::monotonicMs();
    // The window is measured from the last toast actually shown: the same text at 1000 ms and 2500
    // ms shows once, and again at 3100 ms.
    if (g_last.any && g_last.text == text && now - g_last.shownAt < RepeatWindowMs)
        return;
    g_last = {text, now, true};
    if (auto *host = ToastHost::instance()) {
        // Clears the host's toasts before showing, so the new one does not stack on older ones.
        host->dismissAll();
        host->show(text, ToastHost::Kind::Error, context);
    }
}

void ShowToastError::showSuccess(const QString &text, QWidget *context)
{
    // Unlike errors, success toasts are not checked for repeats and leave the last-error record
    // alone.
    if (!PageGuard::isShown(context))
        return;
    if (auto *host = ToastHost::instance()) {
        host->dismissAll();
        host->show(text, ToastHost::Kind::Success, context);
    }
}

void ShowToastError::dismissFor(QWidget *context)
{
    if (auto *host = ToastHost::instance())
        host->dismissFor(context);
}

void ShowToastError::resetForTests()
{
    // Clears the last-error record, so the next error shows even when its text repeats.
    g_last = {};
}
