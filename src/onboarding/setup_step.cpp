/*
 * Turns the backend's status object into plain flags and counts, then picks the setup step from
 * them. Neither function keeps state or has side effects: the log text is returned for the caller
 * to write.
 */
#include "onboarding/setup_step.h"

namespace tarvexa::onboarding {

namespace {

// Only a real JSON boolean counts; 1 or "true" gives the fallback.
bool flag(const QJsonObject &status, QLatin1String key, bool fallback)
{
    const QJsonValue value = status.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

qint64 count(const QJsonObject &status, QLatin1String key)
{
    const QJsonValue value = status.value(key);
    return value.isDouble() ? qint64(value.toDouble()) : 0;
}

} // namespace

SetupProgress SetupProgress::fromStatus(const QJsonObject &status)
{
    SetupProgress progress;
    progress.formComplete = flag(status, QLatin1String("onboarding_initial_form_complete"), false);
    progress.reviewComplete = flag(status, QLatin1String("onboarding_set_new_emails_complete"), false);
    progress.fetchComplete = flag(status, QLatin1String("initial_fetch_complete"), true);
    progress.fetchTotal = count(status, QLatin1String("initial_fetch_total"));
    progress.fetchProgress = count(status, QLatin1String("initial_fetch_progress"));
    return progress;
}

SetupDecision decideSetupStep(const SetupProgress &progress)
{
    // The form comes before everything else, even when the fetch is already complete.
    if (!progress.formComplete)
        return {SetupStep::Form, QStringLiteral("Onboarding step 1: showing initial form")};
    if (progress.fetchComplete) {
        if (progress.reviewComplete)
            return {SetupStep::Complete, {}};
        return {SetupStep::Review, QStringLiteral("Onboarding step 2: showing email picker")};
    }
    // Either count above 0 shows that the fetch has begun: 0 of 500 gives Syncing, while 0 of 0
    // falls through to the form.
    if (progress.fetchProgress > 0 || progress.fetchTotal > 0)
        return {SetupStep::Syncing, QStringLiteral("Initial fetch in progress, polling for updates...")};
    return {SetupStep::Form, QStringLiteral("Form complete but sync not started, showing form")};
}

} // namespace tarvexa::onboarding
