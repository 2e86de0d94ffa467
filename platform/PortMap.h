#pragma once
// Which device each port number opens. The settings speak of port numbers
// (COM1, COM2 ...); on Windows they are the system's COM ports, elsewhere
// port n is /dev/ttyS<n-1> unless a device was mapped to it. TAMRIK_COM<n>
// in the environment names the device of port n and wins over both.
#include <QList>
#include <QString>
#include <functional>

namespace platform::ports {

// A serial device that exists on this system.
struct SerialDevice {
    QString path;          // the name to open: its /dev/serial/by-id link where it has one
    QString location;      // the system's own name (/dev/ttyUSB0, COM3)
    QString description;   // the maker's text; may be empty
    bool usb = false;
};

// The device port n opens; empty for a number below 1.
QString DeviceName(int port);
// The device port n opens when nothing is mapped to it and the environment
// names none.
QString DefaultDevice(int port);
// True when TAMRIK_COM<n> names the device of port n.
bool NamedByEnvironment(int port);

// Maps a device to port n for the rest of the run; an empty name takes the
// mapping away. The settings keep the device of the port in use, so a
// restart maps it again.
void Map(int port, const QString &device);
// The device mapped to port n; empty when none is.
QString Mapped(int port);
void ClearMap();

// The port number, 1 to highest, that opens the device: the one that
// already does, else the lowest that neither the environment nor a mapping
// holds and whose own device does not exist, which is then mapped to it.
// -1 when every number is taken.
int Assign(const QString &device, int highest);

// The serial devices of this system, USB adapters first, each group in the
// order of their names.
QList<SerialDevice> Devices();
// Tests put a fixed list in place; an empty function returns to the system's.
void SetDeviceSource(std::function<QList<SerialDevice>()> source);

} // namespace platform::ports
