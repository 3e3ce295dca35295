#include "teams/invite_token.h"

#include "core/http_util.h"

#include <QRegularExpression>

namespace tarvexa::sandbox {

QString newInviteToken()
{
    return http::randomToken(32, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
}

bool isInviteToken(const QString &text)
{
    // Older or foreign tokens may be longer; none is shorter than 16 or holds other characters.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{16,128}$"));
    return pattern.match(text).hasMatch();
}

} // namespace tarvexa::sandbox
