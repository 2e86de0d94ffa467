/*
 * Keeps the catalogue of kernels in a fixed array, reads and writes it as KEY(index)=value text,
 * and tracks which kernel is active. Records 0 to KernelCount - 1 are in use, without gaps in the
 * array, and other code reaches the active one through Current. Activating a kernel also copies
 * its address range to MRunState, so changing CurrentKernel alone would leave that range behind.
 * Removing a kernel renumbers those after it.
 */
#include "core/MKernel.h"

#include "core/MMcTypes.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"

#include <QStringList>

namespace MKernel {

std::array<KernelRecord, MaxKernels> Kernels;
int16_t KernelCount = 0;
int16_t CurrentKernel = 0;
std::array<KernelFeature, MaxFeatures> KernelFeatureNames;
int16_t KernelFeatureNameCount = 0;

namespace {
const char *const DefaultFeatureNames[] = {
    "RELOCATABLE", "WRITEWORD", "WRITEBLOCK", "READBLOCK", "CALL", "JMP", "EINIT",
    "SWRESET", "GETCHECKSUM", "TEST", "ASC02ASC1", "READWORD", "WRITESEQ", "SETPROTECTION"};

// A negative argument stands for the active kernel. The range test comes after that replacement,
// so an active index of -1, or one at or past KernelCount, also gives nullptr.
KernelRecord *Record(int16_t kernel) {
    const int16_t i = kernel < 0 ? CurrentKernel : kernel;
    return (i >= 0 && i < KernelCount) ? &Kernels[i] : nullptr;
}

// Duplicates are not looked for: a name added twice takes two places. A full list drops the name
// with a warning.
void AppendFeature(KernelRecord &k, const QString &name) {
    if (k.FeatureCount >= MaxFeatures) {
        Text2Buffer(QStringLiteral("*WARNING: Kernel ") + k.Name + QStringLiteral(" has more than 64 features, ") +
                    name + QStringLiteral(" ignored") + MMisc::NewLine());
        return;
    }
    k.Features[k.FeatureCount] = KernelFeature{name, true};
    ++k.FeatureCount;
}

QString AddressText(int32_t value) { return MMisc::HexPad(value, 6); }
} // namespace

// These names belong to no kernel and start disabled; what a kernel can do stands in its own
// Features.
void InitFeatureNames() {
    KernelFeatureNameCount = 0;
    for (const char *name : DefaultFeatureNames)
        KernelFeatureNames[KernelFeatureNameCount++] = KernelFeature{QString::fromLatin1(name), false};
}

void ResetKernels() {
    InitFeatureNames();
    for (auto &k : Kernels)
        k = KernelRecord{};
    KernelCount = 0;
    CurrentKernel = 0;
}

void ReadKernelFile(const QString &fileName) {
    // Set before the read, so a file that cannot be read leaves an empty catalogue. CurrentKernel
    // is not changed here; Record gives nullptr while it lies outside the new count.
    KernelCount = 0;
    QStringList lines;
    if (!MMisc::ReadTextFile(fileName, lines))
        return;
    for (auto &k : Kernels)
        k = KernelRecord{};
    // Carried from line to line: a line without parentheses belongs to the index named last, or to
    // 0 at the start.
    int index = 0;
    int lineNumber = 0;
    for (const QString &raw : lines) {
        ++lineNumber;
        const QString line = MMisc::RemoveBlanks(raw, false).toUpper();
        const qsizetype open = line.indexOf(QLatin1Char('('));
        if (open >= 0) {
            const qsizetype close = line.indexOf(QLatin1Char(')'), open);
            bool ok = false;
            // Text such as "()" or "(A)" fails the conversion and is refused like an index out of
            // range; the index in force then stays.
            const int n = close > open ? line.mid(open + 1, close - open - 1).toInt(&ok) : -1;
            if (!ok || n < 0 || n >= MaxKernels) {
                // An index outside the catalogue would write past it.
                Text2Buffer(QStringLiteral("*WARNING: ") + fileName + QStringLiteral(" line") +
                            MMisc::Str(lineNumber) + QStringLiteral(": kernel index outside 0 to 15 - line ignored") +
                            MMisc::NewLine());
                continue;
            }
            // The count follows the highest index seen. A file naming only 0 and 3 gives four
            // kernels, with 1 and 2 left as blank records.
            index = n;
            if (KernelCount <= index)
                KernelCount = int16_t(index + 1);
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString value = eq >= 0 ? line.mid(eq + 1) : QString();
        // A path may hold blanks ("C:\My Kernels\mon.hex"): keep them there.
        const qsizetype rawEq = raw.indexOf(QLatin1Char('='));
        const QString pathValue = rawEq >= 0 ? raw.mid(rawEq + 1).trimmed().toUpper() : QString();
        // Keys are matched from the start of the line, so PATCHSTARTADDRESS is not taken for
        // STARTADDRESS whatever the order of the tests. Lines with an unknown key set no field.
        KernelRecord &k = Kernels[index];
        if (line.startsWith(QLatin1String("KERNELNAME")))
            k.Name = value;
        else if (line.startsWith(QLatin1String("LOADERPATH")))
            k.LoaderPath = pathValue;
        else if (line.startsWith(QLatin1String("LOADERACK")))
            k.LoaderAck = !value.contains(QLatin1String("FALSE"));
        else if (line.startsWith(QLatin1String("TAMRIKPATH")))
            k.MonitorPath = pathValue;
        else if (line.startsWith(QLatin1String("FEATURES"))) {
            // A second FEATURES line for a kernel replaces the first instead of adding to it.
            k.FeatureCount = 0;
            // Splitting an empty string would give one empty piece, which would be stored as a
            // feature without a name.
            if (!value.isEmpty())
                for (const QString &piece : value.split(QLatin1Char(',')))
                    AppendFeature(k, piece);
        } else if (line.startsWith(QLatin1String("STARTADDRESS")))
            k.StartAddress = MMisc::HexToLong(value);
        else if (line.startsWith(QLatin1String("ENDADDRESS")))
            k.EndAddress = MMisc::HexToLong(value);
        else if (line.startsWith(QLatin1String("PATCHSTARTADDRESS")))
            k.PatchStartAddress = MMisc::HexToLong(value);
    }
}

bool WriteKernelFile(const QString &fileName) {
    QString text;
    const QString nl = MMisc::NewLine();
    for (int i = 0; i < KernelCount; ++i) {
        const KernelRecord &k = Kernels[i];
        const QString idx = QStringLiteral("(%1)=").arg(i);
        // Only the names are saved, not Enabled; reading the file back enables each of them
        // through AppendFeature.
        QStringList features;
        for (int f = 0; f < k.FeatureCount; ++f)
            features << k.Features[f].Name;
        text += QStringLiteral("KERNELNAME") + idx + k.Name + nl;
        text += QStringLiteral("LOADERPATH") + idx + k.LoaderPath + nl;
        text += QStringLiteral("LOADERACK") + idx + (k.LoaderAck ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) + nl;
        text += QStringLiteral("TAMRIKPATH") + idx + k.MonitorPath + nl;
        text += QStringLiteral("FEATURES") + idx + features.join(QLatin1Char(',')) + nl;
        text += QStringLiteral("STARTADDRESS") + idx + AddressText(k.StartAddress) + nl;
        text += QStringLiteral("ENDADDRESS") + idx + AddressText(k.EndAddress) + nl;
        // An address of 0 or below is written as an empty value.
        text += QStringLiteral("PATCHSTARTADDRESS") + idx +
                (k.PatchStartAddress > 0 ? AddressText(k.PatchStartAddress) : QString()) + nl;
        text += nl;
    }
    // The whole text is ready before the file is touched, and a refused name ends here without
    // writing.
    if (MMisc::RefuseSpecialFile(MMisc::AppPath(fileName), true))
        return false;
    if (!MMisc::WriteFileAtomic(MMisc::AppPath(fileName), text.toLatin1())) {
        Text2Buffer(QStringLiteral("*ERROR: File ") + fileName + QStringLiteral(" could not be written") + nl);
        return false;
    }
    return true;
}

int16_t FindKernel(const QString &name) {
    // Case is ignored, and where two kernels share a name the lower index wins.
    for (int16_t i = 0; i < KernelCount; ++i)
        if (Kernels[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int16_t FindKernelByMonitorPath(const QString &path) {
    // An empty path matches the first kernel that has no monitor path.
    for (int16_t i = 0; i < KernelCount; ++i)
        if (Kernels[i].MonitorPath.compare(path, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ActivateKernel(const QString &name) {
    const int16_t i = FindKernel(name);
    // An unknown name keeps the kernel that was active, and its area is set again below. With no
    // active kernel the area keeps its old values.
    if (i >= 0)
        CurrentKernel = i;
    if (const KernelRecord *k = Current()) {
        MRunState::KernelAreaStart = k->StartAddress;
        MRunState::KernelAreaEnd = k->EndAddress;
    }
}

void ActivateDefaultKernel() { ActivateDefaultKernel(MPreferences::McType); }

void ActivateDefaultKernel(const QString &mcType) {
    QString name = MPreferences::GetDefaultKernel(mcType, MPreferences::KLine);
    // The family's kernel is used only when the catalogue lacks the configured one: family 2 with
    // KLine 1 gives TESKAR_KLINE. If that is missing as well, ActivateKernel changes nothing in
    // the choice.
    if (FindKernel(name) < 0) {
        const bool kline = MPreferences::KLine == 1;
        switch (MRunState::ControllerFamily) {
        case 1: name = kline ? QStringLiteral("ZADIZ_KLINE") : QStringLiteral("ZADIZ_DEFAULT"); break;
        case 2: name = kline ? QStringLiteral("TESKAR_KLINE") : QStringLiteral("TESKAR_DEFAULT"); break;
        default: name = kline ? QStringLiteral("VELA_KLINE") : QStringLiteral("VELA_DEFAULT"); break;
        }
    }
    ActivateKernel(name);
}

bool HasFeature(const QString &feature, int16_t kernel) {
    const KernelRecord *k = Record(kernel);
    if (!k)
        return false;
    // The name must match exactly, case included. Names read from the file are in upper case, so
    // callers have to ask in upper case.
    for (int f = 0; f < k->FeatureCount; ++f)
        if (k->Features[f].Enabled && k->Features[f].Name == feature)
            return true;
    return false;
}

bool IsDefaultKernel(int16_t index) {
    if (index < 0 || index >= KernelCount)
        return false;
    static const QStringList defaults = {QStringLiteral("VELA_KLINE"), QStringLiteral("VELA_DEFAULT"),
                                         QStringLiteral("ZADIZ_DEFAULT"), QStringLiteral("ZADIZ_KLINE")};
    return defaults.contains(Kernels[index].Name);
}

int16_t AddKernel() {
    if (KernelCount >= MaxKernels)
        return -1;
    // Clears the slot before it is counted. The index returned is the old count: with three
    // kernels the new one is 3.
    Kernels[KernelCount] = KernelRecord{};
    return KernelCount++;
}

void RemoveKernel(int16_t index) {
    if (index < 0 || index >= KernelCount)
        return;
    // Later kernels move down one place, so indices and record pointers held elsewhere may then
    // mean another kernel.
    for (int i = index; i < KernelCount - 1; ++i)
        Kernels[i] = Kernels[i + 1];
    --KernelCount;
    Kernels[KernelCount] = KernelRecord{};
    // Keeps the same kernel active after the shift: with 5 active, removing 2 makes it 4. If the
    // active one itself went, the default is chosen and its area set.
    if (index < CurrentKernel)
        --CurrentKernel;
    else if (index == CurrentKernel)
        ActivateDefaultKernel();
}

void AddFeature(const QString &name, int16_t kernel) {
    if (KernelRecord *k = Record(kernel))
        AppendFeature(*k, name);
}

void RemoveFeature(const QString &name, int16_t kernel) {
    KernelRecord *k = Record(kernel);
    if (!k)
        return;
    for (int f = 0; f < k->FeatureCount; ++f) {
        if (k->Features[f].Name == name) {
            // Closes the gap so that the first FeatureCount entries stay in use and in order. Only
            // the first match goes; a duplicate further on remains.
            for (int j = f; j < k->FeatureCount - 1; ++j)
                k->Features[j] = k->Features[j + 1];
            --k->FeatureCount;
            k->Features[k->FeatureCount] = KernelFeature{};
            return;
        }
    }
}

// The pointer leads into Kernels itself, so a later read or removal can change the record behind
// it.
const KernelRecord *Current() { return Record(-1); }

} // namespace MKernel
