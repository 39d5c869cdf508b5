#pragma once

#include <QFuture>

#include <QCoro/QCoroTask>

class QWidget;

// The one sign-out of the application. However many callers ask at once, the preferences are
// cleared, the token deleted and the sign-in page shown once; every caller awaits the same
// future, which carries the failure of a store if there was one.
namespace AccountSession {

QFuture<void> logout(QWidget *context);

// The user's own sign-out from a hub or a menu: awaits the shared one and never throws; a store
// that failed is only logged, since the sign-in page is shown whatever happened.
QCoro::Task<> signOut(QWidget *context);

} // namespace AccountSession
