#pragma once

#include <QDateTime>

// The two clocks the client reads: a monotonic one for intervals (toast de-duplication,
// re-check ages) and the wall clock for "today" and timestamps. A test replaces either through
// Tuning::monotonicClock and Tuning::wallClock.
namespace Clock {

qint64 monotonicMs();
QDateTime now();
// Microseconds since the epoch, from the real clock (or the test's wall clock).
qint64 nowMicros();

} // namespace Clock
