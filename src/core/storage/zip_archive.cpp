#include "core/storage/zip_archive.h"

#include <QtEndian>

#include <array>

namespace zip_archive {
namespace {

constexpr quint16 kVersion = 20;          // 2.0: deflate
constexpr quint16 kMadeOnUnix = 3 << 8;   // the permissions below are Unix ones
constexpr quint16 kUtf8Names = 1 << 11;
constexpr quint16 kDeflate = 8;
constexpr quint32 kPermissions = 0100644; // a plain file, rw-r--r--

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// qCompress writes a four-byte length, then a zlib stream: a two-byte
// header, the raw deflate data zip wants, and a four-byte checksum.
QByteArray deflated(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QByteArray("\x03\x00", 2); // one empty final block; qCompress writes no stream
    const QByteArray stream = qCompress(bytes, 9);
    return stream.mid(4 + 2, stream.size() - 4 - 2 - 4);
}

struct DosStamp
{
    quint16 time;
    quint16 date;
};

// The fields the local header and the directory's entry share, from the
// version needed to the name's length.
void putEntryFields(QByteArray &out, DosStamp when, quint32 crc, quint32 packed, quint32 size, quint16 nameLength)
{
    put16(out, kVersion);
    put16(out, kUtf8Names);
    put16(out, kDeflate);
    put16(out, when.time);
    put16(out, when.date);
    put32(out, crc);
    put32(out, packed);
    put32(out, size);
    put16(out, nameLength);
    put16(out, 0); // no extra field
}

DosStamp dosStamp(const QDateTime &stamp)
{
    const QDate d = stamp.date();
    const QTime t = stamp.time();
    // Zip's dates start in 1980.
    if (!stamp.isValid() || d.year() < 1980)
        return {0, (1 << 5) | 1};
    return {quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)),
            quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day())};
}

} // namespace

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray make(const QList<Entry> &entries, const QDateTime &stamp)
{
    const DosStamp when = dosStamp(stamp);
    QByteArray archive;
    QByteArray directory;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const QByteArray data = deflated(entry.bytes);
        const quint32 crc = crc32(entry.bytes);
        const quint32 offset = quint32(archive.size());

        const quint32 packed = quint32(data.size());
        const quint32 size = quint32(entry.bytes.size());
        const quint16 nameLength = quint16(name.size());

        put32(archive, 0x04034b50);
        putEntryFields(archive, when, crc, packed, size, nameLength);
        archive += name;
        archive += data;

        put32(directory, 0x02014b50);
        put16(directory, kMadeOnUnix | kVersion);
        putEntryFields(directory, when, crc, packed, size, nameLength);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, kPermissions << 16);
        put32(directory, offset);
        directory += name;
    }
    const quint32 directoryAt = quint32(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0); // this disk
    put16(archive, 0); // the directory's disk
    put16(archive, quint16(entries.size()));
    put16(archive, quint16(entries.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryAt);
    put16(archive, 0); // no comment
    return archive;
}

} // namespace zip_archive
