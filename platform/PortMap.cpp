/*
 * Translates the program's port numbers, counted from 1, into device names and finds a number for
 * a new device. DeviceName asks the environment first, then the map, then the platform's default,
 * and Assign relies on that order. The map and the optional device source live in function
 * statics, so they exist at first use.
 */
#include "platform/PortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>
#include <algorithm>

namespace platform::ports {
namespace {

QHash<int, QString> &map() {
    static QHash<int, QString> m;
    return m;
}

std::function<QList<SerialDevice>()> &source() {
    static std::function<QList<SerialDevice>()> s;
    return s;
}

// Two names of one device: the same text, or links that end at one file.
bool SameDevice(const QString &a, const QString &b) {
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A path that does not exist has an empty canonical path; without the test for it, two absent
    // devices would count as one.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The /dev/serial/by-id name of a device: it stays the same when the
// adapter comes back under another ttyUSB number.
QString StableName(const QString &location) {
#ifdef Q_OS_WIN
    return location;
#else
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // The System filter is needed because the links lead to device files, which Files alone leaves
    // out.
    for (const QFileInfo &link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (link.canonicalFilePath() == location)
            return link.absoluteFilePath();
    return location;
#endif
}

QList<SerialDevice> SystemDevices() {
    QList<SerialDevice> devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation();
        devices.append({StableName(location), location, info.description(), info.hasVendorIdentifier()});
    }
    return devices;
}

// Port 3 reads TAMRIK_COM3. A variable that is set but empty counts as not set.
QString FromEnvironment(int port) {
    return port < 1 ? QString() : qEnvironmentVariable(("TAMRIK_COM" + QByteArray::number(port)).constData());
}

} // namespace

bool NamedByEnvironment(int port) { return !FromEnvironment(port).isEmpty(); }

QString DefaultDevice(int port) {
    if (port < 1)
        return QString();
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // Port 1 is /dev/ttyS0 here, since the system counts from 0.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}

QString DeviceName(int port) {
    if (port < 1)
        return QString();
    const QString named = FromEnvironment(port);
    if (!named.isEmpty())
        return named;
    const QString mapped = Mapped(port);
    return mapped.isEmpty() ? DefaultDevice(port) : mapped;
}

void Map(int port, const QString &device) {
    if (port < 1)
        return;
    // A default is removed rather than stored, so an empty Mapped result means that the number is
    // free for Assign.
    if (device.isEmpty() || device == DefaultDevice(port))
        map().remove(port);
    else
        map().insert(port, device);
}

QString Mapped(int port) { return map().value(port); }

void ClearMap() { map().clear(); }

int Assign(const QString &device, int highest) {
    if (device.isEmpty())
        return -1;
    for (int n = 1; n <= highest; ++n)
        if (SameDevice(DeviceName(n), device))
            return n;
    // A free number is one whose default device is absent. With ttyS0 and ttyS1 present and
    // nothing mapped, a new ttyUSB0 gets port 3. Numbers named by the environment are passed over,
    // because DeviceName would never reach their map entry.
    const QList<SerialDevice> present = Devices();
    const auto exists = [&present](const QString &name) {
        return std::any_of(present.begin(), present.end(), [&name](const SerialDevice &d) {
            return SameDevice(d.path, name) || SameDevice(d.location, name);
        });
    };
    for (int n = 1; n <= highest; ++n)
        if (!NamedByEnvironment(n) && Mapped(n).isEmpty() && !exists(DefaultDevice(n))) {
            Map(n, device);
            return n;
        }
    return -1;
}

QList<SerialDevice> Devices() {
    QList<SerialDevice> devices = source() ? source()() : SystemDevices();
    std::stable_sort(devices.begin(), devices.end(), [](const SerialDevice &a, const SerialDevice &b) {
        // USB devices come first, then the locations in text order, so ttyUSB10 stands before
        // ttyUSB2.
        return a.usb != b.usb ? a.usb : a.location < b.location;
    });
    return devices;
}

// An empty function brings the system's own list back.
void SetDeviceSource(std::function<QList<SerialDevice>()> s) { source() = std::move(s); }

} // namespace platform::ports
