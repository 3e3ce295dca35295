#pragma once

#include "services/backend/http_response.h"
#include "services/backend/service_error.h"

namespace tarvexa {

// Turns a failed auth-service answer into a ServiceError. Accepts the three body shapes the
// service uses: {"code":"…","message":"…"}, the legacy {"code":400,"error_code":"…","msg":"…"}
// and the OAuth form {"error":"…","error_description":"…"}; the code falls back to the
// x-sb-error-code header. A body that is no JSON object yields a message naming the status.
ServiceError authErrorFrom(const HttpResponse &response);

// Statuses the service uses for a passing fault (server trouble, gateway, rate limit): such a
// failure says nothing about whether the session is still valid.
bool isTransientStatus(int status);

} // namespace tarvexa
