#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::onboarding {

// The first-run flags of the backend's status answer, with the defaults a missing field takes.
struct SetupProgress
{
    bool formComplete = false;
    bool reviewComplete = false;
    bool fetchComplete = true;
    qint64 fetchTotal = 0;
    qint64 fetchProgress = 0;

    static SetupProgress fromStatus(const QJsonObject &status);
};

// What the setup shows next for a status answer.
enum class SetupStep { Form, Syncing, Review, Complete };

struct SetupDecision
{
    SetupStep step = SetupStep::Form;
    QString logText;   // empty when nothing is logged
};

SetupDecision decideSetupStep(const SetupProgress &progress);

} // namespace tarvexa::onboarding
