/*
 * Builds the complete HTML answer for an invitation link, with style and script inline so that the
 * page needs no further files. An empty token gives a 404 page without a script; otherwise the
 * page carries the program link twice, as a button and in a script that follows it at once. Both
 * paths end in one helper that adds the headers, and a nonce made per page ties the script to the
 * policy in those headers.
 */
#include "teams/invite_landing_page.h"

#include "core/http_util.h"

#include <QUrl>

namespace tarvexa::sandbox {

namespace {

const char kStyle[] =
    "body{font-family:system-ui,sans-serif;background:#f5f5f5;color:#262626;margin:0;display:flex;"
    "min-height:100vh;align-items:center;justify-content:center}"
    "main{background:#fff;border-radius:12px;box-shadow:0 1px 4px rgba(0,0,0,.12);padding:32px;max-width:420px}"
    "h1{font-size:20px;margin:0 0 12px}p{line-height:1.5;margin:8px 0}"
    "a.open{display:inline-block;margin:16px 0 8px;padding:10px 18px;background:#a21717;color:#fff;"
    "border-radius:8px;text-decoration:none;font-weight:600}small{color:#737373}";

// An empty nonce stands for a page without a script, and the policy then forbids scripts
// altogether. Otherwise a script runs only if its nonce attribute equals the one given here, so
// the page and this call must get the same value. Both pages keep their CSS in a style element,
// which 'unsafe-inline' permits.
QHttpServerResponse withHeaders(QHttpServerResponse response, const QString &nonce)
{
    const QByteArray script = nonce.isEmpty() ? QByteArray("'none'") : "'nonce-" + nonce.toLatin1() + "'";
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; style-src 'unsafe-inline'; script-src " + script + "; base-uri 'none'; form-action 'none'");
    response.setHeader("Referrer-Policy", "no-referrer");
    // The page contains the token and a nonce meant for one answer, so no cache may keep it.
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("X-Content-Type-Options", "nosniff");
    return response;
}

} // namespace

QHttpServerResponse inviteLandingPage(const QString &token, const QString &teamName)
{
    if (token.isEmpty()) {
        const QString page = QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                                            "<title>Invitation not found – Tarvexa</title><style>%1</style></head><body><main>"
                                            "<h1>This is not an invitation link</h1>"
                                            "<p>Ask the person who invited you to send the link again.</p></main></body></html>")
                                 .arg(QLatin1String(kStyle));
        return withHeaders(http::html(page.toUtf8(), 404), {});
    }
    const QString appLink = QStringLiteral("tarvexa://invite/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
    const QString heading = teamName.isEmpty() ? QStringLiteral("You're invited to a Tarvexa team")
                                               : QStringLiteral("You're invited to join %1 on Tarvexa").arg(teamName.toHtmlEscaped());
    const QString nonce = http::randomToken(22);
    // One arg() call fills all four markers in a single pass, so a "%3" typed into a team name
    // stays text; chained calls would replace it with the link.
    const QString page =
        QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                       "<title>Team invitation – Tarvexa</title><style>%1</style></head><body><main>"
                       "<h1>%2</h1>"
                       "<p>Opening Tarvexa… Your browser may ask whether to open the program.</p>"
                       "<a class=\"open\" href=\"%3\">Open in Tarvexa</a>"
                       "<p><small>If Tarvexa does not open, install it first, then open this link again. "
                       "Sign in with the address the invitation was sent to.</small></p>"
                       "</main><script nonce=\"%4\">window.location.href = \"%3\";</script></body></html>")
            .arg(QLatin1String(kStyle), heading, appLink.toHtmlEscaped(), nonce);
    return withHeaders(http::html(page.toUtf8()), nonce);
}

} // namespace tarvexa::sandbox
