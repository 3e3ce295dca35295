/*
 * Turns the command line into a validated SandboxOptions, or into one error line and no value at
 * all. parse() walks the arguments once; its helper reads a value either from the text after "="
 * or from the next argument, so both spellings meet the same checks. The seed stays text here and
 * is interpreted later by seedIsCount() and seedCount(), which rely on parse() having refused bad
 * numbers.
 */
#include "sandbox_options.h"

#include "core/traffic_shaper.h"

namespace tarvexa::sandbox {

namespace {
constexpr int kMaxSeedCount = 1000000;
}

// Holds when the whole text converts to a decimal int: "150" does, "demo" and "empty" do not. The
// range is not looked at here, as parse() has already checked it.
bool SandboxOptions::seedIsCount() const
{
    bool ok = false;
    seed.toInt(&ok);
    return ok;
}

// Gives 0 for "demo" and "empty" too, because a failed conversion yields 0, so ask seedIsCount()
// first.
int SandboxOptions::seedCount() const
{
    return seed.toInt();
}

QString SandboxOptions::usage()
{
    return QStringLiteral(
        "usage: tarvexa-sandbox --data DIR [--port N] [--seed demo|empty|COUNT] [--latency MS] [--print-config]\n"
        "  --data DIR        data folder (created when missing); holds the SQLite file and secrets\n"
        "  --port N          TCP port on 127.0.0.1 (0 = any free port; default 0)\n"
        "  --seed S          demo (default): demo user with ~150 e-mails; empty: demo user, no mail;\n"
        "                    COUNT: demo user with COUNT e-mails (40% in \"new\")\n"
        "  --latency MS      hold every HTTP answer and WebSocket frame back MS milliseconds (default 0)\n"
        "  --print-config    print the JSON configuration line and exit\n");
}

std::optional<SandboxOptions> SandboxOptions::parse(const QStringList &arguments, QString *error)
{
    SandboxOptions options;
    bool haveData = false;
    auto fail = [error](const QString &message) -> std::optional<SandboxOptions> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    for (int i = 0; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        QString value;
        bool hasInlineValue = false;
        // The first "=" ends the option name, so "--data=/tmp/a=b" keeps "/tmp/a=b" as its value.
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            arg = arg.left(arg.indexOf(QLatin1Char('=')));
            hasInlineValue = true;
        }
        // Advancing i here makes the loop skip the consumed argument; otherwise it would be parsed
        // as an option of its own.
        auto takeValue = [&](QString *out) -> bool {
            if (hasInlineValue) {
                *out = value;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments.at(++i);
            return true;
        };

        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--print-config")) {
            if (hasInlineValue)
                return fail(QStringLiteral("--print-config takes no value"));
            options.printConfig = true;
        } else if (arg == QLatin1String("--data")) {
            // An inline "--data=" does count as a value, though an empty one, hence the second
            // test.
            if (!takeValue(&options.dataDir) || options.dataDir.isEmpty())
                return fail(QStringLiteral("--data needs a directory"));
            haveData = true;
        } else if (arg == QLatin1String("--port")) {
            QString text;
            if (!takeValue(&text))
                return fail(QStringLiteral("--port needs a number"));
            bool ok = false;
            // Converted as int and range-checked before the cast, since quint16 would turn 70000
            // into 4464.
            const int port = text.toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                return fail(QStringLiteral("invalid port \"%1\" (expected 0-65535)").arg(text));
            options.port = static_cast<quint16>(port);
        } else if (arg == QLatin1String("--latency")) {
            QString text;
            if (!takeValue(&text))
                return fail(QStringLiteral("--latency needs a number of milliseconds"));
            bool ok = false;
            const int ms = text.toInt(&ok);
            if (!ok || ms < 0 || ms > TrafficShaper::kMaxLatencyMs)
                return fail(QStringLiteral("invalid latency \"%1\" (expected 0-%2 ms)").arg(text).arg(TrafficShaper::kMaxLatencyMs));
            options.latencyMs = ms;
        } else if (arg == QLatin1String("--seed")) {
            QString text;
            if (!takeValue(&text))
                return fail(QStringLiteral("--seed needs demo, empty or a number of e-mails"));
            bool ok = false;
            const int count = text.toInt(&ok);
            if (text != QLatin1String("demo") && text != QLatin1String("empty") && !(ok && count >= 0 && count <= kMaxSeedCount))
                return fail(QStringLiteral("invalid seed \"%1\" (expected demo, empty or 0-%2)").arg(text).arg(kMaxSeedCount));
            options.seed = text;
        } else {
            // Quotes the argument as typed; arg may have lost its "=value" part by now.
            return fail(QStringLiteral("unknown option \"%1\"").arg(arguments.at(i)));
        }
    }
    // Checked after the loop so that options may come in any order, and waived for --help.
    if (!haveData && !options.help)
        return fail(QStringLiteral("missing required option --data DIR"));
    return options;
}

} // namespace tarvexa::sandbox
