/*
 * Puts the settings globals and some run-time state to their start values. ResetSettings clears
 * what SetDefaultPreferences leaves alone and then calls it, while InitSettings handles run-time
 * state separately. Both InitSettings and SetDefaultPreferences also call the main view.
 */
#include "core/MPreferences.h"

#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/MSfr.h"
#include "core/MainView.h"

namespace MPreferences {

void InitSettings() {
    MRunState::Reset();
    // Tables owned by other modules count from zero until their readers run.
    MemUnitCount = 0;
    SfrCount = 0;
    mainView().HideRecentScriptItems();
}

// TMode, the user-script names and the slots' file names are cleared only here.
void ResetSettings() {
    TMode = 0;
    LoadSlot = {};
    SaveSlot = {};
    LastScriptFile = {};
    UserScriptName = {};
    MSfr::InitSfrSets();
    MSfr::TabCaption = {};
    SetDefaultPreferences();
}

void SetDefaultPreferences() {
    const QString program = MMisc::ProgramFolder();

    IdLength = 1;
    TransferBufferStartAddress = 0xFC80;
    Port = 1;
    Baudrate = 9600;
    Parity = 0;
    DataBits = 8;
    StopBits = 1;
    Timeout = 2000;
    KLine = 0;
    ConnectTimeout = 100;
    ConnectRetry = 10;
    InitChar = 0;
    ComPorts = 16;
    PollTimeout = 60000;
    PortDevice.clear();
    LogFile = 0;
    ScaleFactor = 100;

    MRunState::ControllerFamily = 0;
    SaveAsSettings = SaveAsRecord{};
    for (int i = 0; i < RecentScriptCount; ++i)
        LastScriptFile[i].clear();
    for (int i = 0; i < UserScriptCount; ++i) {
        UserScriptFile[i].clear();
        UserScriptAssigned[i] = 0;
    }
    // Covers slots 0 to 9; the eleventh, and the file names in all of them, keep their values. The
    // drive is the folder's first character: "C" for "C:\x", "/" for "/opt/x".
    for (int i = 0; i <= 9; ++i) {
        LoadSlot[i].LoadDrive = program.left(1);
        LoadSlot[i].LoadFolder = program;
        LoadSlot[i].LoadTypeIndex = 0;
        SaveSlot[i].SaveDrive = program.left(1);
        SaveSlot[i].SaveFolder = program;
        SaveSlot[i].SaveTypeIndex = 0;
    }
    // Relative load, save, script and log names fall under the program folder until these change.
    PathLoad = PathSave = PathScript = PathLog = program;
    mainView().ClearSfrPane();

    McType = QStringLiteral("MKARDU_BB");
    Clk = 20000000;
    MessageBytes = MessageByteTable{};
    BlankChar = QStringLiteral(".");
    ColorBgMarked = 0xDDDDDD;
    ColorBgNormal = 0xFFFFFF;
    ColorFgValid = 0x000000;
    ColorFgInvalid = 0x0000FF;
    ColorFgMonitor = 0x007777;
    RefreshSfr = -1;
    CheckConnection = 1;
    EInit = 0;
}

} // namespace MPreferences
