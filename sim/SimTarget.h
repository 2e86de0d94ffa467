#pragma once
// A board with a chip in its bootstrap loader, the loader and the monitor
// kernel, as seen from the PC's serial port. It is fed the PC's bytes in any
// chunking and answers through the event loop, never inside fromHost().

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>

namespace sim {

// Command and acknowledge bytes; the PC may configure other values, the
// simulator must then be told the same.
struct ProtocolBytes {
    quint8 writeBlock = 0x84;
    quint8 readBlock = 0x85;
    quint8 einit = 0x31;
    quint8 testComm = 0x93;
    quint8 swReset = 0x32;
    quint8 go = 0x41;
    quint8 call = 0x9F;
    quint8 getChecksum = 0x33;
    quint8 writeWord = 0x82;
    quint8 asc1Con = 0xCC;
    quint8 ack1 = 0xAA;
    quint8 ack2 = 0xEA;
    quint8 loaderStarted = 0x01;
    quint8 applicationStarted = 0x03;
    // Not configurable on the PC side.
    quint8 writeWordSequence = 0xCE;
    quint8 readWord = 0xCD;
    quint8 setProtection = 0xD1;
    quint8 monitorRunning = 0x04;
};

struct SimOptions {
    bool kline = false;            // the interface echoes every byte the PC sends
    quint8 identification = 0x55;  // answer of the bootstrap loader to the init byte
    quint8 initByte = 0x00;        // the only byte the bootstrap loader starts on
    bool monitorRunning = false;   // start with the monitor already launched
    bool loaderAck = true;         // the loader announces itself
    int loaderLength = 32;         // bytes the bootstrap loader takes
    quint32 loaderAddress = 0x00FA40;
    int monitorLength = 512;       // bytes the loader takes
    quint32 monitorAddress = 0x00F600;
    QByteArray monitorImage;       // monitor code when starting with it running; a pattern when empty
    // The kernel's programs as the files hold them (the loader patched when
    // relocated). When given, they set the lengths taken, and bytes that
    // differ are a protocol error: the monitor's acknowledge is then wrong
    // and it does not start. The monitor lands at monitorAddress.
    QByteArray expectedLoader;
    QByteArray expectedMonitor;
    ProtocolBytes bytes;
    quint8 fill = 0x00;            // content of memory never written
    QMap<quint32, quint16> words;  // words preset in memory (SFRs, identification registers)

    // Baud-rate generator of the first channel, after a divider write.
    int family = 0;                // 0 VELA, 1 QZ, 2 TESK
    double clockHz = 20000000.0;

    // What a jumped-to program or a reset does without a routine of its own:
    // return to the monitor after this many ms; negative: never.
    int programRunMs = -1;
    bool cableFollowsSwitch = true;  // the cable moves to the second channel with the monitor
    quint8 asc1Flag = 0xD5;          // the monitor's answer on the second channel
    quint32 spAddress = 0xFE12;      // the stack pointer register, for break stops

    // Faults. Byte counts start at 1; 0 switches a fault off. Counted are the
    // target's own bytes (not the K-line echo) and the bytes that reach it.
    int dropToHost = 0;
    int corruptToHost = 0;         // the byte goes out inverted
    int dropFromHost = 0;
    int corruptFromHost = 0;
    int wrongAck = 0;              // the n-th acknowledge goes out inverted
    int silentAfter = -1;          // the target says nothing after this many bytes
    int answerDelayMs = 0;         // every answer goes out this late
    int byteGapMs = 0;             // the target's bytes go out one by one with this gap
    bool lyingWrites = false;      // block writes acknowledge and checksum, but store nothing
    int wrongChecksum = 0;         // the n-th checksum after C_GETCHECKSUM goes out inverted
    int dropEcho = 0;              // K-line: no echo of the n-th byte reaching the line ...
    int dropEchoCount = 1;         // ... and of this many after it in all; negative: of all from then on
    int corruptEcho = 0;           // K-line: the echo of the n-th byte reaching the line comes back inverted

