#pragma once

#include "core/sandbox_context.h"

namespace tarvexa::sandbox {

// The backend's usage accounting: POST /usage/track keeps a record of a model call, and
// GET /usage/monthly and /usage/daily report the caller's records per month and per day.
class UsageService : public SandboxModule
{
public:
    explicit UsageService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
