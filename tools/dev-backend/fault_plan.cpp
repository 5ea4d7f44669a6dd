/*
 * Holds the faults the backend should inject: one general latency and an ordered list of rules
 * matched by method and path. A whole plan comes from JSON through fromJson, and a single rule
 * from PATH=VALUE text through parseRule; both use the same number, status and file checks, so the
 * limits agree. For a request, take hands out the first matching rule and uses up its count, which
 * makes both list order and the number of calls matter. The rules are only described here, and
 * carrying them out is left to the caller.
 */
#include "fault_plan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

namespace {

// Upper limit for a trickle rule's interval, one minute, applied to JSON and text input alike.
constexpr int kMaxIntervalMs = 60 * 1000;

struct KindName
{
    FaultPlan::Kind kind;
    const char *name;
};

// Read in both directions, by kindFromName and by kindName. A kind left out here could not be
// named in JSON and would be reported with an empty name.
const KindName kKindNames[] = {
    {FaultPlan::Kind::Status, "status"},   {FaultPlan::Kind::Malformed, "malformed"},
    {FaultPlan::Kind::Drop, "drop"},       {FaultPlan::Kind::Stall, "stall"},
    {FaultPlan::Kind::Delay, "delay"},     {FaultPlan::Kind::Body, "body"},
    {FaultPlan::Kind::Size, "size"},       {FaultPlan::Kind::Trickle, "trickle"},
};

// The match is exact and case-sensitive, so "Drop" is refused although "drop" is known.
std::optional<FaultPlan::Kind> kindFromName(const QString &name)
{
    for (const KindName &k : kKindNames) {
        if (name == QLatin1String(k.name))
            return k.kind;
    }
    return std::nullopt;
}

bool validStatus(int status)
{
    return status >= 100 && status <= 599;
}

// A whole number from min to max, given as a JSON number or as text.
std::optional<qint64> wholeNumber(const QJsonValue &v, qint64 min, qint64 max)
{
    qint64 n = 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The round trip through an integer detects fractions: 1.5 becomes 1, which differs from
        // 1.5 and is refused, while 250.0 comes back unchanged.
        if (d != double(qint64(d)))
            return std::nullopt;
        n = qint64(d);
    } else if (v.isString()) {
        bool ok = false;
        // Spaces around the digits are allowed, but empty text fails the conversion and gives no
        // number.
        n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<QByteArray> readBodyFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"%1\": %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    // The size is checked before reading, so a file that is too large is not loaded into memory. A
    // file of exactly the limit is accepted.
    if (file.size() > FaultPlan::kMaxBodyBytes) {
        *error = QStringLiteral("\"%1\" is larger than %2 bytes").arg(fileName).arg(FaultPlan::kMaxBodyBytes);
        return std::nullopt;
    }
    return file.readAll();
}

// What a server would declare for these bytes.
QByteArray guessContentType(const QByteArray &body)
{
    QJsonParseError error;
    // Only the parse error matters here and the document is dropped. Empty bytes are not valid
    // JSON and end up as text/plain below.
    QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError)
        return "application/json";
    return body.trimmed().startsWith('<') ? "text/html" : "text/plain";
}

} // namespace

void FaultPlan::clear()
{
    m_latencyMs = 0;
    m_rules.clear();
}

