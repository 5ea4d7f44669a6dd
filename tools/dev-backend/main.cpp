/*
 * Starts the development backend from its command line, prints what a person or script needs to
 * use it, then hands control to the Qt event loop. The order of output matters: normal start-up
 * prints the port first, then the accounts, the admin token and any faults. Backend signals are
 * connected after that and print reset links and, on request, a log of traffic while the loop
 * runs.
 */
#include "dev_backend.h"
#include "dev_backend_command_line.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

// Flushes after each line because piped output is normally buffered, and a script waiting for the
// port would otherwise see nothing.
void say(const QString &line, FILE *stream = stdout)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvora-dev-backend"));

    QString error;
    const auto commandLine = DevBackendCommandLine::parse(app.arguments(), &error);
    // Exit code 2 means a bad command line, 1 a failure to listen. Errors go to stderr, so a
    // script never reads one as the port.
    if (!commandLine) {
        say(QStringLiteral("kelvora-dev-backend: ") + error, stderr);
        say(QStringLiteral("Try --help."), stderr);
        return 2;
    }
    if (commandLine->helpRequested) {
        say(DevBackendCommandLine::helpText());
        return 0;
    }

    DevBackend backend(commandLine->options);
    const quint16 port = backend.listen(commandLine->port);
    // A returned 0 means failure, whereas a requested 0 asks for a free port; the number printed
    // below is the returned one.
    if (port == 0) {
        say(QStringLiteral("kelvora-dev-backend: cannot listen on 127.0.0.1:%1").arg(commandLine->port),
            stderr);
        return 1;
    }

    // The first line is the port alone, for scripts and tests that start
    // the backend with --port 0.
    say(QString::number(port));
    say(QStringLiteral("Kelvora dev backend on %1 (loopback only, all state in memory)")
            .arg(backend.baseUrl().toString()));
    say(QStringLiteral("Demo accounts:"));
    for (const DevBackend::DemoAccount &account : backend.demoAccounts()) {
        QStringList hubs;
        for (const QString &hub : account.devices) {
            // Quotes a hub id that contains spaces, so it can be told apart in the comma-separated
            // list.
            const QString shown = hub.contains(QLatin1Char(' ')) ? QLatin1Char('"') + hub + QLatin1Char('"') : hub;
            hubs.append(hub == account.defaultDeviceId ? shown + QStringLiteral(" (default)") : shown);
        }
        say(QStringLiteral("  %1  password: %2  hubs: %3")
                .arg(account.email, account.password,
                     hubs.isEmpty() ? QStringLiteral("none") : hubs.join(QStringLiteral(", "))));
    }
    say(QStringLiteral("Admin token for %1 and %2 (header x-admin-token): %3")
            .arg(DevBackend::adminFaultsPath(), DevBackend::adminSwitchesPath(), backend.adminToken()));
    const QJsonObject faults = backend.faults().toJson();
    // Printed only when there is a delay or at least one rule.
    if (faults.value("latency_ms").toInt() > 0 || !faults.value("rules").toArray().isEmpty())
        say(QStringLiteral("Faults: ")
            + QString::fromUtf8(QJsonDocument(faults).toJson(QJsonDocument::Compact)));
    say(QStringLiteral("Password reset e-mails are printed here."));

    QObject::connect(&backend, &DevBackend::resetLinkIssued,
                     [](const QString &email, const QString &link, const QDateTime &expiresAt) {
                         say(QStringLiteral("[e-mail to %1] Reset your Kelvora password: %2 (valid until %3)")
                                 .arg(email, link, expiresAt.toLocalTime().toString(Qt::ISODate)));
                     });
    if (commandLine->logRequests) {
        // Arrivals too, so a reader can tell how many requests are open at once.
        QObject::connect(&backend, &DevBackend::requestArrived, [](const QString &method, const QString &path) {
            say(QStringLiteral("%1 %2 <- arrived").arg(method, path));
        });
        QObject::connect(&backend, &DevBackend::requestHandled,
                         [](const QString &method, const QString &path, int status) {
                             // The status doubles as an outcome: 0 is a dropped request and a
                             // negative number a stalled one, such as -1; others are printed as
                             // they are.
                             const QString outcome = status == 0    ? QStringLiteral("dropped")
                                                     : status < 0 ? QStringLiteral("stalled")
                                                                  : QString::number(status);
                             say(QStringLiteral("%1 %2 -> %3").arg(method, path, outcome));
                         });
    }
    return app.exec();
}
