// The backend's admin routes: the fault plan and the switches, changed
// while it runs. They are never delayed or faulted themselves.

#include "backend_switches.h"
#include "dev_backend.h"
#include "dev_backend_messages.h"
#include "secret_tools.h"

#include <QJsonArray>

// The path is checked before the token, so an unknown admin path gets 404 whatever token comes
// with it, while a known path with a missing or wrong token gets 401.
DevBackend::Response DevBackend::handleAdmin(const Request &request)
{
    const bool faults = request.path == adminFaultsPath();
    if (!faults && request.path != adminSwitchesPath())
        return Response::detail(404, QStringLiteral("not_found"));
    // Request keeps header names in lower case and looks them up exactly, so this name must stay
    // in lower case too.
    if (!SecretTools::constantTimeEquals(request.header("x-admin-token"), m_adminToken.toUtf8()))
        return Response::detail(401, QStringLiteral("admin_token_invalid"));
    return faults ? adminFaults(request) : adminSwitches(request);
}

DevBackend::Response DevBackend::adminFaults(const Request &request)
{
    if (request.method == QLatin1String("GET"))
        return Response::json(200, m_faults.toJson());
    if (request.method == QLatin1String("DELETE")) {
        m_faults.clear();
        return Response::json(200, m_faults.toJson());
    }
    // PUT and POST do the same thing: the body replaces the whole plan, latency included. Nothing
    // is merged, so a rule that should survive has to be sent again.
    if (request.method == QLatin1String("PUT") || request.method == QLatin1String("POST")) {
        QByteArray problem;
        const auto body = bodyObject(request.body, &problem);
        if (!body)
            return Response::invalid({"body"}, QString::fromLatin1(problem), "type_error.dict");
        QString error;
        const auto plan = FaultPlan::fromJson(*body, &error);
        if (!plan)
            return Response::detail(422, error);
        // Reached only once the whole body has parsed, so a 422 leaves the running plan as it was.
        // Rules that had used up part of their count start again from the count in the new body.
        m_faults = *plan;
        return Response::json(200, m_faults.toJson());
    }
    return Response::detail(405, QStringLiteral("method_not_allowed"));
}

// Each successful answer of adminSwitches is built here, after any change has been applied, so a
// caller sees the resulting state rather than an echo of its request.
QJsonObject DevBackend::switchesJson() const
{
    QJsonObject hubs;
    for (const auto &[id, hub] : m_hubs)
        hubs.insert(id, backend_switches::hubState(*hub));
    return {{"hubs", hubs}, {"faults", m_faults.toJson()}};
}

DevBackend::Response DevBackend::adminSwitches(const Request &request)
{
    if (request.method == QLatin1String("GET"))
        return Response::json(200, switchesJson());
    if (request.method == QLatin1String("DELETE")) {
        // Back to the demo as it starts, without the start's switches.
        addHubs();
        // This drops the latency and every rule, including those the backend was started with.
        m_faults.clear();
        return Response::json(200, switchesJson());
    }
    if (request.method != QLatin1String("POST") && request.method != QLatin1String("PUT")
        && request.method != QLatin1String("PATCH"))
        return Response::detail(405, QStringLiteral("method_not_allowed"));

    QByteArray problem;
    const auto body = bodyObject(request.body, &problem);
    if (!body)
        return Response::invalid({"body"}, QString::fromLatin1(problem), "type_error.dict");
    // Every value is checked before any applies, so a bad one changes nothing.
    QList<backend_switches::Change> changes;
    const QStringList ids = hubIds();
    // QJsonObject walks its keys in sorted order, so changes are collected and later applied in
    // that order, not in the order of the text sent.
    for (auto it = body->begin(); it != body->end(); ++it) {
        QStringList values;
        if (it.value().isString()) {
            values.append(it.value().toString());
        } else if (it.value().isArray()) {
            // A list sets the same switch once per element, in list order: two texts give two
            // changes. An empty list is accepted and gives none.
            for (const QJsonValue &v : it.value().toArray()) {
                if (!v.isString())
                    return Response::detail(422, it.key() + QStringLiteral(": values must be texts"));
                values.append(v.toString());
            }
        } else {
            return Response::detail(422, it.key() + QStringLiteral(": value must be a text or a list of texts"));
        }
        for (const QString &value : values) {
            QString error;
            auto change = backend_switches::parse(it.key(), value, ids, &error);
            if (!change)
                return Response::detail(422, error);
            changes.append(std::move(*change));
        }
    }
    // A change with applyToFaults set edits the fault plan; otherwise hubId must be a key of
    // m_hubs, because at() throws for an unknown one.
    for (const backend_switches::Change &change : changes) {
        if (change.applyToFaults)
            change.applyToFaults(m_faults);
        else
            change.applyToHub(*m_hubs.at(change.hubId));
    }
    return Response::json(200, switchesJson());
}
