#include "shell/ShellHandlers.h"

#include "core/MMain.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "link/MIdRegisters.h"
#include "link/MInitTarget.h"
#include "link/MKernel.h"
#include "link/MRelocate.h"
#include "link/MTargetGuards.h"
#include "link/MTransfers.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "shell/MExpressions.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "shell/FileCommands.h"
#include "shell/ScriptCommands.h"
#include "ui/MEditOps.h"
#include "ui/TerminalLog.h"

#include <QFile>

namespace MCommands::Shell {

namespace {

using MVariables::ScriptVariables;

QString Nl() { return MMisc::NewLine(); }

void Line(const QString &text) { Text2Buffer(text + Nl()); }

// A command whose operation has not been built yet fails visibly.
void NotAvailable(CommandCall &c) {
    Line(QStringLiteral("*ERROR: Command ") + c.entry.Name + QStringLiteral(" is not available yet"));
    c.handlerResult = -1;
}

void Reject(CommandCall &c) { c.status = IllegalParameters; }

// Parameter i as a variable's value when the analysis found a variable,
// else as hexadecimal (-1 when it is none).
int32_t VarOrHex(const CommandCall &c, int i) {
    const ParamAnalysisRecord &a = c.arg(i);
    return a.IsVariable ? ScriptVariables[size_t(a.VariableIndex)] : MMisc::HexToLong(a.Text);
}

// Parameter i as a variable's value when its text is a strict variable
// reference, else as hexadecimal.
int32_t VarOrHexByText(const CommandCall &c, int i) {
    const int16_t v = MVariables::GetVariableIndex(c.text(i));
    return v >= 0 ? ScriptVariables[size_t(v)] : MMisc::HexToLong(c.text(i));
}

// A selection index: a variable found from its text, or the decimal value.
// False when the text looks like a variable but is none.
bool IndexParam(const CommandCall &c, int i, int32_t &value) {
    if (c.arg(i).IsVariable) {
        const int16_t v = MVariables::GetVariableIndex(c.text(i));
        if (v < 0)
            return false;
        value = ScriptVariables[size_t(v)];
        return true;
    }
    value = c.arg(i).DecimalValue;
    return true;
}

// A word at `address` and `address + 1` must lie in the memory image.
bool WordInImage(int32_t address) { return address >= 0 && MMemory::InImage(int64_t(address) + 1); }

void StoreWord(int32_t address, int32_t value) {
    for (int k = 0; k < 2; ++k) {
        MMemory::SetDefined(address + k, true);
        MMemory::SetInSync(address + k, true);
    }
    MMemory::PutByte(address, uint8_t(value & 0xFF));
    MMemory::PutByte(address + 1, uint8_t((value >> 8) & 0xFF));
}

void SetRunning(int16_t result, int16_t state) {
    if (result != 0)
        return;
    MRunState::SetTargetState(state);
}

// Handlers that send frames themselves refuse while another exchange holds
// the link (the target operations check it on their own).
bool Busy(CommandCall &c) {
    if (!MCommands::RefuseWhileBusy())
        return false;
    c.handlerResult = -1;
    return true;
}

// ---- Group 1 -------------------------------------------------------------

void Help() {
    using namespace MShellcommands;
    int32_t lastGroup = 1;
    for (int i = 0; i < CommandCount; ++i) {
        const ShellCommandEntry &e = CommandTable[size_t(i)];
        if (!e.Documented)
            continue;
        if (e.Group != lastGroup) {
            Text2Buffer(Nl());
            Line(GroupHeading[size_t(e.Group)]);
            Line(QString(35, QLatin1Char('*')));
            lastGroup = e.Group;
        }
        Line(e.Description + QStringLiteral(": ") + e.Usage);
    }
    Line(QStringLiteral(" "));
}

// A38F00h rotated left by 4 within 24 bits.
void SelfTest() {
    Line(MMisc::HexPad(MScript::RotateLeft(0xA38F00, 4, 24), 6));
}

// ---- Group 2 -------------------------------------------------------------

void SetPath(CommandCall &c) {
    const QString kind = c.text(0).toUpper();
    QString *target = kind == QLatin1String("LOAD")     ? &MPreferences::PathLoad
                      : kind == QLatin1String("SAVE")   ? &MPreferences::PathSave
                      : kind == QLatin1String("SCRIPT") ? &MPreferences::PathScript
                      : kind == QLatin1String("LOG")    ? &MPreferences::PathLog
                                                        : nullptr;
    if (!target)
        return Reject(c);
    *target = c.text(1);
}

// ---- Groups 3 and 4 --------------------------------------------------------

void Paste(CommandCall &c) {
    const int32_t address = VarOrHex(c, 0);
    if (address < 0)
        return Reject(c);
    MCommands::EditPaste(address);
}

void FillMemory(CommandCall &c) {
    const int32_t value = VarOrHex(c, 0);
    if (value < 0)
        return Reject(c);
    MCommands::FillSelection(value, value > 0xFF ? 1 : 0);
}

void AddSelection(CommandCall &c) {
    const int32_t start = VarOrHex(c, 0), end = VarOrHex(c, 1);
    // Addresses from variables may lie beyond the image, which cannot hold them.
    if (!MMemory::InImage(start) || !MMemory::InImage(end))
        return Reject(c);
    MCommands::SelectRange(start, end);
}

void MoveSelection(CommandCall &c) {
    int32_t index = 0;
    if (!IndexParam(c, 0, index))
        return Reject(c);
    int32_t displacement = MMisc::HexToLong(c.text(1));
    if (c.arg(1).IsVariable) {
        const int16_t v = MVariables::GetVariableIndex(c.text(1));
        if (v < 0)
            return Reject(c);
        displacement = ScriptVariables[size_t(v)];
    }
    c.status = MCommands::MoveSelection(index, displacement);
}

void RemoveSelection(CommandCall &c) {
    int32_t index = 0;
    if (!IndexParam(c, 0, index))
        return Reject(c);
    c.status = MCommands::RemoveSelection(index);
}

// ---- Group 5 -------------------------------------------------------------

void Connect(CommandCall &c) {
    int16_t prompt = 1;
    if (c.count() >= 1) {
        if (c.text(0).toUpper() != QLatin1String("NOPROMPT"))
            return Reject(c);
        prompt = 0;
    }
    c.handlerResult = MCommands::Connect(prompt);
    SetRunning(c.handlerResult, MRunState::Connected);
}

// ---- Group 6 -------------------------------------------------------------

void Upload(CommandCall &c) {
    int32_t index = -1;
    if (c.count() >= 1)
        index = c.arg(0).IsVariable ? ScriptVariables[size_t(c.arg(0).VariableIndex)] : c.arg(0).DecimalValue;
    c.handlerResult = MCommands::UploadSelection(index);
}

void Mov(CommandCall &c) {
    int32_t address = MMisc::HexToLong(c.text(0));
    if (address < 0)
        address = MPreferences::GetSfrAddress(c.text(0));
    const int32_t value = MMisc::HexToLong(c.text(1));
    if (address < 0 || value < 0)
        return Reject(c);
    if (Busy(c))
        return;
    StoreWord(address, value);
    c.handlerResult = FComPort::instance().Cmd_WriteWord(address, value);
}

void MovSeq(CommandCall &c) {
    if (!MKernel::HasFeature(QStringLiteral("WRITESEQ"))) {
        c.status = KernelFeatureMissing;
        return;
    }
    const int32_t pairs = c.count() / 2;
    const int32_t buffer = MPreferences::TransferBufferStartAddress;
    if (!MMemory::InImage(buffer) || !MMemory::InImage(int64_t(buffer) + 6 * pairs - 1))
        return Reject(c);
    if (Busy(c))
        return;
    for (int32_t k = 0; k < pairs; ++k) {
        const int32_t a = MMisc::HexToLong(c.text(2 * k)), d = MMisc::HexToLong(c.text(2 * k + 1));
        const uint8_t entry[6] = {uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), 0, uint8_t(d), uint8_t(d >> 8)};
        for (int b = 0; b < 6; ++b) {
            const int32_t at = buffer + 6 * k + b;
            MMemory::PutByte(at, entry[b]);
            MMemory::SetDefined(at, true);
            MMemory::SetInSync(at, true);
        }
        StoreWord(a, d);
    }
    FComPort &port = FComPort::instance();
    c.handlerResult = port.Cmd_Write(buffer, 6 * pairs);
    if (c.handlerResult == 0)
        c.handlerResult = port.Cmd_WriteWordSequence(buffer, pairs);
}

void R16(CommandCall &c) {
    const int32_t address = VarOrHexByText(c, 0);
    const int16_t target = c.count() >= 2 ? MVariables::GetVariableIndex(c.text(1)) : int16_t(0);
    if (address < 0 || target < 0)
        return Reject(c);
    if (Busy(c))
        return;
    if (c.count() >= 2)
        ScriptVariables[size_t(target)] = FComPort::instance().Cmd_ReadWord_Value(address);
    else
        c.handlerResult = FComPort::instance().Cmd_ReadWord(address);
}

void W16(CommandCall &c) {
    const int32_t address = VarOrHexByText(c, 0), data = VarOrHexByText(c, 1);
    if (address < 0 || data < 0)
        return Reject(c);
    if (Busy(c))
        return;
    c.handlerResult = FComPort::instance().Cmd_WriteWord(address, data);
}

void U16(CommandCall &c) {
    const int32_t target = VarOrHexByText(c, 0), dump = VarOrHexByText(c, 1);
    if (target < 0 || !WordInImage(dump))
        return Reject(c);
    if (Busy(c))
        return;
    const int32_t word = FComPort::instance().Cmd_ReadWord_Value(target);
    if (word < 0) {
        // Nothing to store: say so rather than leave the dump as it was unnoticed.
        Line(QStringLiteral("*ERROR: Word at ") + MMisc::HexPad(target, 6) + QStringLiteral(" could not be read"));
        c.handlerResult = int16_t(word);
        return;
    }
    StoreWord(dump, word);
}

void D16(CommandCall &c) {
    const int32_t dump = VarOrHexByText(c, 0), target = VarOrHexByText(c, 1);
    if (!WordInImage(dump) || target < 0)
        return Reject(c);
    if (Busy(c))
        return;
    const int32_t word = MMemory::GetByte(dump) | (MMemory::GetByte(dump + 1) << 8);
    c.handlerResult = FComPort::instance().Cmd_WriteWord(target, word);
}

// ---- Groups 7 and 8 --------------------------------------------------------

void Srst(CommandCall &c) {
    if (Busy(c))
        return;
    c.handlerResult = FComPort::instance().Cmd_Swreset();
    SetRunning(c.handlerResult, MRunState::UserProgramRunning);
}

void Jmp(CommandCall &c) {
    const int32_t address = MMisc::HexToLong(c.text(0));
    if (address < 0)
        return Reject(c);
    if (Busy(c))
        return;
    c.handlerResult = FComPort::instance().Cmd_Jmp(address);
    SetRunning(c.handlerResult, MRunState::UserProgramRunning);
}

void Einit(CommandCall &c) {
    if (Busy(c))
        return;
    c.handlerResult = FComPort::instance().Cmd_Einit();
}

void MoveMonitor(CommandCall &c) {
    const int32_t address = MMisc::HexToLong(c.text(0));
    if (address < 0)
        return Reject(c);
    c.handlerResult = MCommands::RelocateMonitor(address);
}

void SetProtection(CommandCall &c) {
    const int32_t level = MMisc::HexToLong(c.text(0)), password = MMisc::HexToLong(c.text(1));
    const int32_t newPassword = c.count() >= 3 ? MMisc::HexToLong(c.text(2)) : 0;
    if (!MKernel::HasFeature(QStringLiteral("SETPROTECTION"))) {
        c.status = KernelFeatureMissing;
        return;
    }
    if (Busy(c))
        return;
    c.handlerResult =
        FComPort::instance().Cmd_SetProtection(uint8_t(password), uint8_t(level), uint8_t(newPassword));
}

// ---- Groups 9 and 10 -------------------------------------------------------

void RefreshSfr(CommandCall &c) {
    if (c.count() == 0) {
        mainView().RefreshSfrWindow();
        return;
    }
    const QString s = c.text(0).toUpper();
    if (s == QLatin1String("1") || s == QLatin1String("ON"))
        MPreferences::RefreshSfr = 1;
    else if (s == QLatin1String("0") || s == QLatin1String("OFF"))
        MPreferences::RefreshSfr = 0;
    else
        Reject(c);
}

void Send(CommandCall &c) {
    const QString &t = c.text(0);
    if (Busy(c))
        return;
    FComPort &port = FComPort::instance();
    if (t.startsWith(QLatin1Char(':'))) {
        // Pairs of hexadecimal digits; an invalid pair and a lone last digit are skipped.
        for (qsizetype i = 1; i + 1 < t.size(); i += 2) {
            const int32_t b = MMisc::HexToLong(t.mid(i, 2));
            if (b >= 0)
                port.SSSend(uint8_t(b));
        }
        return;
    }
    for (const char b : t.toLatin1())
        port.SSSend(uint8_t(b));
}

void SendFile(CommandCall &c) {
    if (!MMisc::FileExists(c.text(0), false))
        return Reject(c);
    QFile f(MMisc::NativePath(MMisc::AppPath(c.text(0))));
    if (!f.open(QIODevice::ReadOnly))
        return Reject(c);
    const QByteArray bytes = f.readAll();
    f.close();
    if (Busy(c))
        return;
    for (const char b : bytes)
        FComPort::instance().SSSend(uint8_t(b));
}

void SetP(CommandCall &c) {
    const QString signal = c.text(0).toUpper();
    const int16_t line = (signal == QLatin1String("RTS") || signal == QLatin1String("RESET")) ? 0
                         : (signal == QLatin1String("DTR") || signal == QLatin1String("BSL")) ? 1
                                                                                               : -1;
    const int16_t level = c.text(1) == QLatin1String("0") ? 0 : c.text(1) == QLatin1String("1") ? 1 : -1;
    if (line < 0 || level < 0)
        return Reject(c);
    FComPort::instance().setPort(line, level);
}

// ---- Group 11 ------------------------------------------------------------

void LogFileSwitch(CommandCall &c) {
    int32_t on = -1;
    if (c.arg(0).IsVariable) {
        const int32_t v = ScriptVariables[size_t(c.arg(0).VariableIndex)];
        on = v > 0 ? 1 : v == 0 ? 0 : -1;
    } else {
        const QString s = c.text(0).toUpper();
        on = (s == QLatin1String("1") || s == QLatin1String("ON"))    ? 1
             : (s == QLatin1String("0") || s == QLatin1String("OFF")) ? 0
                                                                      : -1;
    }
    if (on < 0)
        return Reject(c);
    MPreferences::LogFile = on;
}

QString LogFilePath() { return MMisc::NativePath(MMisc::LogPath(MPreferences::LogFileName)); }

void SetLogFile(CommandCall &c) {
    MPreferences::LogFileName = c.text(0);
    MPreferences::LogFile = 1;
    if (c.count() >= 2) {
        if (c.text(1).toUpper() != QLatin1String("APPEND"))
            Reject(c);
        return;
    }
    QFile f(LogFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Line(QStringLiteral("*ERROR: Log file ") + MMisc::LogPath(MPreferences::LogFileName) +
             QStringLiteral(" cannot be written"));
        c.handlerResult = -1;
    }
}

// The pieces of _print and _writelogfile, without separators.
QString PrintText(const CommandCall &c) {
    QString out;
    for (int i = 0; i < c.count(); ++i) {
        const int16_t v = MVariables::GetVariableIndex(c.text(i));
        if (v >= 0) {
            out += MMisc::HexPad(ScriptVariables[size_t(v)], 4);
            continue;
        }
        if (MPreferences::GetSfrIndex(c.text(i)) >= 0) {
            const int32_t word = MCommands::ReadSfrWord(c.text(i));
            if (word >= 0)
                out += MMisc::HexPad(word, 4);
            else
                platform::dialogs().MsgBox(QStringLiteral("Error reading SFR (maybe not connected)"));
            continue;
        }
        const QString piece = MMisc::StripQuotes(c.text(i));
        out += piece.toUpper() == QLatin1String("TIMESTAMP") ? MCommands::GetTimeStamp() : piece;
    }
    return out;
}

void PrintOrWrite(CommandCall &c) {
    const QString text = PrintText(c);
    if (uint16_t(c.entry.Code) == 0xC008) {
        Line(text);
        return;
    }
    QFile f(LogFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) ||
        f.write((text + Nl()).toLatin1()) != text.size() + 2) {
        Line(QStringLiteral("*ERROR: Log file ") + MMisc::LogPath(MPreferences::LogFileName) +
             QStringLiteral(" cannot be written"));
        c.handlerResult = -1;
    }
}

} // namespace

