#pragma once

#include "core/sandbox_context.h"

namespace tarvexa::sandbox {

// POST /user-states/clear-buttons: the chat and the suggestion buttons take the answer buttons
// away once the user has answered; the focus stays until the agent moves it.
class UserStateService : public SandboxModule
{
public:
    explicit UserStateService(SandboxContext &context) : m_context(context) {}
    void install(QHttpServer &server) override;

private:
    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
