/*
 * Helpers shared by the level tests: level records in the server's JSON shape, readers for the
 * visible card names and the count label, and LevelsEnvironment, which opens a 700 by 900 window
 * over a fake server and can put a level list page on it with a scripted answer.
 */
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

#include "Activity/AddLevelPage.h"
#include "Activity/ShowAllLevelsPage.h"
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

inline Json levelJson(int levelId, const QString &name, int instituteId = 12)
{
    // Dates are fixed, so records differ only in id, institute and name.
    return Json{{"levelId", levelId},
                {"instituteId", instituteId},
                {"name", name.toStdString()},
                {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"}};
}

// The names on the cards, top to bottom.
inline QStringList cardNames(ShowAllLevelsPage *page)
{
    QStringList names;
    // Each name is read from its ClampedLabel and stripped of bidi isolates, so comparisons see
    // only the text.
    for (QWidget *card : page->findChild<ListBody *>()->cards())
        names << BidiText::withoutIsolates(card->findChild<ClampedLabel *>(QStringLiteral("levelName"))->text());
    return names;
}

inline QString countText(QWidget *page)
{
    return page->findChild<QLabel *>(QStringLiteral("levelsCount"))->text();
}

// A window over a FakeServer whose level list answers `levels` until told otherwise.
struct LevelsEnvironment : ServerApp {
    LevelsEnvironment() { openWindow(QSize(700, 900)); }

    ShowAllLevelsPage *openList(const Json &levels, int instituteId = 12)
    {
        // Registered before the page exists, so its first list request already meets this answer.
        server->on("GET", "/api/Levels/filter", FakeResponse::json(levels));
        auto *page = new ShowAllLevelsPage(instituteId);
        app->setPage(page);
        return page;
    }
};
