/*
 * Carries out the commands that act on the target: connecting, moving data, starting code and
 * setting up the controller. A handler checks its parameters first, then the link where it sends
 * frames itself through Port(), and puts the outcome in c.handlerResult. Commands built from
 * several exchanges are handed to the link functions instead. Successful connection and execution
 * commands update the shared target state through SetRunning, and some transfers also keep the
 * local memory image in step with the target.
 */
#include "shell/TargetCommands.h"

#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "link/MIdRegisters.h"
#include "link/MInitTarget.h"
#include "link/MRelocate.h"
#include "link/MTargetCalls.h"
#include "link/MTransfers.h"
#include "shell/MExecutor.h"
#include "shell/MVariables.h"

#include <algorithm>
#include <array>

namespace MCommands::Shell {

namespace {

// A word at `address` and `address + 1` must lie in the memory image.
bool WordInImage(int32_t address) { return address >= 0 && MMemory::InImage(int64_t(address) + 1); }

// Stores the low byte at the lower address, so 1234 at 000200 becomes 34 at 000200 and 12 at
// 000201. Both bytes are marked as defined and in sync, since callers use this for words that the
// target holds too.
void StoreWord(int32_t address, int32_t value) {
    for (int k = 0; k < 2; ++k) {
        MMemory::SetDefined(address + k, true);
        MMemory::SetInSync(address + k, true);
    }
    MMemory::PutByte(address, uint8_t(value & 0xFF));
    MMemory::PutByte(address + 1, uint8_t((value >> 8) & 0xFF));
}

// A result other than 0 leaves the recorded state as it was, so a failed command does not claim a
// new one.
void SetRunning(int16_t result, int16_t state) {
    if (result == 0)
        MRunState::SetTargetState(state);
}

FComPort &Port() { return FComPort::instance(); }

} // namespace

// ---- Connection ------------------------------------------------------------

void Connect(CommandCall &c) {
    int16_t prompt = 1;
    if (c.count() >= 1) {
        // NOPROMPT is the one word accepted here; anything else is rejected before a connection is
        // tried.
        if (c.text(0).toUpper() != QLatin1String("NOPROMPT"))
            return Reject(c);
        prompt = 0;
    }
    c.handlerResult = MCommands::Connect(prompt);
    SetRunning(c.handlerResult, MRunState::Connected);
}

void Reconnect(CommandCall &c) { c.handlerResult = MCommands::Reconnect(); }

void Disconnect(CommandCall &) { MCommands::Disconnect(); }

// ---- Transfer --------------------------------------------------------------

void Download(CommandCall &c) { c.handlerResult = MCommands::DownloadSelection(); }

void Upload(CommandCall &c) {
    // Without a parameter, -1 is passed on in place of a selection index.
    int32_t index = -1;
    if (c.count() >= 1)
        index = c.arg(0).IsVariable ? MVariables::ScriptVariables[size_t(c.arg(0).VariableIndex)]
                                    : c.arg(0).DecimalValue;
    c.handlerResult = MCommands::UploadSelection(index);
}

void Compare(CommandCall &c) { c.handlerResult = MCommands::CompareSelection(c.count() >= 1 ? c.text(0) : QString()); }

void Mov(CommandCall &c) {
    // Hexadecimal is tried before the SFR names, so a name that is also a valid hexadecimal number
    // is taken as an address.
    int32_t address = MMisc::HexToLong(c.text(0));
    if (address < 0)
        address = MPreferences::GetSfrAddress(c.text(0));
    const int32_t value = MMisc::HexToLong(c.text(1));
    if (address < 0 || value < 0)
        return Reject(c);
    if (Busy(c))
        return;
    StoreWord(address, value);
    c.handlerResult = Port().Cmd_WriteWord(address, value);
}

// Writes many words with two exchanges: a table of address and data pairs is built in the transfer
// buffer and sent, then the kernel is told to work through it. This needs a kernel with the
// WRITESEQ feature.
void MovSeq(CommandCall &c) {
    if (!MKernel::HasFeature(QStringLiteral("WRITESEQ"))) {
        c.status = KernelFeatureMissing;
        return;
    }
    // The division drops an unpaired last parameter.
    const int32_t pairs = c.count() / 2;
    const int32_t buffer = MPreferences::TransferBufferStartAddress;
    // Each pair takes 6 bytes, so the first and last byte of the table must lie in the image: 3
    // pairs use offsets 0 to 17.
    if (!MMemory::InImage(buffer) || !MMemory::InImage(int64_t(buffer) + 6 * pairs - 1))
        return Reject(c);
    if (Busy(c))
        return;
    for (int32_t k = 0; k < pairs; ++k) {
        const int32_t a = MMisc::HexToLong(c.text(2 * k)), d = MMisc::HexToLong(c.text(2 * k + 1));
        // Three address bytes with the lowest first, a zero, then the data with its low byte
        // first: address 00E012 with data 1234 gives 12 E0 00 00 34 12.
        const uint8_t entry[6] = {uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), 0, uint8_t(d), uint8_t(d >> 8)};
        for (int b = 0; b < 6; ++b) {
            const int32_t at = buffer + 6 * k + b;
            MMemory::PutByte(at, entry[b]);
            MMemory::SetDefined(at, true);
            MMemory::SetInSync(at, true);
        }
        // The image also gets the word at its final address, besides its entry in the table.
        StoreWord(a, d);
    }
    // The table must be complete in the image by now, because Cmd_Write is given just its address
    // and length. The sequence starts only after the table has arrived; otherwise the code of the
    // failed write is kept.
    c.handlerResult = Port().Cmd_Write(buffer, 6 * pairs);
    if (c.handlerResult == 0)
        c.handlerResult = Port().Cmd_WriteWordSequence(buffer, pairs);
}

