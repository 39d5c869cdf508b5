/*
 * Sets up the sessions page of class 7 inside a whole window against a FakeServer, signed in and
 * with a placeholder page beneath. Tests register answers for the overview GET and each date's
 * detail GET, push the page through open(), which returns only once loading ends, and then read
 * back which detail dates were requested. The free functions build the JSON the server answers
 * with (rows, students, homework and teaching tasks, a day's detail) and query what the page
 * shows: the current section, its visible label texts, its cards, the top overlay, the snack bar
 * and a task card's menu.
 */
#pragma once

#include <QtTest>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include "Activity/ClassSessionsPage.h"
#include "Activity/SessionTaskDialog.h"
#include "Activity/TaskGradesDialog.h"
#include "Component/ChipRow.h"
#include "Platform/BidiText.h"
#include "Component/DateStrip.h"
#include "FakeServer.h"
#include "Message/SnackBar.h"
#include "ServerApp.h"
#include "Server/Addresses.h"
#include "Server/LearningApi.h"
#include "TestApp.h"
#include "UiHelpers.h"

// Declared so that Json and FakeResponse can be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(FakeResponse)

// The sessions page of class 7 against a FakeServer, inside the whole window.
struct SessionsEnvironment : ServerApp {
    // Every path this environment registers or inspects starts with this, and its class id matches
    // the 7 that open() passes to the page.
    static inline const QString Base = QStringLiteral("/api/learning/classes/7");

    explicit SessionsEnvironment(QSize size = {1100, 800})
    {
        // Opens the window, stores a token and a login preference, then puts a page named Hub on
        // the navigator before any test pushes the sessions page.
        openWindow(size);
        app->credentials().values["access_token"] = "t";
        app->preferences().values = {{"isLogin", "true"}};
        app->setPage(makePlaceholderPage("Hub"));
    }

    void answerOverview(const Json &overview) { server->on("GET", Base + "/sessions", FakeResponse::json(overview)); }
    void answerDetail(const QString &date, const Json &detail)
    {
        // Each date's detail path is registered on its own, so a test answers only the dates it
        // expects the page to load.
        server->on("GET", Base + "/sessions/" + date, FakeResponse::json(detail));
    }

    // Pushes the page and waits until it has loaded.
    ClassSessionsPage *open(std::optional<QString> initialDate = std::nullopt,
                            ClassSessionsPage::AttendanceOpener opener = {})
    {
        auto *page = new ClassSessionsPage(7, QStringLiteral("کلاس مکالمه"), true, initialDate, 0, opener);
        app->navigator()->push(page);
        // QTRY_VERIFY returns from its function on failure; the lambda keeps that bare return out
        // of a function that returns a pointer.
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        return page;
    }

    // The detail GETs sent so far, by date.
    QStringList detailDates() const
    {
        QStringList dates;
        for (const FakeRequest &request : server->requests())
            if (request.method == "GET" && request.path.startsWith(Base + "/sessions/"))
                dates << request.path.mid(Base.size() + 10);
        return dates;
    }
};

inline Json sessionRow(const char *date, Json homework = Json())
{
    Json row = {{"sessionDate", date}};
    // The default Json() is null, so rows built without a homework argument carry no homeworkCount
    // key at all.
    if (!homework.is_null())
        row["homeworkCount"] = homework;
    return row;
}

inline Json students()
{
    return Json::array({{{"studentId", 1}, {"name", "سارا"}, {"lastName", "کریمی"}},
                        {{"studentId", 2}, {"name", "رضا"}, {"lastName", "محمدی"}}});
}

inline Json homework(qint64 id, Json grades = Json::array(), bool withFile = true)
{
    Json task = {{"sessionTaskId", id},
                 {"isHomework", true},
                 {"title", "تمرین " + std::to_string(id)},
                 {"description", "صفحهٔ ۴۵"},
                 {"createDate", "2024-05-04T10:00:00"},
                 {"grades", grades}};
    // With withFile false both the file link and its fileName are left out, not set to null.
    if (withFile) {
        task["file"] = "/api/learning/classes/7/tasks/" + std::to_string(id) + "/download";
        task["fileName"] = "tamrin.pdf";
    }
    return task;
}

inline Json teaching(qint64 id)
{
    return {{"sessionTaskId", id},
            {"isHomework", false},
            {"title", "واژهها"},
            {"description", ""},
            {"createDate", "2024-05-04T10:00:00"}};
}

inline Json detailOf(Json tasks, Json attendance = Json::array())
{
    return {{"tasks", tasks},
            {"times", Json::array({{{"fromTime", "16:00:00"}, {"toTime", "17:30"}}})},
            {"attendance", attendance},
            {"students", students()}};
}

// What the page shows in its section body now.
inline QWidget *sectionShown(ClassSessionsPage *page)
{
    return page->findChild<QStackedWidget *>("sectionBody")->currentWidget();
}

// The texts of the labels named `name` in the shown section, in order.
inline QStringList shownTexts(ClassSessionsPage *page, const char *name)
{
    QStringList texts;
    QWidget *shown = sectionShown(page);
    // Only labels visible relative to the shown section count, and bidi isolates are stripped so
    // tests compare plain text.
    for (QLabel *label : shown->findChildren<QLabel *>(QString::fromLatin1(name)))
        if (label->isVisibleTo(shown))
            texts << BidiText::withoutIsolates(label->text());
    return texts;
}

inline QList<QWidget *> shownCards(ClassSessionsPage *page, const char *name)
{
    QList<QWidget *> cards;
    // Unlike shownTexts, cards are collected by name whether visible or not.
    for (QWidget *card : sectionShown(page)->findChildren<QWidget *>(QString::fromLatin1(name)))
        cards << card;
    return cards;
}

// Whether the dialog on top is the one whose body is a `Body`.
template <class Body> bool overlayHolds(Navigator *navigator)
{
    QWidget *top = navigator->topOverlay();
    // True only when an overlay exists and holds a Body child at any depth.
    return top && top->findChild<Body *>();
}

inline QString snackText(QWidget *page)
{
    SnackBar *bar = SnackBar::current(page);
    // An empty string when no snack bar is current on the page.
    return bar ? bar->text() : QString();
}

// Chooses an entry of a task card's menu, as a user does.
inline void chooseFromMenu(QWidget *card, const QString &value)
{
    findButton(card, "taskMenuButton")->click();
    QMenu *menu = nullptr;
    // The assignment sits inside QTRY_VERIFY so the lookup is retried until the menu exists and is
    // shown.
    QTRY_VERIFY((menu = card->findChild<QMenu *>("taskMenu")) && menu->isVisible());
    for (QAction *action : menu->actions()) {
        // Entries are matched by their action data, not by their visible text.
        if (action->data().toString() == value) {
            action->trigger();
            // Closed after triggering so the menu does not stay open into the test's next steps.
            menu->close();
            return;
        }
    }
    QFAIL("no such menu entry");
}
