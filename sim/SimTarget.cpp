#include "sim/SimTarget.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace sim {

namespace {
constexpr quint32 kAddressMask = 0xFFFFFF;
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

// Divider registers of the first channel, per family.
constexpr quint32 kVelaS0BG = 0xFEB4, kVelaS0CON = 0xFFB0;
constexpr quint32 kQzBG = 0xFEB4, kQzFDV = 0xFEB6;
constexpr quint32 kTeskFDRL = 0x204004, kTeskBRGL = 0x20401C, kTeskBRGH = 0x20401E;

QByteArray patternImage(int length) {
    QByteArray image(length, 0);
    for (int i = 0; i < length; ++i)
        image[i] = char((i * 37 + 0x5B) & 0xFF);
    return image;
}
}  // namespace

SimTarget::SimTarget(SimOptions options, QObject *parent) : QObject(parent), opt_(std::move(options)) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SimTarget::flush);
    lastAnswerDue_ = rxFree_ = sentDue_ = std::numeric_limits<qint64>::min() / 2;
    if (opt_.pacedBaud > 0)
        byteNs_ = std::max<qint64>(1, 10'000'000'000LL / opt_.pacedBaud);
    armedAt_ = kNever;
#ifdef Q_OS_LINUX
    // A QTimer counts whole milliseconds, ten byte times at 115200 baud.
    if (byteNs_ > 0)
        wakeFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
        connect(wakeNotifier_, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            if (::read(wakeFd_, &expirations, sizeof expirations) < 0 && errno != EAGAIN)
                return;
            armedAt_ = kNever;
            flush();
        });
    }
#endif

    for (auto it = opt_.words.cbegin(); it != opt_.words.cend(); ++it)
        setWord(it.key(), it.value());
    if (!opt_.expectedLoader.isEmpty())
        opt_.loaderLength = int(opt_.expectedLoader.size());
    if (!opt_.expectedMonitor.isEmpty()) {
        opt_.monitorLength = int(opt_.expectedMonitor.size());
        if (opt_.monitorImage.isEmpty())
            opt_.monitorImage = opt_.expectedMonitor;
    }
    monitorStart_ = opt_.monitorAddress & kAddressMask;
    if (opt_.monitorRunning) {
        monitorImage_ = opt_.monitorImage.isEmpty() ? patternImage(std::max(1, opt_.monitorLength))
                                                    : opt_.monitorImage;
        write(monitorStart_, monitorImage_);
        state_ = State::Monitor;
    }
}

SimTarget::~SimTarget() {
    delete wakeNotifier_;
#ifdef Q_OS_LINUX
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
#endif
}

// ---- memory ----

quint8 SimTarget::byte(quint32 address) const {
    address &= kAddressMask;
    auto it = pages_.constFind(address >> 16);
    return it == pages_.constEnd() ? opt_.fill : quint8(it->at(address & 0xFFFF));
}

void SimTarget::setByte(quint32 address, quint8 value) {
    address &= kAddressMask;
    auto it = pages_.find(address >> 16);
    if (it == pages_.end())
        it = pages_.insert(address >> 16, QByteArray(0x10000, char(opt_.fill)));
    (*it)[address & 0xFFFF] = char(value);
}

quint16 SimTarget::word(quint32 address) const {
    return quint16(byte(address) | (byte(address + 1) << 8));
}

void SimTarget::setWord(quint32 address, quint16 value) {
    setByte(address, quint8(value));
    setByte(address + 1, quint8(value >> 8));
}

QByteArray SimTarget::read(quint32 address, int length) const {
    QByteArray bytes(std::max(0, length), 0);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(byte(address + quint32(i)));
    return bytes;
}

void SimTarget::write(quint32 address, const QByteArray &bytes) {
    for (int i = 0; i < bytes.size(); ++i)
        setByte(address + quint32(i), quint8(bytes[i]));
}

void SimTarget::setRoutine(quint32 address, Routine routine) {
    routines_.insert(address & kAddressMask, std::move(routine));
}

// ---- the line ----

void SimTarget::setSilent(bool silent) { silent_ = silent; }
void SimTarget::setHostBaudRate(int baud) { hostBaud_ = std::max(0, baud); }
void SimTarget::setCableChannel(int channel) { cable_ = channel ? 1 : 0; }

void SimTarget::resetBoard() {
    out_.clear();
    stopTimer();
    endCommand();
    loading_.clear();
    pendingInput_.clear();
    asc1Waiting_ = false;
    launchFaulty_ = false;
    channel_ = 0;
    targetBaud_ = 0;  // the bootstrap loader measures the rate again
    setState(State::Bootstrap);
}

