#include "TuningScope.h"

#include <QtGlobal>

TuningScope::TuningScope()
{
    auto copy = std::make_unique<Tuning>(Tuning::current());
    _tuning = copy.get();
    _previous = Tuning::install(std::move(copy));
}

TuningScope::~TuningScope()
{
    // Scopes nest: one that ended out of order would bring back a test's values for the next.
    if (&Tuning::current() != _tuning)
        qFatal("TuningScope ended while a scope made after it still lives");
    Tuning::install(std::move(_previous));
}

Tuning *TuningScope::operator->() const
{
    if (&Tuning::current() != _tuning)
        qFatal("TuningScope changed while a scope made after it is the current one");
    return _tuning;
}
