// Motorola S-records: S1/S2/S3 data records with 2, 3 or 4 address bytes,
// S9/S8/S7 end records; every data record carries its full address.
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
constexpr int32_t MaxSRecBytes = 255;   // the count field is one byte

// Address bytes of a format's records, 0 for no format.
int AddressLength(int32_t format) {
    switch (format) {
    case 19: return 2;
    case 28: return 3;
    case 37: return 4;
    default: return 0;
    }
}

// The shift is done in 64 bits because four address bytes give 0xFFFFFFFF, more than an int32_t
// can hold; two bytes give 0xFFFF.
int64_t HighestAddress(int addressLength) { return (int64_t(1) << (8 * addressLength)) - 1; }

// Expects a format AddressLength knows, since length 0 would make 0 the highest address. A refusal
// writes its own error line, so the callers just return -1.
bool AddressFits(int64_t address, int32_t format) {
    if (address >= 0 && address <= HighestAddress(AddressLength(format)))
        return true;
    Line(QStringLiteral("*ERROR: Address ") + MMisc::HexPad(int32_t(address), 6) +
         QStringLiteral(" cannot be written in format ") + QString::number(format) +
         QStringLiteral(" - nothing written"));
    return false;
}

bool WriterArgumentsOk(int32_t recordSize, int32_t format) {
    const int32_t max = MaxSRecRecordSize(format);
    // A maximum of 0 stands for an unknown format and has to be caught first; the range test below
    // would report "1 to 0".
    if (max == 0) {
        Line(QStringLiteral("*ERROR: Format ") + QString::number(format) +
             QStringLiteral(" not possible (19, 28 or 37) - nothing written"));
        return false;
    }
    if (recordSize < 1 || recordSize > max) {
        Line(QStringLiteral("*ERROR: Record size ") + QString::number(recordSize) + QStringLiteral(" not possible (1 to ") +
             QString::number(max) + QStringLiteral(") - nothing written"));
        return false;
    }
    return true;
}

// Builds one output file: construct it, test Opened(), call Data() for each record, then Commit()
// once, which appends the end record before committing the file.
class SRecOut {
public:
    SRecOut(const QString &fileName, int32_t format)
        : file_(MMisc::SavePath(fileName)), length_(AddressLength(format)) {}

    bool Opened() { return file_.Opened(); }
    // `n` must fit buffer_. Both writers see to that through WriterArgumentsOk, which allows at
    // most 252 bytes against the 255 held here.
    void Data(int32_t address, int32_t n) {
        // A record may run on into the next 64 KB segment.
        MMemory::GetBytes(address, {buffer_, size_t(n)});
        // The type digit is one less than the address length: 2 bytes give S1, 4 give S3.
        Record(char('0' + length_ - 1), uint32_t(address), buffer_, n);
    }
    bool Commit(int32_t endAddress) {
        // End types count the other way: 11 minus the length gives S9 for 2 address bytes, S8 for
        // 3 and S7 for 4.
        Record(char('0' + 11 - length_), uint32_t(endAddress), nullptr, 0);
        return file_.Commit();
    }

private:
    void Record(char type, uint32_t address, const uint8_t *data, int32_t n) {
        // Four characters for 'S', type and count, two for each address, data and checksum byte,
        // two for CR LF. With 2 address and 16 data bytes that is 4 + 38 + 2 = 44.
        char *const line = file_.Room(4 + 2 * (length_ + n + 1) + 2);
        char *p = line;
        const int count = n + length_ + 1;
        uint8_t sum = uint8_t(count);
        *p++ = 'S';
        *p++ = type;
        p = PutHexByte(p, uint8_t(count));
        p = PutHex(p, address, 2 * length_);
        // The address goes into the sum lowest byte first though it is written highest first;
        // order makes no difference to a sum modulo 256.
        for (int i = 0; i < length_; ++i)
            sum = uint8_t(sum + (address >> (8 * i)));
        p = PutHexBytes(p, data, n, sum);
        // One's complement of count, address and data: address 0x1234 with the single byte 0x01
        // sums to 04 + 12 + 34 + 01 = 0x4B, so the checksum is B4.
        p = PutHexByte(p, uint8_t(~sum));
        *p++ = '\r';
        *p++ = '\n';
        file_.Advance(p - line);
    }

    FileOut file_;
    int length_;
    uint8_t buffer_[MaxSRecBytes];
};

} // namespace

int32_t MaxSRecRecordSize(int32_t format) {
    const int length = AddressLength(format);
    // The count byte covers address, data and checksum, which leaves 252 data bytes for format 19,
    // 251 for 28 and 250 for 37.
    return length == 0 ? 0 : MaxSRecBytes - length - 1;
}

uint8_t SRecChecksum(const uint8_t *buffer, int32_t count, uint8_t start) {
    uint8_t sum = start;
    for (int32_t i = 0; i < count; ++i)
        sum = uint8_t(sum + buffer[i]);
    return uint8_t(~sum);
}

