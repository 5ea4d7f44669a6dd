/*
 * Holds the fixed rail entries and maps a location to a position among them. The model takes its
 * rows from the same list, so both share one order.
 */
#include "features/shell/shell_model.h"

namespace shell {

const QList<RailEntry> &railEntries()
{
    static const QList<RailEntry> entries{
        {QStringLiteral("/home"), QStringLiteral("Home"), QStringLiteral("dashboard")},
        {QStringLiteral("/devices"), QStringLiteral("Devices"), QStringLiteral("devices")},
        {QStringLiteral("/control"), QStringLiteral("Control"), QStringLiteral("tune")},
        {QStringLiteral("/history"), QStringLiteral("History"), QStringLiteral("bar_chart")},
        {QStringLiteral("/rewards"), QStringLiteral("Rewards"), QStringLiteral("trophy")},
        {QStringLiteral("/settings"), QStringLiteral("Settings"), QStringLiteral("settings")},
    };
    return entries;
}

int indexForLocation(const QString &location)
{
    const QList<RailEntry> &entries = railEntries();
    for (int i = 0; i < entries.size(); ++i) {
        // A prefix test lets subpages keep their section lit: "/devices/42" gives 1.
        if (location.startsWith(entries[i].path))
            return i;
    }
    // "/signin" matches no entry and gives 0.
    return 0;
}

} // namespace shell

ShellModel::ShellModel(QObject *parent) : QObject(parent)
{
    // Filled once here; entries is a CONSTANT property.
    m_entries.setRows(shell::railEntries());
}
