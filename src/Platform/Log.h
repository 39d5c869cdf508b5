#pragma once

#include <QLoggingCategory>

// One logging category a room of the client, and one a road to the server, so one part's log
// can be turned on or off alone, e.g. QT_LOGGING_RULES="institute.*=false;institute.road.chat=true".
// Every category is on by default, as plain qDebug was. No log line carries a token, a password
// or a code.
Q_DECLARE_LOGGING_CATEGORY(lcApp)              // institute.app: start-up, the window
Q_DECLARE_LOGGING_CATEGORY(lcAccount)          // institute.account: the signed-in account's state
Q_DECLARE_LOGGING_CATEGORY(lcComponent)        // institute.component: shared page pieces
Q_DECLARE_LOGGING_CATEGORY(lcChat)             // institute.chat: conversations, attachments, audio
Q_DECLARE_LOGGING_CATEGORY(lcPage)             // institute.page: the pages
Q_DECLARE_LOGGING_CATEGORY(lcAnswer)           // institute.road.answer: how answers are read and kept
Q_DECLARE_LOGGING_CATEGORY(lcRoadMain)         // institute.road.main: the main JSON road
Q_DECLARE_LOGGING_CATEGORY(lcRoadStaff)        // institute.road.staff: the branch staff road
Q_DECLARE_LOGGING_CATEGORY(lcRoadVerification) // institute.road.verification: codes by SMS
Q_DECLARE_LOGGING_CATEGORY(lcRoadChat)         // institute.road.chat: the chat road
Q_DECLARE_LOGGING_CATEGORY(lcRoadLearning)     // institute.road.learning: the learning road and its downloads