void RunHandler(CommandCall &c) {
    switch (uint16_t(c.entry.Code)) {
    // 1 help
    case 0x1001: Help(); break;
    case 0x1002: SelfTest(); break;
    // 2 files
    case 0x2001: LoadHex(c); break;
    case 0x2002: SaveHex(c); break;
    case 0x2003: LoadBin(c); break;
    case 0x2004: SaveBin(c); break;
    case 0x2005: LoadSRec(c); break;
    case 0x2006: SaveSRec(c); break;
    case 0x2007: SetPath(c); break;
    case 0x2008: SaveIndexed(c); break;
    // 3 hex editor
    case 0x3001: MCommands::EditCopy(); break;
    case 0x3002: MCommands::EditCut(); break;
    case 0x3003: Paste(c); break;
    case 0x3004: FillMemory(c); break;
    case 0x3005: MCommands::UnreadSelection(); break;
    case 0x3006: MCommands::RandomFillSelection(); break;
    // 4 selection
    case 0x4001: AddSelection(c); break;
    case 0x4002: MCommands::ClearSelection(); break;
    case 0x4003: NotAvailable(c); break;  // PENDING(ListSelections)
    case 0x4004: MoveSelection(c); break;
    case 0x4005: RemoveSelection(c); break;
    // 5 connection
    case 0x5001: Connect(c); break;
    case 0x5002: c.handlerResult = MCommands::Reconnect(); break;
    case 0x5003: MCommands::Disconnect(); break;
    case 0x5004: MCommands::OpenComPort(); break;
    // 6 transfer
    case 0x6001: c.handlerResult = MCommands::DownloadSelection(); break;
    case 0x6002: Upload(c); break;
    case 0x6003: c.handlerResult = MCommands::CompareSelection(c.count() >= 1 ? c.text(0) : QString()); break;
    case 0x6004: Mov(c); break;
    case 0x6005: MovSeq(c); break;
    case 0x6006: R16(c); break;
    case 0x6007: W16(c); break;
    case 0x6008: U16(c); break;
    case 0x6009: D16(c); break;
    // 7 execution
    case 0x7001: Srst(c); break;
    case 0x7002: Jmp(c); break;
    case 0x7003: NotAvailable(c); break;  // PENDING(CallDriver)
    // 8 target misc
    case 0x8001: Einit(c); break;
    case 0x8002: MoveMonitor(c); break;
    case 0x8003: SetProtection(c); break;
    case 0x8004: NotAvailable(c); break;  // PENDING(SetPllcon)
    case 0x8005: NotAvailable(c); break;  // PENDING(SetRstcon)
    // 9 SFR view
    case 0x9001: RefreshSfr(c); break;
    case 0x9002: NotAvailable(c); break;  // PENDING(AddSfrToSet)
    case 0x9003: NotAvailable(c); break;  // PENDING(RemoveSfrFromSet)
    // 10 terminal
    case 0xA001: Send(c); break;
    case 0xA002: SendFile(c); break;
    case 0xA003: SetP(c); break;
    case 0xE005: NotAvailable(c); break;  // PENDING(SetBaudrate)
    // 11 log file
    case 0xB001: LogFileSwitch(c); break;
    case 0xB002: SetLogFile(c); break;
    case 0xB003:
    case 0xC008: PrintOrWrite(c); break;
    // 12 scripting
    case 0xC001: Delay(c); break;
    case 0xC002: NotAvailable(c); break;  // PENDING(Pause)
    case 0xC003: NotAvailable(c); break;  // PENDING(Message)
    case 0xC004: NotAvailable(c); break;  // PENDING(CMessage)
    case 0xC005: Assign(c); break;
    case 0xC006: ExecuteSubScript(c); break;
    case 0xC007: MCommands::ExitProgram(); break;
    case 0xC009: NotAvailable(c); break;  // PENDING(Poll)
    case 0xC00A: NotAvailable(c); break;  // PENDING(Input)
    case 0xC00B: DelayMs(c); break;
    // 13 flash
    case 0xD001: NotAvailable(c); break;  // PENDING(IProgram)
    case 0xD002: NotAvailable(c); break;  // PENDING(Program)
    case 0xD003: NotAvailable(c); break;  // PENDING(EraseSector)
    case 0xD004: NotAvailable(c); break;  // PENDING(ReadStatus)
    case 0xD005: NotAvailable(c); break;  // PENDING(Protect)
    case 0xD006: NotAvailable(c); break;  // PENDING(Unprotect)
    case 0xD007: NotAvailable(c); break;  // PENDING(Lock)
    case 0xD008: NotAvailable(c); break;  // PENDING(Unlock)
    case 0xD009: NotAvailable(c); break;  // PENDING(DumpMemEcc)
    case 0xD00A: NotAvailable(c); break;  // PENDING(DumpModify)
    case 0xD00B: NotAvailable(c); break;  // PENDING(DownloadToAsb)
    case 0xD00C: NotAvailable(c); break;  // PENDING(LoadAsbByte)
    case 0xD00D: NotAvailable(c); break;  // PENDING(LoadAsbWord)
    // 14 not documented
    case 0xE001: c.handlerResult = MCommands::ShowIdRegisters(); break;
    case 0xE002: NotAvailable(c); break;  // PENDING(ChecksumXor)
    case 0xE003: NotAvailable(c); break;  // PENDING(ChecksumAddc)
    case 0xE004: c.handlerResult = MCommands::InitTarget(); break;
    // 15 view
    case 0xF001: NotAvailable(c); break;  // PENDING(DumpSelection)
    case 0xF002: NotAvailable(c); break;  // PENDING(DumpSelection)
    case 0xF003: NotAvailable(c); break;  // PENDING(DumpSelection)
    case 0xF004: NotAvailable(c); break;  // PENDING(DumpSelection)
    case 0xF005: NotAvailable(c); break;  // PENDING(ShowSfrSet)
    case 0xF006: TerminalLog::instance().ClearTerminal(); break;
    case 0xF007: NotAvailable(c); break;  // PENDING(DumpSelection)
    default: NotAvailable(c); break;
    }
}

} // namespace MCommands::Shell
