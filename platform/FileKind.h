#pragma once
// What a path names on this machine, without opening it: a FIFO or a device
// would block or never end when opened as a file.
#include <QString>

namespace platform {

enum class FileKind { Missing, Regular, Folder, Fifo, Device, Socket, Other };

// The kind of what the native path names, links followed.
FileKind KindOf(const QString &nativePath);

} // namespace platform
