/*
 * Loads the monitor into the target in two stages, a small loader first and then the monitor
 * itself. The two _pre functions read the program files into the memory image and copy the
 * selected bytes into LoaderBuffer and MonitorBuffer, relocating where the kernel asks for it.
 * Initiate then wakes the chip, the two _new functions send the buffers, and Receive_ID_TamACK
 * judges the answers they stored. They must run in that order, because each stage relies on
 * buffers or received bytes kept from the one before.
 */
#include "link/MConnection.h"

#include "core/MEditOps.h"
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "files/MFiles.h"
#include "link/FComPort.h"
#include "platform/Platform.h"

namespace MConnection {

namespace {
using MSelections::SelectionList;

// Words lie in the image low byte first, the order PutWord keeps too.
int32_t WordAt(int32_t a) { return MMemory::GetByte(a) | (MMemory::GetByte(a + 1) << 8); }
void PutWord(int32_t a, int32_t w) {
    MMemory::PutByte(a, uint8_t(w & 0xFF));
    MMemory::PutByte(a + 1, uint8_t((w >> 8) & 0xFF));
}

// A patch address of 0 means no relocation, even when the kernel has the feature.
bool Relocating() {
    const MKernel::KernelRecord *k = MKernel::Current();
    return k && MKernel::HasFeature(QStringLiteral("RELOCATABLE")) && k->PatchStartAddress > 0;
}

// The selected bytes in list order, each marked in sync.
QByteArray TakeSelectedBytes() {
    QByteArray bytes;
    bytes.reserve(int(MSelections::SelectedByteCount()));
    // Both ends belong to a range: 0x100 to 0x103 gives four bytes. The 64-bit counter lets the
    // loop end even if a range reaches the largest 32-bit address.
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        for (int64_t a = SelectionList.SelectionStart[i]; a <= SelectionList.SelectionEnd[i]; ++a) {
            bytes.append(char(MMemory::GetByte(int32_t(a))));
            MMemory::SetInSync(int32_t(a), true);
        }
    return bytes;
}
} // namespace

// Rewrites the addresses inside the loader so that it puts the monitor at the patch address.
// Example: start 0xFA40, end 0xFBFF and patch address 0xE000 turn the word 0xFA40 into 0xE000 and
// 0xFBFF into 0xE1BF; with K-line on, 0xFA3F becomes 0xDFFF as well.
void PatchLoader() {
    const MKernel::KernelRecord *k = MKernel::Current();
    if (!k)
        return;
    // The loader is searched for 16-bit words, so only the low halves of the addresses take part.
    const int32_t S = k->StartAddress & 0xFFFF;
    const int32_t E = k->EndAddress & 0xFFFF;
    const int32_t P = k->PatchStartAddress & 0xFFFF;
    const int32_t N = (k->EndAddress + k->PatchStartAddress - k->StartAddress) & 0xFFFF;
    const bool kline = MPreferences::KLine == 1;
    // The search moves on by one byte, not two, so words at odd addresses are found as well. It
    // stops before the last byte of a range because WordAt also reads the byte after a.
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        for (int32_t a = SelectionList.SelectionStart[i]; a < SelectionList.SelectionEnd[i]; ++a) {
            if (WordAt(a) == S)
                PutWord(a, P);
            if (WordAt(a) == E)
                PutWord(a, N);
            // Start - 1 has no 16-bit value when the start's low word is 0.
            if (kline && S > 0 && WordAt(a) == S - 1)
                PutWord(a, (P - 1) & 0xFFFF);
        }
}

// Moves the monitor's picture in the image to the patch address. MonitorBuffer must be filled
// before this runs, as its bytes are written there at the end. The addresses stay whole here,
// unlike in PatchLoader, because they are places in the image and not 16-bit operands.
void PatchTamrik() {
    const MKernel::KernelRecord *k = MKernel::Current();
    if (!k)
        return;
    const int32_t P = k->PatchStartAddress;
    const int32_t N = k->EndAddress + P - k->StartAddress;
    MCommands::EditCut();
    MCommands::EditPaste(P, MCommands::Protection::Overwrite); // the monitor's own picture
    // With start 0xFA40, end 0xFBFF and patch address 0xE000 the area is 0xE000 to 0xE1BF.
    // Tamrik_new later sets both bounds again from the selection.
    MRunState::KernelAreaStart = P;
    MRunState::KernelAreaEnd = N;
    for (int32_t i = 0; i < MonitorLength; ++i)
        MMemory::PutByte(P + i, uint8_t(MonitorBuffer[i]));
}

} // namespace MConnection

