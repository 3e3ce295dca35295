#pragma once

#include <QByteArray>

namespace tarvexa::sandbox {

// The `Prefer` request header (values may be split over several comma-separated items).
struct Preferences
{
    enum class Return { Minimal, Representation, HeadersOnly };
    enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };

    Return returning = Return::Minimal;
    Resolution resolution = Resolution::None;
    bool countExact = false;        // exact, planned and estimated all count exactly here
    bool missingDefault = false;
    bool rollback = false;

    // The honoured preferences as PostgREST echoes them in `Preference-Applied`.
    QByteArray applied() const;

    static Preferences parse(const QByteArray &header);
};

} // namespace tarvexa::sandbox
