/*
 * Turns a switch's name and text value into a checked change for the fault plan or a hub, and a
 * hub's present state back into such text. One table holds each switch's description with its
 * parser and, for hub switches, the function that shows it. parse() looks the name up, checks the
 * value and returns a Change with a closure; nothing is altered until the caller runs that
 * closure. hubState() walks the same table the other way. A new hub switch needs a parser, a show
 * function and one row.
 */
#include "backend_switches.h"

#include <QLocale>

#include <utility>

namespace backend_switches {

namespace {

using HubApply = std::function<void(HubSimulator &)>;
using FaultApply = std::function<void(FaultPlan &)>;
using HubParser = std::optional<HubApply> (*)(const QString &value, QString *error);
using HubShow = QString (*)(const HubSimulator &hub);

// Each constant of this type below is brace-initialized directly, so its backing array lives as
// long as the constant, and passing a list by value copies no elements.
template <class E>
using Names = std::initializer_list<std::pair<const char *, E>>;

// Finds the value whose word equals the text exactly, case included. On a match error is left
// untouched; on a miss it must point to a string, which gets the text and the allowed words: "on"
// looked up in kMode gives "on" is not one of auto, manual.
template <class E>
std::optional<E> pick(const QString &value, Names<E> names, QString *error)
{
    QStringList words;
    for (const auto &[word, e] : names) {
        if (value == QLatin1String(word))
            return e;
        words.append(QLatin1String(word));
    }
    *error = QStringLiteral("\"%1\" is not one of %2").arg(value, words.join(QStringLiteral(", ")));
    return std::nullopt;
}

// The reverse of pick(). A value without a word in the list gives an empty string, so
// showDiscovery() and showProfile() handle such values themselves.
template <class E>
QString nameOf(E e, Names<E> names)
{
    for (const auto &[word, each] : names) {
        if (each == e)
            return QLatin1String(word);
    }
    return {};
}

// A whole number of seconds from 0 to 400 days, which is 34560000; a negative number, 34560001 or
// text that is no integer gives no value. The caller writes the error message.
std::optional<int> seconds(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > 400 * 24 * 3600)
        return std::nullopt;
    return n;
}

using LastSeen = HubSwitches::LastSeen;
using PlanLevel = HubSwitches::PlanDetails;
using Discovery = HubSwitches::Discovery;
using Override = HubSwitches::Override;
using Consent = HubSimulator::Consent;
using Profile = HubSimulator::Profile;

const Names<Consent> kConsent{{"true", Consent::Granted}, {"false", Consent::Denied},
                              {"absent", Consent::Absent}, {"text", Consent::Text}};
const Names<bool> kMode{{"auto", true}, {"manual", false}};
const Names<bool> kOnOff{{"on", true}, {"off", false}};
const Names<PlanLevel> kPlan{{"complete", PlanLevel::Complete}, {"partial", PlanLevel::Partial},
                             {"absent", PlanLevel::Absent}};
const Names<Discovery> kDiscovery{{"not-ready", Discovery::NotReady}, {"candidates", Discovery::Candidates},
                                  {"no-candidates", Discovery::NoCandidates}, {"unnamed", Discovery::Unnamed}};
// Saved is left out, so the switch cannot choose it; showProfile() supplies its word.
const Names<Profile> kProfile{{"none", Profile::None}, {"lan", Profile::Lan}, {"legacy", Profile::Legacy},
                              {"custom", Profile::Custom}};
const Names<Override> kPrice{{"live", Override::Live}, {"set", Override::Set}, {"unset", Override::Unset}};

// Takes any text, even an empty one, so the error pointer is there only to fit HubParser. The
// closure copies the value because it can run after the caller's string is gone.
std::optional<HubApply> parseStatus(const QString &value, QString *)
{
    return [value](HubSimulator &hub) { hub.setStatus(value); };
}

// Keywords are tried first, then the text: prefix, then a number. So "never" selects Never,
// "text:never" selects Text with the word never, and "360" means 360 seconds ago.
std::optional<HubApply> parseLastSeen(const QString &value, QString *error)
{
    if (value == QLatin1String("now"))
        return [](HubSimulator &hub) { hub.setLastSeen(LastSeen::Live); };
    if (value == QLatin1String("absent"))
        return [](HubSimulator &hub) { hub.setLastSeen(LastSeen::Absent); };
    if (value == QLatin1String("never"))
        return [](HubSimulator &hub) { hub.setLastSeen(LastSeen::Never); };
    if (value.startsWith(QLatin1String("text:"))) {
        const QString text = value.mid(5);
        return [text](HubSimulator &hub) { hub.setLastSeen(LastSeen::Text, 0, text); };
    }
    if (const auto s = seconds(value))
        return [s](HubSimulator &hub) { hub.setLastSeen(LastSeen::Ago, *s); };
    *error = QStringLiteral("\"%1\" is not now, a number of seconds, text:WORD, absent or never").arg(value);
    return std::nullopt;
}

std::optional<HubApply> parseConsent(const QString &value, QString *error)
{
    const auto consent = pick(value, kConsent, error);
    // pick() has already filled in the error, so the parsers built on it just pass the failure on.
    if (!consent)
        return std::nullopt;
    return [c = *consent](HubSimulator &hub) { hub.setConsentState(c); };
}

std::optional<HubApply> parseMode(const QString &value, QString *error)
{
    const auto on = pick(value, kMode, error);
    if (!on)
        return std::nullopt;
    return [on = *on](HubSimulator &hub) { hub.setAutoMode(on); };
}

std::optional<HubApply> parseNumbersAsText(const QString &value, QString *error)
{
    const auto on = pick(value, kOnOff, error);
    if (!on)
        return std::nullopt;
    return [on = *on](HubSimulator &hub) { hub.setNumbersAsText(on); };
}

std::optional<HubApply> parsePlan(const QString &value, QString *error)
{
    const auto level = pick(value, kPlan, error);
    if (!level)
        return std::nullopt;
    return [level = *level](HubSimulator &hub) { hub.setPlanDetails(level); };
}

// Reads the one form with a parameter before the plain words: "scanning:30" gives Scanning with 30
// seconds. A bare "scanning" lacks the colon, falls through to pick() and is refused, since
// kDiscovery does not list it.
std::optional<HubApply> parseDiscovery(const QString &value, QString *error)
{
    if (value.startsWith(QLatin1String("scanning:"))) {
        const auto s = seconds(value.mid(9));
        if (!s) {
            *error = QStringLiteral("scanning needs a number of seconds, as in scanning:30");
            return std::nullopt;
        }
        return [s](HubSimulator &hub) { hub.setDiscovery(Discovery::Scanning, *s); };
    }
    const auto mode = pick(value, kDiscovery, error);
    if (!mode) {
        *error += QStringLiteral(" or scanning:SECONDS");
        return std::nullopt;
    }
    return [mode = *mode](HubSimulator &hub) { hub.setDiscovery(mode); };
}

std::optional<HubApply> parseProfile(const QString &value, QString *error)
{
    const auto profile = pick(value, kProfile, error);
    if (!profile)
        return std::nullopt;
    return [profile = *profile](HubSimulator &hub) { hub.setProfile(profile); };
}

std::optional<HubApply> parseNextAction(const QString &value, QString *error)
{
    // An empty value is refused because an empty string is how live is stored below; letting it
    // through would quietly end the override.
    if (value.isEmpty()) {
        *error = QStringLiteral("needs a next action, or live");
        return std::nullopt;
    }
    const QString forced = value == QLatin1String("live") ? QString() : value;
    return [forced](HubSimulator &hub) { hub.setNextAction(forced); };
}

std::optional<HubApply> parseReferencePrice(const QString &value, QString *error)
{
    const auto price = pick(value, kPrice, error);
    if (!price)
        return std::nullopt;
    return [price = *price](HubSimulator &hub) { hub.setReferencePrice(price); };
}

// Maps three forms to setBalance()'s absent flag and fixed amount: "live" is false with no amount,
// "absent" is true with no amount, "12.5" is false with 12.5. Zero is a fixed amount and so
// differs from both words.
std::optional<HubApply> parseBalance(const QString &value, QString *error)
{
    if (value == QLatin1String("live"))
        return [](HubSimulator &hub) { hub.setBalance(false, std::nullopt); };
    if (value == QLatin1String("absent"))
        return [](HubSimulator &hub) { hub.setBalance(true, std::nullopt); };
    bool ok = false;
    const double amount = value.toDouble(&ok);
    if (!ok || amount < 0) {
        *error = QStringLiteral("\"%1\" is not live, absent or an amount of 0 or more").arg(value);
        return std::nullopt;
    }
    return [amount](HubSimulator &hub) { hub.setBalance(false, amount); };
}

// Writes the form that parseLastSeen() reads: Ago with 360 gives "360", Text with the word soon
// gives "text:soon". A new LastSeen value needs a case here, or it shows as an empty string.
QString showLastSeen(const HubSimulator &hub)
{
    const HubSwitches &s = hub.switches();
    switch (s.lastSeen) {
    case LastSeen::Live: return QStringLiteral("now");
    case LastSeen::Ago: return QString::number(s.lastSeenAgoS);
    case LastSeen::Text: return QStringLiteral("text:") + s.lastSeenText;
    case LastSeen::Absent: return QStringLiteral("absent");
    case LastSeen::Never: return QStringLiteral("never");
    }
    return {};
}

QString showDiscovery(const HubSimulator &hub)
{
    const HubSwitches &s = hub.switches();
    if (s.discovery == Discovery::Scanning)
        return QStringLiteral("scanning:%1").arg(s.scanSeconds);
    return nameOf(s.discovery, kDiscovery);
}

QString showProfile(const HubSimulator &hub)
{
    return hub.profile() == Profile::Saved ? QStringLiteral("saved") : nameOf(hub.profile(), kProfile);
}

QString showBalance(const HubSimulator &hub)
{
    const HubSwitches &s = hub.switches();
    if (s.balanceAbsent)
        return QStringLiteral("absent");
    // The shortest form that reads back as the same double, so a value shown here can be set again
    // without drift.
    return s.balance ? QString::number(*s.balance, 'g', QLocale::FloatingPointShortest) : QStringLiteral("live");
}

// The two directions of a hub switch, as plain function pointers; a lambda fits only while it
// captures nothing.
struct HubEntry
{
    HubParser parse;
    HubShow show;
};

// An entry with this part but no kind is the latency switch; an entry without this part is a hub
// switch.
struct FaultEntry
{
    std::optional<FaultPlan::Kind> kind; // none: the global latency
};

// One row of the table. Exactly one of hub and fault is set, which hubSwitch() and faultSwitch()
// see to; parse() relies on it when it uses hub after finding no fault.
struct Entry
{
    Definition definition;
    std::optional<HubEntry> hub;
    std::optional<FaultEntry> fault;
};

Entry hubSwitch(const char *name, const char *syntax, const char *help, const char *example, HubParser parse,
                HubShow show)
{
    return {{QLatin1String(name), QStringLiteral("HUB=") + QLatin1String(syntax), QLatin1String(help),
             QLatin1String(example), Target::Hub},
            HubEntry{parse, show},
            std::nullopt};
}

// The syntax is taken as given, without the HUB= that hubSwitch() puts in front. kind selects how
// FaultPlan::parseRule() reads the value; latency-ms alone passes none.
Entry faultSwitch(const char *name, const char *syntax, const char *help, const char *example,
                  std::optional<FaultPlan::Kind> kind)
{
    return {{QLatin1String(name), QLatin1String(syntax), QLatin1String(help), QLatin1String(example),
             Target::Faults},
            std::nullopt,
            FaultEntry{kind}};
}

// Built on the first call and constant from then on, so pointers from entry() and find() stay good
// while the program runs. The row order is also the order of all(). Names must be unique, since
// entry() stops at the first match.
const QList<Entry> &entries()
{
    using K = FaultPlan::Kind;
    static const QList<Entry> list{
        hubSwitch("hub-status", "TEXT", "The hub's \"device_status\" (active, offline, anything).",
                  "KV-HUB-0001=offline", parseStatus,
                  [](const HubSimulator &h) { return h.switches().status; }),
        hubSwitch("last-seen", "now|SECONDS|text:WORD|absent|never",
                  "When the hub last reported: now, SECONDS ago, an unparsable text, no "
                  "\"last_seen_ts\", or never (no \"latest\" either).",
                  "KV-HUB-0001=360", parseLastSeen, showLastSeen),
        hubSwitch("consent", "true|false|absent|text",
                  "Consent \"allowed\": true, false, left out, or the text \"true\".",
                  "KV-HUB-0001=absent", parseConsent,
                  [](const HubSimulator &h) { return nameOf(h.consent(), kConsent); }),
        hubSwitch("control-mode", "auto|manual", "The hub's own control mode.", "KV-HUB-0001=manual", parseMode,
                  [](const HubSimulator &h) { return nameOf(h.autoMode(), kMode); }),
        hubSwitch("numbers-as-text", "on|off",
                  "Numbers of the telemetry, control map, KPIs, balance and price sent as text.",
                  "KV-HUB-0001=on", parseNumbersAsText,
                  [](const HubSimulator &h) { return nameOf(h.switches().numbersAsText, kOnOff); }),
        hubSwitch("plan-details", "complete|partial|absent",
                  "Plan details: all six, only window end and energy, or none.", "KV-HUB-0001=partial",
                  parsePlan, [](const HubSimulator &h) { return nameOf(h.switches().planDetails, kPlan); }),
        hubSwitch("discovery", "not-ready|scanning:SECONDS|candidates|no-candidates|unnamed",
                  "LAN discovery: runtime not ready, scanning (candidates after SECONDS), "
                  "candidates, none found, or candidates plus one without a name.",
                  "KV-HUB-0002=scanning:30", parseDiscovery, showDiscovery),
        hubSwitch("profile", "none|lan|legacy|custom",
                  "Saved onboarding profile: none, a LAN source with endpoint, region and fallback, "
                  "a legacy \"connector_type\" only, or a custom source type.",
                  "KV-HUB-0001=legacy", parseProfile, showProfile),
        hubSwitch("next-action", "live|ACTION",
                  "The oracle's \"next_action\"; the four known steps also set wallet, registration "
                  "and price to match; live follows the hub's own set-up.",
                  "KV-HUB-0001=register_device_on_oracle", parseNextAction,
                  [](const HubSimulator &h) {
                      // An empty action means nothing is forced; showing it as live gives a value
                      // that parseNextAction() takes back.
                      return h.switches().nextAction.isEmpty() ? QStringLiteral("live") : h.switches().nextAction;
                  }),
        hubSwitch("reference-price", "live|set|unset", "The oracle's reference price.", "KV-HUB-0001=unset",
                  parseReferencePrice,
                  [](const HubSimulator &h) { return nameOf(h.switches().referencePrice, kPrice); }),
        hubSwitch("balance", "live|absent|AMOUNT", "The eKWH balance: earned, left out, or a fixed amount.",
                  "KV-HUB-0001=absent", parseBalance, showBalance),
        faultSwitch("latency-ms", "MS", "Delay before every answer.", "800", std::nullopt),
        faultSwitch("delay", "PATH=MS", "Delay answers to PATH.", "/v1/app/devices/*/summary=1500", K::Delay),
        faultSwitch("fail", "PATH=STATUS[:DETAIL]", "Answer PATH with STATUS (and {\"detail\": DETAIL}).",
                    "/v1/app/devices/*/summary=503", K::Status),
        faultSwitch("body", "PATH=[STATUS:]FILE", "Answer PATH with the bytes of FILE, any JSON or text "
                    "(status 200 unless given).",
                    "/v1/app/devices/*/rwa-summary=502:tools/dev-backend/examples/gateway_error.html", K::Body),
        faultSwitch("trickle", "PATH=MS", "Send the body of answers to PATH one byte every MS.",
                    "/v1/app/devices/*/rwa-summary=200", K::Trickle),
        faultSwitch("body-size", "PATH=BYTES", "Pad (or cut) the body of answers to PATH to exactly BYTES.",
                    "/v1/app/devices/*/summary=2000000", K::Size),
        faultSwitch("malformed", "PATH", "Cut the JSON body of answers to PATH in half.",
                    "/v1/app/devices/*/rwa-summary", K::Malformed),
        faultSwitch("drop", "PATH", "Close the connection of requests to PATH without an answer.",
                    "/v1/app/auth/me", K::Drop),
        faultSwitch("stall", "PATH", "Never answer requests to PATH.", "/v1/app/devices/*/source-discovery",
                    K::Stall),
    };
    return list;
}

const Entry *entry(const QString &name)
{
    for (const Entry &e : entries()) {
        if (e.definition.name == name)
            return &e;
    }
    return nullptr;
}

} // namespace

