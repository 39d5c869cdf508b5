/*
 * Builds the sign-in page, each role's hub page and a bare placeholder page. Each call creates a
 * new widget with no parent passed, leaving its placement to the caller.
 */
#include "Activity/FirstPages.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "Activity/BranchHomePage.h"
#include "Activity/LoginPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Activity/ShowTeacherMenuPage.h"

// The name serves as both the object name and the centred text. The plain-text format keeps any
// markup in the name from being rendered.
QWidget *makePlaceholderPage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(name, page);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

namespace FirstPages {

QWidget *loginPage()
{
    return new LoginPage;
}

QWidget *teacherMenuPage(int instituteId, int employeeId)
{
    return new ShowTeacherMenuPage(instituteId, employeeId);
}

QWidget *branchHomePage(int instituteId)
{
    return new BranchHomePage(instituteId);
}

QWidget *menuListPage(int instituteId)
{
    return new ShowMenuListPage(instituteId);
}

} // namespace FirstPages
