/*
 * Builds a Markdown text from whichever reasons the answer carries, skipping those that are empty,
 * and always ends with a general explanation. An answer without any details therefore still gives
 * a readable message.
 */
#include "chat/empty_answer_report.h"

#include "services/agent/model_answer.h"

namespace tarvexa::chat {

QString emptyAnswerReport(const agent::ModelAnswer &answer)
{
    QString report = QStringLiteral("⚠️ **Error: No response generated**\n");
    // STOP is the model's ordinary end and explains nothing, so it is left out.
    if (!answer.finishReason.isEmpty() && answer.finishReason != QLatin1String("STOP"))
        report += QStringLiteral("**Finish Reason:** %1\n").arg(answer.finishReason);
    if (!answer.safetyRatings.isEmpty()) {
        report += QStringLiteral("\n**Safety Ratings:**\n");
        for (const agent::SafetyRating &rating : answer.safetyRatings) {
            // Ratings are filtered one by one: of one LOW and one NEGLIGIBLE, only the LOW one is
            // listed.
            if (rating.probability != QLatin1String("NEGLIGIBLE"))
                report += QStringLiteral("- %1: %2\n").arg(rating.category, rating.probability);
        }
    }
    if (!answer.blockReason.isEmpty())
        report += QStringLiteral("\n**Block Reason:** %1\n").arg(answer.blockReason);
    report += QStringLiteral("\n*The model completed execution but did not return a text response. This may be due "
                             "to safety filters or an unexpected model behavior.*");
    return report;
}

} // namespace tarvexa::chat
