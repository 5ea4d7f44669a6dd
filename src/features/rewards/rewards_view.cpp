/*
 * Turns the hub summary and the oracle figures into the texts of the rewards page. buildView takes
 * a pointer to each of the two optional inputs, null when absent, and passes them to one small
 * function per row. A missing part reads as "—", so both row lists are complete even before any
 * data has come. Nothing is kept between calls, and the current time comes in as an argument, so
 * the caller must build again for the age to advance.
 */
#include "features/rewards/rewards_view.h"

#include "features/common/display_format.h"
#include "features/common/hub_report.h"
#include "models/json_helpers.h"
#include "models/summary_readers.h"

#include <QJsonValue>

namespace rewards {

namespace {

const QString kNone = QStringLiteral("—");

// The flag is a pointer to a bool member, so one function serves the three yes/no rows. Without an
// oracle the answer is "—", since "No" would claim a fact that is not known.
QString yesNo(const RwaSummary *oracle, bool RwaSummary::*flag)
{
    if (!oracle)
        return kNone;
    return oracle->*flag ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Text unchanged, blank text as "—", another value by its text form.
QString looseText(const QJsonValue &value)
{
    if (json::isAbsent(value))
        return kNone;
    if (value.isString())
        return value.toString().trimmed().isEmpty() ? kNone : display::shownText(value.toString());
    return display::shownText(json::textOf(value));
}

// Keys are decoded as Latin-1 and labels as UTF-8, so a key should stay plain ASCII while a label
// may hold other letters. A row that passes no copyText gets an empty one.
InfoRow row(const char *key, const char *label, const QString &value, const QString &copyText = {})
{
    return InfoRow{QString::fromLatin1(key), QString::fromUtf8(label), value, copyText};
}

} // namespace

QString statusText(const DeviceSummary *summary)
{
    return summary ? display::shownText(summary->deviceStatus) : kNone;
}

QString lastSeenText(const DeviceSummary *summary)
{
    // The time is shown as the text it came in and is not parsed, so its format does not matter
    // here; missing or blank gives "—".
    if (!summary || !summary->lastSeenTs || summary->lastSeenTs->trimmed().isEmpty())
        return kNone;
    return display::shownText(*summary->lastSeenTs);
}

QString connectorText(const DeviceSummary *summary)
{
    if (!summary)
        return kNone;
    const QJsonValue type = summary::profile(*summary).value(QStringLiteral("connector_type"));
    // A type that is not a string counts as missing, unlike in looseText, which would print a
    // number.
    const QString text = type.isString() ? type.toString().trimmed() : QString();
    return text.isEmpty() ? kNone : display::shownText(text);
}

QString controlUpdateText(const DeviceSummary *summary)
{
    if (!summary)
        return kNone;
    return looseText(summary::control(*summary).value(QStringLiteral("updated_at")));
}

std::optional<QString> beneficiaryWallet(const RwaSummary *oracle, const DeviceSummary *summary)
{
    // The oracle's wallet wins as soon as it is set, even if its text is blank. The connector
    // config is read only when the oracle is absent or has no wallet.
    if (oracle && oracle->beneficiaryWallet)
        return oracle->beneficiaryWallet;
    if (!summary)
        return std::nullopt;
    return json::textOrNone(summary::connectorConfig(*summary).value(QStringLiteral("beneficiary_wallet")));
}

QString balanceText(const RwaSummary *oracle)
{
    if (!oracle)
        return kNone;
    // Rounded to three decimals: 12.3456 with the symbol "eKWH" gives "12.346 eKWH".
    return QString::number(oracle->ekwhBalance.display, 'f', 3) + QLatin1Char(' ')
        + display::shownText(oracle->ekwhBalance.symbol);
}

QString verifiedEnergyText(const RwaSummary *oracle)
{
    if (!oracle)
        return kNone;
    // The same figure as in balanceText with a fixed unit, so the two rows show one number:
    // 12.3456 gives "12.346 kWh".
    return QString::number(oracle->ekwhBalance.display, 'f', 3) + QStringLiteral(" kWh");
}

QString referencePriceText(const RwaSummary *oracle)
{
    // Missing has two levels: a price that is not set gives "—", a set price without an amount
    // gives "— / kWh". An amount of 0.12 gives "0.1200 / kWh".
    if (!oracle || !oracle->referencePrice.isSet)
        return kNone;
    const std::optional<double> amount = oracle->referencePrice.display;
    return (amount ? QString::number(*amount, 'f', 4) : kNone) + QStringLiteral(" / kWh");
}

QString nextActionText(const QString &nextAction)
{
    static const QList<QPair<QString, QString>> kWording = {
        {QStringLiteral("set_beneficiary_wallet"), QStringLiteral("Add beneficiary wallet in connector setup")},
        {QStringLiteral("register_device_on_oracle"), QStringLiteral("Register device on oracle")},
        {QStringLiteral("set_reference_price"), QStringLiteral("Set oracle reference price")},
        {QStringLiteral("ready"), QStringLiteral("Ready for verified energy submissions")},
    };
    // Codes match exactly; one that is not in the table falls through and is shown by its own
    // text, so a new code still reaches the page.
    for (const auto &[code, wording] : kWording) {
        if (nextAction == code)
            return wording;
    }
    return display::shownText(nextAction);
}

QString oracleAgeText(const std::optional<QDateTime> &readAt, const QDateTime &now)
{
    // An empty result means no age can be told. RewardsModel::rebuild stops its timer on it, so it
    // must not become "—".
    if (!readAt || !readAt->isValid() || !now.isValid())
        return {};
    return QStringLiteral("updated ") + display::ago(*readAt, now);
}

RewardsView buildView(const RewardsInputs &inputs, const QDateTime &now)
{
    // Both pointers look into inputs and must not be kept beyond this call.
    const DeviceSummary *summary = inputs.summary ? &*inputs.summary : nullptr;
    const RwaSummary *oracle = inputs.oracle ? &*inputs.oracle : nullptr;
    RewardsView view;

    const QString id = inputs.selectedDeviceId.trimmed();
    view.deviceId = id.isEmpty() ? kNone : display::shownText(id);
    // The copy text takes the trimmed id and not the shown text, so without a hub it is empty and
    // the dash is never copied.
    view.hubCopyText = id;
    view.noticeText = hub_report::figuresNote(summary, inputs.summaryFailed, now);

    const std::optional<QString> wallet = beneficiaryWallet(oracle, summary);
    // The row shows a shortened address, but copying must give the whole one; without a wallet the
    // copy text is empty.
    const QString walletCopy = wallet.value_or(QString()).trimmed();
    view.linkRows = {
        row("status", "Status", statusText(summary)),
        row("lastSeen", "Last seen", lastSeenText(summary)),
        row("connector", "Connector", connectorText(summary)),
        row("beneficiary", "Beneficiary", display::shortAddr(wallet), walletCopy),
        row("deviceHash", "Device hash",
            display::shortAddr(oracle ? std::optional(oracle->deviceIdHash) : std::nullopt)),
        row("controlUpdate", "Last control update", controlUpdateText(summary)),
    };
    view.settlementRows = {
        row("balance", "eKWH Balance", balanceText(oracle)),
        row("verifiedEnergy", "Verified Energy", verifiedEnergyText(oracle)),
        row("referencePrice", "Reference Price", referencePriceText(oracle)),
        row("registered", "Oracle Registered", yesNo(oracle, &RwaSummary::oracleRegistered)),
        row("active", "Oracle Active", yesNo(oracle, &RwaSummary::oracleActive)),
        row("mintReady", "Oracle Mint Ready", yesNo(oracle, &RwaSummary::oracleReady)),
        row("nextAction", "Next Action", oracle ? nextActionText(oracle->nextAction) : kNone),
    };

    // A read time alone gives no age: there must be figures on the page for it to describe.
    if (oracle)
        view.oracleAge = oracleAgeText(inputs.oracleReadAt, now);
    view.oracleFailed = inputs.oracleFailed;
    // Mirrors the guard in RewardsModel::refreshOracle, which ignores a press while the oracle is
    // loading.
    view.canRefresh = !inputs.oracleLoading;
    if (inputs.oracleFailed)
        view.oracleErrorLine = QStringLiteral("Oracle read failed: ") + display::shownText(inputs.oracleErrorText);
    return view;
}

} // namespace rewards