bool SimTarget::baudMismatch() const {
    if (hostBaud_ <= 0 || targetBaud_ <= 0)
        return false;
    return std::abs(double(hostBaud_) / targetBaud_ - 1.0) > 0.03;
}

qint64 SimTarget::now() const { return lineNow_ >= 0 ? lineNow_ : clock_.nsecsElapsed(); }

void SimTarget::inject(const QByteArray &bytes) { answer(bytes, false); }

// Paced, each byte reaches the target when its ten bit times on the wire are
// over, after the bytes before it. The board's own delay in sending is not
// the line's: a reply to bytes that left late is timed as if they had left
// when due, so a loaded machine's late wake-ups of the board do not add up
// to idle line time (never back past the moment they were due at the PC).
void SimTarget::fromHost(const QByteArray &bytes) {
    // Unpaced, all of it arrives at one moment: its answers are due together.
    const qint64 saved = lineNow_;
    const qint64 t = now();
    lineNow_ = t;
    const qint64 arrived = std::max(clock_.nsecsElapsed() - std::exchange(sentLate_, 0), sentDue_);
    for (char c : bytes) {
        if (byteNs_ > 0) {
            rxFree_ = std::max(arrived, rxFree_) + byteNs_;
            echo(quint8(c), rxFree_);
            pushOut(rxFree_, {}, {}, quint8(c));
        } else {
            echo(quint8(c), t);
            hostByte(quint8(c));
        }
    }
    lineNow_ = saved;
}

// The line itself echoes, whatever the target does. Paced, the echo is
// queued along with the byte, so a long echo leaves in pieces, not byte by
// byte.
void SimTarget::echo(quint8 b, qint64 at) {
    ++echoCount_;
    const qint64 echoSkip = echoCount_ - opt_.dropEcho;
    const bool echoLost = opt_.dropEcho > 0 && echoSkip >= 0 && (opt_.dropEchoCount < 0 || echoSkip < opt_.dropEchoCount);
    if (opt_.corruptEcho == echoCount_)
        b = quint8(~b);
    if (opt_.kline && !echoLost)
        pushOut(at, QByteArray(1, char(b)), {});
}

void SimTarget::hostByte(quint8 b) {
    ++fromHostCount_;
    if (opt_.dropFromHost == fromHostCount_)
        return;
    if (opt_.corruptFromHost == fromHostCount_)
        b = quint8(~b);
    if (cable_ != channel_ || baudMismatch())
        return;
    receive(b);
}

void SimTarget::receive(quint8 b) {
    switch (state_) {
    case State::Bootstrap:
    case State::LoadingLoader:
    case State::LoadingMonitor:
        bootstrapByte(b);
        break;
    case State::Monitor:
        monitorByte(b);
        break;
    case State::RoutineRunning:
        pendingInput_.append(char(b));
        break;
    case State::ProgramRunning:
        break;  // the user's program owns the channel now
    }
}

void SimTarget::answer(const QByteArray &bytes, bool turnaround) {
    const qint64 start = now() + qint64(opt_.answerDelayMs) * 1'000'000 + (turnaround ? qint64(opt_.turnaroundUs) * 1000 : 0);
    // Bytes due at the same moment (unpaced) are queued as one entry, so a
    // long answer costs the board one entry, not one per byte. Paced, each
    // goes ahead of an echo due at the same moment: the echo was queued when
    // its byte reached the line, the answer to an earlier byte was there
    // first.
    QByteArray run;
    qint64 runDue = 0;
    for (char c : bytes) {
        ++toHostCount_;
        if (silent_ || (opt_.silentAfter >= 0 && toHostCount_ > opt_.silentAfter))
            continue;
        if (opt_.dropToHost == toHostCount_)
            continue;
        if (opt_.corruptToHost == toHostCount_)
            c = char(~quint8(c));
        if (cable_ != channel_ || baudMismatch())
            continue;
        // A byte follows the one before it on the wire.
        const qint64 due = std::max(std::max(start, lastAnswerDue_) + byteNs_,
                                    lastAnswerDue_ + qint64(opt_.byteGapMs) * 1'000'000);
        lastAnswerDue_ = due;
        if (!run.isEmpty() && due != runDue)
            pushOut(runDue, std::exchange(run, {}), {}, -1, byteNs_ > 0);
        run += c;
        runDue = due;
    }
    if (!run.isEmpty())
        pushOut(runDue, run, {}, -1, byteNs_ > 0);
}

