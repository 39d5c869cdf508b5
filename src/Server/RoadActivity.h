#pragma once

// The requests of every road to the server that have not ended yet. A road holds one Request
// over each request, from its call to the end of its failure report; tests wait for none to be
// left before they end.
namespace RoadActivity {

class Request
{
public:
    Request();
    ~Request();
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;
};

int requestsInFlight();

} // namespace RoadActivity
