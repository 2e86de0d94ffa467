#pragma once
// The communication form: the serial control, the byte layer with its time
// limits and K-line echo handling, the link locks, the monitor command frames
// and the non-visual part of the "Communication Settings" dialog. No widget
// here: the dialog view binds to the control states below.
#include "platform/PortMap.h"
#include "platform/XSerialInterface.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>

// Plain states of the dialog's controls; the view shows and edits them.
struct ListControl {
    QStringList Items;
    int ListIndex = -1;   // -1: nothing selected
    void Clear() { Items.clear(); ListIndex = -1; }
    void AddItem(const QString &text) { Items << text; }
};
struct CheckControl {
    int Value = 0;   // 1 ticked
};
struct TextControl {
    QString Text;
};

class FComPort : public QObject {
    Q_OBJECT
public:
    static FComPort &instance();

    platform::XSerialInterface XSerialInterface;

    // ---- Byte layer -------------------------------------------------------
    // False when the port refused the byte (the port message was shown).
    bool SSSend(uint8_t b);
    void SSSendN(QByteArray &buffer, int32_t length);
    int16_t SSReceive(int32_t timeout_ms);
    int16_t SSReceive2(int32_t timeout_ms);
    int16_t SSReceiveN(QByteArray &buffer, int32_t length, int32_t timeout_ms);
    void Cmd_P();
    void Cmd_V();
    void Cmd_P2();
    void Cmd_V2();
    void setPort(int16_t port, int16_t level);

    // Bit 0: the background connection test runs; bit 1: a foreground
    // exchange runs.
    int16_t LockFlags = 0;
    int16_t TestAborted = 0;

    // Opens the port with the number and line settings the control holds and
    // logs the device it opened, or the device and the system's reason when
    // it fails; the caller shows its own message box.
    bool OpenPort();
    static QString PortMessage() {
        return QStringLiteral("Caution ! Communication port used by other application ! Please select a different port ");
    }

    // True while a monitor frame or a launch step holds the link. Target
    // operations refuse to start another exchange meanwhile; a frame started
    // nested inside one sends nothing and fails with -1.
    bool ExchangeRunning() const { return exchangeDepth_ > 0; }
    // Marks a foreground exchange for its lifetime (frames, the launch).
    class Exchange {
    public:
        explicit Exchange(FComPort &port) : port_(port) { ++port_.exchangeDepth_; }
        ~Exchange();
        Exchange(const Exchange &) = delete;
        Exchange &operator=(const Exchange &) = delete;
    private:
        FComPort &port_;
    };

    // Runs `action` now, or, while an exchange holds the link, right after it
    // ends: closing or reconfiguring the port never cuts a frame in two. A
    // later request replaces one still waiting.
    void WhenIdle(std::function<void()> action);
    // A launch starts from a free link: a connection test suspended in its
    // wait gives up quietly, and a lock left behind no longer holds.
    void ReleaseLocks();
    // The link's run-time state back to an idle, unlocked link with no wait
    // running and no port change deferred: start-up and every test begin
    // here. The port and its settings are left as they are.
    void ResetLinkState();
    // Bytes that wait while the receive event is on came while the link was
    // idle and belong to it (a program's return, target output): handled
    // now, before an exchange that starts could take them for its answers.
    void HandOverWaiting();
    // After a failed frame: what the monitor still sends within the frame's
    // limit answers that frame and would put the next one out of step.
    void DiscardLateAnswers(int32_t limitMs);

    // ---- Monitor commands -------------------------------------------------
    using Registers = std::array<int32_t, 8>;   // r8 .. r15

    int16_t Cmd_Einit();
    int16_t Cmd_reconnect();
    int16_t Cmd_testconnection();
    int16_t Cmd_Swreset();
    int16_t Cmd_Jmp(int32_t absadr1);
    int16_t Cmd_Call(int32_t absadr1, Registers &r, bool sendZero = false);
    int16_t Cmd_Call(int32_t absadr1);
    static bool CheckKernelOverwrite(int32_t address1, int32_t length1);
    int16_t Cmd_Write(int32_t adr, int32_t length);
    int16_t Cmd_Read(int32_t adr, int32_t length);
    int16_t Cmd_WriteWord(int32_t adr1, int32_t val1);
    int16_t Cmd_WriteWordSequence(int32_t BufferStartaddress, int32_t SeqCount);
    int16_t Cmd_SetProtection(uint8_t password, uint8_t level, uint8_t newpassword);
    int16_t Cmd_ReadWord(int32_t adr);
    int32_t Cmd_ReadWord_Value(int32_t adr1);
    // 0; -1 no such SFR; -2 not connected; -3 the read failed.
    int16_t cmd_readsfr(const QString &name);
    // `ok`, when given, tells whether every frame of the read succeeded.
    int32_t cmd_readgpr(int16_t number, bool *ok = nullptr);
    int32_t cmd_pop(bool changeStackpointer = false, bool *ok = nullptr);
    int32_t cmd_pop2nd(bool changeStackpointer = false, bool *ok = nullptr);

