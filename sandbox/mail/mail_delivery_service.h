#pragma once

#include "core/sandbox_context.h"

namespace tarvexa::sandbox {

// POST /__sandbox/deliver: mail arriving for a user, guarded like every control endpoint; and
// GET /mail-images/{name}.png, the web host that remote images in mail point at.
class MailDeliveryService : public SandboxModule
{
public:
    explicit MailDeliveryService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
