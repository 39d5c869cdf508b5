/*
 * Defines each category declared in the header; the macro makes its accessor function, so each
 * name is defined once. The dotted names let one rule, institute.road.*, reach every road.
 */
#include "Platform/Log.h"

Q_LOGGING_CATEGORY(lcApp, "institute.app")
Q_LOGGING_CATEGORY(lcAccount, "institute.account")
Q_LOGGING_CATEGORY(lcComponent, "institute.component")
Q_LOGGING_CATEGORY(lcChat, "institute.chat")
Q_LOGGING_CATEGORY(lcPage, "institute.page")
Q_LOGGING_CATEGORY(lcAnswer, "institute.road.answer")
Q_LOGGING_CATEGORY(lcRoadMain, "institute.road.main")
Q_LOGGING_CATEGORY(lcRoadStaff, "institute.road.staff")
Q_LOGGING_CATEGORY(lcRoadVerification, "institute.road.verification")
Q_LOGGING_CATEGORY(lcRoadChat, "institute.road.chat")
Q_LOGGING_CATEGORY(lcRoadLearning, "institute.road.learning")
