#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Faults the backend injects so the console's failure paths can be seen:
// an added latency for every request, and per-path rules that delay the
// answer, answer with a chosen status or a scripted body, corrupt or pad
// the body, send it one byte at a time, drop the connection or never answer.
class FaultPlan
{
public:
    enum class Kind { Status, Malformed, Drop, Stall, Delay, Body, Size, Trickle };

    struct Rule
    {
        QString path;          // "*" matches any run of characters
        QString method;        // empty: any method
        Kind kind = Kind::Status;
        int status = 500;      // Status; Body (200 unless given)
        QString detail;        // Status only; empty: no body
        int delayMs = 0;       // any kind: a wait before the rest happens
        QByteArray body;       // Body: sent as it is
        QString bodyFile;      // Body: where it was read from; empty: given inline
        QByteArray contentType;  // Body: JSON, HTML or plain text by its bytes unless given
        qint64 bytes = 0;      // Size: the body's exact length
        int intervalMs = 0;    // Trickle: the pause before each byte of the body
        int remaining = -1;    // requests still to affect; -1: no limit
    };

    static constexpr int kMaxDelayMs = 10 * 60 * 1000;
    static constexpr qint64 kMaxBodyBytes = 64ll * 1024 * 1024;

    int latencyMs() const { return m_latencyMs; }
    void setLatencyMs(int ms) { m_latencyMs = qBound(0, ms, kMaxDelayMs); }

    const QList<Rule> &rules() const { return m_rules; }
    void addRule(const Rule &rule) { m_rules.append(rule); }
    void clear();

    // The first rule for this request, used up by one when it has a count.
    std::optional<Rule> take(const QString &method, const QString &path);

    QJsonObject toJson() const;
    // Replaces nothing on failure; *error names the offending entry.
    static std::optional<FaultPlan> fromJson(const QJsonObject &json, QString *error);

    // The command-line form of one rule of this kind: "PATH" for malformed,
    // drop and stall; "PATH=STATUS[:DETAIL]" for a status; "PATH=MS" for a
    // delay or a trickle; "PATH=[STATUS:]FILE" for a scripted body (read
    // now); "PATH=BYTES" for a body of that size.
    static std::optional<Rule> parseRule(Kind kind, const QString &text, QString *error);

    static bool pathMatches(const QString &pattern, const QString &path);
    static QString kindName(Kind kind);

private:
    int m_latencyMs = 0;
    QList<Rule> m_rules;
};