void R16(CommandCall &c) {
    const int32_t address = VarOrHexByText(c, 0);
    // With one parameter the 0 merely passes the check below; it is not used as an index. With
    // two, -1 marks a second parameter that is no variable.
    const int16_t target = c.count() >= 2 ? MVariables::GetVariableIndex(c.text(1)) : int16_t(0);
    if (address < 0 || target < 0)
        return Reject(c);
    if (Busy(c))
        return;
    if (c.count() >= 2)
        MVariables::ScriptVariables[size_t(target)] = Port().Cmd_ReadWord_Value(address);
    else
        c.handlerResult = Port().Cmd_ReadWord(address);
}

// Both parameters may be variables, so a script can compute the address as well as the data.
void W16(CommandCall &c) {
    const int32_t address = VarOrHexByText(c, 0), data = VarOrHexByText(c, 1);
    if (address < 0 || data < 0)
        return Reject(c);
    if (Busy(c))
        return;
    c.handlerResult = Port().Cmd_WriteWord(address, data);
}

// Copies a word from the memory image to the target; U16 goes the other way. The dump address must
// leave room in the image for both bytes.
void D16(CommandCall &c) {
    const int32_t dump = VarOrHexByText(c, 0), target = VarOrHexByText(c, 1);
    if (!WordInImage(dump) || target < 0)
        return Reject(c);
    if (Busy(c))
        return;
    // Joins the bytes in the order StoreWord uses: 34 followed by 12 gives 1234.
    const int32_t word = MMemory::GetByte(dump) | (MMemory::GetByte(dump + 1) << 8);
    c.handlerResult = Port().Cmd_WriteWord(target, word);
}

void U16(CommandCall &c) {
    const int32_t target = VarOrHexByText(c, 0), dump = VarOrHexByText(c, 1);
    if (target < 0 || !WordInImage(dump))
        return Reject(c);
    if (Busy(c))
        return;
    // A word read correctly is never negative, so the sign tells a failure from data.
    const int32_t word = Port().Cmd_ReadWord_Value(target);
    if (word < 0) {
        // Nothing to store: say so rather than leave the dump as it was unnoticed.
        Line(QStringLiteral("*ERROR: Word at ") + MMisc::HexPad(target, 6) + QStringLiteral(" could not be read"));
        c.handlerResult = int16_t(word);
        return;
    }
    StoreWord(dump, word);
}

