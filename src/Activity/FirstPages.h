#pragma once

#include <QString>

class QWidget;

// The pages the client opens first: the sign-in page and each role's hub. Start-up and
// sign-out build them here, so neither depends on how the pages themselves are made.
namespace FirstPages {

QWidget *loginPage();
QWidget *teacherMenuPage(int instituteId, int employeeId);
QWidget *branchHomePage(int instituteId);
QWidget *menuListPage(int instituteId);

} // namespace FirstPages

// A page that stands in for a screen this client does not have yet: it shows its name.
QWidget *makePlaceholderPage(const QString &name);
