#include "fault_plan.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

constexpr int kMaxLatencyMs = 10 * 60 * 1000;

std::optional<FaultPlan::Kind> kindFromName(const QString &name)
{
    if (name == QLatin1String("status"))
        return FaultPlan::Kind::Status;
    if (name == QLatin1String("malformed"))
        return FaultPlan::Kind::Malformed;
    if (name == QLatin1String("drop"))
        return FaultPlan::Kind::Drop;
    if (name == QLatin1String("stall"))
        return FaultPlan::Kind::Stall;
    return std::nullopt;
}

bool validStatus(int status)
{
    return status >= 100 && status <= 599;
}

} // namespace

void FaultPlan::clear()
{
    m_latencyMs = 0;
    m_rules.clear();
}

std::optional<FaultPlan::Rule> FaultPlan::take(const QString &method, const QString &path)
{
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        Rule &rule = m_rules[i];
        if (!rule.method.isEmpty() && rule.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (!pathMatches(rule.path, path))
            continue;
        Rule hit = rule;
        if (rule.remaining > 0 && --rule.remaining == 0)
            m_rules.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

bool FaultPlan::pathMatches(const QString &pattern, const QString &path)
{
    // Glob with "*" only; iterative so long paths cannot blow the stack.
    qsizetype p = 0, s = 0, star = -1, mark = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            mark = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (star >= 0) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

QString FaultPlan::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Status: return QStringLiteral("status");
    case Kind::Malformed: return QStringLiteral("malformed");
    case Kind::Drop: return QStringLiteral("drop");
    case Kind::Stall: return QStringLiteral("stall");
    }
    return {};
}

QJsonObject FaultPlan::toJson() const
{
    QJsonArray rules;
    for (const Rule &rule : m_rules) {
        QJsonObject o{{"path", rule.path}, {"fault", kindName(rule.kind)}};
        if (!rule.method.isEmpty())
            o.insert("method", rule.method);
        if (rule.kind == Kind::Status) {
            o.insert("status", rule.status);
            if (!rule.detail.isEmpty())
                o.insert("detail", rule.detail);
        }
        if (rule.remaining >= 0)
            o.insert("count", rule.remaining);
        rules.append(o);
    }
    return {{"latency_ms", m_latencyMs}, {"rules", rules}};
}

std::optional<FaultPlan> FaultPlan::fromJson(const QJsonObject &json, QString *error)
{
    FaultPlan plan;
    const QJsonValue latency = json.value("latency_ms");
    if (!latency.isUndefined() && !latency.isNull()) {
        if (!latency.isDouble() || latency.toDouble() < 0 || latency.toDouble() > kMaxLatencyMs) {
            *error = QStringLiteral("latency_ms must be a number from 0 to %1").arg(kMaxLatencyMs);
            return std::nullopt;
        }
        plan.setLatencyMs(latency.toInt());
    }
    const QJsonValue rules = json.value("rules");
    if (!rules.isUndefined() && !rules.isNull() && !rules.isArray()) {
        *error = QStringLiteral("rules must be a list");
        return std::nullopt;
    }
    const QJsonArray list = rules.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("rules[%1]").arg(i);
        if (!list[i].isObject()) {
            *error = where + QStringLiteral(" must be an object");
            return std::nullopt;
        }
        const QJsonObject o = list[i].toObject();
        Rule rule;
        rule.path = o.value("path").toString();
        if (rule.path.isEmpty()) {
            *error = where + QStringLiteral(".path must be a non-empty text");
            return std::nullopt;
        }
        rule.method = o.value("method").toString();
        const auto kind = kindFromName(o.value("fault").toString());
        if (!kind) {
            *error = where + QStringLiteral(".fault must be status, malformed, drop or stall");
            return std::nullopt;
        }
        rule.kind = *kind;
        if (rule.kind == Kind::Status) {
            const QJsonValue status = o.value("status");
            if (!status.isDouble() || !validStatus(status.toInt())) {
                *error = where + QStringLiteral(".status must be an HTTP status");
                return std::nullopt;
            }
            rule.status = status.toInt();
            rule.detail = o.value("detail").toString();
        }
        const QJsonValue count = o.value("count");
        if (!count.isUndefined() && !count.isNull()) {
            if (!count.isDouble() || count.toInt() < 1) {
                *error = where + QStringLiteral(".count must be a positive number");
                return std::nullopt;
            }
            rule.remaining = count.toInt();
        }
        plan.addRule(rule);
    }
    return plan;
}

std::optional<FaultPlan::Rule> FaultPlan::parseStatusRule(const QString &ruleText, QString *error)
{
    const qsizetype eq = ruleText.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        *error = QStringLiteral("expected PATH=STATUS[:DETAIL], got \"%1\"").arg(ruleText);
        return std::nullopt;
    }
    Rule rule;
    rule.kind = Kind::Status;
    rule.path = ruleText.left(eq);
    QString rest = ruleText.mid(eq + 1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        rule.detail = rest.mid(colon + 1);
        rest = rest.left(colon);
    }
    bool ok = false;
    rule.status = rest.toInt(&ok);
    if (!ok || !validStatus(rule.status)) {
        *error = QStringLiteral("\"%1\" is not an HTTP status").arg(rest);
        return std::nullopt;
    }
    return rule;
}