// ---- Execution -------------------------------------------------------------

void Srst(CommandCall &c) {
    if (Busy(c))
        return;
    c.handlerResult = Port().Cmd_Swreset();
    // After a successful reset the user program is taken to be running, no longer the monitor.
    SetRunning(c.handlerResult, MRunState::UserProgramRunning);
}

void Jmp(CommandCall &c) {
    // Hexadecimal text only; a variable reference is not looked up here.
    const int32_t address = MMisc::HexToLong(c.text(0));
    if (address < 0)
        return Reject(c);
    if (Busy(c))
        return;
    c.handlerResult = Port().Cmd_Jmp(address);
    SetRunning(c.handlerResult, MRunState::UserProgramRunning);
}

void Call(CommandCall &c) {
    // Every value is read before any is judged; a register without a
    // parameter is 0.
    std::array<int32_t, 9> values{};
    bool negative = false;
    // The first value is the address and the next eight are registers; parameters beyond the ninth
    // are ignored.
    for (int i = 0; i < c.count() && i < int(values.size()); ++i) {
        values[size_t(i)] = VarOrHex(c, i);
        negative = negative || values[size_t(i)] < 0;
    }
    if (negative)
        return Reject(c);
    FComPort::Registers registers;
    std::copy(values.begin() + 1, values.end(), registers.begin());
    c.handlerResult = MCommands::CallDriver(values[0], registers);
    // Unlike a jump, a successful call leaves the state at Connected, so further commands can
    // follow.
    SetRunning(c.handlerResult, MRunState::Connected);
}

// ---- Monitor's miscellaneous commands --------------------------------------

void Einit(CommandCall &c) {
    if (Busy(c))
        return;
    c.handlerResult = Port().Cmd_Einit();
}

void MoveMonitor(CommandCall &c) {
    const int32_t address = MMisc::HexToLong(c.text(0));
    if (address < 0)
        return Reject(c);
    // There is no Busy test here because the handler sends no frames itself.
    c.handlerResult = MCommands::RelocateMonitor(address);
}

void SetProtection(CommandCall &c) {
    const int32_t level = MMisc::HexToLong(c.text(0)), password = MMisc::HexToLong(c.text(1));
    // The new password is optional and is sent as 0 when left out.
    const int32_t newPassword = c.count() >= 3 ? MMisc::HexToLong(c.text(2)) : 0;
    if (!MKernel::HasFeature(QStringLiteral("SETPROTECTION"))) {
        c.status = KernelFeatureMissing;
        return;
    }
    if (Busy(c))
        return;
    // The line gives the level before the password, but the port function takes the password
    // first.
    c.handlerResult = Port().Cmd_SetProtection(uint8_t(password), uint8_t(level), uint8_t(newPassword));
}

void Pllcon(CommandCall &c) {
    // The family is tested before the parameter is read, so an unsuitable controller is reported
    // whatever the value says.
    if (MRunState::ControllerFamily != 1) {
        c.status = ControllerNotSupported;
        return;
    }
    int32_t value = MMisc::HexToLong(c.text(0));
    c.handlerResult = MCommands::SetPllcon(value);
}

void Rstcon(CommandCall &c) {
    // Both conditions count: the family must be 0 and the loaded SFR definitions must know RSTCON.
    if (MRunState::ControllerFamily != 0 || MPreferences::GetSfrIndex(QStringLiteral("RSTCON")) < 0) {
        c.status = ControllerNotSupported;
        return;
    }
    int32_t value = MMisc::HexToLong(c.text(0));
    c.handlerResult = MCommands::SetRstcon(value);
}

// ---- Undocumented ----------------------------------------------------------

void IdRegisters(CommandCall &c) { c.handlerResult = MCommands::ShowIdRegisters(); }

void Initialize(CommandCall &c) { c.handlerResult = MCommands::InitTarget(); }

} // namespace MCommands::Shell
