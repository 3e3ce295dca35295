#pragma once

#include <QString>

namespace tarvexa::agent {
struct ModelAnswer;
}

namespace tarvexa::chat {

// What the conversation shows when the model ended a turn without any text: why, as far as
// the answer tells (finish reason, safety ratings above negligible, a block reason).
QString emptyAnswerReport(const agent::ModelAnswer &answer);

} // namespace tarvexa::chat
