/*
 * Runs three linked dialogs over the kernel catalogue in MKernel: the list, the editor of one
 * record and the chooser that adds features to it. They pass a kernel index along rather than a
 * record. The editor copies the record into text fields and writes them back on OK, whereas adding
 * or removing a feature changes the catalogue at once. After such a change the editor's feature
 * list must be read again through RefreshFeatures, because OK writes that list back too.
 */
#include "ui/FKernel.h"

#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "files/MFiles.h"
#include "platform/Platform.h"
#include "ui/FFileLoad.h"

namespace {

void Critical(const QString &text) {
    platform::dialogs().MsgBox(text, platform::MsgButtons::Ok, platform::MsgIcon::Critical);
}

// An empty name is refused before AppPath gets to resolve it. Both path boxes of the editor are
// tested this way.
bool KernelFileExists(const QString &name) {
    return !name.isEmpty() && MMisc::FileExists(MMisc::AppPath(name), false);
}

} // namespace

// ---- Kernel list -------------------------------------------------------------

FKernel &FKernel::instance() {
    static FKernel f;
    return f;
}

void FKernel::RefreshKernelList() {
    LKernel.clear();
    const QString tab(QLatin1Char('\t'));
    for (int i = 0; i < MKernel::KernelCount && i < MKernel::MaxKernels; ++i) {
        const MKernel::KernelRecord &k = MKernel::Kernels[size_t(i)];
        // Four columns separated by tabs: the mark "A" on the current kernel, the name, the
        // monitor path and the loader path.
        LKernel << (i == MKernel::CurrentKernel ? QStringLiteral("A") : QStringLiteral(" ")) + tab + k.Name + tab +
                       k.MonitorPath + tab + k.LoaderPath;
    }
    // The list may have become shorter; a selection past its end is dropped so that it cannot
    // index a missing record.
    if (ListIndex >= LKernel.size())
        ListIndex = -1;
}

// The kernel area follows the kernel actually loaded, at the next connect.
void FKernel::BActivate_Click() {
    if (!LineSelected())
        return;
    MKernel::CurrentKernel = int16_t(ListIndex);
    // The selected line is held across the rebuild, so it stays on the kernel just activated.
    const int line = ListIndex;
    RefreshKernelList();
    ListIndex = line;
}

// The fields are filled before the editor shows. The list is rebuilt after Open returns, which
// with a modal editor is when the user has finished.
void FKernel::OpenEditor(int16_t index) {
    FKernelEdit &editor = FKernelEdit::instance();
    editor.get_preferences(index);
    editor.Open();
    RefreshKernelList();
}

