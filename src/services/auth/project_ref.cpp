#include "services/auth/project_ref.h"

#include <QUrl>

namespace tarvexa {

QString projectRef(const QString &authServiceUrl)
{
    const QString host = QUrl(authServiceUrl).host();
    return host.section(u'.', 0, 0);
}

QString sessionStorageKey(const QString &authServiceUrl)
{
    return QStringLiteral("sb-%1-auth-token").arg(projectRef(authServiceUrl));
}

} // namespace tarvexa
