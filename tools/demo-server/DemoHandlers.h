#pragma once

#include <optional>

#include "DemoStore.h"
#include "FakeServer.h"

// Each area of the demo server registers its endpoints here; later screens add their own
// file with a register function and call it from main.
void registerAuthHandlers(FakeServer &server, DemoStore &store);
void registerResourceHandlers(FakeServer &server, DemoStore &store);
void registerHubHandlers(FakeServer &server, DemoStore &store);
void registerAppUpdateHandlers(FakeServer &server, DemoStore &store);
void registerChatHandlers(FakeServer &server, DemoStore &store);
void registerRegistrationHandlers(FakeServer &server, DemoStore &store);
// After the resource handlers: its class creation replaces the generic one.
void registerClassHandlers(FakeServer &server, DemoStore &store);
// After the resource handlers: it replaces their branch list and delete, the employee list and
// writes, and links employees to branches.
void registerBranchHandlers(FakeServer &server, DemoStore &store);
void registerStudentHandlers(FakeServer &server, DemoStore &store);
void registerAccountHandlers(FakeServer &server, DemoStore &store);
// After the resources: replaces their course routes.
void registerCourseHandlers(FakeServer &server, DemoStore &store);
// A class's roster on one session date and its save (the seed's "Attendance").
void registerAttendanceHandlers(FakeServer &server, DemoStore &store);
// The attendance report over the attendance the rosters store.
void registerAttendanceReportHandlers(FakeServer &server, DemoStore &store);
// After the resources: class files are added and updated as multipart forms.
void registerClassFileHandlers(FakeServer &server, DemoStore &store);
// The class sessions' learning endpoints: overview, dates, tasks, grades, final scores, downloads.
void registerLearningHandlers(FakeServer &server, DemoStore &store);

// Every area, in the order their replacements need: the demo server as a whole.
void registerAllHandlers(FakeServer &server, DemoStore &store);

// Shared by the areas.
namespace Demo {
// The signed-in user of a request, or nothing when its bearer token is not one of this run's.
std::optional<Json> caller(const FakeRequest &request, DemoStore &store);
FakeResponse expired();
FakeResponse result(bool success, const std::string &message, Json data = Json());
} // namespace Demo
