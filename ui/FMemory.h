#pragma once
// The memory-unit editor and its three small dialogs (new section, new
// activation register, new feature). The editor works on a copy of one
// unit, EditUnit: the boxes and the dialogs change only the copy, OK copies
// it back whole and Cancel drops it. Plain control states a view binds to.
#include "core/MMemUnits.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class FMemory {
public:
    static FMemory &instance();
    // The fourteen memory types, the two driver modes and the eight driver
    // features, in the lists' order.
    static const QStringList &MemoryTypes();
    static const QStringList &DriverModes();
    static const QStringList &DriverFeatures();

    void initialize();
    // Copies unit `index` into EditUnit and shows it; OK writes it back there
    // (a new unit at the end of the list joins the list then).
    void GetMemUnit(int16_t index);
    void RefreshAll();

    // Append to EditUnit; false (a message) at the unit's limit, or for a
    // feature it has already.
    bool AddRegion(int32_t start, int32_t length, bool mapped, int32_t mapaddress, const QString &mapregister,
                   int32_t mapmask);
    bool AddActivate(const QString &reg, int32_t mask);
    bool AddFeature(const QString &feature);

    void TName_LostFocus() { EditUnit.Name = TName; }
    void DType_LostFocus();
    // A changed blank or burst-size text; false when refused (a message, the
    // stored value back in the box).
    bool TBlank_Change(const QString &text);
    void TBlank_LostFocus();
    bool TBurstsize_Change(const QString &text);
    void TBurstsize_LostFocus();
    // Takes the path when the file exists; else a message, the box's text
    // selected (DriverPathSelected) and false.
    bool TDriverPath_LostFocus();
    void DDriverMode_LostFocus();
    // The open-file dialog for a driver file; the path chosen goes into the
    // box and the copy at once.
    void BBrowseDriver_Click();
    // True when the dialog is to be shown; a list at its limit is refused
    // with a message.
    bool BAddSection_Click() const;
    bool BAddActivate_Click() const;
    bool BAddFeature_Click() const;
    void BRemoveSection_Click();
    void BRemove_Click();
    void BRemoveFeature_Click();
    void BOk_Click();
    void BCancel_Click() { Visible = false; }

    MPreferences::MemUnit EditUnit;
    int16_t EditIndex = 0;

    QString TName, TBlank, TBurstsize, TDriverPath;
    QStringList DType;
    int DTypeIndex = -1;
    QStringList DDriverMode;
    int DDriverModeIndex = 0;
    QStringList ISections, IActivate, IFeatures;
    std::vector<int> SectionOfLine;   // the section each ISections line belongs to
    int ISectionsIndex = -1, IActivateIndex = -1, IFeaturesIndex = -1;
    bool DriverPathSelected = false;
    bool Visible = false;
};

class FMemoryRegions {
public:
    static FMemoryRegions &instance();
    enum Box { StartAddress, Length, MapStartAddress, MapRegister, MapMask, BoxCount };
    // A box left: a text that is not hexadecimal (for the register box: nor
    // an SFR name) is refused with a message and the box emptied; false then.
    bool Box_LostFocus(Box box);
    // Adds the section when start and length are given; else a message and
    // false (the dialog stays).
    bool BOk_Click();
    QString Text[BoxCount];   // TStartaddress, TLength, TMapStartAddress, TMapRegister, TMapMask
};

class FMemoryActivate {
public:
    static FMemoryActivate &instance();
    bool TActivateMask_Change(const QString &text);
    bool TActivateRegister_LostFocus();
    void BOk_Click();
    QString TActivateRegister, TActivateMask;
};

class FMemoryFeature {
public:
    static FMemoryFeature &instance();
    void initialize();
    // Adds the chosen feature; nothing without a choice.
    void BOk_Click();
    QStringList DFeature;
    int DFeatureIndex = -1;
};
