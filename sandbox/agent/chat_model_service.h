#pragma once

#include "agent/thought_signature.h"
#include "core/sandbox_context.h"

#include <QHttpServerResponse>

class QHttpServerRequest;

namespace tarvexa::sandbox {

// The generative-language API's generateContent (v1beta), answered by a scripted model: the API
// key is checked (x-goog-api-key header or `key` query), the request is checked as the service
// checks it, and the answer has the service's shape (candidates with content parts, a thought
// signature on function calls, usage metadata, finish reason).
class ChatModelService : public SandboxModule
{
public:
    explicit ChatModelService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QHttpServerResponse generate(const QString &modelAndMethod, const QHttpServerRequest &request);

    SandboxContext &m_context;
    ThoughtSignature m_signatures;
};

} // namespace tarvexa::sandbox
