#include "Server/RoadActivity.h"

namespace {
int g_inFlight = 0; // the GUI thread's alone, as every road runs there
}

RoadActivity::Request::Request()
{
    ++g_inFlight;
}
RoadActivity::Request::~Request()
{
    --g_inFlight;
}
int RoadActivity::requestsInFlight()
{
    return g_inFlight;
}
