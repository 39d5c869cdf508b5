/*
 * Registers every group of demo endpoints on one server, all over the same store, in a fixed order
 * that decides which handler answers a route that two groups both register.
 */
#include "DemoHandlers.h"

void registerAllHandlers(FakeServer &server, DemoStore &store)
{
    registerAuthHandlers(server, store);
    registerResourceHandlers(server, store);
    registerHubHandlers(server, store);
    registerAppUpdateHandlers(server, store);
    registerChatHandlers(server, store);
    registerRegistrationHandlers(server, store);
    registerClassHandlers(server, store);
    registerBranchHandlers(server, store);
    // After the generic resources: its student endpoints take their place.
    registerStudentHandlers(server, store);
    registerAccountHandlers(server, store);
    registerCourseHandlers(server, store);
    registerAttendanceHandlers(server, store);
    registerAttendanceReportHandlers(server, store);
    registerClassFileHandlers(server, store);
    registerLearningHandlers(server, store);
}
