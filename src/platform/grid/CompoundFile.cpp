/*
 * Builds a version-3 compound file in memory that holds one stream. The data comes first, padded
 * to whole sectors, then one directory sector, then the allocation (FAT) sectors, then any DIFAT
 * sectors. Before this layout is written, the sector counts are iterated to a fixed point, because
 * the FAT must also cover its own sectors and the DIFAT sectors. Sector numbers count from the
 * first sector after the 512-byte header.
 */
#include "platform/grid/CompoundFile.h"

#include <QtEndian>

#include <vector>

namespace grid {

namespace {

constexpr int SectorSize = 512;
constexpr int MiniStreamCutoff = 4096;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderDifatEntries = 109;
constexpr int EntriesPerSector = SectorSize / 4;

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// One 128-byte directory entry. The name is cut to 31 UTF-16 units, and its byte length counts the
// terminator: "Book" gives (4+1)*2 = 10. Both sibling links are empty, and the child, start sector
// and size come from the arguments.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i)
        put16(e, i * 2, n.at(i).unicode());
    put16(e, 64, quint16((n.size() + 1) * 2));
    e[66] = char(type);
    e[67] = 1; // black: a tree of one node per level needs no colouring
    put32(e, 68, NoStream);
    put32(e, 72, NoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

QByteArray emptyDirectoryEntry()
{
    QByteArray e(128, '\0');
    put32(e, 68, NoStream);
    put32(e, 72, NoStream);
    put32(e, 76, NoStream);
    return e;
}

} // namespace

QByteArray compoundFileWithStream(const QString &streamName, const QByteArray &stream)
{
    // A 1000-byte stream becomes 4096 bytes and records that size. A 5000-byte stream keeps size
    // 5000, is padded to 5120 bytes and fills 10 sectors.
    QByteArray data = stream;
    if (data.size() < MiniStreamCutoff)
        data.append(QByteArray(MiniStreamCutoff - data.size(), '\0'));
    const qint64 streamSize = data.size();
    if (data.size() % SectorSize)
        data.append(QByteArray(SectorSize - data.size() % SectorSize, '\0'));

    const quint32 dataSectors = quint32(data.size() / SectorSize);
    const quint32 dirSectors = 1;
    // The allocation table must also cover its own sectors and those of the DIFAT chain.
    quint32 fatSectors = 1, difatSectors = 0;
    // Example: 8 data sectors, 1 directory and 1 FAT make 10; (10+127)/128 = 1 FAT and no DIFAT,
    // so the loop stops at once. With 110 FAT sectors, (110-109+126)/127 = 1 DIFAT sector, the
    // ceiling of the overflow over 127.
    for (;;) {
        const quint32 total = dataSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = (total + EntriesPerSector - 1) / EntriesPerSector;
        const quint32 needDifat =
            needFat > HeaderDifatEntries
                ? (needFat - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirStart = dataSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * EntriesPerSector, FreeSect);
    // The data sectors form one chain from 0 to EndOfChain. Free entries pad the last FAT sector.
    for (quint32 i = 0; i < dataSectors; ++i)
        fat[i] = (i + 1 < dataSectors) ? i + 1 : EndOfChain;
    fat[dirStart] = EndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = FatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = DifSect;

    QByteArray header(SectorSize, '\0');
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(header.data(), signature, sizeof signature);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    // Number of FAT sectors, the directory's first sector, the cutoff, no mini FAT (EndOfChain,
    // count 0), the first DIFAT sector or EndOfChain, and the DIFAT count.
    put32(header, 44, fatSectors);
    put32(header, 48, dirStart);
    put32(header, 56, MiniStreamCutoff);
    put32(header, 60, EndOfChain);
    put32(header, 64, 0);
    put32(header, 68, difatSectors ? difatStart : EndOfChain);
    put32(header, 72, difatSectors);
    // The header lists the first 109 FAT sectors; unused slots are free.
    for (int i = 0; i < HeaderDifatEntries; ++i)
        put32(header, 76 + i * 4, quint32(i) < fatSectors ? fatStart + quint32(i) : FreeSect);

    QByteArray out;
    out.reserve(int(SectorSize) * int(1 + dataSectors + dirSectors + fatSectors + difatSectors));
    out += header;
    out += data;

    QByteArray dir;
    // The root has no mini stream (start EndOfChain, size 0), and entry 1, the stream, is its only
    // child. Two empty entries fill the directory sector to 512 bytes.
    dir += directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    dir += directoryEntry(streamName, 2, NoStream, 0, quint32(streamSize));
    dir += emptyDirectoryEntry();
    dir += emptyDirectoryEntry();
    out += dir;

    QByteArray fatBytes(int(fat.size() * 4), '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, int(i * 4), fat[i]);
    out += fatBytes;

    // FAT sectors beyond the header's 109 are listed in DIFAT sectors, 127 per sector plus a
    // link to the next one.
    quint32 listed = HeaderDifatEntries;
    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector(SectorSize, '\0');
        for (int i = 0; i < EntriesPerSector - 1; ++i, ++listed)
            put32(sector, i * 4, listed < fatSectors ? fatStart + listed : FreeSect);
        put32(sector, (EntriesPerSector - 1) * 4, d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
        out += sector;
    }
    return out;
}

} // namespace grid
