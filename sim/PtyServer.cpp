/*
 * Passes bytes between a pseudo-terminal and the simulated target, driven by the Qt event loop.
 * Input on the master is handed to the target together with the line rate the client has set; the
 * target's answers are queued and written as far as the terminal accepts them. The server keeps
 * both descriptors until it is destroyed, and open() must succeed before any bytes can flow.
 */
#include "sim/PtyServer.h"

#include "sim/SimTarget.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
int baudOf(speed_t speed) {
    static const struct { speed_t code; int baud; } table[] = {
        {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
        {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    // Rates are compared as the system's codes, since a speed_t need not equal the number of baud.
    for (const auto &entry : table)
        if (entry.code == speed)
            return entry.baud;
    return 0;  // unknown: no check
}
}  // namespace

PtyServer::PtyServer(SimTarget &target, QObject *parent) : QObject(parent), target_(target) {
    connect(&target_, &SimTarget::toHost, this, &PtyServer::writeMaster);
}

PtyServer::~PtyServer() {
    // The notifiers watch master_, so they must go before the descriptor is closed.
    readNotifier_.reset();
    writeNotifier_.reset();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyServer::open() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The slave side can be opened only after the master has been granted and unlocked. A
    // descriptor left by a failure here is closed by the destructor.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error_ = QStringLiteral("%1: %2").arg(slavePath_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Raw mode stops the terminal from echoing or translating bytes, which would corrupt binary
    // traffic. 9600 is only the starting rate; a client may set another.
    termios raw{};
    if (::tcgetattr(slave_, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::cfsetspeed(&raw, B9600);
        ::tcsetattr(slave_, TCSANOW, &raw);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &PtyServer::readMaster);
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // A master with room is writable nearly all the time, so this notifier would fire without
    // pause if it stayed enabled while nothing is waiting.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &PtyServer::writePending);
    return true;
}

void PtyServer::readMaster() {
    char buffer[4096];
    // One read per signal is enough: the notifier fires again while bytes remain.
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0)
        return;
    // The line settings the program gave its side; a rate that differs from
    // the target's garbles the bytes, as on a real line.
    termios settings{};
    // The rate is passed on before the bytes, so that the target judges them by the current
    // setting. It is read each time because the client may change it between messages.
    if (::tcgetattr(slave_, &settings) == 0)
        target_.setHostBaudRate(baudOf(::cfgetospeed(&settings)));
    const QByteArray bytes(buffer, int(n));
    emit received(bytes);
    target_.fromHost(bytes);
}

void PtyServer::writeMaster(const QByteArray &bytes) {
    // New bytes join the end of the queue, so they cannot overtake an earlier remainder.
    unsent_ += bytes;
    writePending();
}

void PtyServer::writePending() {
    while (!unsent_.isEmpty()) {
        const ssize_t n = ::write(master_, unsent_.constData(), size_t(unsent_.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;  // full: wait until the master is writable
        }
        // A write may take only part of the queue; the rest stays in front for the next round.
        unsent_.remove(0, int(n));
    }
    // Notifiers exist only once open() has succeeded, while the target may send from construction
    // on; such early bytes stay queued.
    if (writeNotifier_)
        writeNotifier_->setEnabled(!unsent_.isEmpty());
}

}  // namespace sim
