// The preferences file: the bytes written to a file that the real store
// loads, then read back under every key the app keeps, as each type.
#include "core/storage/preferences_error.h"
#include "core/storage/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The keys the app reads (device, settings and token-sale state), and one
// that no part of it writes.
const QStringList &keys()
{
    static const QStringList list{
        QStringLiteral("kv_desktop_selected_device"), QStringLiteral("kv_desktop_polling_seconds"),
        QStringLiteral("kv_desktop_offline_mode"),    QStringLiteral("kv_desktop_ai_enabled"),
        QStringLiteral("kv_desktop_autonomy_level"),  QStringLiteral("kv_desktop_advanced_mode"),
        QStringLiteral("kv_desktop_transak_ready"),   QStringLiteral("unknown")};
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    try {
        const PreferencesStore store(path);
        for (const QString &key : keys()) {
            try { store.getString(key); } catch (const PreferencesError &) { }
            try { store.getBool(key); } catch (const PreferencesError &) { }
            try { store.getInt(key); } catch (const PreferencesError &) { }
        }
    } catch (const PreferencesError &) {
    }
    // A file the store moved aside must not pile up over a long run.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
    return 0;
}
