#pragma once

#include "core/sandbox_context.h"

#include <QHttpServerResponse>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;

// The backend's finding endpoints: POST /emails/search (tags, senders and free text over the
// full-text index) and GET /emails/senders (suggestions by address or name). Both act for the
// token's user; a `user_id` the request names is not read.
class SearchService : public SandboxModule
{
public:
    explicit SearchService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QHttpServerResponse search(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse senders(const QHttpServerRequest &request, const BackendUser &user);

    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
