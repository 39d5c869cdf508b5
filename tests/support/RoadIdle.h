#pragma once

#include <QString>

// Requests a test may leave behind. Every test ends with none in flight: TestApp::close() and
// ~FakeServer settle the roads, so a late answer of one test never lands in the next.

// Whether no request is in flight anywhere a test can see: no request of a road runs,
// no network reply of the application's own managers is alive, and no live FakeServer has a
// connection open.
bool roadsAreIdle();
// What is still in flight, for a failure message ("" when idle).
QString roadsInFlight();
// Lets every live FakeServer answer at once whatever it holds or delays, then waits until the
// roads are idle; false when they were not within `timeoutMs`.
bool settleRoads(int timeoutMs = 20000);
// Waits until the roads are idle, the server left as it is (a held answer stays held): what a
// test checks did not happen has then had every chance to.
bool waitForRoadsIdle(int timeoutMs = 10000);
