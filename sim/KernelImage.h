#pragma once
// The simulator's own reading of the kernel files: an Intel HEX reader and
// the loader patch of a relocatable kernel. It is deliberately separate from
// the program's reader, so that the simulator checks the launch as a peer.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace sim {

// A program image: bytes by address, as an Intel HEX file gives them.
struct HexImage {
    QMap<quint32, quint8> bytes;
    QStringList warnings;  // records with a wrong checksum (still stored)

    struct Range {
        quint32 first, last;  // inclusive
    };
    // Contiguous runs of stored addresses, ascending.
    QList<Range> ranges() const;
    // The bytes range by range, each ascending: the order they are sent in.
    QByteArray sendOrder() const;
    quint32 lowest() const { return bytes.isEmpty() ? 0 : bytes.firstKey(); }
    quint32 highest() const { return bytes.isEmpty() ? 0 : bytes.lastKey(); }
};

// Record types 00 (data), 01 (end), 02 (segment) and 04 (linear address);
// other types are ignored, lines without ':' skipped. Malformed records give
// nullopt with the reason in *error.
std::optional<HexImage> parseIntelHex(const QByteArray &text, QString *error = nullptr);
std::optional<HexImage> readIntelHexFile(const QString &path, QString *error = nullptr);

// The loader patch for a kernel moved from start..end to patch: per range,
// at every byte position but the last, in ascending order on the image as it
// stands, a word equal to start becomes patch, then a word equal to end
// becomes the moved end, then (K-line only) start - 1 becomes patch - 1.
// All comparisons are on the low 16 bits.
void patchLoader(HexImage &loader, quint32 start, quint32 end, quint32 patch, bool kline);

}  // namespace sim
