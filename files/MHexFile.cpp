// Intel HEX: data records (00), end record (01), extended segment (02) and
// extended linear (04) address records.
#include "files/FileImage.h"
#include "files/MFiles.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"

#include <algorithm>

namespace MFiles {

using namespace detail;

namespace {

constexpr const char *NotHex = "holds a character that is not a hex digit";
constexpr char EndRecord[] = ":00000001FF\r\n";

void AppendRecord(QByteArray &out, uint8_t type, uint32_t address, const uint8_t *data, int n) {
    char line[1 + 8 + 2 * MaxHexRecordSize + 2 + 2];
    char *p = line;
    uint8_t sum = uint8_t(n + (address >> 8) + address + type);
    *p++ = ':';
    p = PutHex(p, uint32_t(n), 2);
    p = PutHex(p, address & 0xFFFF, 4);
    p = PutHex(p, type, 2);
    for (int i = 0; i < n; ++i) {
        p = PutHex(p, data[i], 2);
        sum = uint8_t(sum + data[i]);
    }
    p = PutHex(p, uint8_t(-sum), 2);
    *p++ = '\r';
    *p++ = '\n';
    out.append(line, p - line);
}

// Builds a file of data records, putting an extended address record in
// front of a record whose upper part differs from the last one written.
class HexOut {
public:
    // bytes and recordSize size the buffer ahead.
    HexOut(int32_t type, int64_t bytes, int32_t recordSize) : type_(type) {
        out_.reserve(qsizetype(std::min<int64_t>(bytes, MMemory::MemoryEnd + 1) * 2 +
                               (bytes / recordSize + 1) * 13 + 64));
    }

    // False with the error line when the address needs more than the
    // record type carries.
    bool Record(int32_t address, const uint8_t *data, int n) {
        const int32_t segment = address >> 16;
        if (type_ == 2 && segment > 0xF) {
            Line(QStringLiteral("*ERROR: Address ") + MMisc::HexPad(address, 6) +
                 QStringLiteral(" needs 32-bit address records - nothing written"));
            return false;
        }
        const uint32_t upper = type_ == 2 ? uint32_t(segment) * 0x1000 : uint32_t(segment);
        if (int64_t(upper) != lastUpper_) {
            const uint8_t value[2] = {uint8_t(upper >> 8), uint8_t(upper)};
            AppendRecord(out_, uint8_t(type_), 0, value, 2);
            lastUpper_ = upper;
        }
        AppendRecord(out_, 0, uint32_t(address), data, n);
        return true;
    }

