#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

#include "Component/ClampedLabel.h"
#include "Component/InputStyles.h"
#include "Component/ListBody.h"
#include "FakeServer.h"
#include "ListHelpers.h"
#include "ServerApp.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchList.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "UiHelpers.h"
#include "Platform/BidiText.h"

inline Json branchJson(int branchId, const QString &name, int instituteId = 12)
{
    return Json{{"instituteBranchId", branchId},
                {"instituteId", instituteId},
                {"name", name.toStdString()},
                {"address", "خیابان یک"},
                {"phone", "021"},
                {"codePosti", "123"},
                {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"}};
}

// One element of the branch-administrator staff list, as the endpoint sends it.
inline Json staffJson(int branchId, int employeeId, const QString &name,
                      const QString &lastName = QStringLiteral("احمدی"))
{
    return Json{{"instituteBranchId", branchId},
                {"employeeId", employeeId},
                {"name", name.toStdString()},
                {"lastName", lastName.toStdString()},
                {"userName", "user" + std::to_string(employeeId)},
                {"mobile", "0912"},
                {"typeEmployee", 1}};
}

inline ListBody *listBody(QWidget *page)
{
    return page->findChild<ListBody *>();
}

// The texts of the named label in every built card, top to bottom.
inline QStringList cardTexts(QWidget *page, const char *labelName)
{
    QStringList texts;
    for (QWidget *card : listBody(page)->cards()) {
        if (auto *clamped = card->findChild<ClampedLabel *>(QString::fromLatin1(labelName)))
            texts << BidiText::withoutIsolates(clamped->text());
        else if (auto *label = card->findChild<QLabel *>(QString::fromLatin1(labelName)))
            texts << BidiText::withoutIsolates(label->text());
    }
    return texts;
}

// A window over a FakeServer, signed in as an institute administrator of institute 12 with a
// stored token.
struct BranchesEnvironment : ServerApp {
    explicit BranchesEnvironment(QSize size = QSize(700, 900))
    {
        openWindow(size);
        app->preferences().values = {{"isLogin", "true"}, {"instituteId", "12"}, {"isBranchAdmin", "false"}};
        app->credentials().values = {{"access_token", "tok-1"}};
    }

    // Puts `page` on the stack over a plain first page, so that it can be left.
    template <class Page> Page *push(Page *page)
    {
        app->setPage(new QWidget);
        app->navigator()->push(page);
        return page;
    }
};
