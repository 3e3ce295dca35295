#pragma once

#include <chrono>

namespace tarvexa {

// The sync channel's clock. Tests scale these down; the program uses the defaults.
struct SyncTiming
{
    std::chrono::milliseconds reconnectStep{3000};   // delay = step x attempt number
    int maxReconnects = 5;
    std::chrono::milliseconds pollInterval{5000};
    std::chrono::milliseconds completeVisibleFor{5000};
    std::chrono::milliseconds heartbeatInterval{30000};
};

} // namespace tarvexa
