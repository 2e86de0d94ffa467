/*
 * Builds a board with flash and keeps its two sides in agreement, deriving both the
 * configuration's memory unit and the simulated flash from one FlashUnitShape. SetUp ends in
 * NextBoard, which starts a new target and empties the shared unit table. AddFlash then appends a
 * unit, writes its driver file and installs the flash in the current target, so units have to be
 * added after NextBoard, not before.
 */
#include "tests/support/FlashFixture.h"

#include "core/MMcTypes.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "files/MFiles.h"
#include "tests/support/KernelFixture.h"

namespace testing_support {

MPreferences::MemUnit FlashUnit(const FlashUnitShape &shape) {
    MPreferences::MemUnit u;
    u.Name = shape.name;
    u.Type = shape.type;
    u.Blank = shape.blank;
    u.BurstSize = shape.burstSize;
    u.EraseSize = shape.eraseSize;
    u.SectionCount = int16_t(shape.sectors);
    // Sectors follow each other without gaps, one region each: with the default shape, sector 3
    // starts at 0x013000.
    for (int s = 0; s < shape.sectors; ++s) {
        u.Sections[s].RegionCount = 1;
        u.Sections[s].Regions[0].StartAddress = shape.base + s * shape.sectorLength;
        u.Sections[s].Regions[0].Length = shape.sectorLength;
    }
    u.DriverPath = shape.driverPath;
    u.DriverMode = shape.mode;
    u.FeatureCount = int16_t(shape.features.size());
    for (int f = 0; f < shape.features.size(); ++f)
        u.Features[f] = shape.features[f];
    u.DriverBufferAddress = shape.buffer;
    // Only the names belong to the configuration; AddFlash passes the answers to the simulated
    // driver.
    u.StatusCount = int16_t(shape.statusWords.size());
    for (int i = 0; i < shape.statusWords.size(); ++i)
        u.StatusWords[size_t(i)].Name = shape.statusWords[i].first;
    return u;
}

sim::FlashOptions FlashFromUnit(const MPreferences::MemUnit &unit, int32_t entry, int module) {
    sim::FlashOptions o;
    o.mode = unit.DriverMode == MPreferences::DriverModePravok ? 1 : 0;
    o.entry = quint32(entry);
    for (int s = 0; s < unit.SectionCount; ++s)
        o.sectors << sim::FlashSector{quint32(unit.Sections[s].Regions[0].StartAddress),
                                      quint32(unit.Sections[s].Regions[0].Length)};
    o.wordline = quint32(unit.EraseSize);
    o.blank = unit.Blank;
    o.module = module;
    // The default buffer 0x00FC80 splits into segment 0 and offset 0xFC80; burst size 0x80 and
    // blank value 0xFF pack into 0x80FF.
    o.initBufferSegment = quint16(unit.DriverBufferAddress >> 16);
    o.initBufferOffset = quint16(unit.DriverBufferAddress & 0xFFFF);
    o.initBurstBlank = quint16((unit.BurstSize << 8) | unit.Blank);
    return o;
}

void FlashTest::SetUp() {
    SimLinkTest::SetUp();
    AddSfr("CP", 0xFE10);
    NextBoard();
}

void FlashTest::NextBoard() {
    Start();
    OneKernel({"CALL", "WRITEBLOCK", "READBLOCK"});
    MRunState::SetTargetState(MRunState::Connected);
    link_->target().setWord(0xFE10, 0xFC00);
    // Resetting the count is enough, since adding a unit overwrites the whole entry at its index.
    MPreferences::MemUnitCount = 0;
    MMemory::InitMemory();
    MSelections::ClearSelections();
    TerminalLog::instance().ClearTerminal();
}

sim::SimFlash &FlashTest::AddFlash(const FlashUnitShape &shape) {
    const int16_t index = MPreferences::MemUnitCount++;
    MPreferences::MemUnits[index] = FlashUnit(shape);
    WriteDriverFile(shape.driverPath, shape.entry, 0x40);
    // The number is looked up by table index, so the unit must be in the table already. A negative
    // result becomes 0xFF.
    const int module = MPreferences::GetIFlashNumber(index);
    sim::FlashOptions options = FlashFromUnit(MPreferences::MemUnits[index], shape.entry, module < 0 ? 0xFF : module);
    for (const auto &word : shape.statusWords)
        options.statusWords << word.second;
    // Held by pointer, so the returned reference stays valid when the vector grows.
    flashes_.push_back(std::make_unique<sim::SimFlash>(options));
    flashes_.back()->install(link_->target());
    link_->target().setWord(0xFE10, 0xFC00);   // the erase may have reached CP
    return *flashes_.back();
}

void FlashTest::WriteDriverFile(const QString &path, int32_t address, int32_t length) {
    QByteArray text;
    for (int32_t at = 0; at < length; at += 16) {
        // 0x40 bytes at 0xE000 give four records of 16, the last at 0xE030. A record holds only
        // the low 16 address bits, so the file suits addresses below 0x10000.
        const int32_t n = std::min<int32_t>(16, length - at);
        const int32_t a = address + at;
        QByteArray record;
        record.append(char(n)).append(char((a >> 8) & 0xFF)).append(char(a & 0xFF)).append('\0');
        for (int32_t j = 0; j < n; ++j)
            record.append(char(0x90 + j));   // what the driver's code holds does not matter to the simulator
        // The checksum covers the count, address, type and data bytes, so it is appended last.
        record.append(char(MFiles::HexChecksum(reinterpret_cast<const uint8_t *>(record.constData()),
                                               int32_t(record.size()), 0)));
        text += ":" + record.toHex().toUpper() + "\r\n";
    }
    text += ":00000001FF\r\n";
    WriteFile(path, text);
}

void FlashTest::AddRam(int32_t start, int32_t length) {
    MPreferences::MemUnit u;
    u.Name = QStringLiteral("RAM");
    u.Type = QStringLiteral("RAM");
    u.SectionCount = 1;
    u.Sections[0].RegionCount = 1;
    u.Sections[0].Regions[0].StartAddress = start;
    u.Sections[0].Regions[0].Length = length;
    MPreferences::MemUnits[MPreferences::MemUnitCount++] = u;
}

QStringList FlashTest::LinesStartingWith(const QString &prefix) const {
    QStringList lines;
    for (const QString &line : Terminal().split(QStringLiteral("\r\n")))
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}

} // namespace testing_support