void FKernel::BAdd_Click() {
    const int16_t index = MKernel::AddKernel();
    if (index < 0) {
        platform::dialogs().MsgBox(
            QStringLiteral("The kernel catalogue is full: it holds %1 kernels !").arg(MKernel::MaxKernels),
            platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return;
    }
    // The new record is already in the catalogue, so the list is rebuilt to show it before the
    // editor opens on it.
    RefreshKernelList();
    OpenEditor(index);
}

void FKernel::BEdit_Click() {
    if (LineSelected())
        OpenEditor(int16_t(ListIndex));
}

void FKernel::LKernel_DblClick() {
    if (!LineSelected())
        return;
    if (MKernel::IsDefaultKernel(int16_t(ListIndex))) {
        Critical(QStringLiteral("This is one of the default Kernels. You can\u00b4t modify it !"));
        return;
    }
    OpenEditor(int16_t(ListIndex));
}

void FKernel::BRemove_Click() {
    if (!LineSelected())
        return;
    if (MKernel::IsDefaultKernel(int16_t(ListIndex))) {
        Critical(QStringLiteral("This is one of the default Kernels. You can\u00b4t remove it !"));
        return;
    }
    if (platform::dialogs().MsgBox(QStringLiteral("Do you really want to remove this Kernel ?"),
                                   platform::MsgButtons::YesNo, platform::MsgIcon::Question) !=
        platform::MsgResult::Yes)
        return;
    MKernel::RemoveKernel(int16_t(ListIndex));
    // The old position may now belong to a different kernel, so the selection is dropped instead
    // of moving on to it.
    ListIndex = -1;
    RefreshKernelList();
}

void FKernel::BOk_Click() {
    set_preferences();
    Visible = false;
    mainView().RefreshFeatureButtons();
}

// ---- Kernel editor -----------------------------------------------------------

FKernelEdit &FKernelEdit::instance() {
    static FKernelEdit f;
    return f;
}

void FKernelEdit::get_preferences(int16_t index) {
    // The index is kept even when it names no kernel. Editing() is then false, and the methods
    // that test it do nothing.
    KernelIndex = index;
    if (!Editing())
        return;
    const MKernel::KernelRecord &k = MKernel::Kernels[size_t(index)];
    TName = k.Name;
    TLoaderpath = k.LoaderPath;
    TTamrikPath = k.MonitorPath;
    TStartaddress = MMisc::HexPad(k.StartAddress, 6);
    TEndAddress = MMisc::HexPad(k.EndAddress, 6);
    TPatchstartaddress = MMisc::HexPad(k.PatchStartAddress, 6);
    OLoaderAck = k.LoaderAck ? 1 : 0;
    RefreshFeatures();
}

// Compared with the live count, so an index that falls past the end after a removal stops counting
// as valid.
bool FKernelEdit::Editing() const { return KernelIndex >= 0 && KernelIndex < MKernel::KernelCount; }

// Reads the record in the catalogue and not the editor's fields, so text typed but not yet
// confirmed is left alone. The chooser calls this as well, after adding features.
void FKernelEdit::RefreshFeatures() {
    LFeatures.clear();
    if (!Editing())
        return;
    const MKernel::KernelRecord &k = MKernel::Kernels[size_t(KernelIndex)];
    for (int i = 0; i < k.FeatureCount && i < MKernel::MaxFeatures; ++i)
        LFeatures << k.Features[size_t(i)].Name;
    if (FeatureIndex >= LFeatures.size())
        FeatureIndex = -1;
}

void FKernelEdit::set_preferences() {
    if (!Editing())
        return;
    MKernel::KernelRecord &k = MKernel::Kernels[size_t(KernelIndex)];
    k.Name = TName;
    k.MonitorPath = TTamrikPath;
    k.LoaderPath = TLoaderpath;
    k.StartAddress = MMisc::HexToLong(TStartaddress);
    k.EndAddress = MMisc::HexToLong(TEndAddress);
    k.PatchStartAddress = MMisc::HexToLong(TPatchstartaddress);
    k.LoaderAck = OLoaderAck == 1;
    // The features are written again from the listed names: with three names, entries 0 to 2 are
    // filled and the count ends at 3. The inner test keeps the count within the array.
    k.FeatureCount = 0;
    for (const QString &name : LFeatures)
        if (k.FeatureCount < MKernel::MaxFeatures)
            k.Features[size_t(k.FeatureCount++)] = {name, true};
}

bool FKernelEdit::BOk_Click() {
    // Both files are checked before set_preferences, so a missing one leaves the record unchanged
    // and the editor open.
    if (!KernelFileExists(TTamrikPath)) {
        Critical(QStringLiteral("Tamrik Kernel File does not exist !"));
        return false;
    }
    if (!KernelFileExists(TLoaderpath)) {
        Critical(QStringLiteral("Loader File does not exist !"));
        return false;
    }
    set_preferences();
    FKernel::instance().RefreshKernelList();
    Visible = false;
    return true;
}

// Proposes the start and end address from the kernel file itself: the hex file is read, and the
// lowest and highest addresses of the resulting selection go into the boxes. The patch address is
// not touched.
void FKernelEdit::TTamrikPath_LostFocus() {
    // A box left empty or naming no file yet has nothing to read; OK says so.
    if (!KernelFileExists(TTamrikPath))
        return;
    int32_t lowest = -1, highest = -1;
    {
        // The bounds must be taken while the scratch image exists, as they come from the selection
        // left by the read. The block ends the image before the boxes are filled.
        MMemory::ScratchImage scratch;
        if (MFiles::ReadHexFile(MMisc::AppPath(TTamrikPath)) == 0 && MSelections::SelectionList.SelectionCount > 0) {
            lowest = MSelections::GetLowestAddress();
            highest = MSelections::GetHighestAddress();
        }
    }
    // Still -1 when the file could not be read or selected nothing; the addresses already in the
    // boxes then stay.
    if (lowest < 0)
        return;
    TStartaddress = MMisc::HexPad(lowest, 6);
    TEndAddress = MMisc::HexPad(highest, 6);
}

void FKernelEdit::BSearchLoader_Click() {
    FFileLoad::Open(FFileLoad::KernelLoader, [this](const QString &file) { TLoaderpath = file; });
}

void FKernelEdit::BSearchTamrik_Click() {
    FFileLoad::Open(FFileLoad::KernelMonitor, [this](const QString &file) {
        TTamrikPath = file;
        // Called directly because a path set from code does not depend on the box losing focus,
        // and the addresses should follow the new file at once.
        TTamrikPath_LostFocus();
    });
}

void FKernelEdit::BAddFeature_Click() {
    FKernelSelectFeature &chooser = FKernelSelectFeature::instance();
    chooser.get_features(KernelIndex);
    chooser.Open();
}

// Removes by name from the catalogue only. LFeatures still shows the entry afterwards, so both
// callers refresh the list when this returns true.
bool FKernelEdit::RemoveSelectedFeature() {
    if (!Editing() || FeatureIndex < 0 || FeatureIndex >= LFeatures.size())
        return false;
    MKernel::RemoveFeature(LFeatures[FeatureIndex], KernelIndex);
    return true;
}

void FKernelEdit::BRemove_Click() {
    if (!RemoveSelectedFeature())
        return;
    FeatureIndex = -1;
    RefreshFeatures();
}

void FKernelEdit::LFeatures_Delete() {
    if (!RemoveSelectedFeature())
        return;
    // Saved before the refresh so that repeated deletes can go on from the same place. Deleting
    // row 2 of three leaves two rows, and min(2, 1) selects row 1; deleting row 0 selects the new
    // row 0. An emptied list keeps -1.
    const int position = FeatureIndex;
    FeatureIndex = -1;
    RefreshFeatures();
    if (!LFeatures.isEmpty())
        FeatureIndex = std::min(position, int(LFeatures.size()) - 1);
}

void FKernelEdit::Open() {
    // Set before the modal call, since OK clears it while that call is still running; setting it
    // afterwards would leave a closed dialog marked visible. Without a ShowModal callback only the
    // flag changes.
    Visible = true;
    if (ShowModal)
        ShowModal();
}

// ---- Feature chooser ---------------------------------------------------------

FKernelSelectFeature &FKernelSelectFeature::instance() {
    static FKernelSelectFeature f;
    return f;
}

void FKernelSelectFeature::get_features(int16_t kernelIndex) {
    KernelIndex = kernelIndex;
    LFeatures.clear();
    for (int i = 0; i < MKernel::KernelFeatureNameCount && i < MKernel::MaxFeatures; ++i) {
        const QString &name = MKernel::KernelFeatureNames[size_t(i)].Name;
        // Only features the kernel lacks are offered, so the chooser does not present one it
        // already has.
        if (!MKernel::HasFeature(name, kernelIndex))
            LFeatures << name;
    }
    // One flag for each listed row, all off, so choices from an earlier opening do not carry over
    // to different names.
    Selected = QList<bool>(LFeatures.size(), false);
}

void FKernelSelectFeature::BOk_Click() {
    // Both lengths are tested because Selected is a separate list and may be shorter than
    // LFeatures. A row without a flag counts as not chosen.
    for (int i = 0; i < LFeatures.size() && i < Selected.size(); ++i)
        if (Selected[i])
            MKernel::AddFeature(LFeatures[i], KernelIndex);
    Visible = false;
    // The features went straight into the catalogue, so the editor has to read them back before
    // its own OK writes its list over the record.
    FKernelEdit::instance().RefreshFeatures();
}

void FKernelSelectFeature::Open() {
    Visible = true;
    if (ShowModal)
        ShowModal();
}