    // Line pacing: at this rate (baud; 0 unpaced) every byte takes 10 bit
    // times on the wire, both ways; the target starts an answer turnaroundUs
    // after the byte that asked for it has arrived (also when unpaced).
    int pacedBaud = 0;
    int turnaroundUs = 0;
};

// A monitor frame as served, for tests: what was asked and how it ended.
struct Frame {
    quint8 command = 0;
    quint32 address = 0;  // 0 for commands without one
    int length = 0;       // data bytes, words or entries the frame carried
    int result = -1;      // the last acknowledge sent, as it went out; -1 none
};

using Registers = std::array<quint16, 8>;  // R8 .. R15

// What a target routine does when the monitor calls or jumps to it.
struct RoutineResult {
    Registers registers{};  // handed back to a call
    int durationMs = 0;
    bool returns = true;    // false: it never comes back to the monitor
    QByteArray output{};    // what a jumped-to program prints as it starts
    // A jumped-to program that reaches a break call (a far call into the
    // monitor) at this address after durationMs: its return address goes on
    // the stack and the monitor reports A_APPLICATION_STARTED. -1: none.
    qint64 breakAt = -1;
};
class SimTarget;
using Routine = std::function<RoutineResult(SimTarget &target, quint32 address, const Registers &in)>;

class SimTarget : public QObject {
    Q_OBJECT
public:
    enum class State {
        Bootstrap,       // waiting for the init byte, then the loader
        LoadingLoader,
        LoadingMonitor,
        Monitor,         // serving commands
        RoutineRunning,  // a called routine runs; the monitor answers when it returns
        ProgramRunning,  // after a jump or a reset; the monitor does not listen
    };
    Q_ENUM(State)

    explicit SimTarget(SimOptions options = {}, QObject *parent = nullptr);
    ~SimTarget() override;

    const SimOptions &options() const { return opt_; }
    State state() const { return state_; }

    // Target memory: 24-bit addresses, little-endian words.
    quint8 byte(quint32 address) const;
    void setByte(quint32 address, quint8 value);
    quint16 word(quint32 address) const;
    void setWord(quint32 address, quint16 value);
    QByteArray read(quint32 address, int length) const;
    void write(quint32 address, const QByteArray &bytes);

    // Code at an address, run by a call, a jump, or a reset (address 0).
    void setRoutine(quint32 address, Routine routine);
    // What a jump or a reset runs where no routine is set (the control-flow
    // model, sim/CodeFollower.h); without it a program runs programRunMs.
    void setProgram(Routine program) { program_ = std::move(program); }

    quint32 monitorStart() const { return monitorStart_; }
    quint32 monitorEnd() const { return monitorStart_ + quint32(monitorImage_.size()) - 1; }
    QByteArray loaderReceived() const { return loaderReceived_; }
    quint8 lastChecksum() const { return checksum_; }
    int einitCount() const { return einitCount_; }
    int resetCount() const { return resetCount_; }
    int monitorChannel() const { return channel_; }  // 0 first, 1 second serial channel
    int cableChannel() const { return cable_; }
    quint8 protectionLevel() const { return protectionLevel_; }
    quint8 password() const { return password_; }
    int targetBaudRate() const { return targetBaud_; }  // 0: autobauded to the PC's rate
    QStringList protocolErrors() const { return errors_; }
    Registers lastCallRegisters() const { return lastCallIn_; }
    QList<sim::Frame> frames() const { return frames_; }  // every frame served, in order
    void clearFrames() { frames_.clear(); }
    quint32 lastRunAddress() const { return lastRunAddress_; }

public slots:
    void fromHost(const QByteArray &bytes);
    void setSilent(bool silent);                 // the board stops (or resumes) answering
    void setHostBaudRate(int baud);              // 0: unknown, never a mismatch
    void setCableChannel(int channel);           // the user moves the cable
    void resetBoard();                           // reset pin with bootstrap mode: memory stays
    void inject(const QByteArray &bytes);        // unsolicited target bytes, e.g. a program's text

signals:
    void toHost(const QByteArray &bytes);
    void protocolError(const QString &what);
    void stateChanged(sim::SimTarget::State state);

private:
    void echo(quint8 b, qint64 at);
    void send(QByteArray bytes, qint64 due);
    void hostByte(quint8 b);
    void receive(quint8 b);
    void record(quint8 command, quint32 address, int length);
    qint64 now() const;
    void bootstrapByte(quint8 b);
    void monitorByte(quint8 b);
    void startCommand(quint8 b);
    void continueCommand();
    void endCommand();
    void monitorWrite(quint32 address, const QByteArray &bytes);

