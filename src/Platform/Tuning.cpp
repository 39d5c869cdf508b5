#include "Platform/Tuning.h"

#include "Platform/Seam.h"

const Tuning &Tuning::current()
{
    // The first use makes the production values under the static's lock: the clocks are read off
    // the UI thread too.
    static const bool made = (Seam::instance<Tuning, Tuning>(), true);
    Q_UNUSED(made);
    return Seam::instance<Tuning, Tuning>();
}

std::unique_ptr<Tuning> Tuning::install(std::unique_ptr<Tuning> tuning)
{
    std::unique_ptr<Tuning> previous = std::move(Seam::installed<Tuning>());
    Seam::install(std::move(tuning));
    return previous;
}
