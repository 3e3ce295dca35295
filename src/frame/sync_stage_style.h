#pragma once

#include <QString>
#include <QStringList>

namespace tarvexa {

// How the sync panel draws a stage: its icon and the colour of its bar.
struct SyncStageStyle
{
    QString icon;
    QString barColor;   // empty: no bar
};

SyncStageStyle syncStageStyle(const QString &stage);

// The four steps of a sync in order, each "done", "current" or "todo" relative to stage.
QStringList syncStepStates(const QString &stage);

inline const QStringList &syncSteps()
{
    static const QStringList steps = {QStringLiteral("fetching"), QStringLiteral("storing"),
                                      QStringLiteral("tagging"), QStringLiteral("suggesting")};
    return steps;
}

} // namespace tarvexa
