/*
 * Supplies what the hub pages share. The frame inputs give a bar whose profile and notification
 * actions open their pages from the hub and whose back action asks about signing out. Alongside
 * them come the sign-out question and the coroutine that asks it and then signs out.
 */
#include "Activity/HubFrame.h"

#include "Activity/Links.h"
#include "Platform/PageGuard.h"
#include "Server/AccountSession.h"

PageFrame::Inputs HubFrame::inputs(QWidget *hub, const QString &objectName, const QString &notificationsName)
{
    return {.objectName = objectName,
            .background = std::nullopt,
            .bar = {.onProfile = Links::opener(Links::accountCenterPage(), hub),
                    .onBack = [hub] { signOut(hub); },
                    .onNotifications = Links::opener(Links::teacherNotificationsPage(), hub),
                    .showNotifications = true,
                    .notificationsName = notificationsName,
                    .title = AppTitle}};
}

ConfirmDialogLook HubFrame::signOutQuestion()
{
    return {.title = ExitTitle,
            .message = ExitQuestion,
            .cancelText = StayText,
            .confirmText = LeaveText,
            .icon = QStringLiteral("logout"),
            .outlinedCancel = true,
            .closeOnTapOutside = false};
}

QCoro::Task<> HubFrame::signOut(QWidget *context, ConfirmDialogLook question)
{
    const PageGuard guard(context);
    const bool leave = co_await askConfirmation(std::move(question));
    // A "no", or a page closed while the dialog was open, ends here before any sign-out.
    if (!leave || !guard)
        co_return;
    co_await AccountSession::signOut(context);
}
