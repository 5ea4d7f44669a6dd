/*
 * Reads every entry of an archive into memory in archive order, giving up entirely on the first
 * failure rather than returning a partial list.
 */
#include "zip_reader.h"

#include <quazip.h>
#include <quazipfile.h>

namespace diagnostics {

std::optional<QList<BundleFile>> readZip(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return std::nullopt;
    QList<BundleFile> files;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return std::nullopt;
        files.append({zip.getCurrentFileName(), entry.readAll()});
        entry.close();
        // A stored CRC that does not match the data fails here.
        if (entry.getZipError() != 0)
            return std::nullopt;
    }
    // The loop ends the same way after the last entry and on a read error; only the error code
    // tells them apart.
    if (zip.getZipError() != 0)
        return std::nullopt;
    return files;
}

} // namespace diagnostics
