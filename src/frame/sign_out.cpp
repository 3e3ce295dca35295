/*
 * Ends the session through AccountSession and then navigates, even when the logout throws.
 */
#include "frame/sign_out.h"

#include "core/logging.h"
#include "frame/app_services.h"
#include "frame/router.h"
#include "services/auth/account_session.h"

namespace tarvexa {

QCoro::Task<void> signOutAndLeave(QPointer<AppServices> app, QString target)
{
    if (!app || !app->auth || !app->backend)
        co_return;
    try {
        AccountSession account(*app->auth, *app->backend);
        co_await account.logout();
    } catch (const std::exception &error) {
        qCWarning(lcFrame) << "Error signing out:" << error.what();
    }
    // The services may have been destroyed while logout() was awaited, so the pointer is checked
    // again before navigating.
    if (app && app->router)
        app->router->navigate(target);
}

void SignOutAction::run()
{
    signOutAndLeave(m_app);
}

} // namespace tarvexa
