#include "Platform/Clock.h"

#include <chrono>

namespace {
std::function<qint64()> &monotonicOverride()
{
    static std::function<qint64()> clock;
    return clock;
}
std::function<QDateTime()> &nowOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

namespace Clock {

qint64 monotonicMs()
{
    if (monotonicOverride())
        return monotonicOverride()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime now()
{
    if (nowOverride())
        return nowOverride()();
    return QDateTime::currentDateTime();
}

qint64 nowMicros()
{
    if (nowOverride())
        return nowOverride()().toMSecsSinceEpoch() * 1000;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void setMonotonicForTests(std::function<qint64()> clock) { monotonicOverride() = std::move(clock); }
void setNowForTests(std::function<QDateTime()> clock) { nowOverride() = std::move(clock); }

} // namespace Clock
