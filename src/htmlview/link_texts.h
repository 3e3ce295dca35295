#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace tarvexa {

// A link whose text names one host while it goes to another ("www.yourbank.example" leading
// to a stranger's server): a common sign of a mail that fishes for a password.
struct MisleadingLink
{
    QUrl target;
    QString shownHost;
};

// The host a link's text reads as, if it reads as an address or a host name; empty otherwise.
QString hostShownBy(const QString &linkText);

// The links of a mail whose text shows another host than the one they go to. Only the first
// megabytes are looked at: a link below them is far past what anybody reads before clicking.
QList<MisleadingLink> misleadingLinks(const QString &html);

// Whether the text's host is the target's, or a parent domain of it (a link reading
// "example.com" may go to "www.example.com").
bool sameSite(const QString &shownHost, const QString &targetHost);

} // namespace tarvexa
