#pragma once

#include <QDateTime>

#include <functional>

// The two clocks the client reads: a monotonic one for intervals (toast de-duplication,
// re-check ages) and the wall clock for "today" and timestamps. Tests replace either.
namespace Clock {

qint64 monotonicMs();
QDateTime now();
// Microseconds since the epoch, from the real clock (or the test's wall clock).
qint64 nowMicros();

void setMonotonicForTests(std::function<qint64()> clock);
void setNowForTests(std::function<QDateTime()> clock);

} // namespace Clock
