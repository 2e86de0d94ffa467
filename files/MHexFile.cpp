// Intel HEX: data records (00), end record (01), extended segment (02) and
// extended linear (04) address records.
#include "files/FileImage.h"
#include "files/MFiles.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"

#include <algorithm>
#include <cstring>

namespace MFiles {

using namespace detail;

namespace {

constexpr const char *NotHex = "holds a character that is not a hex digit";
constexpr char EndRecord[] = ":00000001FF\r\n";

// Writes a file of data records, putting an extended address record in
// front of a record whose upper part differs from the last one written.
class HexOut {
public:
    HexOut(const QString &fileName, int32_t type) : file_(MMisc::SavePath(fileName)), type_(type) {}

    bool Opened() { return file_.Opened(); }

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
            Append(uint8_t(type_), 0, value, 2);
            lastUpper_ = upper;
        }
        Append(0, uint32_t(address), data, n);
        return true;
    }

    bool Commit() {
        file_.Append(EndRecord, qsizetype(sizeof EndRecord - 1));
        return file_.Commit();
    }

private:
    void Append(uint8_t type, uint32_t address, const uint8_t *data, int n) {
        char *const line = file_.Room(1 + 8 + 2 * n + 2 + 2);
        char *p = line;
        uint8_t sum = uint8_t(n + (address >> 8) + address + type);
        *p++ = ':';
        p = PutHexByte(p, uint8_t(n));
        p = PutHex(p, address & 0xFFFF, 4);
        p = PutHexByte(p, type);
        p = PutHexBytes(p, data, n, sum);
        p = PutHexByte(p, uint8_t(-sum));
        *p++ = '\r';
        *p++ = '\n';
        file_.Advance(p - line);
    }

    FileOut file_;
    int32_t type_;
    int64_t lastUpper_ = -1;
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

// How many of the `count` flags from `flags` on have Defined as `defined`
// says: eight at a time while all of them do.
int32_t FlagRun(const uint8_t *flags, int32_t count, bool defined) {
    constexpr uint64_t Lanes = 0x0101010101010101u * MMemory::Defined;
    const uint64_t wanted = defined ? Lanes : 0;
    int32_t n = 0;
    for (uint64_t eight; n + 8 <= count; n += 8) {
        std::memcpy(&eight, flags + n, 8);
        if ((eight & Lanes) != wanted)
            break;
    }
    while (n < count && bool(flags[n] & MMemory::Defined) == defined)
        ++n;
    return n;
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
    HexOut out(fileName, addressRecordType);
    if (!out.Opened())
        return -1;
    const auto &list = MSelections::SelectionList;
    for (int r = 0; r < list.SelectionCount; ++r) {
        const int32_t end = list.SelectionEnd[size_t(r)];
        for (int32_t a = list.SelectionStart[size_t(r)]; a <= end;) {
            const MMemory::RunView run = MMemory::ViewRun(a, int64_t(end) - a + 1);
            if (!MMemory::IsAllocated(a / MMemory::SegmentSize)) {
                a += int32_t(run.data.size());   // nothing defined in a segment never written
                continue;
            }
            // Records stop at an undefined byte, the range end and the 64 KB boundary.
            const int32_t length = int32_t(run.data.size());
            const uint8_t *flags = run.flags.data();
            for (int32_t i = 0; i < length;) {
                i += FlagRun(flags + i, length - i, false);
                const int32_t end = i + FlagRun(flags + i, length - i, true);
                for (int n; i < end; i += n) {
                    n = std::min(recordSize, end - i);
                    if (!out.Record(a + i, run.data.data() + i, n))
                        return -1;
                }
            }
            a += length;
        }
    }
    return out.Commit() ? 0 : -1;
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
    HexOut out(fileName, addressRecordType);
    if (!out.Opened())
        return -1;
    for (int64_t a = startAddress; a <= endAddress;) {
        // Cut at 64 KB as well: other readers wrap a segment-addressed record there.
        const int n = int(std::min<int64_t>(recordSize, int64_t(endAddress) - a + 1));
        const MMemory::RunView run = MMemory::ViewRun(int32_t(a), n);
        if (!out.Record(int32_t(a), run.data.data(), int(run.data.size())))
            return -1;
        a += int64_t(run.data.size());
    }
    return out.Commit() ? 0 : -1;
}

} // namespace MFiles
