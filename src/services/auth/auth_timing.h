#pragma once

#include <chrono>

namespace tarvexa {

// The auth client's timing in one place so that tests can scale it down.
struct AuthTiming
{
    // Renew the access token this long before it expires (the hosted client's own margin).
    std::chrono::milliseconds refreshMargin{90'000};
    // After a refresh that failed for a passing reason, try again this much later; also the
    // shortest gap between two automatic renewals.
    std::chrono::milliseconds retryDelay{30'000};
    // How long the loopback listener waits for the browser to come back.
    std::chrono::milliseconds oauthTimeout{300'000};
};

} // namespace tarvexa