namespace MConnection {

namespace {
using MMisc::NewLine;

FComPort &Port() { return FComPort::instance(); }

// The receive event stays off while the launch reads its own answers.
class ReceiveEventOff {
public:
    ReceiveEventOff() { Port().XSerialInterface.setRThreshold(0); }
    // Sets 1, the value the port is configured with, and not the value found before. Two of these
    // objects must therefore not be nested: the inner one would switch the event on while the
    // outer still needs it off.
    ~ReceiveEventOff() { Port().XSerialInterface.setRThreshold(1); }
};

QString Hex2(int16_t b) { return MMisc::HexPad(b, 2); }

// Reads a kernel program into the image and the selection list; false with
// the missing-file line, and where kernel files go, when it is not there.
bool ReadProgram(const QString &path) {
    if (path.isEmpty() || !MMisc::FileExists(path, false)) {
        Text2Buffer(MMisc::FileNotFound(path, MMisc::AppPath(path)) + NewLine());
        Text2Buffer(QStringLiteral("*The loader and monitor kernel are not shipped: put their Intel HEX files where the "
                                   "kernel catalogue names them, relative to the program folder ") +
                    MMisc::NativePath(MMisc::ProgramFolder()) +
                    QStringLiteral(", or name other files for the kernel in the kernel dialog") + NewLine());
        return false;
    }
    // A file that exists but cannot be read also gives false, without the lines about where kernel
    // files belong.
    return MFiles::ReadHexFile(MMisc::AppPath(path)) == 0;
}

// True only when Initiate got as far as trying and received nothing; a cancelled prompt leaves it
// false.
bool bootstrapUnanswered = false;

const MKernel::KernelRecord *ActiveKernel() {
    const MKernel::KernelRecord *k = MKernel::Current();
    if (!k)
        Text2Buffer(QStringLiteral("*ERROR: No active kernel") + NewLine());
    return k;
}
} // namespace

bool Loader_pre() {
    ReceiveEventOff off;
    const MKernel::KernelRecord *k = ActiveKernel();
    if (!k || !ReadProgram(k->LoaderPath))
        return false;
    if (Relocating()) {
        if (MPreferences::KLine == 1 && (k->PatchStartAddress & 0xFFFF) == 0) {
            // The K-line rule writes P - 1, which a 16-bit word cannot hold here.
            Text2Buffer(QStringLiteral("*ERROR: Patch address ") + MMisc::HexPad(k->PatchStartAddress, 6) +
                        QStringLiteral(" cannot be used with K-line") + NewLine());
            return false;
        }
        // Patching has to come before TakeSelectedBytes, since the buffer is a copy and would
        // otherwise send the old addresses.
        PatchLoader();
    }
    Text2Buffer(QStringLiteral("*Loader file Prepare") + NewLine());
    LoaderBuffer = TakeSelectedBytes();
    LoaderLength = int32_t(LoaderBuffer.size());
    return true;
}

bool Tamrik_pre() {
    ReceiveEventOff off;
    const MKernel::KernelRecord *k = ActiveKernel();
    if (!k || !ReadProgram(k->MonitorPath))
        return false;
    Text2Buffer(QStringLiteral("*Tamrik file Prepare") + NewLine());
    // Checked before the bytes are copied; an image of exactly MaxMonitorLength is still accepted.
    if (MSelections::SelectedByteCount() > MaxMonitorLength) {
        Text2Buffer(QStringLiteral("*ERROR: Monitor image larger than") + MMisc::Str(MaxMonitorLength) +
                    QStringLiteral(" bytes") + NewLine());
        return false;
    }
    MonitorBuffer = TakeSelectedBytes();
    MonitorLength = int32_t(MonitorBuffer.size());
    // Here the copy comes first, the reverse of Loader_pre: the monitor's bytes are sent as read,
    // and only their place in the image moves.
    if (Relocating())
        PatchTamrik();
    return true;
}

bool BootstrapUnanswered() { return bootstrapUnanswered; }

int16_t Initiate(int16_t &prompt) {
    bootstrapUnanswered = false;
    MRunState::SetTargetState(MRunState::NotConnected);
    Port().ReleaseLocks();
    ReceiveEventOff off;
    if (prompt == 1 &&
        platform::dialogs().MsgBox(QStringLiteral("Please reset your Hardware NOW !"), platform::MsgButtons::OkCancel) ==
            platform::MsgResult::Cancel) {
        Port().Cmd_V();
        return -1;
    }
    Text2Buffer(QStringLiteral("*send Byte ") + MMisc::Str(MPreferences::InitChar) +
                QStringLiteral("+ Loader + TamrikCore") + NewLine());
    // Empties the input of late bytes. Their values do not matter, since ReceivedId is set back to
    // -1 right after.
    while (Port().XSerialInterface.InBufferCount() > 0)
        ReceivedId = Port().SSReceive(MPreferences::ConnectTimeout);
    ReceivedId = -1;
    // Sends the byte again until something arrives or the retries run out. With 3 retries and a
    // limit of 500 ms a silent chip takes about 1.5 seconds. A received 0 ends the loop and counts
    // as an answer here, though Receive_ID_TamACK logs it as a missing ID.
    for (int32_t i = 0; i < MPreferences::ConnectRetry && ReceivedId < 0; ++i) {
        Port().SSSend(uint8_t(MPreferences::InitChar));
        ReceivedId = Port().SSReceive(MPreferences::ConnectTimeout);
    }
    bootstrapUnanswered = ReceivedId < 0;
    return ReceivedId;
}

int16_t Loader_new() {
    ReceiveEventOff off;
    QByteArray bytes = LoaderBuffer;
    Port().SSSendN(bytes, LoaderLength);
    // The acknowledgement is awaited only from loaders that send one; otherwise the launch would
    // lose the whole time limit here. Without the flag ReceivedLoaderAck keeps its old value, and
    // Receive_ID_TamACK ignores it under the same condition.
    const MKernel::KernelRecord *k = MKernel::Current();
    if (k && k->LoaderAck)
        ReceivedLoaderAck = Port().SSReceive(MPreferences::Timeout);
    return 0;
}

int16_t Tamrik_new() {
    ReceiveEventOff off;
    QByteArray bytes = MonitorBuffer;
    Port().SSSendN(bytes, MonitorLength);
    ReceivedMonitorAck = Port().SSReceive(MPreferences::Timeout);
    // The area is taken from the selection, so the selection must still cover the monitor when
    // this runs.
    MRunState::KernelAreaStart = MSelections::GetLowestAddress();
    MRunState::KernelAreaEnd = MSelections::GetHighestAddress();
    return 0;
}

// Logs the three stored answers, but the monitor's acknowledgement alone decides the result: 0
// when it is right, -1 when it is a different byte, -2 when there was none. A missing ID or a
// wrong loader acknowledgement is logged and does not fail the launch, because a monitor that
// reports its start must have been loaded.
int16_t Receive_ID_TamACK() {
    ReceiveEventOff off;
    const auto &mb = MPreferences::MessageBytes;
    if (ReceivedId < 1)
        Text2Buffer(QStringLiteral("*ERROR: No ID Byte received") + NewLine());
    else
        Text2Buffer(QStringLiteral("*RECEIVE - MC-Identifier: ") + Hex2(ReceivedId) + NewLine());
    const MKernel::KernelRecord *k = MKernel::Current();
    if (k && k->LoaderAck) {
        if (ReceivedLoaderAck < 1)
            Text2Buffer(QStringLiteral("*ERROR: No Loader_ACK Byte received (TamrikCore not loaded)") + NewLine());
        else if (ReceivedLoaderAck != mb.A_LOADER_STARTED)
            Text2Buffer(QStringLiteral("*RECEIVE - LoaderACK ERROR: Incorrect LoaderAck received ") +
                        Hex2(ReceivedLoaderAck) + NewLine());
        else
            Text2Buffer(QStringLiteral("*RECEIVE - LoaderACK ") + Hex2(ReceivedLoaderAck) + QStringLiteral(" received") +
                        NewLine());
    }
    // Below 1 covers both a time-out and a received 0, so a zero byte is reported as no answer and
    // not as a wrong one.
    if (ReceivedMonitorAck < 1) {
        Text2Buffer(QStringLiteral("*ERROR: No Tamrik Byte received (Tamrik not successful)") + NewLine());
        return -2;
    }
    if (ReceivedMonitorAck != mb.A_APPLICATION_STARTED) {
        Text2Buffer(QStringLiteral("*RECEIVE - Tamrik ERROR: Incorrect Tamrik ACK received ") + Hex2(ReceivedMonitorAck) +
                    NewLine());
        return -1;
    }
    Text2Buffer(QStringLiteral("*RECEIVE - Tamrik ACK ") + Hex2(ReceivedMonitorAck) + QStringLiteral(" received") +
                NewLine());
    return 0;
}

} // namespace MConnection
