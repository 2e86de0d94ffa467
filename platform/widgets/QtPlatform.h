#pragma once
// The Qt implementations of the platform services: message and input boxes,
// wait cursor, clipboard.
namespace platform {
// Installs all three; `withDialogs` false keeps the boxes that are installed.
void InstallQtServices(bool withDialogs = true);
} // namespace platform
