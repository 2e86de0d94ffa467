#include "core/MMemory.h"

#include <array>
#include <memory>

namespace MMemory {
namespace {

struct MemSegment {
    bool Allocated = false;
    std::unique_ptr<uint8_t[]> Data;
    std::unique_ptr<uint8_t[]> Flags;
};

std::array<MemSegment, SegmentCount> MemoryImage;

void Allocate(MemSegment &s) {
    s.Data = std::make_unique<uint8_t[]>(SegmentSize);   // value-initialised: all 0
    s.Flags = std::make_unique<uint8_t[]>(SegmentSize);
    s.Allocated = true;
}

MemSegment *Touch(int32_t address) {
    if (!InImage(address))
        return nullptr;
    MemSegment &s = MemoryImage[address / SegmentSize];
    if (!s.Allocated)
        Allocate(s);
    return &s;
}

void SetFlag(int32_t address, uint8_t flag, bool on) {
    if (MemSegment *s = Touch(address)) {
        uint8_t &f = s->Flags[address % SegmentSize];
        f = on ? uint8_t(f | flag) : uint8_t(f & ~flag);
    }
}

bool HasFlag(int32_t address, uint8_t flag) { return (GetFlags(address) & flag) != 0; }

} // namespace

void InitMemory() {
    for (auto &s : MemoryImage) {
        s.Allocated = false;
        s.Data.reset();
        s.Flags.reset();
    }
    for (int i = 0; i < 4; ++i)
        Allocate(MemoryImage[i]);
}

bool IsAllocated(int segment) {
    return segment >= 0 && segment < SegmentCount && MemoryImage[segment].Allocated;
}

void PutByte(int32_t address, uint8_t value) {
    if (MemSegment *s = Touch(address))
        s->Data[address % SegmentSize] = value;
}

uint8_t GetByte(int32_t address) {
    MemSegment *s = Touch(address);
    return s ? s->Data[address % SegmentSize] : 0;
}

uint8_t GetFlags(int32_t address) {
    MemSegment *s = Touch(address);
    return s ? s->Flags[address % SegmentSize] : 0;
}

void SetDefined(int32_t address, bool on) { SetFlag(address, Defined, on); }
bool IsDefined(int32_t address) { return HasFlag(address, Defined); }
void SetProtected(int32_t address, bool on) { SetFlag(address, Protected, on); }
bool IsProtected(int32_t address) { return HasFlag(address, Protected); }
void SetInSync(int32_t address, bool on) { SetFlag(address, InSync, on); }
bool IsInSync(int32_t address) { return HasFlag(address, InSync); }

} // namespace MMemory
