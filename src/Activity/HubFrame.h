#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "Component/ConfirmDialog.h"
#include "Component/PageFrame.h"

class QWidget;

// What the two hubs (the administrators' and the teacher's) share: their frame, whose bar opens
// the account centre and the notifications, and the way out. Back on a hub never leaves it: it
// asks whether to sign out. A hub is a BackHandler whose handleBackRequest() runs signOut(this)
// and answers true.
namespace HubFrame {

inline const QString ExitTitle = QStringLiteral("خروج از حساب");
inline const QString ExitQuestion = QStringLiteral("آیا مطمئن هستید که می\u200Cخواهید از حساب کاربری خارج شوید؟");
inline const QString StayText = QStringLiteral("خیر، بمانم");
inline const QString LeaveText = QStringLiteral("بله، خروج");

// The frame of `hub`, with the application's title; the window's own background. The bar's
// notifications action is named for the role whose notifications it opens.
PageFrame::Inputs inputs(QWidget *hub, const QString &objectName, const QString &notificationsName);

// The hubs' sign-out question.
ConfirmDialogLook signOutQuestion();
// Asks `question` and, on yes with `context` still shown, signs out (the account centre and the
// side menu ask in words of their own).
QCoro::Task<> signOut(QWidget *context, ConfirmDialogLook question = signOutQuestion());

} // namespace HubFrame
