#include "dev_backend_command_line.h"

#include <QCommandLineParser>

namespace {

struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{"h", "help"}, "Show this help."};
    QCommandLineOption port{"port", "Port on 127.0.0.1 (0: any free port). Default 8787.", "N", "8787"};
    QCommandLineOption appKey{"app-key", "The application key requests must carry in \"x-app-key\". Required.", "KEY"};
    QCommandLineOption adminToken{"admin-token", "Token for /__admin/faults (default: random, printed).", "TOKEN"};
    QCommandLineOption demoPassword{"demo-password", "Password of the demo accounts (at least 8 characters).", "PASSWORD"};
    QCommandLineOption resetMinutes{"reset-token-minutes", "Lifetime of password reset tokens. Default 30.", "M", "30"};
    QCommandLineOption oracleSeconds{"oracle-step-seconds", "Time each oracle set-up step takes. Default 20.", "S", "20"};
    QCommandLineOption latency{"latency-ms", "Delay before every answer.", "MS", "0"};
    QCommandLineOption fail{"fail", "Answer PATH with STATUS (and {\"detail\": DETAIL}). Repeatable.", "PATH=STATUS[:DETAIL]"};
    QCommandLineOption malformed{"malformed", "Cut the JSON body of answers to PATH in half. Repeatable.", "PATH"};
    QCommandLineOption drop{"drop", "Close the connection of requests to PATH without an answer. Repeatable.", "PATH"};
    QCommandLineOption stall{"stall", "Never answer requests to PATH. Repeatable.", "PATH"};
    QCommandLineOption logRequests{"log-requests", "Print one line per request (method, path, status)."};

    Parser()
    {
        parser.setApplicationDescription(
            "Local stand-in for the Kelvora API with demo accounts and simulated hubs.\n"
            "Listens on 127.0.0.1 only; all state is in memory. PATH may use * as a wildcard.");
        parser.addOptions({help, port, appKey, adminToken, demoPassword, resetMinutes, oracleSeconds,
                           latency, fail, malformed, drop, stall, logRequests});
    }
};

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
    return p.parser.helpText();
}

std::optional<DevBackendCommandLine> DevBackendCommandLine::parse(const QStringList &arguments,
                                                                 QString *error)
{
    Parser p;
    if (!p.parser.parse(arguments)) {
        *error = p.parser.errorText();
        return std::nullopt;
    }
    DevBackendCommandLine result;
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
    result.port = quint16(*port);

    result.options.appKey = p.parser.value(p.appKey).trimmed();
    if (result.options.appKey.isEmpty()) {
        *error = QStringLiteral("--app-key is required: the key the console is built with");
        return std::nullopt;
    }
    result.options.adminToken = p.parser.value(p.adminToken).trimmed();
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
    const auto seconds = number(p.parser.value(p.oracleSeconds), 0, 24 * 3600);
    if (!seconds) {
        *error = QStringLiteral("--oracle-step-seconds must be a number from 0 to 86400");
        return std::nullopt;
    }
    result.options.oracleStepDelay = std::chrono::seconds(*seconds);

    FaultPlan &faults = result.options.faults;
    const auto latency = number(p.parser.value(p.latency), 0, 10 * 60 * 1000);
    if (!latency) {
        *error = QStringLiteral("--latency-ms must be a number from 0 to 600000");
        return std::nullopt;
    }
    faults.setLatencyMs(*latency);
    for (const QString &ruleText : p.parser.values(p.fail)) {
        const auto rule = FaultPlan::parseStatusRule(ruleText, error);
        if (!rule) {
            *error = QStringLiteral("--fail: ") + *error;
            return std::nullopt;
        }
        faults.addRule(*rule);
    }
    const std::pair<const QCommandLineOption *, FaultPlan::Kind> pathFaults[] = {
        {&p.malformed, FaultPlan::Kind::Malformed},
        {&p.drop, FaultPlan::Kind::Drop},
        {&p.stall, FaultPlan::Kind::Stall},
    };
    for (const auto &[option, kind] : pathFaults) {
        for (const QString &path : p.parser.values(*option)) {
            if (path.isEmpty()) {
                *error = QStringLiteral("--%1 needs a path").arg(option->names().first());
                return std::nullopt;
            }
            FaultPlan::Rule rule;
            rule.kind = kind;
            rule.path = path;
            faults.addRule(rule);
        }
    }
    result.logRequests = p.parser.isSet(p.logRequests);
    return result;
}
