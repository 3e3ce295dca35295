/*
 * Two stateless lookups from a stage name to what is drawn for it, comparing names exactly and
 * case-sensitively.
 */
#include "frame/sync_stage_style.h"

namespace tarvexa {

SyncStageStyle syncStageStyle(const QString &stage)
{
    if (stage == u"fetching")
        return {QStringLiteral("📥"), QStringLiteral("#3b82f6")};
    if (stage == u"storing")
        return {QStringLiteral("💾"), QStringLiteral("#a855f7")};
    if (stage == u"tagging")
        return {QStringLiteral("🏷️"), QStringLiteral("#eab308")};
    if (stage == u"suggesting")
        return {QStringLiteral("💡"), QStringLiteral("#22c55e")};
    if (stage == u"complete")
        return {QStringLiteral("✅"), QString()};
    // Any other name, the empty one included, gets this neutral icon and a blue bar.
    return {QStringLiteral("🔄"), QStringLiteral("#3b82f6")};
}

QStringList syncStepStates(const QString &stage)
{
    const qsizetype current = syncSteps().indexOf(stage);
    QStringList states;
    for (qsizetype i = 0; i < syncSteps().size(); ++i) {
        if (current < 0 || i > current)
            states << QStringLiteral("todo");
        else if (i == current)
            states << QStringLiteral("current");
        else
            states << QStringLiteral("done");
    }
    return states;
}

} // namespace tarvexa