    // ---- Second serial channel ----------------------------------------------
    // The switch command on the first channel: 0, -1 cancelled, -2 no
    // answer. On 0 the foreground lock stays taken for the second step.
    int16_t Asc02Asc1_pre();
    // The monitor's answer on the second channel, after the user moved the
    // cable: 0, -1 not confirmed, -2 no answer, -3 wrong flag. Releases the
    // foreground lock whatever the result.
    int16_t Asc02Asc1_ASC1Connection();

    // The largest block a frame moves, and the target address space.
    static constexpr int32_t MaxBlockLength = 65535;
    static constexpr int32_t MaxTargetAddress = 0xFFFFFF;

    // ---- Communication settings -------------------------------------------
    ListControl DPortNumber, DBaudrate, DParity, DData, DStopbits;
    CheckControl CKline, CCheckConnection;
    TextControl TTimeout, TConnectTimeout, TConnectRetry;
    bool Visible = false;   // the view sets it while the dialog is shown
    // The device each entry of the port list opens, and the serial devices of
    // the system that none of them opens (USB adapters first).
    QStringList PortDevices;
    QList<platform::ports::SerialDevice> OtherDevices;
    // The user chose one of OtherDevices: it gets a port number, which
    // becomes the selected port and is stored at once like a list change.
    void ChooseDevice(int index);

    static constexpr std::array<int32_t, 11> BaudRates{300, 600, 1200, 2400, 4800, 9600,
                                                        19200, 28800, 38400, 57600, 115200};

    void initialize();
    // From now on every preferences read ends with initialize(), which takes
    // the settings read into the port and opens it (start-up and the test
    // fixture install it).
    static void FollowPreferences();
    void get_preferences();
    QString CSettings() const;

    void DPortNumber_LostFocus();
    void DBaudrate_LostFocus();
    void DParity_LostFocus();
    void DData_Click();
    void DStopbits_Click();
    void CCheckConnection_Click();
    void CKline_Click();
    void BOk_Click();
    void BCancel_Click();
    void Hide();

signals:
    // The receive event, after the handler of unsolicited bytes has run.
    void receiveEvent();
    // The dialog view hides itself.
    void hideRequested();

private:
    FComPort();
    // The receive event handler: a program's return, a debugger stop, or
    // target output for the terminal pane.
    void XSerialInterface_OnComm();
    void HandleReceived();
    // A stop reported while the debugger runs the target; queued after the
    // receive event and run only while no other exchange holds the link.
    void HandleStop();
    // Blocks in the event loop until `needed` bytes wait, the receive event
    // fires (flag 2) or the limit passes (flag 1). With `inactivity` the limit
    // starts again whenever more bytes arrive.
    void WaitBytes(QTimer &timer, int16_t &flag, int32_t limitMs, int needed, bool inactivity);
    void BuildLists();
    void RefreshPortDevices();
    void SanitizeSettings();
    void SendAddress(int32_t address);
    void SendWord(int32_t value);
    void SendTogether(QByteArray bytes, bool answered);
    int16_t ShortFrame(uint8_t command, int32_t limit, const std::function<void()> &parameters = {});
    static int32_t ImageWord(int32_t address);
    // `ok`, when given, tells whether every frame of it succeeded.
    int32_t StackWord(int32_t offset, bool changeStackpointer, bool *ok = nullptr);

    QTimer XSITimer, XSITimer2;
    int16_t ReceiveTimedOut = 0;
    int16_t TestReceiveTimedOut = 0;
    int exchangeDepth_ = 0;
    // Bytes the running connection test still awaits; -1 when no test keeps
    // count (a lock bit set by hand): then its two answers.
    int testAwaiting_ = -1;
    bool filling_ = false;
    bool stopPending_ = false;
    std::function<void()> whenIdle_;
};
