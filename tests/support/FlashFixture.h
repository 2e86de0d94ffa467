#pragma once
// A board with flash: a memory unit of the configuration, the simulated
// flash with the same sectors, blank value and module number, and its
// driver file in the program folder at the entry the simulator serves.
#include "core/MMemUnits.h"
#include "sim/SimFlash.h"
#include "tests/support/SimLink.h"

#include <QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace testing_support {

struct FlashUnitShape {
    QString name = QStringLiteral("IFLASH");
    QString type = QStringLiteral("IFLASH");
    int32_t base = 0x010000;
    int sectors = 4;
    int32_t sectorLength = 0x1000;
    QStringList features{QStringLiteral("PROGRAM"), QStringLiteral("ERASE")};
    int16_t mode = MPreferences::DriverModeTamrik;
    uint16_t burstSize = 0x80;
    int32_t eraseSize = 0x100;
    uint8_t blank = 0xFF;
    int32_t entry = 0x00E000;
    int32_t buffer = 0x00FC80;
    QString driverPath = QStringLiteral("drivers/flash.hex");
    // The unit's status words by name, with what the simulated driver
    // answers for each.
    QList<std::pair<QString, quint16>> statusWords;
};

// The unit as the configuration would hold it.
MPreferences::MemUnit FlashUnit(const FlashUnitShape &shape);
// The simulated flash that unit describes: its sectors, wordline, blank
// value and, for the sector erase, the module number.
sim::FlashOptions FlashFromUnit(const MPreferences::MemUnit &unit, int32_t entry, int module);

class FlashTest : public SimLinkTest {
protected:
    void SetUp() override;
    // A new board for the next case of a table: a fresh simulated target
    // connected with the full kernel, no memory units, image, selections or
    // terminal lines.
    void NextBoard();
    // Adds the unit to the configuration, writes its driver file and
    // installs the simulated flash behind it; the flash it returns lives
    // until the test ends.
    sim::SimFlash &AddFlash(const FlashUnitShape &shape = {});
    // Writes a driver file: Intel HEX with `length` bytes at `address`.
    void WriteDriverFile(const QString &path, int32_t address, int32_t length);
    // Adds a RAM unit.
    void AddRam(int32_t start, int32_t length);
    // Terminal lines that start with `prefix`.
    QStringList LinesStartingWith(const QString &prefix) const;
    std::vector<std::unique_ptr<sim::SimFlash>> flashes_;
};

} // namespace testing_support
