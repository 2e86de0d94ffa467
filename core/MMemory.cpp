/*
 * Holds an image of the target's memory as segments of data bytes with one flag byte for each, and
 * allocates a segment when it is first written. Single accesses go through Touch for writing and
 * Find for reading; block accesses are first cut at segment borders by ForEachPiece. Reads outside
 * the image or in a segment not yet allocated give 0, and writes outside are dropped. ScratchImage
 * exchanges the whole image for an empty one during its lifetime and then puts the old one back.
 */
#include "core/MMemory.h"

#include "core/MSelections.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace MMemory {
namespace {

// Data and Flags run in parallel: the same offset in both describes one address. Both exist
// whenever Allocated is true.
struct MemSegment {
    bool Allocated = false;
    std::unique_ptr<uint8_t[]> Data;
    std::unique_ptr<uint8_t[]> Flags;
};

std::array<MemSegment, SegmentCount> MemoryImage;

// What a segment never written reads as.
const std::array<uint8_t, SegmentSize> Zeros{};

void Allocate(MemSegment &s) {
    s.Data = std::make_unique<uint8_t[]>(SegmentSize);   // value-initialised: all 0
    s.Flags = std::make_unique<uint8_t[]>(SegmentSize);
    s.Allocated = true;
}

// The segment to write into, allocated on first use; null outside the image.
MemSegment *Touch(int32_t address) {
    if (!InImage(address))
        return nullptr;
    MemSegment &s = MemoryImage[size_t(address / SegmentSize)];
    if (!s.Allocated)
        Allocate(s);
    return &s;
}

// The segment to read from; null outside the image or when never written.
const MemSegment *Find(int32_t address) {
    if (!InImage(address))
        return nullptr;
    const MemSegment &s = MemoryImage[size_t(address / SegmentSize)];
    return s.Allocated ? &s : nullptr;
}

void SetFlag(int32_t address, uint8_t flag, bool on) {
    // Touch allocates the segment even when a flag is only being cleared; ChangeFlags avoids that
    // for whole ranges.
    if (MemSegment *s = Touch(address)) {
        uint8_t &f = s->Flags[address % SegmentSize];
        f = on ? uint8_t(f | flag) : uint8_t(f & ~flag);
    }
}

bool HasFlag(int32_t address, uint8_t flag) { return (GetFlags(address) & flag) != 0; }

// Calls fn(address, length) for the pieces of [address, address + count)
// that lie inside the image, each inside one segment, and skip(length) for
// the pieces outside it.
template <typename Fn, typename Skip> void ForEachPiece(int64_t address, int64_t count, Fn fn, Skip skip) {
    while (count > 0) {
        if (!InImage(address)) {
            // Below 0 only the part up to address 0 is skipped: address -4 with count 10 skips 4
            // and goes on at 0 with 6. Past the end nothing can follow, so all the rest is
            // skipped.
            const int64_t outside = address < 0 ? std::min(count, -address) : count;
            skip(outside);
            address += outside;
            count -= outside;
            continue;
        }
        // Ten bytes that start three bytes before a segment border come out as pieces of 3 and 7.
        const int64_t inSegment = std::min<int64_t>(count, SegmentSize - address % SegmentSize);
        fn(int32_t(address), int32_t(inSegment));
        address += inSegment;
        count -= inSegment;
    }
}

void Copy(int32_t address, std::span<uint8_t> out, bool flags) {
    size_t at = 0;
    ForEachPiece(
        address, int64_t(out.size()),
        [&](int32_t a, int32_t n) {
            const MemSegment *s = Find(a);
            // Zeros is as long as a segment and no piece is longer, so copying from its start
            // stays within it.
            const uint8_t *from = s ? (flags ? s->Flags.get() : s->Data.get()) + a % SegmentSize : Zeros.data();
            std::memcpy(out.data() + at, from, size_t(n));
            at += size_t(n);
        },
        [&](int64_t n) {
            // The skipped part is cleared and counted, so each output byte keeps its distance from
            // the start address.
            std::memset(out.data() + at, 0, size_t(n));
            at += size_t(n);
        });
}

} // namespace