const QList<Definition> &all()
{
    static const QList<Definition> definitions = [] {
        QList<Definition> list;
        for (const Entry &e : entries())
            list.append(e.definition);
        return list;
    }();
    return definitions;
}

const Definition *find(const QString &name)
{
    const Entry *e = entry(name);
    return e ? &e->definition : nullptr;
}

// Looks up, checks and packs one switch value. Just one of the two closures in the result is set,
// and hubId is filled only for a hub switch, so the caller tests which closure is present. error
// must point to a string and is written only on failure.
std::optional<Change> parse(const QString &name, const QString &value, const QStringList &hubIds,
                            QString *error)
{
    const Entry *e = entry(name);
    if (!e) {
        *error = QStringLiteral("unknown switch \"%1\"").arg(name);
        return std::nullopt;
    }
    Change change;
    if (e->fault) {
        if (!e->fault->kind) {
            bool ok = false;
            const int ms = value.toInt(&ok);
            if (!ok || ms < 0 || ms > FaultPlan::kMaxDelayMs) {
                *error = QStringLiteral("%1: must be a number from 0 to %2").arg(name).arg(FaultPlan::kMaxDelayMs);
                return std::nullopt;
            }
            change.applyToFaults = [ms](FaultPlan &plan) { plan.setLatencyMs(ms); };
            return change;
        }
        QString why;
        const auto rule = FaultPlan::parseRule(*e->fault->kind, value, &why);
        if (!rule) {
            *error = name + QStringLiteral(": ") + why;
            return std::nullopt;
        }
        // The rule is copied into the closure, because the optional it was read into ends with
        // this call.
        change.applyToFaults = [rule = *rule](FaultPlan &plan) { plan.addRule(rule); };
        return change;
    }
    // Only the first equals sign splits, so the value can hold more of them:
    // "KV-HUB-0001=text:a=b" gives the hub KV-HUB-0001 and the value "text:a=b".
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    // Without an equals sign the id is empty, and the check below refuses it like an id that is
    // not listed.
    change.hubId = eq < 0 ? QString() : value.left(eq);
    if (!hubIds.contains(change.hubId)) {
        *error = QStringLiteral("%1: expected HUB=VALUE with HUB one of %2, got \"%3\"")
                     .arg(name, hubIds.join(QStringLiteral(", ")), value);
        return std::nullopt;
    }
    QString why;
    auto apply = e->hub->parse(value.mid(eq + 1), &why);
    if (!apply) {
        *error = name + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    change.applyToHub = std::move(*apply);
    return change;
}

// Each value is text, numbers included, as in {"control-mode": "auto", "last-seen": "360"}. Fault
// switches are passed over, since they belong to no hub. QJsonObject sorts its keys, so the
// table's order is lost.
QJsonObject hubState(const HubSimulator &hub)
{
    QJsonObject state;
    for (const Entry &e : entries()) {
        if (e.hub)
            state.insert(e.definition.name, e.hub->show(hub));
    }
    return state;
}

} // namespace backend_switches
