/*
 * Builds one page of bytes from the selection, a constant or random values and has the internal
 * flash driver write it to the assembly buffer. WriteAsbPage checks the connection, the size and
 * the unit in that order, loads the driver if needed, and only then lets BuildPage make the bytes.
 * The page travels through the driver buffer in target RAM, so the buffer write has to succeed
 * before the driver is called.
 */
#include "flash/MAssemblyBuffer.h"

#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "flash/MFlashDriver.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <cmath>
#include <optional>

namespace MFlash {

namespace {

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

// 0 .. 255, the two ends half as frequent as the others.
char RandomByte() { return char(int(std::nearbyint(255.0 * platform::Rnd()))); }

// The mode's n bytes; nothing for a mode that is none of the five.
std::optional<QByteArray> BuildPage(int16_t mode, int32_t data, int32_t n, uint8_t blank) {
    QByteArray page(n, '\0');
    switch (mode) {
    case AsbFromSelection: {
        const int32_t start = MSelections::SelectionList.SelectionStart[0];
        for (int32_t k = 0; k < n; ++k)
            page[k] = char(MSelections::IsSelected(start + k) ? MMemory::GetByte(start + k) : blank);
        break;
    }
    case AsbRandomPairs:
        // Filling in pairs needs an even `n`, or the last step would write past the page;
        // WriteAsbPage clears the lowest bit of the size beforehand.
        for (int32_t k = 0; k < n; k += 2)
            page[k] = page[k + 1] = RandomByte();
        break;
    case AsbByte:
        page.fill(char(data & 0xFF));
        break;
    case AsbRandomWords:
        for (int32_t k = 0; k < n; ++k)
            page[k] = RandomByte();
        break;
    case AsbWord:
        for (int32_t k = 0; k < n; k += 2) {
            page[k] = char(data & 0xFF);
            page[k + 1] = char((data >> 8) & 0xFF);
        }
        break;
    default:
        return std::nullopt;
    }
    return page;
}

} // namespace

int16_t WriteAsbPage(int16_t mode, int32_t data, int32_t count) {
    if (const int16_t refused = GuardFlashOperation())
        return refused;
    const MSelections::Selections &list = MSelections::SelectionList;
    // 64 bits, so that the length of a very large selection cannot overflow before the limits are
    // tested.
    int64_t size = count;
    if (mode == AsbFromSelection)
        size = list.SelectionCount > 0 ? int64_t(list.SelectionEnd[0]) - list.SelectionStart[0] + 1 : 0;
    if (size < 2) {
        Line(QStringLiteral("*ERROR: Please select at least 2 bytes "));
        return -102;
    }
    // One byte over the limit is let through because rounding down brings it back: 65535 becomes
    // 65534.
    if (size > MaxAsbPage + 1) {
        Line(QStringLiteral("*ERROR: At most ") + QString::number(MaxAsbPage) +
             QStringLiteral(" bytes fit one page of the assembly buffer"));
        return -102;
    }
    const int32_t n = int32_t(size) & ~1;
    const int32_t unitIndex = MPreferences::GetIFlashUnit();
    if (unitIndex < 0) {
        Line(QStringLiteral("*ERROR: No internal flash (IFLASH) unit configured for the assembly buffer"));
        return DriverNotLoaded;
    }
    const auto unit = int16_t(unitIndex);
    const MPreferences::MemUnit &u = MPreferences::MemUnits[unit];
    std::optional<platform::BusyCursor> busy;
    // Loading replaces the selection list for a while but restores it, so `list` is still good for
    // the page bytes and address below.
    if (!u.DriverLoaded) {
        if (LoadDriver(QStringLiteral("Program"), unit) != 0)
            return DriverNotLoaded;
        busy.emplace();
    }
    // The blank value, and the buffer address further down, are read after the load because
    // initialising a Pravok driver may replace the configured ones.
    const std::optional<QByteArray> page = BuildPage(mode, data, n, u.Blank);
    if (!page) {
        Line(QStringLiteral("Error: unknown asm write mode "));
        return -3;
    }
    const int32_t pageAddress = mode == AsbFromSelection ? list.SelectionStart[0] : u.Sections[0].Regions[0].StartAddress;
    const int32_t buffer = u.DriverBufferAddress;
    // R8 to R15 in order: function 0, byte count, buffer offset and segment, 0, page offset and
    // segment, and 1 in R15, where Program's function 0 call passes 0.
    Registers r{0x00, n, Offset(buffer), Segment(buffer), 0, Offset(pageAddress), Segment(pageAddress), 1};
    // A page that did not reach the buffer is never handed to the driver.
    if (WriteDriverBuffer(unit, *page) != 0 || CallDriverFunction(unit, r) != 0) {
        Line(QStringLiteral("*ERROR: Write ASB buffer not successful"));
        return -4;
    }
    Line(QStringLiteral("*writeAsbPage:") + QString::number(n) + QStringLiteral(" bytes successfully written to ASB"));
    return 0;
}

} // namespace MFlash
