#include "Platform/Log.h"

Q_LOGGING_CATEGORY(lcApp, "institute.app")
Q_LOGGING_CATEGORY(lcRoad, "institute.road")
Q_LOGGING_CATEGORY(lcAccount, "institute.account")
Q_LOGGING_CATEGORY(lcComponent, "institute.component")
Q_LOGGING_CATEGORY(lcChat, "institute.chat")
Q_LOGGING_CATEGORY(lcPage, "institute.page")