// A malformed line is reported and skipped while reading goes on, so 0 means the file could be
// read, not that each line was stored.
int32_t ReadSRecFile(const QString &fileName) {
    ImageLoad load;
    uint8_t record[1 + MaxSRecBytes];   // count, then the count bytes
    const bool read = ForEachFileLine(MMisc::LoadPath(fileName), [&](int32_t lineNumber, const char *p, int32_t length) {
        if (length == 0 || p[0] != 'S') {
            Line(QStringLiteral("*WARNING: No 'S' at beginning of line - line ignored "));
            return;
        }
        if (length < 4) {
            LineIgnored(lineNumber, "is shorter than its byte count says");
            return;
        }
        if (p[1] < '0' || p[1] > '9') {
            LineIgnored(lineNumber, "has a record type that is not a digit");
            return;
        }
        const int type = p[1] - '0';
        const int count = HexByte(p + 2);
        if (count < 0) {
            LineIgnored(lineNumber, NotHex);
            return;
        }
        // Only too few characters are refused; anything after the declared bytes is ignored.
        if (length < 4 + 2 * count) {
            LineIgnored(lineNumber, "is shorter than its byte count says");
            return;
        }
        // With a count of 0, record[count] below would be the count byte itself, taken for a
        // checksum.
        if (count == 0) {
            LineIgnored(lineNumber, "has no checksum");
            return;
        }
        record[0] = uint8_t(count);
        if (!HexBytes(p + 4, count, record + 1)) {
            LineIgnored(lineNumber, NotHex);
            return;
        }
        const uint8_t calculated = SRecChecksum(record, count, 0);
        // A wrong checksum gives a warning only: a data record is still stored.
        if (calculated != record[count])
            ChecksumWarning(lineNumber, record[count], calculated);
        if (type < 1 || type > 3)
            return;   // header, count and end records
        const int addressLength = type + 1;
        // Equality passes: such a record has an address and checksum but hands StoreRecord 0 data
        // bytes.
        if (count < addressLength + 1) {
            LineIgnored(lineNumber, "is too short for its address");
            return;
        }
        // 64 bits keep an S3 address such as 0xFFFFFFFF positive.
        int64_t address = 0;
        for (int i = 1; i <= addressLength; ++i)
            address = address << 8 | record[i];
        load.StoreRecord(lineNumber, address, record + 1 + addressLength, count - addressLength - 1);
    });
    if (!read)
        return -1;
    load.Finish();
    return 0;
}

int32_t WriteSRecFile(const QString &fileName, int32_t recordSize, int32_t format) {
    if (!WriterArgumentsOk(recordSize, format) || !SelectionInImage())
        return -1;
    const auto &list = MSelections::SelectionList;
    const int64_t highest = HighestAddress(AddressLength(format));
    // All selections are tested before the file is opened, so a refusal writes nothing. The
    // address reported is the first that does not fit: 0x8000 to 0x12000 in format 19 names
    // 0x10000.
    for (int r = 0; r < list.SelectionCount; ++r)
        if (list.SelectionEnd[size_t(r)] > highest &&
            !AddressFits(std::max<int64_t>(list.SelectionStart[size_t(r)], highest + 1), format))
            return -1;
    SRecOut out(fileName, format);
    if (!out.Opened())
        return -1;
    for (int r = 0; r < list.SelectionCount; ++r) {
        const int64_t end = list.SelectionEnd[size_t(r)];
        // The 64-bit counter cannot overflow when a step passes the top of int32_t. The last
        // record takes the rest: 10 bytes at record size 4 give 4, 4 and 2.
        for (int64_t a = list.SelectionStart[size_t(r)]; a <= end; a += recordSize)
            out.Data(int32_t(a), int32_t(std::min<int64_t>(recordSize, end - a + 1)));
    }
    // With nothing selected the end record names address 0.
    return out.Commit(list.SelectionCount > 0 ? list.SelectionStart[0] : 0) ? 0 : -1;
}

// A start above the end is an empty block, not an error: the range test is passed over and the
// file gets just an end record naming the start address, which must still fit the format.
int32_t WriteSRecBlock(const QString &fileName, int32_t startAddress, int32_t endAddress, int32_t recordSize,
                       int32_t format) {
    if (!WriterArgumentsOk(recordSize, format))
        return -1;
    if (startAddress <= endAddress && (startAddress < 0 || endAddress > MMemory::MemoryEnd)) {
        Line(QStringLiteral("*ERROR: Block ") + MMisc::HexPad(startAddress, 6) + QStringLiteral(" to ") +
             MMisc::HexPad(endAddress, 6) + QStringLiteral(" lies outside the memory image - nothing written"));
        return -1;
    }
    const int64_t highest = HighestAddress(AddressLength(format));
    if (!AddressFits(startAddress, format) ||
        (endAddress > highest && startAddress <= endAddress && !AddressFits(highest + 1, format)))
        return -1;
    SRecOut out(fileName, format);
    if (!out.Opened())
        return -1;
    for (int64_t a = startAddress; a <= endAddress; a += recordSize)
        out.Data(int32_t(a), int32_t(std::min<int64_t>(recordSize, int64_t(endAddress) - a + 1)));
    return out.Commit(startAddress) ? 0 : -1;
}

} // namespace MFiles
