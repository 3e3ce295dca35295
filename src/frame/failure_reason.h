#pragma once

#include <QString>

#include <exception>

namespace tarvexa {

// Why a call to an outside service failed, as far as a person needs to know: the screen words
// it from the kind, and the technical message goes to the log.
enum class FailureReason {
    Unreachable,    // no answer: network down, refused, timed out
    ServerTrouble,  // the service answered with a 5xx
    Unreadable,     // an answer that is not what the service promises
    NotSignedIn,    // the session was refused
    Other,
};

FailureReason failureReason(const std::exception &error);
// The catalog key of the sentence that explains the reason.
QString failureReasonKey(FailureReason reason);
// The error's own message, or `fallback` when it has none.
QString messageOr(const std::exception &error, const QString &fallback);

} // namespace tarvexa
