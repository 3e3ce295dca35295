/*
 * Turns the argument list into an AppOptions value and builds the help and version texts, without
 * printing or exiting itself. A single description of the options is applied to a new parser for
 * reading and for help, so the two cannot drift apart. Reading stops at the first problem and
 * leaves it in the error field. When unknown options were the cause, their names are kept too, so
 * that mayHoldQtOptions can tell whether they all belong to Qt.
 */
#include "shell/app_options.h"

#include "core/app_identity.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace tarvexa {

namespace {

const QString kDoctor = QStringLiteral("doctor");
const QString kTools = QStringLiteral("tools");

// The options QGuiApplication reads (and removes) itself.
const QStringList kQtWindowOptions = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),          QStringLiteral("qmljsdebugger"),      QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),     QStringLiteral("qwindowtitle"),       QStringLiteral("reverse"),
    QStringLiteral("session"),         QStringLiteral("display"),            QStringLiteral("geometry"),
    QStringLiteral("style"),           QStringLiteral("name"),               QStringLiteral("title"),
    QStringLiteral("nograb"),          QStringLiteral("dograb"),             QStringLiteral("sync"),
};

// One description of the command line for reading it and for the help text.
void describe(QCommandLineParser &parser)
{
    // The multi-argument arg() fills the three places in one pass, so a percent sign inside the
    // name or version is not taken for a place marker.
    parser.setApplicationDescription(
        QStringLiteral("%1 %2: %3.\n\nWithout a command it opens the window. Settings come, later winning, from "
                       "the built-in defaults, ~/.config/tarvexa/tarvexa.conf, TARVEXA_* environment "
                       "variables and the file given with --config.")
            .arg(QLatin1String(identity::productName), QLatin1String(identity::version),
                 QLatin1String(identity::description)));
    // In this mode -platform is one option called "platform", not the letters p, l, a and so on.
    // The names reported as unknown can therefore be matched whole against kQtWindowOptions.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("config"),
                      QStringLiteral("Read settings from <file> after all other layers; the file must exist."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("demo-sign-in"),
                      QStringLiteral("Sign in as <email> at start, with the password read from standard input "
                                     "(the demo mailbox; a password never goes on the command line)."),
                      QStringLiteral("email")});
    parser.addOption({QStringLiteral("sign-in"),
                      QStringLiteral("With doctor or tools: sign in as <email> first, with the password read from "
                                     "standard input."),
                      QStringLiteral("email")});
    parser.addOption({QStringLiteral("trace-startup"),
                      QStringLiteral("Write one line per start-up milestone on stderr, in milliseconds since the "
                                     "program started (also TARVEXA_TRACE_STARTUP=1).")});
    // Positional descriptions serve the help text only: the parser accepts any word, and
    // parseAppOptions does the checking.
    parser.addPositionalArgument(kDoctor,
                                 QStringLiteral("Check the configured services (backend, auth settings, a table "
                                                "read, a realtime join), one line each, and exit; the exit "
                                                "status is non-zero when a check fails."),
                                 QStringLiteral("[doctor]"));
    parser.addPositionalArgument(kTools,
                                 QStringLiteral("Connect to the chat agent's tool service as the chat panel does and "
                                                "print the function declarations the model sees, as one JSON "
                                                "array; non-zero with one line on failure."),
                                 QStringLiteral("[tools]"));
    parser.addPositionalArgument(QStringLiteral("link"),
                                 QStringLiteral("A tarvexa: link to open, such as tarvexa://invite/TOKEN; a running "
                                                "window takes it over."),
                                 QStringLiteral("[tarvexa://…]"));
}

} // namespace

AppOptions parseAppOptions(const QStringList &arguments)
{
    AppOptions options;
    QCommandLineParser parser;
    describe(parser);
    // parse() reports a failure to the caller, where process() would print it and end the program.
    // A failure without unknown names, such as --config with no value, leaves unknownOptions
    // empty.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        options.unknownOptions = parser.unknownOptionNames();
        return options;
    }
    options.help = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
    options.version = parser.isSet(QStringLiteral("version"));
    // value() returns an empty string for an option that was not given, so empty means absent in
    // these three fields.
    options.configFile = parser.value(QStringLiteral("config"));
    options.demoSignIn = parser.value(QStringLiteral("demo-sign-in"));
    options.signIn = parser.value(QStringLiteral("sign-in"));
    options.traceStartup = parser.isSet(QStringLiteral("trace-startup"));
    const QStringList words = parser.positionalArguments();
    for (const QString &word : words) {
        // A desktop's URL handler passes any link it was given (tarvexa:, or mailto: for the
        // mail handler); the link router takes what it knows and refuses the rest.
        if (word.contains(u':')) {
            options.links << word;
            continue;
        }
        // Only one command is accepted. For "doctor tools" the second word fails because mode is
        // already "doctor", and the error reads "unknown argument tools".
        if ((word != kDoctor && word != kTools) || !options.mode.isEmpty()) {
            options.error = QStringLiteral("unknown argument %1").arg(word);
            return options;
        }
        options.mode = word;
    }
    // This has to wait until the loop has seen every word, because the command may follow the
    // option.
    if (!options.signIn.isEmpty() && options.mode.isEmpty())
        options.error = QStringLiteral("--sign-in goes with doctor or tools");
    return options;
}

bool AppOptions::mayHoldQtOptions() const
{
    // Without unknown names the arguments either were read or failed for a reason that removing
    // Qt's options cannot cure.
    if (unknownOptions.isEmpty())
        return false;
    // One foreign name is enough to refuse: "platform" alone gives true, "platform" together with
    // "bogus" gives false.
    for (const QString &name : unknownOptions) {
        if (!kQtWindowOptions.contains(name))
            return false;
    }
    return true;
}

QString appHelpText()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}

QString appVersionText()
{
    return QLatin1String(identity::productName) + u' ' + QLatin1String(identity::version);
}

} // namespace tarvexa