    void answer(const QByteArray &bytes, bool turnaround = true);
    void answerByte(quint8 b) { answer(QByteArray(1, char(b))); }
    void ack(quint8 b);
    void later(int ms, std::function<void()> action);
    void pushOut(qint64 due, QByteArray data, std::function<void()> action, int fromHost = -1,
                 bool aheadOfEqual = false);
    void armTimer();
    void stopTimer();
    qint64 nextWake() const;
    bool absorbsQuietly() const;
    void flush();

    void setState(State s);
    void runCall(quint32 address, const Registers &in);
    void runProgram(quint32 address);
    void breakStop(quint32 at);
    void checkBaudDivider(quint32 address, int length);
    bool matchesExpected(const char *what, const QByteArray &expected, const QByteArray &received);
    bool baudMismatch() const;
    void error(const QString &what);
    quint32 address24(int at) const;

    SimOptions opt_;
    State state_ = State::Bootstrap;
    QHash<quint32, QByteArray> pages_;  // 64 KB pages on first write
    QHash<quint32, Routine> routines_;
    Routine program_;

    QByteArray loading_;
    QByteArray loaderReceived_;
    bool launchFaulty_ = false;  // the loader or monitor differed from the kernel's
    QByteArray monitorImage_;
    quint32 monitorStart_ = 0;

    int command_ = -1;
    QByteArray params_;
    int need_ = 0;
    quint8 checksum_ = 0;
    bool asc1Waiting_ = false;
    QByteArray pendingInput_;  // arrived while a routine ran

    int channel_ = 0;
    int cable_ = 0;
    int hostBaud_ = 0;
    int targetBaud_ = 0;
    bool silent_ = false;

    int einitCount_ = 0;
    int resetCount_ = 0;
    quint8 protectionLevel_ = 0;
    quint8 password_ = 0;
    Registers lastCallIn_{};
    quint32 lastRunAddress_ = 0;
    QStringList errors_;

    qint64 toHostCount_ = 0;
    qint64 fromHostCount_ = 0;
    qint64 echoCount_ = 0;     // bytes of the PC's on the line, for the echo faults
    int ackCount_ = 0;
    int checksumCount_ = 0;
    int lastAck_ = -1;
    QList<Frame> frames_;

    // The line, in nanoseconds of clock_. An entry is a byte for the PC, an
    // action, or (paced) a byte of the PC's that reaches the target then.
    struct Out {
        QByteArray data;
        std::function<void()> action;
        int fromHost = -1;
    };
    std::multimap<qint64, Out> out_;
    qint64 lastAnswerDue_ = 0;   // when the target's last byte has reached the PC
    qint64 rxFree_ = 0;          // when the PC's last byte has reached the target
    qint64 sentDue_ = 0;         // paced: when the last bytes sent were due at the PC ...
    qint64 sentLate_ = 0;        // ... and how late they left; 0 once a reply has been timed
    qint64 lineNow_ = -1;        // the line time of the event being handled; -1: the clock
    qint64 byteNs_ = 0;          // one byte on the wire, 0 unpaced
    QElapsedTimer clock_;
    QTimer timer_;               // whole milliseconds: unpaced, or without a precise clock
    // Paced on Linux: a timerfd wakes the loop at the due nanosecond.
    int wakeFd_ = -1;
    qint64 armedAt_ = 0;         // the wake the timerfd is set for; the largest value: none
    QSocketNotifier *wakeNotifier_ = nullptr;
};

}  // namespace sim
