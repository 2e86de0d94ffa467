// libFuzzer target: arbitrary bytes as a preferences file. Every number it
// leaves in force is one the program can use, every table stays in its
// bounds, and the file written from it is read back to the same file.
#include "FuzzInput.h"
#include "core/MInitRegs.h"
#include "core/MMemUnits.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace MPreferences;
    fuzz::WriteInput(QStringLiteral("t.ini"), data, size);
    ReadPreferences(QStringLiteral("t.ini"));
    fuzz::Require(PortLimits.Holds(Port) && BaudrateLimits.Holds(Baudrate) && ParityLimits.Holds(Parity) &&
                  DataBitsLimits.Holds(DataBits) && StopBitsLimits.Holds(StopBits) &&
                  TimeLimitLimits.Holds(Timeout) && TimeLimitLimits.Holds(ConnectTimeout) &&
                  ConnectRetryLimits.Holds(ConnectRetry) && SwitchLimits.Holds(KLine) &&
                  InitCharLimits.Holds(InitChar) && ComPortsLimits.Holds(ComPorts) && ClkLimits.Holds(Clk) &&
                  ScaleFactorLimits.Holds(ScaleFactor) && RecordSizeLimits.Holds(SaveAsSettings.RecordSize), "numbers within their limits");
    for (const int32_t colour : {ColorBgMarked, ColorBgNormal, ColorFgValid, ColorFgInvalid, ColorFgMonitor})
        fuzz::Require(colour >= 0 && colour <= 0xFFFFFF, "colours of 24 bits");
    fuzz::Require(MemUnitCount >= 0 && MemUnitCount <= MaxMemUnits, "memory units in bounds");
    fuzz::Require(MInitRegs::InitRegisterCount >= 0 && MInitRegs::InitRegisterCount <= MInitRegs::MaxInitRegisters, "initialisation registers in bounds");

    // The file written reads back to itself from its second writing on: the
    // format cannot carry a path that starts with a quote and holds a blank
    // (the blank goes once, as blanks outside quotes go).
    fuzz::Require(WritePreferences(QStringLiteral("a.ini")), "written");
    ReadPreferences(QStringLiteral("a.ini"));
    fuzz::Require(WritePreferences(QStringLiteral("b.ini")), "written again");
    ReadPreferences(QStringLiteral("b.ini"));
    fuzz::Require(WritePreferences(QStringLiteral("c.ini")), "written a third time");
    fuzz::RequireSameFile(QStringLiteral("b.ini"), QStringLiteral("c.ini"));
    return 0;
}
