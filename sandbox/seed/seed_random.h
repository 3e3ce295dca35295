#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tarvexa::sandbox {

// SplitMix64: tiny, fast, and identical on every platform and standard library (unlike the
// std:: distributions), so a seed gives the same mailbox everywhere.
class SeedRandom
{
public:
    explicit SeedRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform integer in [0, n).
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template<typename List>
    const auto &pick(const List &list) { return list.at(below(static_cast<int>(list.size()))); }

    QString hex(int length)
    {
        static const char digits[] = "0123456789abcdef";
        QString out;
        out.reserve(length);
        for (int i = 0; i < length; ++i)
            out.append(QLatin1Char(digits[next() & 15]));
        return out;
    }
    // A UUID v4 text drawn from this generator (deterministic ids for seeded rows).
    QString uuid()
    {
        QString h = hex(32);
        h[12] = QLatin1Char('4');
        h[16] = QLatin1Char("89ab"[next() & 3]);
        return h.left(8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) + QLatin1Char('-')
               + h.mid(16, 4) + QLatin1Char('-') + h.mid(20);
    }

    // FNV-1a of a text; a stable way to derive a per-user seed (qHash is salted per process).
    static std::uint64_t stableHash(const QString &text)
    {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (const QChar c : text) {
            h ^= c.unicode();
            h *= 0x100000001b3ULL;
        }
        return h;
    }

private:
    std::uint64_t m_state;
};

} // namespace tarvexa::sandbox
