/*
 * Shared setup for the course page tests. JSON builders produce employee, branch and course
 * records in the server's field names with fixed institute, dates and prices. Widget queries read
 * card titles, the visible empty state and combo-box items, and choose() drives a combo box as a
 * user would. CoursesEnvironment is a ServerApp with an open window, an access token, an installed
 * TestFilePicker and a temporary folder for the files it hands out. Tests create it first,
 * register FakeServer answers, then open pages over a base page with open().
 */
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "Activity/AddInstituteBranchCoursePage.h"
#include "Activity/ShowAllInstituteBranchCoursePage.h"
#include "Activity/ShowOneInstituteBranchCoursePage.h"
#include "Component/ClampedLabel.h"
#include "Component/EmptyState.h"
#include "Component/InputStyles.h"
#include "Component/ListBody.h"
#include "FakeServer.h"
#include "ListHelpers.h"
#include "ServerApp.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "TestFilePicker.h"
#include "UiHelpers.h"
#include "Platform/BidiText.h"

inline Json employeeJson(int employeeId, const QString &name, const QString &lastName, int typeEmployee = 0)
{
    // Institute 12 and the fixed dates are the same in every record; typeEmployee defaults to 0.
    return Json{{"employeeId", employeeId},           {"instituteId", 12},
                {"name", name.toStdString()},         {"lastName", lastName.toStdString()},
                {"typeEmployee", typeEmployee},       {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"}};
}

inline Json branchJson(int branchId, const QString &name)
{
    return Json{{"instituteBranchId", branchId},
                {"instituteId", 12},
                {"name", name.toStdString()},
                {"address", "خیابان اول"},
                {"phone", "02100000000"},
                {"codePosti", "1234567890"},
                {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"}};
}

inline Json courseJson(int courseId, const QString &title, const QString &description = QStringLiteral("توضیح"))
{
    // Every course names employee 5, branch 3 and price 1500000; the edit tests rely on employee 5
    // and this price.
    return Json{{"instituteBranchCourseId", courseId},
                {"employeeId", 5},
                {"instituteBranchId", 3},
                {"title", title.toStdString()},
                {"description", description.toStdString()},
                {"priceTotal", 1500000},
                {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"}};
}

// The titles on the course cards, top to bottom.
inline QStringList cardTitles(QWidget *page)
{
    QStringList titles;
    // Each title passes through BidiText::withoutIsolates before it is compared.
    for (QWidget *card : page->findChild<ListBody *>()->cards())
        titles << BidiText::withoutIsolates(card->findChild<ClampedLabel *>(QStringLiteral("courseTitle"))->text());
    return titles;
}

// The empty state on screen (a replaced one may linger until deleted).
inline QString emptyText(QWidget *page, const char *name)
{
    // Hidden states are skipped, so a replaced one that still exists is not read.
    for (EmptyState *state : page->findChildren<EmptyState *>())
        if (state->isVisible())
            return state->findChild<QLabel *>(QString::fromLatin1(name))->text();
    // An empty string when no empty state is visible.
    return {};
}

inline QAbstractButton *emptyAction(QWidget *page)
{
    for (EmptyState *state : page->findChildren<EmptyState *>())
        if (state->isVisible())
            return findButton(state, "emptyAction");
    // Null when no empty state is visible.
    return nullptr;
}

inline void choose(QWidget *page, const char *name, int index)
{
    auto *box = page->findChild<QComboBox *>(QString::fromLatin1(name));
    // QVERIFY on failure returns from this helper only; the failure is still recorded for the
    // test.
    QVERIFY(box);
    QVERIFY(index < box->count());
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it is
    // emitted here by hand to reach handlers connected to it.
    Q_EMIT box->activated(index);
}

inline QStringList choices(QWidget *page, const char *name)
{
    QStringList texts;
    auto *box = page->findChild<QComboBox *>(QString::fromLatin1(name));
    // A missing box gives an empty list rather than a crash, which lets tests wait for the box to
    // appear.
    for (int i = 0; box && i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A window over a FakeServer, signed in, with a test file picker and a folder for files to pick.
struct CoursesEnvironment : ServerApp {
    // Deleted with the environment, taking the written files with it.
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    TestFilePicker *picker = nullptr;

    CoursesEnvironment()
    {
        openWindow(QSize(700, 900));
        // Any requests sent after this carry the token "tok".
        app->credentials().values[QStringLiteral("access_token")] = "tok";
        picker = TestFilePicker::install();
    }
    // The window goes before the folder of its files.
    ~CoursesEnvironment() { stop(); }

    // A file on disk with these bytes.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder->filePath(name);
        QFile out(path);
        // If the file cannot be opened nothing is written, but the path is still returned.
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }

    // A form over a page, as its opener pushes it: the last page is never closed.
    void open(QWidget *form)
    {
        // The base page stays under the form, so a form that closes itself leaves this page on top
        // and top<Form>() returns null.
        auto *base = new QWidget;
        base->setObjectName(QStringLiteral("basePage"));
        app->setPage(base);
        app->navigator()->push(form);
    }

    // Null when the top page is of another type.
    template <class Page> Page *top() const { return qobject_cast<Page *>(app->navigator()->topPage()); }
};
