#pragma once
// The kernel dialogs over the kernel catalogue (core/MKernel): the list
// (activate, add, edit, remove), the editor of one record and the feature
// chooser. Plain control states that the windows bind to; a window that
// opens another modally does it through that one's ShowModal, which its
// view installs.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class FKernel {
public:
    static FKernel &instance();

    void get_preferences() { RefreshKernelList(); }
    void set_preferences() {}
    void RefreshKernelList();

    // Each of these needs a selected line and does nothing without one.
    void BActivate_Click();
    void BAdd_Click();
    void BEdit_Click();
    void LKernel_DblClick();
    void BRemove_Click();
    void BOk_Click();

    QStringList LKernel;   // "A" or " ", tab, name, tab, monitor path, tab, loader path
    int ListIndex = -1;
    bool Visible = false;

private:
    bool LineSelected() const { return ListIndex >= 0 && ListIndex < LKernel.size(); }
    void OpenEditor(int16_t index);
};

class FKernelEdit {
public:
    static FKernelEdit &instance();

    void get_preferences(int16_t index);
    void RefreshFeatures();
    void set_preferences();

    // False when a file is missing (message shown, the editor stays open).
    bool BOk_Click();
    // The monitor file's lowest and highest address into the address boxes,
    // read into a scratch image: the user's image and selections stay.
    void TTamrikPath_LostFocus();
    void BSearchLoader_Click();
    // Also reads the chosen monitor file's addresses.
    void BSearchTamrik_Click();
    void BAddFeature_Click();
    void BRemove_Click();
    // The Delete key in the feature list: as Remove, and the selection stays
    // at its place (or the last entry).
    void LFeatures_Delete();

    // Fills nothing; shows the window modally when a view is installed.
    void Open();

    QString TName, TLoaderpath, TTamrikPath, TStartaddress, TEndAddress, TPatchstartaddress;
    int OLoaderAck = 1;
    QStringList LFeatures;
    int FeatureIndex = -1;
    bool Visible = false;
    int16_t KernelIndex = -1;
    std::function<void()> ShowModal;

private:
    // A record of the catalogue is being edited (the index is in range).
    bool Editing() const;
    bool RemoveSelectedFeature();
};

class FKernelSelectFeature {
public:
    static FKernelSelectFeature &instance();

    void get_features(int16_t kernelIndex);
    // OK and a double click: every selected entry is added to the kernel.
    void BOk_Click();
    void LFeatures_DblClick() { BOk_Click(); }
    void Open();

    QStringList LFeatures;
    QList<bool> Selected;   // one per entry of LFeatures
    bool Visible = false;
    int16_t KernelIndex = -1;
    std::function<void()> ShowModal;
};
