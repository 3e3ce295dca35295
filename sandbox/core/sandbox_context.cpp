/*
 * Writes the sandbox's switches as JSON and changes them from a JSON patch. apply() makes two
 * passes, first checking each key of the patch and then assigning, so a refused patch leaves the
 * switches as they were. The key names are spelled out in toJson and in both passes, and a new
 * switch has to be added to all three.
 */
#include "core/sandbox_context.h"

namespace tarvexa::sandbox {

QJsonObject SandboxSwitches::toJson() const
{
    return QJsonObject{
        {QStringLiteral("require_email_confirmation"), requireEmailConfirmation},
        {QStringLiteral("access_token_lifetime_seconds"), accessTokenLifetimeSeconds},
        {QStringLiteral("oauth_omit_email"), oauthOmitEmail},
        {QStringLiteral("refresh_token_reuse_interval_seconds"), refreshTokenReuseIntervalSeconds},
        {QStringLiteral("realtime_faults"), realtimeFaults},
        {QStringLiteral("max_rows"), maxRows},
    };
}

bool SandboxSwitches::apply(const QJsonObject &patch, QString *error)
{
    // Validate everything first so that a bad request changes nothing.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const QString &key = it.key();
        const QJsonValue &v = it.value();
        // Stays false unless the value fits its key. Numbers must be whole: toInteger() gives 0
        // for 2.5, which differs from 2.5 and is refused, while 3600 passes. The token lifetime
        // starts at 1, the other two numbers at 0.
        bool ok = false;
        if (key == QLatin1String("require_email_confirmation") || key == QLatin1String("oauth_omit_email"))
            ok = v.isBool();
        else if (key == QLatin1String("access_token_lifetime_seconds"))
            ok = v.isDouble() && v.toDouble() >= 1 && v.toDouble() == double(v.toInteger());
        else if (key == QLatin1String("refresh_token_reuse_interval_seconds") || key == QLatin1String("max_rows"))
            ok = v.isDouble() && v.toDouble() >= 0 && v.toDouble() == double(v.toInteger());
        else if (key == QLatin1String("realtime_faults"))
            ok = v.isObject();
        else {
            // One unknown key refuses the whole patch, so a misspelled name does not go unnoticed.
            // `error` may be null.
            if (error)
                *error = QStringLiteral("unknown setting \"%1\"").arg(key);
            return false;
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("setting \"%1\" has the wrong type or range").arg(key);
            return false;
        }
    }
    // Absent keys keep their current value, so {"max_rows": 5} changes nothing else. Types were
    // checked above, so the conversions do not fall back to defaults.
    if (patch.contains(QLatin1String("require_email_confirmation")))
        requireEmailConfirmation = patch.value(QLatin1String("require_email_confirmation")).toBool();
    if (patch.contains(QLatin1String("oauth_omit_email")))
        oauthOmitEmail = patch.value(QLatin1String("oauth_omit_email")).toBool();
    if (patch.contains(QLatin1String("access_token_lifetime_seconds")))
        accessTokenLifetimeSeconds = patch.value(QLatin1String("access_token_lifetime_seconds")).toInteger();
    if (patch.contains(QLatin1String("refresh_token_reuse_interval_seconds")))
        refreshTokenReuseIntervalSeconds = patch.value(QLatin1String("refresh_token_reuse_interval_seconds")).toInteger();
    if (patch.contains(QLatin1String("max_rows")))
        maxRows = patch.value(QLatin1String("max_rows")).toInteger();
    // The object is replaced as a whole, not merged: entries missing from the new one are gone,
    // and {} empties it.
    if (patch.contains(QLatin1String("realtime_faults")))
        realtimeFaults = patch.value(QLatin1String("realtime_faults")).toObject();
    return true;
}

} // namespace tarvexa::sandbox
