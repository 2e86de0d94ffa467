#pragma once
// The few steps of the main window's buttons and menu items that are more
// than a call: the connected guard of the flash buttons and the input loops
// of "Fill" and "Relocate Monitor".
#include <QString>

namespace MMenuOps {

// True when connected and ready; otherwise "*ERROR: Not connected to Monitor"
// and false.
bool FlashGuard();

// Asks for the fill value until it is a hexadecimal number of at most four
// digits or empty (Cancel too); fills byte-wise for one or two digits,
// word-wise for three or four.
void FillInputLoop();

// Asks for the new monitor address until it is a hexadecimal number of at
// most six digits or empty (Cancel too), then relocates the monitor.
void RelocateInputLoop();

} // namespace MMenuOps
