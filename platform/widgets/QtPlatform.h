#pragma once
// The Qt implementations of the platform services: message and input boxes,
// wait cursor, clipboard, printing.
namespace platform {
// Installs them all; `withDialogs` false keeps the boxes that are installed.
void InstallQtServices(bool withDialogs = true);
} // namespace platform
