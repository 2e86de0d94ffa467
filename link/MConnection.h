#pragma once
// The bootstrap launch: prepare loader and monitor from the active kernel's
// HEX files (patched when the kernel is relocatable), make the chip start,
// send both programs and judge their acknowledges.
#include <QByteArray>
#include <cstdint>

namespace MConnection {

inline QByteArray LoaderBuffer, MonitorBuffer;
inline int32_t LoaderLength = 0, MonitorLength = 0;
inline int16_t ReceivedId = -1, ReceivedLoaderAck = -1, ReceivedMonitorAck = -1;

// The patch rule relies on 16-bit offsets: larger monitor images are refused.
constexpr int32_t MaxMonitorLength = 32768;

// False (with an "*ERROR: " line) when a file is missing or the image cannot
// be sent; nothing has been sent then.
bool Loader_pre();
bool Tamrik_pre();
void PatchLoader();
void PatchTamrik();
int16_t Initiate(int16_t &prompt);
// True when the last Initiate sent its initialisation bytes and none was
// answered (not when the user cancelled the reset prompt).
bool BootstrapUnanswered();
int16_t Loader_new();
int16_t Tamrik_new();
int16_t Receive_ID_TamACK();

} // namespace MConnection
