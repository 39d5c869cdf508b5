#pragma once

// How the demo server is told to stop: SIGINT or SIGTERM on POSIX systems, Ctrl+C, Ctrl+Break
// or closing the console on Windows. Construct it before any other thread starts (the POSIX
// form blocks the signals for every thread that is started later), then wait().
class StopRequest
{
public:
    StopRequest();
    StopRequest(const StopRequest &) = delete;
    StopRequest &operator=(const StopRequest &) = delete;

    // Returns once a stop was asked for.
    void wait();
};
