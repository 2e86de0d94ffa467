#pragma once
// The PC-side copy of target memory: a data byte and a flag byte for every
// linear target address 0 .. 0x100FFFF, in 64 KB segments allocated on the
// first write. Reading a segment never written allocates nothing: it reads
// as zeros.
#include <cstdint>
#include <memory>
#include <span>

namespace MMemory {

constexpr int32_t SegmentSize = 0x10000;
constexpr int SegmentCount = 257;
constexpr int32_t MemoryEnd = SegmentCount * SegmentSize - 1; // 0x100FFFF, last valid address

enum MemFlag : uint8_t { Defined = 1, Protected = 2, InSync = 4 };

// True for an address inside the image. Callers that compute addresses from
// files, the target or the user test with this before touching the image.
constexpr bool InImage(int64_t address) { return address >= 0 && address <= MemoryEnd; }

void InitMemory();
bool IsAllocated(int segment);

// An address outside the image is a caller's fault: reads give 0, writes are
// dropped, so a bad address never touches memory it does not own.
void PutByte(int32_t address, uint8_t value);
uint8_t GetByte(int32_t address);
void SetDefined(int32_t address, bool on);
bool IsDefined(int32_t address);
void SetProtected(int32_t address, bool on);
bool IsProtected(int32_t address);
void SetInSync(int32_t address, bool on);
bool IsInSync(int32_t address);
uint8_t GetFlags(int32_t address);

// Runs of bytes from `address` on, across segments as needed, with the same
// rule for addresses outside the image.
void GetBytes(int32_t address, std::span<uint8_t> out);
void PutBytes(int32_t address, std::span<const uint8_t> bytes);
void GetFlagBytes(int32_t address, std::span<uint8_t> out);
// Sets the flags in `on`, then clears those in `off`, for `count` bytes.
void ChangeFlags(int32_t address, int64_t count, uint8_t on, uint8_t off);

// The data and flag bytes from `address` on, as far as `count` reaches inside
// the address's own segment, without a copy (empty outside the image). A
// segment never written is seen as zeros and stays unallocated. The view is
// valid until the image is written again.
struct RunView {
    std::span<const uint8_t> data;
    std::span<const uint8_t> flags;
};
RunView ViewRun(int32_t address, int64_t count);

// While one lives, readers work on an empty image and selection list of their
// own; the user's image and selections come back untouched when it ends.
// For asking what a file holds without loading it.
class ScratchImage {
public:
    ScratchImage();
    ~ScratchImage();
    ScratchImage(const ScratchImage &) = delete;
    ScratchImage &operator=(const ScratchImage &) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

} // namespace MMemory
