#include "Activity/FirstPages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "Activity/BranchHomePage.h"
#include "Activity/LoginPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Server/AccountSession.h"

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

QWidget *loginPage() { return new LoginPage; }

QWidget *teacherMenuPage(int instituteId, int employeeId)
{
    auto *page = makePlaceholderPage(QStringLiteral("ShowTeacherMenuPage"));
    // Until the teacher's hub exists, a signed-in teacher must still be able to leave: every
    // start would bring them back here.
    auto *signOut = new QPushButton(QStringLiteral("خروج از حساب"), page);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    signOut->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #5132B8; background: transparent; }"));
    QObject::connect(signOut, &QPushButton::clicked, page, [page] { AccountSession::signOut(page); });
    page->layout()->addWidget(signOut);
    page->layout()->setAlignment(signOut, Qt::AlignHCenter);
    page->setProperty("instituteId", instituteId);
    page->setProperty("employeeId", employeeId);
    return page;
}

QWidget *branchHomePage(int instituteId) { return new BranchHomePage(instituteId); }

QWidget *menuListPage(int instituteId) { return new ShowMenuListPage(instituteId); }

} // namespace FirstPages
