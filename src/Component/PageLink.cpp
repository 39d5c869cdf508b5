/*
 * Opens pages from their factories on the app's navigator. push makes a page only when there is a
 * link, a navigator, and either no opener or a shown one, and returns the navigator's future or an
 * already completed empty one. open makes the same checks and pushes. With onClosed, it also
 * starts a coroutine that waits on the future and reports the result while the opener is still
 * shown. opener and bind wrap open in callbacks guarded by a QPointer; bind also enables the
 * button only for a non-empty link.
 */
#include <QCoro/QCoroFuture>

#include "Component/PageLink.h"

#include <QAbstractButton>
#include <QDebug>
#include <QPointer>

#include <QCoro/QCoroTask>

#include "Component/OpenerMark.h"
#include "Platform/Log.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"

namespace Links {

namespace {

// Waits for the page to close and tells the opener, if it is still shown. Started and not
// awaited, so it catches everything itself.
QCoro::Task<> reportClose(QFuture<QVariant> closed, QPointer<QWidget> opener, OnClosed onClosed)
{
    // Taken before suspending, so after the page closes it tells whether the opener is still
    // shown; if it is not, the result is dropped.
    const PageGuard guard(opener.data());
    try {
        const QVariant result = co_await closed;
        if (!guard)
            co_return;
        onClosed(result);
    } catch (const std::exception &e) {
        qCDebug(lcComponent).noquote() << "A page's opener failed after it closed:" << e.what();
    } catch (...) {
        qCDebug(lcComponent).noquote() << "A page's opener failed after it closed";
    }
}

} // namespace

QFuture<QVariant> push(const PageLink &link, QWidget *opener)
{
    Navigator *navigator = navigatorKey();
    // The factory runs only after the checks pass, so no page is built that would not be pushed.
    QWidget *page = link && navigator && (!opener || PageGuard::isShown(opener)) ? link() : nullptr;
    if (!page)
        return QtFuture::makeReadyFuture(QVariant());
    return navigator->push(page);
}

void open(const PageLink &link, QWidget *opener, OnClosed onClosed)
{
    Navigator *navigator = navigatorKey();
    // Repeats push's checks so that, for a page that is not pushed, the close report is never
    // started.
    if (!link || !navigator || (opener && !PageGuard::isShown(opener)))
        return;
    QFuture<QVariant> closed = push(link, opener);
    if (onClosed)
        reportClose(std::move(closed), QPointer<QWidget>(opener), std::move(onClosed));
}

std::function<void()> opener(PageLink link, QWidget *context, OnClosed onClosed)
{
    if (!link)
        return {};
    QPointer<QWidget> guarded(context);
    // The link and onClosed are copied into the callback. The context is held by QPointer, so the
    // callback does nothing once the context is deleted.
    return [link = std::move(link), guarded, onClosed = std::move(onClosed)] {
        if (guarded)
            open(link, guarded.data(), onClosed);
    };
}

void markOpener(QAbstractButton *button)
{
    if (button)
        button->setProperty(OpensPage, true);
}

void bind(QAbstractButton *button, PageLink link, OnClosed onClosed)
{
    if (!button)
        return;
    // An empty link leaves the button disabled with no click connection.
    button->setEnabled(bool(link));
    if (!link)
        return;
    markOpener(button);
    // The button is the connection's context, so the connection ends with the button.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [action = opener(std::move(link), button, std::move(onClosed))] { action(); });
}

} // namespace Links
