#pragma once
// The catalogue of monitor kernels ("kernel.dat"): at most 16 loader/monitor
// pairs, one of them active, with the monitor commands each implements.
#include <QString>
#include <array>
#include <cstdint>

namespace MKernel {

constexpr int MaxKernels = 16;
constexpr int MaxFeatures = 64;

struct KernelFeature {
    QString Name;
    bool Enabled = false;
};

struct KernelRecord {
    QString Name;
    QString LoaderPath;
    QString MonitorPath;
    std::array<KernelFeature, MaxFeatures> Features;
    int16_t FeatureCount = 0;
    int32_t StartAddress = 0;
    int32_t EndAddress = 0;
    int32_t PatchStartAddress = 0;
    bool LoaderAck = true;
};

extern std::array<KernelRecord, MaxKernels> Kernels;
extern int16_t KernelCount;
extern int16_t CurrentKernel;   // -1: none
extern std::array<KernelFeature, MaxFeatures> KernelFeatureNames;
extern int16_t KernelFeatureNameCount;

void InitFeatureNames();
// A fresh start's catalogue: the default feature names, no kernel, none
// read yet.
void ResetKernels();
void ReadKernelFile(const QString &fileName);
// False (with an "*ERROR: " line) when the file could not be written; the old
// file is then left as it was.
bool WriteKernelFile(const QString &fileName);
int16_t FindKernel(const QString &name);
int16_t FindKernelByMonitorPath(const QString &path);
void ActivateKernel(const QString &name);
// The default kernel of the controller type (the setting's type when none
// is named), else the family's.
void ActivateDefaultKernel();
void ActivateDefaultKernel(const QString &mcType);
// kernel < 0 means the active kernel; false when there is none.
bool HasFeature(const QString &feature, int16_t kernel = -1);
bool IsDefaultKernel(int16_t index);
int16_t AddKernel();              // -1 when the catalogue is full
void RemoveKernel(int16_t index);
void AddFeature(const QString &name, int16_t kernel);
void RemoveFeature(const QString &name, int16_t kernel);

// The active record, or nullptr when no kernel is active.
const KernelRecord *Current();

} // namespace MKernel