void SimTarget::ack(quint8 b) {
    if (++ackCount_ == opt_.wrongAck)
        b = quint8(~b);
    lastAck_ = b;
    answerByte(b);
}

void SimTarget::record(quint8 command, quint32 address, int length) {
    frames_.append(Frame{command, address & kAddressMask, length, lastAck_});
}

void SimTarget::later(int ms, std::function<void()> action) {
    pushOut(now() + qint64(std::max(0, ms)) * 1'000'000, {}, std::move(action));
}

void SimTarget::pushOut(qint64 due, QByteArray data, std::function<void()> action, int fromHost, bool aheadOfEqual) {
    Out entry{std::move(data), std::move(action), fromHost};
    if (aheadOfEqual)
        out_.emplace_hint(out_.lower_bound(due), due, std::move(entry));
    else
        out_.emplace(due, std::move(entry));
    armTimer();
}

// Paced on Linux, the timerfd is set for the next wake to the nanosecond,
// and only moved when that comes earlier. Otherwise whole milliseconds,
// rounded up: paced bytes then go out in the groups that have come due, at
// the line's rate over time.
void SimTarget::armTimer() {
    if (out_.empty())
        return;
#ifdef Q_OS_LINUX
    if (wakeFd_ >= 0) {
        const qint64 wake = nextWake();
        if (wake >= armedAt_)
            return;
        armedAt_ = wake;
        const qint64 wait = std::max<qint64>(1, wake - clock_.nsecsElapsed());  // 0 would disarm it
        itimerspec due{};
        due.it_value.tv_sec = time_t(wait / 1'000'000'000);
        due.it_value.tv_nsec = long(wait % 1'000'000'000);
        ::timerfd_settime(wakeFd_, 0, &due, nullptr);
        return;
    }
#endif
    const qint64 wait = out_.begin()->first - clock_.nsecsElapsed();
    timer_.start(int(std::max<qint64>(0, (wait + 999'999) / 1'000'000)));
}

void SimTarget::stopTimer() {
    timer_.stop();
#ifdef Q_OS_LINUX
    if (wakeFd_ >= 0) {
        const itimerspec off{};
        ::timerfd_settime(wakeFd_, 0, &off, nullptr);
    }
#endif
    armedAt_ = kNever;
}

// The first entry's due time; for the target's bytes, the last of those that
// follow it back to back within a millisecond (a UART's receive FIFO hands
// them over together): a long answer wakes the loop about once a
// millisecond, and the last byte before a pause goes out on time.
qint64 SimTarget::nextWake() const {
    auto it = out_.cbegin();
    qint64 wake = it->first;
    if (it->second.action || it->second.fromHost >= 0)
        return wake;
    const qint64 until = wake + 1'000'000;
    // The PC's bytes in between may pass when the command in hand takes them
    // without a word.
    qsizetype quiet = absorbsQuietly() ? need_ - params_.size() - 1 : 0;
    for (++it; it != out_.cend() && !it->second.action && it->first <= wake + byteNs_ && it->first <= until; ++it) {
        if (it->second.fromHost >= 0) {
            if (quiet-- <= 0)
                break;
            continue;
        }
        wake = it->first;
    }
    return wake;
}

// A byte of the PC's that only adds to the parameters or data of the command
// in hand: taken before its time on the wire, nobody can tell, and a block's
// data costs no wake per byte.
bool SimTarget::absorbsQuietly() const {
    return state_ == State::Monitor && !asc1Waiting_ && command_ >= 0 && params_.size() + 1 < need_;
}

// Bytes due at the same moment go out together; a late event loop does not
// merge bytes that were meant to be apart.
// Paced, all that is due goes out as one piece.
void SimTarget::flush() {
    QByteArray batch;
    qint64 batchDue = 0;
    while (!out_.empty()) {
        const auto first = out_.begin();
        if (first->first > clock_.nsecsElapsed() && !(first->second.fromHost >= 0 && absorbsQuietly()))
            break;
        const qint64 due = first->first;
        Out o = std::move(first->second);
        out_.erase(first);
        lineNow_ = due;
        if (o.fromHost >= 0) {
            hostByte(quint8(o.fromHost));
            continue;
        }
        if (!batch.isEmpty() && (o.action || (due != batchDue && byteNs_ == 0)))
            send(std::exchange(batch, {}), batchDue);
        if (o.action) {
            o.action();
        } else {
            batch += o.data;
            batchDue = due;
        }
    }
    lineNow_ = -1;
    if (!batch.isEmpty())
        send(batch, batchDue);
    armedAt_ = kNever;  // what the wake was set for may have gone out meanwhile
    armTimer();
}

void SimTarget::send(QByteArray bytes, qint64 due) {
    if (byteNs_ > 0) {
        sentDue_ = due;
        sentLate_ = std::max<qint64>(0, clock_.nsecsElapsed() - due);
    }
    emit toHost(bytes);
}

void SimTarget::setState(State s) {
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

void SimTarget::error(const QString &what) {
    errors_ << what;
    emit protocolError(what);
}

// ---- bootstrap loader and loader ----

void SimTarget::bootstrapByte(quint8 b) {
    if (state_ == State::Bootstrap) {
        if (b != opt_.initByte) {
            error(QStringLiteral("bootstrap: byte %1 instead of the init byte").arg(b, 2, 16, QLatin1Char('0')));
            return;
        }
        answerByte(opt_.identification);
        setState(State::LoadingLoader);
        loading_.clear();
        if (opt_.loaderLength > 0)
            return;
    } else {
        loading_.append(char(b));
    }
    if (state_ == State::LoadingLoader && loading_.size() >= opt_.loaderLength) {
        loaderReceived_ = std::exchange(loading_, {});
        launchFaulty_ = !matchesExpected("loader", opt_.expectedLoader, loaderReceived_);
        write(opt_.loaderAddress, loaderReceived_);
        if (opt_.loaderAck)
            ack(opt_.bytes.loaderStarted);
        setState(State::LoadingMonitor);
        if (opt_.monitorLength > 0)
            return;
    }
    if (state_ == State::LoadingMonitor && loading_.size() >= opt_.monitorLength) {
        monitorImage_ = std::exchange(loading_, {});
        if (!matchesExpected("monitor", opt_.expectedMonitor, monitorImage_))
            launchFaulty_ = true;
        monitorStart_ = opt_.monitorAddress & kAddressMask;
        write(monitorStart_, monitorImage_);
        if (launchFaulty_) {  // what runs now is not the monitor
            ack(quint8(~opt_.bytes.applicationStarted));
            setState(State::ProgramRunning);
            return;
        }
        ack(opt_.bytes.applicationStarted);
        setState(State::Monitor);
    }
}

bool SimTarget::matchesExpected(const char *what, const QByteArray &expected, const QByteArray &received) {
    if (expected.isEmpty() || expected == received)
        return true;
    int at = 0;
    while (at < expected.size() && at < received.size() && expected[at] == received[at])
        ++at;
    const auto at_ = [](const QByteArray &b, int i) { return i < b.size() ? quint8(b[i]) : quint8(0); };
    error(QStringLiteral("launch: %1 byte %2 is %3, the kernel file has %4")
              .arg(QLatin1String(what))
              .arg(at)
              .arg(at_(received, at), 2, 16, QLatin1Char('0'))
              .arg(at_(expected, at), 2, 16, QLatin1Char('0')));
    return false;
}

// ---- monitor ----

quint32 SimTarget::address24(int at) const {
    return quint8(params_[at]) | (quint8(params_[at + 1]) << 8) | (quint8(params_[at + 2]) << 16);
}

void SimTarget::monitorByte(quint8 b) {
    if (asc1Waiting_) {
        if (b != 0x00) {
            error(QStringLiteral("second channel: byte %1 instead of 00").arg(b, 2, 16, QLatin1Char('0')));
            return;
        }
        asc1Waiting_ = false;
        answerByte(opt_.bytes.ack1);
        answerByte(opt_.asc1Flag);
        return;
    }
    if (command_ < 0) {
        startCommand(b);
        return;
    }
    params_.append(char(b));
    if (params_.size() >= need_)
        continueCommand();
}

void SimTarget::startCommand(quint8 b) {
    const ProtocolBytes &p = opt_.bytes;
    params_.clear();
    need_ = 0;
    lastAck_ = -1;
    if (b == opt_.initByte) {  // a PC that connects to the running monitor
        answerByte(p.monitorRunning);
        ack(p.applicationStarted);
        record(b, 0, 0);
        return;
    }
    if (b == p.einit || b == p.swReset || b == p.testComm) {
        ack(p.ack1);
        ack(p.ack2);
        record(b, 0, 0);
        if (b == p.einit)
            ++einitCount_;
        if (b == p.swReset) {
            ++resetCount_;
            runProgram(0);
        }
        return;
    }
    if (b == p.getChecksum) {
        ack(p.ack1);
        answerByte(++checksumCount_ == opt_.wrongChecksum ? quint8(~checksum_) : checksum_);
        ack(p.ack2);
        record(b, 0, 0);
        return;
    }
    if (b == p.asc1Con) {
        ack(p.ack1);
        ack(p.ack2);
        record(b, 0, 0);
        channel_ = 1;
        asc1Waiting_ = true;
        if (opt_.cableFollowsSwitch)
            cable_ = 1;
        return;
    }
    if (b == p.writeBlock || b == p.readBlock || b == p.writeWord)
        need_ = 5;
    else if (b == p.go || b == p.readWord)
        need_ = 3;
    else if (b == p.writeWordSequence)
        need_ = 4;
    else if (b == p.setProtection)
        need_ = 3;
    else if (b == p.call)
        need_ = 3 + 16;
    else {
        error(QStringLiteral("monitor: unknown command %1").arg(b, 2, 16, QLatin1Char('0')));
        record(b, 0, 0);
        return;
    }
    command_ = b;
    ack(p.ack1);
}

void SimTarget::continueCommand() {
    const ProtocolBytes &p = opt_.bytes;
    const quint8 c = quint8(command_);
    if (c == p.writeBlock) {
        const int length = quint8(params_[3]) | (quint8(params_[4]) << 8);
        if (need_ == 5 && length > 0) {  // now the data
            need_ = 5 + length;
            return;
        }
        if (length == 0)
            error(QStringLiteral("block write of length 0"));
        const QByteArray data = params_.mid(5);
        checksum_ = 0;
        for (char d : data)
            checksum_ ^= quint8(d);
        const quint32 address = address24(0);
        if (!opt_.lyingWrites)
            monitorWrite(address, data);
        ack(p.ack2);
        record(c, address, int(data.size()));
        checkBaudDivider(address, data.size());
    } else if (c == p.readBlock) {
        const quint32 address = address24(0);
        const int length = quint8(params_[3]) | (quint8(params_[4]) << 8);
        if (length == 0)
            error(QStringLiteral("block read of length 0"));
        const QByteArray data = read(address, length);
        checksum_ = 0;
        for (char d : data)
            checksum_ ^= quint8(d);
        answer(data);
        ack(p.ack2);
        record(c, address, length);
    } else if (c == p.writeWord) {
        const quint32 address = address24(0);
        monitorWrite(address, params_.mid(3, 2));
        ack(p.ack2);
        record(c, address, 2);
        checkBaudDivider(address, 2);
    } else if (c == p.readWord) {
        const quint16 w = word(address24(0));
        answerByte(quint8(w));
        answerByte(quint8(w >> 8));
        ack(p.ack2);
        record(c, address24(0), 2);
    } else if (c == p.writeWordSequence) {
        // Entries of 6 bytes: address (3 bytes and a spare), then the word.
        const quint32 buffer = address24(0);
        const int count = quint8(params_[3]);
        for (int i = 0; i < count; ++i) {
            const quint32 entry = buffer + quint32(6 * i);
            const quint32 address = byte(entry) | (byte(entry + 1) << 8) | (byte(entry + 2) << 16);
            monitorWrite(address, read(entry + 4, 2));
        }
        ack(p.ack2);
        record(c, buffer, count);
    } else if (c == p.setProtection) {
        const quint8 pass = quint8(params_[0]), newPass = quint8(params_[1]), level = quint8(params_[2]);
        if (pass == password_) {
            password_ = newPass;
            protectionLevel_ = level;
        }
        ack(p.ack2);
        record(c, 0, 0);
    } else if (c == p.go) {
        const quint32 address = address24(0);
        ack(p.ack2);
        record(c, address, 0);
        endCommand();
        runProgram(address);
        return;
    } else if (c == p.call) {
        Registers in{};
        for (int i = 0; i < 8; ++i)
            in[i] = quint16(quint8(params_[3 + 2 * i]) | (quint8(params_[4 + 2 * i]) << 8));
        const quint32 address = address24(0);
        endCommand();
        runCall(address, in);
        return;
    }
    endCommand();
}

// The monitor overwriting its own code would crash a real board; say so.
void SimTarget::monitorWrite(quint32 address, const QByteArray &bytes) {
    const quint32 start = address & kAddressMask;
    if (!monitorImage_.isEmpty() && start <= monitorEnd() && start + quint32(bytes.size()) > monitorStart_
        && read(start, int(bytes.size())) != bytes)
        error(QStringLiteral("monitor: write at %1 changes the monitor's own code").arg(start, 6, 16, QLatin1Char('0')));
    write(start, bytes);
}

void SimTarget::endCommand() {
    command_ = -1;
    params_.clear();
    need_ = 0;
}

void SimTarget::runCall(quint32 address, const Registers &in) {
    lastCallIn_ = in;
    lastRunAddress_ = address;
    auto it = routines_.constFind(address);
    const RoutineResult r = it != routines_.constEnd() ? (*it)(*this, address, in) : RoutineResult{in, 0, true};
    setState(State::RoutineRunning);
    if (!r.returns) {
        record(opt_.bytes.call, address, 0);
        return;
    }
    later(r.durationMs, [this, r, address] {
        QByteArray regs;
        for (quint16 v : r.registers) {
            regs.append(char(v & 0xFF));
            regs.append(char(v >> 8));
        }
        answer(regs);
        ack(opt_.bytes.ack2);
        record(opt_.bytes.call, address, 0);
        setState(State::Monitor);
        QByteArray pending = std::exchange(pendingInput_, {});
        // A zero sent along with the call re-measures the baud rate after a
        // routine that may have changed the clock; it gets one byte back.
        if (!pending.isEmpty() && quint8(pending[0]) == opt_.initByte) {
            answerByte(opt_.bytes.monitorRunning);
            pending.remove(0, 1);
        }
        for (char c : pending)
            receive(quint8(c));
    });
}

void SimTarget::runProgram(quint32 address) {
    lastRunAddress_ = address;
    // The monitor's own code at that place: it starts again there.
    if (!monitorImage_.isEmpty() && read(address, monitorImage_.size()) == monitorImage_) {
        monitorStart_ = address;
        ack(opt_.bytes.applicationStarted);
        return;
    }
    auto it = routines_.constFind(address);
    const RoutineResult r = it != routines_.constEnd() ? (*it)(*this, address, Registers{})
                            : program_ ? program_(*this, address, Registers{})
                                       : RoutineResult{Registers{}, std::max(0, opt_.programRunMs), opt_.programRunMs >= 0};
    setState(State::ProgramRunning);
    if (!r.output.isEmpty())
        answer(r.output, false);
    if (r.breakAt >= 0) {
        later(r.durationMs, [this, at = quint32(r.breakAt) & kAddressMask] { breakStop(at); });
        return;
    }
    if (!r.returns)
        return;
    later(r.durationMs, [this] {
        setState(State::Monitor);
        ack(opt_.bytes.ack2);  // back in the monitor
    });
}

// The far call of a break patch: CSP, then the offset after the 4-byte call,
// go on the system stack; the monitor it enters says so and serves commands.
void SimTarget::breakStop(quint32 at) {
    // The instruction pointer wraps within the segment of the call.
    const quint16 back = quint16((at & 0xFFFF) + 4);
    const quint16 sp = quint16(word(opt_.spAddress) - 4);
    setWord(opt_.spAddress, sp);
    setWord(sp, back);
    setWord(quint16(sp + 2), quint16((at & kAddressMask) >> 16));
    setState(State::Monitor);
    ack(opt_.bytes.applicationStarted);
}

// The new divider takes effect once the acknowledge of its write is out.
void SimTarget::checkBaudDivider(quint32 address, int length) {
    const auto covers = [&](quint32 reg) { return address <= reg + 1 && reg < address + quint32(length); };
    double rate = 0;
    if (opt_.family == 0 && covers(kVelaS0BG)) {
        const int b13 = (word(kVelaS0CON) >> 13) & 1;
        rate = opt_.clockHz / ((word(kVelaS0BG) + 1.0) * 16.0 * (b13 + 2));
    } else if (opt_.family == 1 && covers(kQzBG)) {
        const int fdv = word(kQzFDV) & 0x1FF;
        rate = (fdv ? fdv / 512.0 : 1.0) * opt_.clockHz / (16.0 * (word(kQzBG) + 1.0));
    } else if (opt_.family == 2 && covers(kTeskBRGH)) {
        const int s = word(kTeskFDRL) & 0x3FF;
        const quint16 l = word(kTeskBRGL);
        const int pre = (l >> 8) & 3, den = (l >> 10) & 0x1F;
        rate = opt_.clockHz / (1024 - s) / ((word(kTeskBRGH) & 0x3FF) + 1.0) / (pre + 1) / (den + 1);
    } else {
        return;
    }
    targetBaud_ = int(std::lround(rate));
}

}  // namespace sim
