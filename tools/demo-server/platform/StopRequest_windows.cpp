#include "StopRequest.h"

#include <windows.h>

namespace {

HANDLE stopEvent = nullptr;

// Called on a thread of its own; the main thread waits for the event.
BOOL WINAPI onConsoleEvent(DWORD)
{
    SetEvent(stopEvent);
    return TRUE;
}

} // namespace

StopRequest::StopRequest()
{
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void StopRequest::wait()
{
    WaitForSingleObject(stopEvent, INFINITE);
}
