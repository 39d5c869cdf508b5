#pragma once

#include <QFuture>

class QWidget;

// The one sign-out of the application. However many callers ask at once, the preferences are
// cleared, the token deleted and the sign-in page shown once; every caller awaits the same
// future, which carries the failure of a store if there was one.
namespace AccountSession {

QFuture<void> logout(QWidget *context);

} // namespace AccountSession
