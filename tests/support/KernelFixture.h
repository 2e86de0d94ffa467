#pragma once
// The kernel catalogue as target-operation tests want it: one kernel, the
// active one, with just the monitor commands the case needs.
#include "core/MKernel.h"

#include <initializer_list>

namespace testing_support {

// Replaces the catalogue by one active kernel with these features; its
// record, for the fields a case sets itself.
MKernel::KernelRecord &OneKernel(std::initializer_list<const char *> features = {});
// Names KERNEL\LOADER.HEX and KERNEL\MONITOR.HEX as the kernel's files and
// writes both to the program folder holding only an end record.
void EmptyKernelFiles(MKernel::KernelRecord &kernel);

} // namespace testing_support
