/*
 * Turns the program's arguments into the options a DevBackend starts with, and prints the matching
 * help. Both entry points build their own Parser, which declares the fixed options and adds one
 * more for each entry of the shared switch table, so a new table entry shows up in parsing and
 * help alike. Parsing stops at the first problem, with a message in *error and no result. Fault
 * switches end up in the fault plan straight away, while hub switches travel on as text.
 */
#include "dev_backend_command_line.h"

#include "backend_switches.h"
#include "demo_data.h"

#include <QCommandLineParser>

#include <vector>

namespace {

// The options are members because parse() reads values back through the same objects that were
// registered. They have default initialisers, so they exist before the constructor body adds them
// to the parser.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{"h", "help"}, "Show this help."};
    QCommandLineOption port{"port", "Port on 127.0.0.1 (0: any free port). Default 8787.", "N", "8787"};
    QCommandLineOption appKey{"app-key", "The application key requests must carry in \"x-app-key\". Required.", "KEY"};
    QCommandLineOption adminToken{
        "admin-token", "Token for /__admin/faults and /__admin/switches (default: random, printed).", "TOKEN"};
    QCommandLineOption demoPassword{"demo-password", "Password of the demo accounts (at least 8 characters).",
                                    "PASSWORD"};
    QCommandLineOption resetMinutes{"reset-token-minutes", "Lifetime of password reset tokens. Default 30.", "M", "30"};
    QCommandLineOption oracleSeconds{"oracle-step-seconds", "Time each oracle set-up step takes. Default 20.", "S",
                                     "20"};
    QCommandLineOption logRequests{"log-requests", "Print one line per request (method, path, status)."};
    // One per entry of the switch table, in its order.
    std::vector<QCommandLineOption> switches;

    Parser()
    {
        QStringList hubs;
        // An id with a space is shown in quotes, since a shell would otherwise split it into two
        // arguments.
        for (const QString &id : demo_data::hubIds())
            hubs.append(id.contains(QLatin1Char(' ')) ? QLatin1Char('"') + id + QLatin1Char('"') : id);
        parser.setApplicationDescription(
            QStringLiteral("Local stand-in for the Kelvora API with demo accounts and simulated hubs.\n"
                           "Listens on 127.0.0.1 only; all state is in memory. PATH may use * as a wildcard;\n"
                           "HUB is a hub id as the API names it (%1).")
                .arg(hubs.join(QStringLiteral(", "))));
        parser.addOptions({help, port, appKey, adminToken, demoPassword, resetMinutes, oracleSeconds, logRequests});
        for (const backend_switches::Definition &definition : backend_switches::all()) {
            // Listed by helpText(), which has room for their long value forms.
            switches.emplace_back(definition.name, definition.help, definition.syntax);
            switches.back().setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(switches.back());
        }
    }
};

// Returns nothing for text that is not an integer, that overflows an int or that lies outside min
// to max, both ends included. For a port, "65535" passes and "65536" does not.
std::optional<int> number(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

QString DevBackendCommandLine::helpText()
{
    Parser p;
    QString text = p.parser.helpText();
    text += QStringLiteral("\nSwitches (each may be repeated):\n");
    for (const backend_switches::Definition &definition : backend_switches::all()) {
        // The four texts go into a single arg() call, which fills all places at once, so a percent
        // sign inside a definition's help is not taken for a place marker.
        text += QStringLiteral("  --%1 %2\n      %3\n      Example: --%1 %4\n")
                    .arg(definition.name, definition.syntax, definition.help, definition.example);
    }
    text += QStringLiteral(
        "\nWhile it runs, POST the same switches as JSON to /__admin/switches, for example\n"
        "  curl -X POST -H 'x-admin-token: TOKEN' -d '{\"hub-status\": \"KV-HUB-0001=offline\"}' \\\n"
        "       http://127.0.0.1:8787/__admin/switches\n"
        "(a list of texts sets a switch several times). GET shows every hub's switches and the\n"
        "faults; DELETE puts the demo back as it starts. /__admin/faults takes the whole fault\n"
        "plan as JSON: {\"latency_ms\": MS, \"rules\": [{\"path\", \"fault\", ...}]}.\n");
    return text;
}

std::optional<DevBackendCommandLine> DevBackendCommandLine::parse(const QStringList &arguments,
                                                                 QString *error)
{
    Parser p;
    // Unlike process(), parse() does not print or exit on a bad option, so the caller decides what
    // happens with the error text.
    if (!p.parser.parse(arguments)) {
        *error = p.parser.errorText();
        return std::nullopt;
    }
    DevBackendCommandLine result;
    // Help is answered before the required key is checked, so --help works alone. The result then
    // holds only defaults apart from helpRequested and must not be used to start a backend.
    if (p.parser.isSet(p.help)) {
        result.helpRequested = true;
        return result;
    }
    if (!p.parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(p.parser.positionalArguments().first());
        return std::nullopt;
    }

    const auto port = number(p.parser.value(p.port), 0, 65535);
    if (!port) {
        *error = QStringLiteral("--port must be a number from 0 to 65535");
        return std::nullopt;
    }
    // The range check above keeps the value within 16 bits, so the cast cannot cut it.
    result.port = quint16(*port);

    // Trimming makes a key of nothing but spaces count as missing.
    result.options.appKey = p.parser.value(p.appKey).trimmed();
    if (result.options.appKey.isEmpty()) {
        *error = QStringLiteral("--app-key is required: the key the console is built with");
        return std::nullopt;
    }
    // Without the flag this is empty, which Options takes as a request for a random token.
    result.options.adminToken = p.parser.value(p.adminToken).trimmed();
    // Read only when given, so that the default password in Options stays in place otherwise. It
    // is not trimmed: spaces at the ends belong to the password and count towards the eight
    // characters.
    if (p.parser.isSet(p.demoPassword)) {
        result.options.demoPassword = p.parser.value(p.demoPassword);
        if (result.options.demoPassword.size() < 8) {
            *error = QStringLiteral("--demo-password needs at least 8 characters");
            return std::nullopt;
        }
    }
    const auto minutes = number(p.parser.value(p.resetMinutes), 1, 24 * 60);
    if (!minutes) {
        *error = QStringLiteral("--reset-token-minutes must be a number from 1 to 1440");
        return std::nullopt;
    }
    result.options.resetTokenLifetime = std::chrono::minutes(*minutes);
    // Zero is accepted here, unlike for the reset tokens, and gives oracle steps no delay.
    const auto seconds = number(p.parser.value(p.oracleSeconds), 0, 24 * 3600);
    if (!seconds) {
        *error = QStringLiteral("--oracle-step-seconds must be a number from 0 to 86400");
        return std::nullopt;
    }
    result.options.oracleStepDelay = std::chrono::seconds(*seconds);

    // Faults are built now; hub switches are checked now and set when the
    // backend has its hubs.
    const QStringList hubIds = demo_data::hubIds();
    // The outer loop follows the switch table and the inner one the command line. Values of one
    // switch therefore keep the order they were typed in, but different switches are handled in
    // table order.
    for (const QCommandLineOption &option : p.switches) {
        const QString name = option.names().first();
        for (const QString &value : p.parser.values(option)) {
            const auto change = backend_switches::parse(name, value, hubIds, error);
            if (!change) {
                *error = QStringLiteral("--") + *error;
                return std::nullopt;
            }
            if (change->applyToFaults)
                change->applyToFaults(result.options.faults);
            else
                result.options.hubSwitches.append({name, value});
        }
    }
    result.logRequests = p.parser.isSet(p.logRequests);
    return result;
}
