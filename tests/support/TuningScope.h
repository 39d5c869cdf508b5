#pragma once

#include "Platform/Tuning.h"

#include <memory>

// A test's own durations and limits: installs a copy of the current tuning, which the test changes
// through -> while the scope lives, and puts the previous one back when the scope ends, so no test
// leaves a changed value to the next one. Make it a local of the test function, or a member of a
// fixture for every test that uses the fixture.
class TuningScope
{
public:
    TuningScope();
    ~TuningScope();
    TuningScope(const TuningScope &) = delete;
    TuningScope &operator=(const TuningScope &) = delete;

    // Fails the run when a scope made later is current: a change here would be lost.
    Tuning *operator->() const;
    Tuning &operator*() const { return *operator->(); }

private:
    Tuning *_tuning;
    std::unique_ptr<Tuning> _previous;
};
