/*
 * Shared builders and an environment for the student tests. studentJson and branchJson build
 * server records in which only the ids, names and address vary and every other field is fixed
 * filler. StudentsEnvironment opens an 800×900 window over the FakeServer it gets from ServerApp.
 * cardNames reads back the names a list page has built. A test creates the environment first and
 * then calls openList, which registers the filter answer before it creates the page.
 */
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

#include "Activity/AddStudentPage.h"
#include "Activity/ShowAllStudentsPage.h"
#include "Activity/StudentBranchPickerPage.h"
#include "Component/ClampedLabel.h"
#include "Component/InputStyles.h"
#include "Component/ListBody.h"
#include "FakeServer.h"
#include "ListHelpers.h"
#include "ServerApp.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "UiHelpers.h"
#include "Platform/BidiText.h"

// Only the id, the names, the user name and the branch vary per student. The password, mobile,
// dates, code and national code are the same in every record, and the default branch 5 matches
// openList's default.
inline Json studentJson(int studentId, const QString &name, const QString &lastName, const QString &userName,
                        int branchId = 5)
{
    return Json{{"studentId", studentId},
                {"instituteBranchId", branchId},
                {"name", name.toStdString()},
                {"lastName", lastName.toStdString()},
                {"userName", userName.toStdString()},
                {"password", "hidden-pass"},
                {"mobile", "09120000000"},
                {"codePosti", "1234567890"},
                {"address", "تهران"},
                {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"},
                {"code", 7},
                {"codemeli", "0011111111"}};
}

inline Json branchJson(int branchId, const QString &name, const QString &address)
{
    // Institute 3 here is the same as openList's default institute, and the postal code is always
    // empty.
    return Json{{"instituteBranchId", branchId},
                {"instituteId", 3},
                {"name", name.toStdString()},
                {"address", address.toStdString()},
                {"phone", "021"},
                {"codePosti", ""},
                {"createDate", "2024-01-10T09:00:00"},
                {"updateDate", "2024-01-10T09:00:00"}};
}

// The names on the built cards, in list order.
inline QStringList cardNames(QWidget *page)
{
    QStringList names;
    // Expects exactly one ListBody on the page and a ClampedLabel named studentName in each card.
    // The bidi isolates are stripped so that the names compare as plain text.
    for (QWidget *card : page->findChild<ListBody *>()->cards())
        names << BidiText::withoutIsolates(card->findChild<ClampedLabel *>(QStringLiteral("studentName"))->text());
    return names;
}

// A window over a FakeServer.
struct StudentsEnvironment : ServerApp {
    StudentsEnvironment() { openWindow(QSize(800, 900)); }

    ShowAllStudentsPage *openList(const Json &students, int branchId = 5, int instituteId = 3)
    {
        // The filter answer is registered before the page exists, so the request the page sends
        // when it is built meets this route.
        server->on("GET", "/api/Students/Filter", FakeResponse::json(students));
        auto *page = new ShowAllStudentsPage(branchId, instituteId);
        app->setPage(page);
        return page;
    }
};
