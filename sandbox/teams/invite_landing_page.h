#pragma once

#include <QHttpServerResponse>
#include <QString>

namespace tarvexa::sandbox {

// The page an invitation link (https) opens in a browser: it hands the link to the desktop
// program as tarvexa://invite/TOKEN and says what to do when that does not open. An empty token
// gives the 404 page of a link that cannot be an invitation. The team name is the team's own
// text and is HTML-escaped; the token has been checked against the strict token pattern.
QHttpServerResponse inviteLandingPage(const QString &token, const QString &teamName);

} // namespace tarvexa::sandbox
