#pragma once

#include "core/sandbox_context.h"

#include <QHttpServerResponse>

class QHttpServerRequest;

namespace tarvexa::sandbox {

// GET /integrations: the caller's connected integrations (`id` the identifier, `name`, `status`,
// `activated_by`), wrapped in {"integrations": […]} or, after the control asks for it, as the
// bare list, the two shapes the backend has answered. POST /__sandbox/integrations adds one.
class IntegrationList : public SandboxModule
{
public:
    explicit IntegrationList(SandboxContext &context);
    void install(QHttpServer &server) override;

    // The integrations the demo user starts with.
    static void seed(SandboxContext &context, const QString &email);

private:
    QHttpServerResponse control(const QHttpServerRequest &request);

    SandboxContext &m_context;
    bool m_bareList = false;
};

} // namespace tarvexa::sandbox