void InitMemory() {
    for (auto &s : MemoryImage) {
        s.Allocated = false;
        s.Data.reset();
        s.Flags.reset();
    }
    // The first four segments exist from the start, so IsAllocated is true for them before
    // anything is written.
    for (int i = 0; i < 4; ++i)
        Allocate(MemoryImage[size_t(i)]);
}

bool IsAllocated(int segment) {
    return segment >= 0 && segment < SegmentCount && MemoryImage[size_t(segment)].Allocated;
}

// Only the data changes; the caller sets Defined or InSync separately.
void PutByte(int32_t address, uint8_t value) {
    if (MemSegment *s = Touch(address))
        s->Data[address % SegmentSize] = value;
}

uint8_t GetByte(int32_t address) {
    const MemSegment *s = Find(address);
    return s ? s->Data[address % SegmentSize] : 0;
}

uint8_t GetFlags(int32_t address) {
    const MemSegment *s = Find(address);
    return s ? s->Flags[address % SegmentSize] : 0;
}

void SetDefined(int32_t address, bool on) { SetFlag(address, Defined, on); }
bool IsDefined(int32_t address) { return HasFlag(address, Defined); }
void SetProtected(int32_t address, bool on) { SetFlag(address, Protected, on); }
bool IsProtected(int32_t address) { return HasFlag(address, Protected); }
void SetInSync(int32_t address, bool on) { SetFlag(address, InSync, on); }
bool IsInSync(int32_t address) { return HasFlag(address, InSync); }

void GetBytes(int32_t address, std::span<uint8_t> out) { Copy(address, out, false); }
void GetFlagBytes(int32_t address, std::span<uint8_t> out) { Copy(address, out, true); }

void PutBytes(int32_t address, std::span<const uint8_t> bytes) {
    size_t at = 0;
    ForEachPiece(
        address, int64_t(bytes.size()),
        [&](int32_t a, int32_t n) {
            // Touch cannot return null here, because ForEachPiece passes only addresses inside the
            // image.
            std::memcpy(Touch(a)->Data.get() + a % SegmentSize, bytes.data() + at, size_t(n));
            at += size_t(n);
        },
        [&](int64_t n) { at += size_t(n); });
}

void ChangeFlags(int32_t address, int64_t count, uint8_t on, uint8_t off) {
    const uint8_t keep = uint8_t(~off);
    ForEachPiece(
        address, count,
        [&](int32_t a, int32_t n) {
            // Clearing flags of a segment never written changes nothing.
            if (on == 0 && !Find(a))
                return;
            uint8_t *f = Touch(a)->Flags.get() + a % SegmentSize;
            // Clearing comes last, so a flag named in both on and off ends up cleared.
            for (int32_t i = 0; i < n; ++i)
                f[i] = uint8_t((f[i] | on) & keep);
        },
        [](int64_t) {});
}

RunView ViewRun(int32_t address, int64_t count) {
    if (!InImage(address) || count <= 0)
        return {};
    // The run stops at the segment border, so it can be shorter than count; a caller goes on from
    // address plus the returned length. For a segment not yet allocated the view shows the shared
    // zeros and does not follow later writes.
    const size_t n = size_t(std::min<int64_t>(count, SegmentSize - address % SegmentSize));
    const MemSegment *s = Find(address);
    if (!s)
        return {{Zeros.data(), n}, {Zeros.data(), n}};
    const size_t offset = size_t(address % SegmentSize);
    return {{s->Data.get() + offset, n}, {s->Flags.get() + offset, n}};
}

struct ScratchImage::Kept {
    std::array<MemSegment, SegmentCount> segments;
    MSelections::Selections selections;
};

// The new Kept holds unallocated segments, so the swap leaves an empty image without copying any
// bytes. The selections are copied before they are cleared.
ScratchImage::ScratchImage() : kept_(std::make_unique<Kept>()) {
    std::swap(kept_->segments, MemoryImage);
    kept_->selections = MSelections::SelectionList;
    MSelections::ClearSelections();
}

// The scratch segments end up in kept_ and are freed with it. Nested objects must end in reverse
// order, or the wrong image comes back.
ScratchImage::~ScratchImage() {
    std::swap(kept_->segments, MemoryImage);
    MSelections::SelectionList = kept_->selections;
}

} // namespace MMemory
