#pragma once

#include <chrono>

namespace tarvexa::agent {

// How long the tool service may take. Tests shorten them; the program keeps the defaults.
struct McpTiming
{
    // From opening the event stream until the server names the session URL.
    std::chrono::milliseconds connectTimeout{10000};
    // From posting a request until its answer arrives on the stream; each request has its own.
    std::chrono::milliseconds requestTimeout{30000};
};

} // namespace tarvexa::agent
