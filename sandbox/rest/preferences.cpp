/*
 * Turns a Prefer header into a set of flags and turns the flags back into the text of the echo.
 * Parsing starts from the defaults and lets each recognised item overwrite one field, so unknown
 * items have no effect. The echo is built from the fields alone, so it shows what was understood
 * and not the client's wording.
 */
#include "rest/preferences.h"

#include <QList>

namespace tarvexa::sandbox {

QByteArray Preferences::applied() const
{
    QList<QByteArray> items;
    if (resolution == Resolution::MergeDuplicates)
        items.append("resolution=merge-duplicates");
    else if (resolution == Resolution::IgnoreDuplicates)
        items.append("resolution=ignore-duplicates");
    // Minimal is the default and leaves no trace of whether it was asked for, so it is not echoed.
    if (returning == Return::Representation)
        items.append("return=representation");
    else if (returning == Return::HeadersOnly)
        items.append("return=headers-only");
    if (countExact)
        items.append("count=exact");
    if (missingDefault)
        items.append("missing=default");
    if (rollback)
        items.append("tx=rollback");
    return items.join(", ");
}

Preferences Preferences::parse(const QByteArray &header)
{
    Preferences preferences;
    for (const QByteArray &raw : header.split(',')) {
        // Repeated items overwrite, so the last one wins: `Return=Minimal, return=representation`
        // yields Representation.
        const QByteArray item = raw.trimmed().toLower();
        if (item == "return=representation")
            preferences.returning = Return::Representation;
        else if (item == "return=headers-only")
            preferences.returning = Return::HeadersOnly;
        else if (item == "return=minimal")
            preferences.returning = Return::Minimal;
        else if (item == "resolution=merge-duplicates")
            preferences.resolution = Resolution::MergeDuplicates;
        else if (item == "resolution=ignore-duplicates")
            preferences.resolution = Resolution::IgnoreDuplicates;
        else if (item == "count=exact" || item == "count=planned" || item == "count=estimated")
            preferences.countExact = true;
        else if (item == "missing=default")
            preferences.missingDefault = true;
        else if (item == "tx=rollback")
            preferences.rollback = true;
    }
    return preferences;
}

} // namespace tarvexa::sandbox
