#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Faults the backend injects so the console's failure paths can be seen:
// an added latency for every request, and per-path rules that answer with
// a chosen status, corrupt the body, drop the connection or never answer.
class FaultPlan
{
public:
    enum class Kind { Status, Malformed, Drop, Stall };

    struct Rule
    {
        QString path;          // "*" matches any run of characters
        QString method;        // empty: any method
        Kind kind = Kind::Status;
        int status = 500;      // Kind::Status only
        QString detail;        // Kind::Status only; empty: no body
        int remaining = -1;    // requests still to affect; -1: no limit
    };

    int latencyMs() const { return m_latencyMs; }
    void setLatencyMs(int ms) { m_latencyMs = qMax(0, ms); }

    const QList<Rule> &rules() const { return m_rules; }
    void addRule(const Rule &rule) { m_rules.append(rule); }
    void clear();

    // The first rule for this request, used up by one when it has a count.
    std::optional<Rule> take(const QString &method, const QString &path);

    QJsonObject toJson() const;
    // Replaces nothing on failure; *error names the offending entry.
    static std::optional<FaultPlan> fromJson(const QJsonObject &json, QString *error);

    // Command-line forms: "PATH=STATUS" or "PATH=STATUS:DETAIL" for a status.
    static std::optional<Rule> parseStatusRule(const QString &ruleText, QString *error);

    static bool pathMatches(const QString &pattern, const QString &path);
    static QString kindName(Kind kind);

private:
    int m_latencyMs = 0;
    QList<Rule> m_rules;
};
