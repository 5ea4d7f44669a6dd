#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A zip archive made in memory: each entry deflated, names in UTF-8, read
// and write for the owner and read for others (as a support bundle is
// unpacked). Enough for the few small files a diagnostics bundle holds
// (no ZIP64: under 4 GiB and 65,535 entries); a library for it loaded two
// more at every start for a button that is seldom pressed.
namespace zip_archive {

struct Entry
{
    QString name;
    QByteArray bytes;
};

// Every entry carries `stamp` (local time, to the two seconds zip keeps).
QByteArray make(const QList<Entry> &entries, const QDateTime &stamp);

// The CRC-32 zip keeps of each entry.
quint32 crc32(const QByteArray &bytes);

} // namespace zip_archive
