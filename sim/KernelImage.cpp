/*
 * Reads Intel HEX text into a map from address to byte, and rewrites address words in such a map
 * for a moved kernel. Because the map is sorted, ranges and send order follow from a single pass,
 * whatever the order of the records. The parser tolerates a wrong checksum with a warning but
 * gives up at the first record whose form is wrong.
 */
#include "sim/KernelImage.h"

#include <QFile>

#include <cctype>

namespace sim {

QList<HexImage::Range> HexImage::ranges() const {
    QList<Range> runs;
    for (auto it = bytes.cbegin(); it != bytes.cend(); ++it) {
        // Keys come in ascending order, so comparing with the last run is enough: 0x10, 0x11,
        // 0x12, 0x20 give 0x10-0x12 and 0x20-0x20.
        if (!runs.isEmpty() && runs.last().last + 1 == it.key())
            runs.last().last = it.key();
        else
            runs.append({it.key(), it.key()});
    }
    return runs;
}

QByteArray HexImage::sendOrder() const {
    QByteArray out;
    out.reserve(bytes.size());
    for (quint8 b : bytes)
        out.append(char(b));
    return out;
}

std::optional<HexImage> parseIntelHex(const QByteArray &text, QString *error) {
    HexImage image;
    quint32 base = 0;
    int lineNo = 0;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
        return std::nullopt;
    };
    for (const QByteArray &raw : text.split('\n')) {
        ++lineNo;
        const QByteArray line = raw.trimmed();
        if (!line.startsWith(':'))
            continue;
        const QByteArray body = line.mid(1);
        // Ten digits are the five bytes every record has: count, two of offset, type and checksum.
        // An empty body fails here, before rec[0] is read.
        bool hexOk = body.size() % 2 == 0 && body.size() >= 10;
        for (char c : body)
            hexOk = hexOk && std::isxdigit(static_cast<unsigned char>(c));
        if (!hexOk)
            return fail(QStringLiteral("not a record"));
        const QByteArray rec = QByteArray::fromHex(body);
        const int count = quint8(rec[0]);
        if (rec.size() != count + 5)
            return fail(QStringLiteral("length %1 does not match the record").arg(count));
        // The 8-bit sum includes the checksum byte and must come to 0: for :0100000041BE it is 01
        // + 41 + BE = 0x100, which leaves 00.
        quint8 sum = 0;
        for (char c : rec)
            sum += quint8(c);
        if (sum != 0)
            image.warnings << QStringLiteral("line %1: wrong checksum").arg(lineNo);
        const quint32 offset = (quint8(rec[1]) << 8) | quint8(rec[2]);
        const int type = quint8(rec[3]);
        const QByteArray data = rec.mid(4, count);
        if (type == 0x00) {
            // The offset wraps within 64 KB without carrying into the base: two bytes at 0xFFFF go
            // to base + 0xFFFF and base + 0. A repeated address keeps the later byte.
            for (int i = 0; i < count; ++i)
                image.bytes.insert(base + ((offset + quint32(i)) & 0xFFFF), quint8(data[i]));
        } else if (type == 0x01) {
            break;
        } else if (type == 0x02 || type == 0x04) {
            if (count != 2)
                return fail(QStringLiteral("address record of %1 bytes").arg(count));
            const quint32 value = (quint8(data[0]) << 8) | quint8(data[1]);
            // The value 0x1000 in a type 02 record and 0x0001 in a type 04 record both give base
            // 0x10000. The base holds until the next address record.
            base = type == 0x02 ? value << 4 : value << 16;
        }
    }
    return image;
}

std::optional<HexImage> readIntelHexFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    auto image = parseIntelHex(file.readAll(), &why);
    // The parser knows only line numbers, so the path is put in front here.
    if (!image && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return image;
}

void patchLoader(HexImage &loader, quint32 start, quint32 end, quint32 patch, bool kline) {
    const quint16 s = quint16(start), e = quint16(end), p = quint16(patch);
    // The end moves by the same distance as the start: 0xE000-0xE7FF moved to 0xC000 gives 0xC7FF.
    const quint16 n = quint16(end + patch - start);
    auto &m = loader.bytes;
    const auto word = [&](quint32 a) { return quint16(m.value(a) | (m.value(a + 1) << 8)); };
    const auto put = [&](quint32 a, quint16 w) {
        m[a] = quint8(w);
        m[a + 1] = quint8(w >> 8);
    };
    for (const HexImage::Range &r : loader.ranges()) {
        // Stopping before r.last keeps both bytes of each word inside the range, so put() never
        // adds an address. The step is one byte, since a word may lie at an odd address.
        for (quint32 a = r.first; a < r.last; ++a) {
            if (word(a) == s)
                put(a, p);
            // word(a) is read again after each replacement, so the order of the three tests
            // matters: if the new start equals the old end, that word is changed again here.
            if (word(a) == e)
                put(a, n);
            if (kline && word(a) == quint16(s - 1))
                put(a, quint16(p - 1));
        }
    }
}

}  // namespace sim
