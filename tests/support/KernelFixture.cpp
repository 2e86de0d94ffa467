/*
 * Prepares the global kernel catalogue for a test and writes minimal loader and monitor files that
 * match the record it hands out.
 */
#include "tests/support/KernelFixture.h"

#include "core/MMisc.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testing_support {

MKernel::KernelRecord &OneKernel(std::initializer_list<const char *> features) {
    MKernel::KernelCount = 0;
    MKernel::CurrentKernel = MKernel::AddKernel();
    for (const char *f : features)
        MKernel::AddFeature(QString::fromLatin1(f), -1);
    return MKernel::Kernels[size_t(MKernel::CurrentKernel)];
}

void EmptyKernelFiles(MKernel::KernelRecord &kernel) {
    // Call this after TamrikTest::SetUp, which points the program folder at a temporary directory.
    // The record keeps backslash paths, while the files below are created with forward slashes.
    kernel.LoaderPath = QStringLiteral("KERNEL\\LOADER.HEX");
    kernel.MonitorPath = QStringLiteral("KERNEL\\MONITOR.HEX");
    const QString folder = MMisc::ProgramFolder() + QStringLiteral("/KERNEL/");
    QDir().mkpath(folder);
    for (const char *name : {"LOADER.HEX", "MONITOR.HEX"}) {
        QFile f(folder + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name;
        f.write(":00000001FF\r\n");
    }
}

} // namespace testing_support
