/*
 * Registers one authenticated POST route that passes the caller's e-mail address, used as the user
 * id, to user_focus and confirms with a success object.
 */
#include "agent/user_state_service.h"

#include "agent/user_focus.h"
#include "backend/backend_request.h"
#include "core/http_util.h"

#include <QHttpServer>
#include <QHttpServerRequest>

namespace tarvexa::sandbox {

void UserStateService::install(QHttpServer &server)
{
    // The handler captures this, so the service must live as long as the server can call it.
    server.route(QStringLiteral("/user-states/clear-buttons"), QHttpServerRequest::Method::Post,
                 authenticated(m_context, [this](const QHttpServerRequest &, const BackendUser &user) {
                     user_focus::clearButtons(m_context, user.email);
                     return http::json(QJsonObject{{QStringLiteral("success"), true}});
                 }));
}

} // namespace tarvexa::sandbox
