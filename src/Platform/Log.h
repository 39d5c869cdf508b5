#pragma once

#include <QLoggingCategory>

// One logging category a room of the client, so one part's log can be turned on or off alone,
// e.g. QT_LOGGING_RULES="institute.*.debug=false;institute.road.debug=true". Every category
// is on by default, as plain qDebug was. No log line carries a token, a password or a code.
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // institute.app: start-up, the window
Q_DECLARE_LOGGING_CATEGORY(lcRoad)       // institute.road: requests and answers, every road
Q_DECLARE_LOGGING_CATEGORY(lcAccount)    // institute.account: the signed-in account's state
Q_DECLARE_LOGGING_CATEGORY(lcComponent)  // institute.component: shared page pieces
Q_DECLARE_LOGGING_CATEGORY(lcChat)       // institute.chat: conversations, attachments, audio
Q_DECLARE_LOGGING_CATEGORY(lcPage)       // institute.page: the pages
