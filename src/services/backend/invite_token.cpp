/*
 * Checks a text against one pattern, built on the first call and then reused.
 */
#include "services/backend/invite_token.h"

#include <QRegularExpression>

namespace tarvexa {

bool isInviteToken(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{16,128}$"));
    return pattern.match(text).hasMatch();
}

} // namespace tarvexa
