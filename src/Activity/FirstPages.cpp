#include "Activity/FirstPages.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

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

QWidget *loginPage() { return makePlaceholderPage(QStringLiteral("LoginPage")); }

QWidget *teacherMenuPage(int instituteId, int employeeId)
{
    auto *page = makePlaceholderPage(QStringLiteral("ShowTeacherMenuPage"));
    page->setProperty("instituteId", instituteId);
    page->setProperty("employeeId", employeeId);
    return page;
}

QWidget *branchHomePage(int instituteId)
{
    auto *page = makePlaceholderPage(QStringLiteral("BranchHomePage"));
    page->setProperty("instituteId", instituteId);
    return page;
}

QWidget *menuListPage(int instituteId)
{
    auto *page = makePlaceholderPage(QStringLiteral("ShowMenuListPage"));
    page->setProperty("instituteId", instituteId);
    return page;
}

} // namespace FirstPages
