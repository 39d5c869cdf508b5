/*
 * Gives the hub pages their shared frame: a bar whose profile and notification buttons open their
 * pages and whose back button asks before signing out. Sign-out is a coroutine that awaits the
 * confirmation and then the session's sign-out.
 */
#include "Component/HubFrame.h"

#include "Activity/Links.h"
#include "Component/ConfirmDialog.h"
#include "Platform/PageGuard.h"
#include "Server/AccountSession.h"

PageFrame::Inputs HubFrame::inputs(QWidget *hub, const QString &objectName)
{
    return {.objectName = objectName,
            .background = std::nullopt,
            .bar = {.onProfile = Links::opener(Links::accountCenterPage(), hub),
                    .onBack = [hub] { signOut(hub); },
                    .onNotifications = Links::opener(Links::teacherNotificationsPage(), hub),
                    .showNotifications = true,
                    .title = AppTitle}};
}

QCoro::Task<bool> HubFrame::askToSignOut()
{
    ConfirmDialogLook look;
    look.title = ExitTitle;
    look.message = ExitQuestion;
    look.cancelText = StayText;
    look.confirmText = LeaveText;
    look.icon = QStringLiteral("logout");
    look.outlinedCancel = true;
    look.closeOnTapOutside = false;
    const bool answer = co_await askConfirmation(look);
    co_return answer;
}

QCoro::Task<> HubFrame::signOut(QWidget *hub)
{
    // The guard is checked after the dialog because the hub may be gone by the time the user
    // answers; then nothing more is done.
    const PageGuard guard(hub);
    const bool leave = co_await askToSignOut();
    if (!leave || !guard)
        co_return;
    co_await AccountSession::signOut(hub);
}
