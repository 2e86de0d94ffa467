/*
 * Plays a serial port in memory: written bytes leave at once through written(), and delivered
 * bytes wait in pending_ until readAll() takes them. The arrival is announced by a queued call, so
 * an answer given during write() is heard only when the event loop runs again. Refusals and a
 * failing open are set up beforehand.
 */
#include "platform/SerialPipe.h"

#include <QMetaObject>

namespace platform {

bool SerialPipe::open(const QString &device, SerialError &error) {
    // A prepared failure serves one open only: it is cleared here, so the next attempt succeeds.
    if (openFailure_.kind != SerialError::None) {
        error = openFailure_;
        openFailure_ = {};
        return false;
    }
    device_ = device;
    open_ = true;
    pending_.clear();
    return true;
}

void SerialPipe::close() {
    open_ = false;
    pending_.clear();
}

bool SerialPipe::applySettings(const LineSettings &settings, QString &refused, SerialError &error) {
    settings_ = settings;
    emit settingsChanged(settings_);
    QStringList parts;
    // Parity is the only part refused here, and 'n' passes even then because it asks for no parity
    // bit.
    if (refusedParts_.contains(QStringLiteral("parity")) && settings.parity != 'n')
        parts << QStringLiteral("parity");
    refused = parts.join(QStringLiteral(", "));
    if (!parts.isEmpty())
        error = {SerialError::Unsupported, device_, QStringLiteral("Unsupported operation")};
    return parts.isEmpty();
}

bool SerialPipe::setModemLine(ModemLine line, bool on, SerialError &error) {
    if (refusedParts_.contains(line == ModemLine::Rts ? QStringLiteral("RTS") : QStringLiteral("DTR"))) {
        error = {SerialError::Unsupported, device_, QStringLiteral("Unsupported operation")};
        return false;
    }
    (line == ModemLine::Rts ? rts_ : dtr_) = on;
    return true;
}

bool SerialPipe::write(const QByteArray &bytes, SerialError &error) {
    if (!open_) {
        error = {SerialError::NotOpen, device_, QStringLiteral("Not open")};
        return false;
    }
    emit written(bytes);
    return true;
}

QByteArray SerialPipe::readAll() {
    QByteArray out;
    out.swap(pending_);
    return out;
}

void SerialPipe::deliver(const QByteArray &bytes) {
    if (!open_ || bytes.isEmpty())
        return;
    pending_ += bytes;
    if (announced_)
        return;
    // One announcement per burst, from the event loop.
    announced_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the signal, so bytes delivered from a readyRead() slot queue an
        // announcement of their own.
        announced_ = false;
        if (!pending_.isEmpty())
            emit readyRead();
    }, Qt::QueuedConnection);
}

} // namespace platform
