#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "core/state/cells.h"

// The selected hub id (trimmed; empty for none), remembered across runs
// under "kv_desktop_selected_device".
class SelectedDeviceController : public Controller<QString>
{
    Q_OBJECT
public:
    SelectedDeviceController() : Controller<QString>(QString()) {}

    void setDevice(const QString &deviceId);
    void clear();
    // The user picked this hub: selects it and restarts the summary feed
    // once. Another hub restarts the feed as a changed input (its first
    // summary follows, nothing of the previous hub is shown meanwhile); the
    // same hub restarts it by invalidation.
    void chooseDevice(const QString &deviceId);
    // Chooses the hub for an account: the stored one if the account has it,
    // else the default, else the first of the list, else none.
    QCoro::Task<void> restoreForUser(std::optional<QString> defaultDeviceId, QStringList devices);

private:
    QCoro::Task<void> persist(QString deviceId);
};

// The account's hubs: its list trimmed, blanks and repeats dropped, then
// its default when the list lacks it.
QStringList accountDeviceIds(const std::optional<QString> &defaultDeviceId, const QStringList &devices);

// The hub to select for an account: the stored id when the account has it
// (its hubs plus its default), else the default, else its first hub, else
// empty.
QString chooseDeviceForUser(const QString &storedId, const std::optional<QString> &defaultDeviceId,
                            const QStringList &devices);

extern const ControllerProvider<SelectedDeviceController> selectedDeviceProvider;
// The selected hub id, or none when no hub is selected.
extern const Provider<std::optional<QString>> selectedDeviceIdProvider;
