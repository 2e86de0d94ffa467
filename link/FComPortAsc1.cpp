// The move of the monitor link from the chip's first serial channel to its
// second: the switch command on the first, the check on the second after the
// user has moved the cable. The foreground lock is held from the first step
// to the end of the second, so no connection test runs in between.
#include "link/FComPort.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"

namespace {

constexpr uint8_t Asc1Probe = 0x00;
constexpr uint8_t Asc1Flag = 0xD5;

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

} // namespace

int16_t FComPort::Asc02Asc1_pre() {
    Exchange exchange(*this);
    XSerialInterface.setRThreshold(0);
    Cmd_P();
    int16_t result = 0;
    if (platform::dialogs().MsgBox(QStringLiteral("Communication from ASC0 to ASC1 !"), platform::MsgButtons::OkCancel) ==
        platform::MsgResult::Cancel) {
        result = -1;
        Cmd_V();
    } else {
        XSerialInterface.setInBufferCount(0);
        SSSend(MPreferences::MessageBytes.C_ASC1_CON);
        SSReceive(MPreferences::Timeout);   // the two answers are not compared
        if (SSReceive(MPreferences::Timeout) < 0) {
            Line(QStringLiteral("*ERROR: ASC1 can not be initialized"));
            result = -2;
            Cmd_V();
        } else {
            Line(QStringLiteral("*ASC1 initialisation OK "));
            XSerialInterface.setInBufferCount(0);
        }
    }
    XSerialInterface.setRThreshold(1);
    return result;
}

int16_t FComPort::Asc02Asc1_ASC1Connection() {
    Exchange exchange(*this);
    XSerialInterface.setRThreshold(0);
    int16_t result = -1;
    if (platform::dialogs().MsgBox(QStringLiteral("Please change RS232 from ASC0 to ASC1 NOW!"), platform::MsgButtons::Ok,
                                   platform::MsgIcon::Warning) == platform::MsgResult::Ok) {
        XSerialInterface.setInBufferCount(0);
        SSSend(Asc1Probe);
        const int16_t ack = SSReceive(MPreferences::Timeout);
        const int16_t flag = SSReceive(MPreferences::Timeout);
        if (ack < 0) {
            Line(QStringLiteral("*ERROR: not ACK with ASC1_TBUF received"));
            result = -2;
        } else {
            Line(QStringLiteral("*ASC1 Ack: ") + MMisc::HexPad(ack, 2));
            if (flag == Asc1Flag) {
                Line(QStringLiteral("*ASC1 Communication Flag OK "));
                result = 0;
            } else {
                Line(QStringLiteral("*ERROR: NO ASC1 Communication Flag "));
                result = -3;
            }
            XSerialInterface.setInBufferCount(0);
        }
    }
    XSerialInterface.setRThreshold(1);
    Cmd_V();
    return result;
}
