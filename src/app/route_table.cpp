/*
 * Turns a location string into the record the root view loads a page from. A location is split at
 * its first question mark: the front part is looked up in a fixed table, the rest supplies the
 * query arguments that the matching row asks for. The table is built once and then shared
 * read-only, so lookups keep no state between calls. A path without a row still yields a loadable
 * page, marked notFound, so callers get a usable qmlUrl either way.
 */
#include "app/route_table.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Written in the ":/" resource form; putting "qrc" in front makes the URL, as in
// "qrc:/Kelvora/features/home/HomeScreen.qml".
const QString kModuleRoot = QStringLiteral(":/Kelvora/");
const QString kPendingPage = QStringLiteral("app/PendingPage.qml");
const QString kShellScreen = QStringLiteral("features/shell/ShellScreen.qml");

// The texts go through fromUtf8, so the literals in the table may hold non-ASCII characters. The
// button's path must stay a path of the table.
QVariantMap placeholder(const char *title, const char *message)
{
    return {{QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("message"), QString::fromUtf8(message)},
            {QStringLiteral("actionLabel"), QStringLiteral("Open Devices")},
            {QStringLiteral("actionPath"), QStringLiteral("/devices")}};
}

// Each row follows the field order of RouteEntry, with queryArguments left out where a route takes
// none. Several rows may share one QML file; the fixed arguments, such as resetMode or kind, then
// tell the page which variant to show.
QList<RouteEntry> buildTable()
{
    const QString mobile = QStringLiteral("features/placeholder/MobilePlaceholderScreen.qml");
    const QString recDetails = QStringLiteral("features/rec_details/RecDetailsScreen.qml");
    return {
        {"/splash", "SplashScreen", "features/account/SplashScreen.qml", false, {}},
        {"/signin", "SignInScreen", "features/account/SignInScreen.qml", false, {}},
        {"/register", "RegisterPlaceholderScreen", "features/account/RegisterPlaceholderScreen.qml", false, {}},
        {"/forgot-password", "PasswordResetScreen", "features/account/PasswordResetScreen.qml", false,
         {{"resetMode", false}}},
        {"/reset-password", "PasswordResetScreen", "features/account/PasswordResetScreen.qml", false,
         {{"resetMode", true}}, {{"token", "token"}}},
        {"/home", "HomeScreen", "features/home/HomeScreen.qml", true, {}},
        {"/devices", "DevicesScreen", "features/devices/DevicesScreen.qml", true, {}},
        {"/control", "ControlScreen", "features/control/ControlScreen.qml", true, {}},
        {"/rewards", "RewardsScreen", "features/rewards/RewardsScreen.qml", true, {}},
        {"/history", "HistoryScreen", "features/history/HistoryScreen.qml", true, {}},
        {"/settings", "SettingsScreen", "features/settings/SettingsScreen.qml", true, {}},
        {"/device-picker", "MobilePlaceholderScreen", mobile, false,
         placeholder("Device Picker",
                     "The desktop build uses the Devices tab for account-backed device selection in this phase.")},
        {"/consent-privacy", "ConsentPrivacyScreen", "features/consent/ConsentPrivacyScreen.qml", false, {}},
        {"/change-consent", "ChangeConsentScreen", "features/consent/ChangeConsentScreen.qml", false, {}},
        {"/ai-recommendations", "AiRecommendationsScreen",
         "features/ai_recommendations/AiRecommendationsScreen.qml", false, {}},
        {"/rec/sell", "RecSellDetailsScreen", recDetails, false, {{"kind", "sell"}}},
        {"/rec/store", "RecStoreDetailsScreen", recDetails, false, {{"kind", "store"}}},
        {"/rec/shift", "RecShiftDetailsScreen", recDetails, false, {{"kind", "shift"}}},
        {"/connector-setup", "MobilePlaceholderScreen", mobile, false,
         placeholder("Pair New Hub",
                     "Use the mobile app for QR, Bluetooth, and Wi-Fi onboarding. Desktop keeps this entry point "
                     "so the copied mobile navigation stays intact.")},
        {"/inverter-setup", "InverterSetupScreen", "features/inverter_setup/InverterSetupScreen.qml", false, {},
         {{"device_id", "deviceId"}}},
        {"/onboarding", "MobilePlaceholderScreen", mobile, false,
         placeholder("Guided Onboarding",
                     "Desktop restores account and device state after mobile onboarding. QR, BLE, and Wi-Fi "
                     "setup stay mobile-first for now.")},
        {"/sell-kvt", "SellKvtScreen", "features/sell_kvt/SellKvtScreen.qml", false, {}},
        {"/transak-setup", "TransakSetupScreen", "features/transak_setup/TransakSetupScreen.qml", false, {}},
    };
}

