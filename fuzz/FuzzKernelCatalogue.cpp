// libFuzzer target: arbitrary bytes as the kernel catalogue. The catalogue
// stays in its bounds, and the file written from it reads back to the same
// file.
#include "FuzzInput.h"
#include "core/MKernel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool names = (MKernel::InitFeatureNames(), true);
    (void)names;
    fuzz::WriteInput(QStringLiteral("kernel.dat"), data, size);
    MKernel::ReadKernelFile(QStringLiteral("kernel.dat"));
    fuzz::Require(MKernel::KernelCount >= 0 && MKernel::KernelCount <= MKernel::MaxKernels, "count in bounds");
    fuzz::Require(MKernel::CurrentKernel >= -1 && MKernel::CurrentKernel < MKernel::MaxKernels, "current kernel in bounds");
    for (int k = 0; k < MKernel::KernelCount; ++k)
        fuzz::Require(MKernel::Kernels[size_t(k)].FeatureCount >= 0 &&
                      MKernel::Kernels[size_t(k)].FeatureCount <= MKernel::MaxFeatures, "feature count in bounds");

    fuzz::Require(MKernel::WriteKernelFile(QStringLiteral("a.dat")), "written");
    MKernel::ReadKernelFile(QStringLiteral("a.dat"));
    fuzz::Require(MKernel::WriteKernelFile(QStringLiteral("b.dat")), "written again");
    fuzz::RequireSameFile(QStringLiteral("a.dat"), QStringLiteral("b.dat"));
    return 0;
}
