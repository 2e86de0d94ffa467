#include "core/MMemory.h"

#include <gtest/gtest.h>

using namespace MMemory;

TEST(MemoryImage, StartsEmptyAndAllocatesOnFirstTouch) {
    InitMemory();
    EXPECT_TRUE(IsAllocated(3));
    EXPECT_FALSE(IsAllocated(5));
    EXPECT_EQ(GetByte(0x50000), 0);
    EXPECT_EQ(GetFlags(0x50000), 0);
    EXPECT_TRUE(IsAllocated(5));
}

TEST(MemoryImage, DataAndFlagsAreIndependent) {
    InitMemory();
    PutByte(0x1234, 0xA5);
    EXPECT_FALSE(IsDefined(0x1234));
    SetDefined(0x1234, true);
    SetInSync(0x1234, true);
    EXPECT_EQ(GetFlags(0x1234), Defined | InSync);
    SetDefined(0x1234, false);
    EXPECT_EQ(GetFlags(0x1234), InSync);
    EXPECT_EQ(GetByte(0x1234), 0xA5);
}

TEST(MemoryImage, LastAddressIsValidAndBeyondIsIgnored) {
    InitMemory();
    PutByte(MemoryEnd, 0x77);
    EXPECT_EQ(GetByte(0x100FFFF), 0x77);
    EXPECT_FALSE(InImage(0x1010000));
    EXPECT_FALSE(InImage(-1));
    PutByte(0x1010000, 0x55); // dropped, no crash
    SetDefined(-1, true);
    EXPECT_EQ(GetByte(0x1010000), 0);
    EXPECT_FALSE(IsDefined(-1));
}
