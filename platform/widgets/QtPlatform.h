#pragma once
// The Qt implementations of the platform services: message and input boxes,
// file choosers, wait cursor, clipboard, printing.
namespace platform {
// Installs them all; `withDialogs` false keeps the boxes and file choosers
// that are installed.
void InstallQtServices(bool withDialogs = true);
} // namespace platform
