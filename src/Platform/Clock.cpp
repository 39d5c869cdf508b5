/*
 * Each reader takes the test clock from Tuning when one is set, else the system's steady or wall
 * clock.
 */
#include "Platform/Clock.h"

#include <chrono>

#include "Platform/Tuning.h"

namespace Clock {

qint64 monotonicMs()
{
    if (const auto &clock = Tuning::current().monotonicClock)
        return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime now()
{
    if (const auto &clock = Tuning::current().wallClock)
        return clock();
    return QDateTime::currentDateTime();
}

qint64 nowMicros()
{
    // A test wall clock has only millisecond precision, so its microseconds end in 000: 1500 ms
    // gives 1500000.
    if (const auto &clock = Tuning::current().wallClock)
        return clock().toMSecsSinceEpoch() * 1000;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace Clock