// Finds the first rule that fits and returns a copy of it, or nothing. Each call that finds a
// counted rule spends one use, so call it once per request. An earlier broad rule hides later
// narrower ones until its count runs out.
std::optional<FaultPlan::Rule> FaultPlan::take(const QString &method, const QString &path)
{
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        Rule &rule = m_rules[i];
        // A rule without a method fits every method; otherwise letter case is ignored.
        if (!rule.method.isEmpty() && rule.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (!pathMatches(rule.path, path))
            continue;
        // Copied before the count changes, because removeAt below would leave the reference
        // dangling.
        Rule hit = rule;
        // With remaining at 2, the first hit lowers it to 1 and the second to 0, which removes the
        // rule. A negative value is never lowered and means no limit.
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
    // On a mismatch the latest star swallows one more character and matching resumes behind it.
    // For "/a*c" and "/abcc", mark starts at 2, where "b" is no "c"; at 3 the "c" fits but a
    // character is left over; at 4 the last "c" fits and both texts end. A star also spans
    // slashes, and other characters must match exactly, letter case included.
    while (s < path.size()) {
        // The star is tested before plain equality, so a "*" in the pattern stays a wildcard even
        // where the path has that character itself.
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
    // The path is used up, so only stars, which can stand for nothing, may remain: "/x*" matches
    // "/x", but "/x*y" does not.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

QString FaultPlan::kindName(Kind kind)
{
    for (const KindName &k : kKindNames) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return {};
}

// Writes the fields that matter for each kind and leaves out unset optional ones. The result is a
// report, not a full copy: a body rule made from inline text shows only its size, so fromJson
// would refuse it for having neither "file" nor "text".
QJsonObject FaultPlan::toJson() const
{
    QJsonArray rules;
    for (const Rule &rule : m_rules) {
        QJsonObject o{{"path", rule.path}, {"fault", kindName(rule.kind)}};
        if (!rule.method.isEmpty())
            o.insert("method", rule.method);
        if (rule.delayMs > 0)
            o.insert("delay_ms", rule.delayMs);
        switch (rule.kind) {
        case Kind::Status:
            o.insert("status", rule.status);
            if (!rule.detail.isEmpty())
                o.insert("detail", rule.detail);
            break;
        case Kind::Body:
            o.insert("status", rule.status);
            o.insert("content_type", QString::fromLatin1(rule.contentType));
            o.insert("bytes", rule.body.size());
            if (!rule.bodyFile.isEmpty())
                o.insert("file", rule.bodyFile);
            break;
        case Kind::Size:
            o.insert("bytes", rule.bytes);
            break;
        case Kind::Trickle:
            o.insert("interval_ms", rule.intervalMs);
            break;
        default:
            break;
        }
        // This is the number of uses left, not the number first asked for. A rule without a limit
        // has no "count" at all.
        if (rule.remaining >= 0)
            o.insert("count", rule.remaining);
        rules.append(o);
    }
    return {{"latency_ms", m_latencyMs}, {"rules", rules}};
}

// Builds a separate plan and returns it only if every part is valid, so the caller never gets half
// a plan. Messages name the failing place, such as "rules[2].path". Missing or null "latency_ms"
// and "rules" are allowed, and keys it does not know are ignored.
std::optional<FaultPlan> FaultPlan::fromJson(const QJsonObject &json, QString *error)
{
    FaultPlan plan;
    const QJsonValue latency = json.value("latency_ms");
    if (!latency.isUndefined() && !latency.isNull()) {
        const auto ms = wholeNumber(latency, 0, kMaxDelayMs);
        // wholeNumber also takes digits in a text, so the type is tested as well to keep "250" in
        // quotes out of the JSON form.
        if (!ms || !latency.isDouble()) {
            *error = QStringLiteral("latency_ms must be a number from 0 to %1").arg(kMaxDelayMs);
            return std::nullopt;
        }
        plan.setLatencyMs(int(*ms));
    }
    const QJsonValue rules = json.value("rules");
    if (!rules.isUndefined() && !rules.isNull() && !rules.isArray()) {
        *error = QStringLiteral("rules must be a list");
        return std::nullopt;
    }
    // A missing or null value turns into an empty list, and the loop does not run.
    const QJsonArray list = rules.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("rules[%1]").arg(i);
        if (!list[i].isObject()) {
            *error = where + QStringLiteral(" must be an object");
            return std::nullopt;
        }
        const QJsonObject o = list[i].toObject();
        Rule rule;
        // toString gives an empty text for any other JSON type, so the check below also catches a
        // path such as 5.
        rule.path = o.value("path").toString();
        if (rule.path.isEmpty()) {
            *error = where + QStringLiteral(".path must be a non-empty text");
            return std::nullopt;
        }
        rule.method = o.value("method").toString();
        const auto kind = kindFromName(o.value("fault").toString());
        if (!kind) {
            *error = where + QStringLiteral(".fault must be one of status, malformed, drop, stall, "
                                            "delay, body, size, trickle");
            return std::nullopt;
        }
        rule.kind = *kind;
        // Sets *error itself, which is why its callers simply return when it gives nothing.
        auto number = [&](const char *key, qint64 min, qint64 max) -> std::optional<qint64> {
            const QJsonValue v = o.value(QLatin1String(key));
            const auto n = v.isDouble() ? wholeNumber(v, min, max) : std::nullopt;
            if (!n)
                *error = where + QStringLiteral(".%1 must be a number from %2 to %3").arg(key).arg(min).arg(max);
            return n;
        };
        // Any kind may carry a delay besides its own effect, with 0 allowed. For a delay rule the
        // field is required and starts at 1, as it would do nothing otherwise.
        const bool needsDelay = rule.kind == Kind::Delay;
        if (needsDelay || o.contains("delay_ms")) {
            const auto ms = number("delay_ms", needsDelay ? 1 : 0, kMaxDelayMs);
            if (!ms)
                return std::nullopt;
            rule.delayMs = int(*ms);
        }
        if (rule.kind == Kind::Status || (rule.kind == Kind::Body && o.contains("status"))) {
            const QJsonValue status = o.value("status");
            // toInt gives 0 for a fraction such as 200.5, and 0 is outside the valid range, so no
            // separate test is needed.
            if (!status.isDouble() || !validStatus(status.toInt())) {
                *error = where + QStringLiteral(".status must be an HTTP status");
                return std::nullopt;
            }
            rule.status = status.toInt();
        } else if (rule.kind == Kind::Body) {
            rule.status = 200;
        }
        if (rule.kind == Kind::Status)
            rule.detail = o.value("detail").toString();
        if (rule.kind == Kind::Body) {
            const QJsonValue file = o.value("file");
            const QJsonValue text = o.value("text");
            // The two sides are equal when both are texts or neither is, so exactly one source is
            // accepted.
            if (file.isString() == text.isString()) {
                *error = where + QStringLiteral(" needs either \"file\" or \"text\"");
                return std::nullopt;
            }
            if (file.isString()) {
                QString readError;
                const auto bytes = readBodyFile(file.toString(), &readError);
                if (!bytes) {
                    *error = where + QStringLiteral(".file: ") + readError;
                    return std::nullopt;
                }
                // The bytes are kept in the rule, so later edits to the file have no effect until
                // a plan is loaded again.
                rule.body = *bytes;
                rule.bodyFile = file.toString();
            } else {
                rule.body = text.toString().toUtf8();
            }
            rule.contentType = o.contains("content_type") ? o.value("content_type").toString().toLatin1()
                                                           : guessContentType(rule.body);
        }
        if (rule.kind == Kind::Size) {
            const auto bytes = number("bytes", 1, kMaxBodyBytes);
            if (!bytes)
                return std::nullopt;
            rule.bytes = *bytes;
        }
        if (rule.kind == Kind::Trickle) {
            const auto ms = number("interval_ms", 1, kMaxIntervalMs);
            if (!ms)
                return std::nullopt;
            rule.intervalMs = int(*ms);
        }
        const QJsonValue count = o.value("count");
        if (!count.isUndefined() && !count.isNull()) {
            // A fraction such as 1.5 is read as 0 here and refused too.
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

// Sets only the path and the fields of the given kind; method and count keep the defaults of Rule.
std::optional<FaultPlan::Rule> FaultPlan::parseRule(Kind kind, const QString &text, QString *error)
{
    Rule rule;
    rule.kind = kind;
    // These kinds take no value, so the whole text is the path and may itself contain "=".
    if (kind == Kind::Malformed || kind == Kind::Drop || kind == Kind::Stall) {
        rule.path = text;
        if (rule.path.isEmpty()) {
            *error = QStringLiteral("needs a path");
            return std::nullopt;
        }
        return rule;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // Covers both a missing "=", where the index is -1, and an empty path, where it is 0. The
    // first "=" splits, so "/a=b=c" gives the path "/a" and the value "b=c".
    if (eq <= 0) {
        *error = QStringLiteral("expected PATH=VALUE, got \"%1\"").arg(text);
        return std::nullopt;
    }
    rule.path = text.left(eq);
    const QString value = text.mid(eq + 1);
    auto number = [&](qint64 min, qint64 max) -> std::optional<qint64> {
        const auto n = wholeNumber(value, min, max);
        if (!n)
            *error = QStringLiteral("\"%1\" is not a number from %2 to %3").arg(value).arg(min).arg(max);
        return n;
    };
    switch (kind) {
    case Kind::Status: {
        QString status = value;
        // Splits at the first colon: "503:busy:later" gives status 503 and the detail
        // "busy:later". Without a colon the detail stays unset.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            rule.detail = value.mid(colon + 1);
            status = value.left(colon);
        }
        bool ok = false;
        rule.status = status.toInt(&ok);
        if (!ok || !validStatus(rule.status)) {
            *error = QStringLiteral("\"%1\" is not an HTTP status").arg(status);
            return std::nullopt;
        }
        return rule;
    }
    case Kind::Delay: {
        const auto ms = number(1, kMaxDelayMs);
        if (!ms)
            return std::nullopt;
        rule.delayMs = int(*ms);
        return rule;
    }
    case Kind::Trickle: {
        const auto ms = number(1, kMaxIntervalMs);
        if (!ms)
            return std::nullopt;
        rule.intervalMs = int(*ms);
        return rule;
    }
    case Kind::Size: {
        const auto bytes = number(1, kMaxBodyBytes);
        if (!bytes)
            return std::nullopt;
        rule.bytes = *bytes;
        return rule;
    }
    case Kind::Body: {
        // Three digits and a colon in front set the status: "404:err.json" answers 404 with
        // err.json. A drive letter as in "C:/err.json" does not fit the pattern, so the whole
        // value is the file name and the status stays 200.
        static const QRegularExpression withStatus(QStringLiteral("^([1-5][0-9][0-9]):(.+)$"));
        QString fileName = value;
        rule.status = 200;
        if (const auto m = withStatus.match(value); m.hasMatch()) {
            rule.status = m.captured(1).toInt();
            fileName = m.captured(2);
        }
        if (fileName.isEmpty()) {
            *error = QStringLiteral("needs a file");
            return std::nullopt;
        }
        const auto bytes = readBodyFile(fileName, error);
        if (!bytes)
            return std::nullopt;
        rule.body = *bytes;
        rule.bodyFile = fileName;
        rule.contentType = guessContentType(rule.body);
        return rule;
    }
    default:
        break;
    }
    return rule;
}