// Pages outside the shell that show the selected hub's data: the lost
// connection is told over them as over the shell's sections.
bool showsHubOutsideShell(const QString &path)
{
    // These must be spelled exactly as in the table. A new route outside the shell that shows hub
    // data has to be added here too, or its ownBar stays false.
    static const QStringList paths{
        QStringLiteral("/consent-privacy"), QStringLiteral("/change-consent"), QStringLiteral("/ai-recommendations"),
        QStringLiteral("/rec/sell"),        QStringLiteral("/rec/store"),      QStringLiteral("/rec/shift"),
        QStringLiteral("/inverter-setup"),  QStringLiteral("/sell-kvt")};
    return paths.contains(path);
}

// A query value, percent-decoded; none when the parameter is absent.
QVariant queryArgument(const QUrlQuery &query, const QString &name)
{
    // Keeps an absent parameter apart from an empty one: "?token=" gives an empty string, no token
    // at all gives an invalid QVariant. queryItemValue alone returns an empty string for both.
    if (!query.hasQueryItem(name))
        return {};
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

QVariantMap RouteMatch::toVariantMap() const
{
    return {{QStringLiteral("found"), found},     {QStringLiteral("path"), path},
            {QStringLiteral("screen"), screen},   {QStringLiteral("qmlUrl"), qmlUrl},
            {QStringLiteral("inShell"), inShell},     {QStringLiteral("ownBar"), ownBar},
            {QStringLiteral("notFound"), notFound}, {QStringLiteral("arguments"), arguments}};
}

const QList<RouteEntry> &routeTable()
{
    // Initialised on the first call, so the returned reference stays valid for the rest of the
    // run.
    static const QList<RouteEntry> table = buildTable();
    return table;
}

QString pathOf(const QString &location)
{
    const qsizetype cut = location.indexOf(QLatin1Char('?'));
    return cut < 0 ? location : location.left(cut);
}

RouteMatch shellRoute()
{
    // The path has no leading slash, so it cannot equal a path of the table.
    RouteMatch shell;
    shell.found = true;
    shell.path = QStringLiteral("shell");
    shell.screen = QStringLiteral("ShellScreen");
    shell.qmlUrl = QStringLiteral("qrc") + kModuleRoot + kShellScreen;
    return shell;
}

RouteMatch matchLocation(const QString &location)
{
    const QString path = pathOf(location);
    // Skips the question mark: for "/reset-password?token=a%20b" the path has 15 characters and
    // the query starts at 16. Without a query the position lies past the end and mid gives an
    // empty string.
    const QUrlQuery query(location.mid(path.size() + 1));
    for (const RouteEntry &entry : routeTable()) {
        // The comparison is exact and case-sensitive, so "/home/" does not match "/home". With
        // duplicate paths the first row would win.
        if (entry.path != path)
            continue;
        RouteMatch match;
        match.found = true;
        match.path = entry.path;
        match.screen = entry.screen;
        match.inShell = entry.inShell;
        match.ownBar = showsHubOutsideShell(entry.path);
        match.arguments = entry.fixedArguments;
        match.qmlUrl = QStringLiteral("qrc") + kModuleRoot + entry.qmlFile;
        // Runs after the fixed arguments are copied, so a query argument of the same name would
        // replace a fixed one. The key is inserted even when the parameter is absent.
        for (const QueryArgument &argument : entry.queryArguments)
            match.arguments.insert(argument.argument, queryArgument(query, argument.query));
        return match;
    }
    // Reached for an empty location too. Here found stays false although qmlUrl is set, so a
    // filled URL does not prove a match.
    RouteMatch missing;
    missing.path = path;
    missing.screen = QStringLiteral("NotFound");
    missing.notFound = true;
    missing.qmlUrl = QStringLiteral("qrc") + kModuleRoot + kPendingPage;
    missing.arguments.insert(QStringLiteral("routePath"), path);
    return missing;
}