    bool WriteTo(const QString &fileName) {
        out_.append(EndRecord);
        return WriteWholeFile(MMisc::SavePath(fileName), out_);
    }

private:
    int32_t type_;
    int64_t lastUpper_ = -1;
    QByteArray out_;
};

bool WriterArgumentsOk(int32_t recordSize, int32_t type) {
    if (recordSize < 1 || recordSize > MaxHexRecordSize) {
        Line(QStringLiteral("*ERROR: Record size ") + QString::number(recordSize) +
             QStringLiteral(" not possible (1 to 255) - nothing written"));
        return false;
    }
    if (type != 2 && type != 4) {
        Line(QStringLiteral("*ERROR: Address record type ") + QString::number(type) +
             QStringLiteral(" not possible (2 or 4) - nothing written"));
        return false;
    }
    return true;
}

} // namespace

uint8_t HexChecksum(const uint8_t *buffer, int32_t count, uint8_t start) {
    uint8_t sum = start;
    for (int32_t i = 0; i < count; ++i)
        sum = uint8_t(sum + buffer[i]);
    return uint8_t(-sum);
}

int32_t ReadHexFile(const QString &fileName) {
    ImageLoad load;
    int64_t base = 0;
    // count, address high, address low, type, up to 255 data bytes, checksum
    uint8_t record[4 + MaxHexRecordSize + 1];
    const bool read = ForEachFileLine(MMisc::LoadPath(fileName), [&](int32_t lineNumber, const char *p, int32_t length) {
        if (length == 0 || p[0] != ':') {
            Line(QStringLiteral("*WARNING: No ':' at beginning of line - line ignored "));
            return;
        }
        const int count = length >= 3 ? HexByte(p + 1) : 0;
        if (count < 0) {
            LineIgnored(lineNumber, NotHex);
            return;
        }
        // Characters after the checksum are ignored.
        if (length < 11 + 2 * count) {
            LineIgnored(lineNumber, "is shorter than its byte count says");
            return;
        }
        if (!HexBytes(p + 1, count + 5, record)) {
            LineIgnored(lineNumber, NotHex);
            return;
        }
        const uint8_t calculated = HexChecksum(record, count + 4, 0);
        if (calculated != record[count + 4])
            ChecksumWarning(lineNumber, record[count + 4], calculated);
        const uint8_t *bytes = record + 4;
        switch (record[3]) {
        case 0x00:
            // Not wrapped at 64 KB: a record at FFF0 runs on into the next segment.
            load.StoreRecord(lineNumber, base + (record[1] << 8 | record[2]), bytes, count);
            break;
        case 0x02:
        case 0x04:
            if (count < 2) {
                LineIgnored(lineNumber, "has no address value");
                return;
            }
            base = int64_t(bytes[0] << 8 | bytes[1]) * (record[3] == 0x02 ? 16 : 65536);
            break;
        default:
            break;   // end of file (reading goes on), start addresses, unknown types
        }
    });
    if (!read)
        return -1;
    load.Finish();
    return 0;
}

int32_t WriteHexFile(const QString &fileName, int32_t recordSize, int32_t addressRecordType) {
    if (!WriterArgumentsOk(recordSize, addressRecordType) || !SelectionInImage())
        return -1;
    HexOut out(addressRecordType, MSelections::SelectedByteCount(), recordSize);
    ImageReader image;
    auto defined = [&image](int32_t address) { return (image.Flags(address) & MMemory::Defined) != 0; };
    uint8_t data[MaxHexRecordSize];
    const auto &list = MSelections::SelectionList;
    for (int r = 0; r < list.SelectionCount; ++r) {
        const int32_t end = list.SelectionEnd[size_t(r)];
        int32_t a = list.SelectionStart[size_t(r)];
        while (a <= end) {
            if (!image.Allocated(a)) {
                a = (a | 0xFFFF) + 1;   // nothing defined in a segment never touched
                continue;
            }
            if (!defined(a)) {
                ++a;
                continue;
            }
            // A record stops at an undefined byte, the range end and the 64 KB boundary.
            const int32_t last = std::min(end, a | 0xFFFF);
            int n = 0;
            while (n < recordSize && a + n <= last && defined(a + n)) {
                data[n] = image.Byte(a + n);
                ++n;
            }
            if (!out.Record(a, data, n))
                return -1;
            a += n;
        }
    }
    return out.WriteTo(fileName) ? 0 : -1;
}

int32_t WriteHexBlock(const QString &fileName, int32_t startAddress, int32_t endAddress, int32_t recordSize,
                      int32_t addressRecordType) {
    if (!WriterArgumentsOk(recordSize, addressRecordType))
        return -1;
    if (startAddress <= endAddress && (startAddress < 0 || endAddress > MMemory::MemoryEnd)) {
        Line(QStringLiteral("*ERROR: Block ") + MMisc::HexPad(startAddress, 6) + QStringLiteral(" to ") +
             MMisc::HexPad(endAddress, 6) + QStringLiteral(" lies outside the memory image - nothing written"));
        return -1;
    }
    HexOut out(addressRecordType, std::max<int64_t>(0, int64_t(endAddress) - startAddress + 1), recordSize);
    ImageReader image;
    uint8_t data[MaxHexRecordSize];
    for (int64_t a = startAddress; a <= endAddress;) {
        // Cut at 64 KB as well: other readers wrap a segment-addressed record there.
        const int n = int(std::min<int64_t>({recordSize, int64_t(endAddress) - a + 1, (a | 0xFFFF) - a + 1}));
        for (int i = 0; i < n; ++i)
            data[i] = image.Byte(int32_t(a + i));
        if (!out.Record(int32_t(a), data, n))
            return -1;
        a += n;
    }
    return out.WriteTo(fileName) ? 0 : -1;
}

} // namespace MFiles
