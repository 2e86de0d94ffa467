#pragma once
// The windows of the target configuration dialog, the memory-unit editor and
// the editor's section, activation and feature dialogs. Each binds its
// controls to its model in ui/FConfigure and ui/FMemory and shows the model
// again after every event. Object names are the controls' names; a control
// of a row array carries its row number ("OReg0", "TGENDATA1").
#include "ui/FConfigure.h"

#include <QDialog>
#include <array>

class LeaveChecks;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStringListModel;

class FConfigureDialog final : public QDialog {
    Q_OBJECT
public:
    static FConfigureDialog &instance();
    // Shows the model's state modally until OK or Cancel.
    void Open();
    QComboBox *DMCType = nullptr;
    QLineEdit *TClk = nullptr;
    QCheckBox *CEINIT = nullptr;
    std::array<QCheckBox *, FConfigure::RegisterRows> OReg{};
    std::array<QComboBox *, FConfigure::RegisterRows> TReg{};
    std::array<QLineEdit *, FConfigure::RegisterRows> TRegValue{};
    std::array<QCheckBox *, FConfigure::GenericRows> CGEN{};
    std::array<QLineEdit *, FConfigure::GenericRows> TGENADDR{}, TGENDATA{};
    QListWidget *IMemoryActivated = nullptr, *IMemoryMapped = nullptr, *IMemoryList = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FConfigureDialog();
    QWidget *RegisterFrame();
    QWidget *MemoryFrame();
    void Show();
    void OpenEditor(bool open);
    QStringListModel *sfrNames_ = nullptr;
};

class FMemoryDialog final : public QDialog {
    Q_OBJECT
public:
    static FMemoryDialog &instance();
    void Open();
    QLineEdit *TName = nullptr, *TBlank = nullptr, *TBurstsize = nullptr, *TDriverPath = nullptr;
    QComboBox *DType = nullptr, *DDriverMode = nullptr;
    QListWidget *ISections = nullptr, *IActivate = nullptr, *IFeatures = nullptr;

private:
    FMemoryDialog();
    void Show();
    // The text box's field into the copy, as leaving the box does; false
    // when the driver path was refused.
    bool Commit(QObject *box);
    LeaveChecks *checks_ = nullptr;
};

class FMemoryRegionsDialog final : public QDialog {
    Q_OBJECT
public:
    static FMemoryRegionsDialog &instance();
    void Open();
    std::array<QLineEdit *, 5> Box{};   // TStartaddress, TLength, TMapStartAddress, TMapRegister, TMapMask

private:
    FMemoryRegionsDialog();
    void Show();
    LeaveChecks *checks_ = nullptr;
};

class FMemoryActivateDialog final : public QDialog {
    Q_OBJECT
public:
    static FMemoryActivateDialog &instance();
    void Open();
    QLineEdit *TActivateRegister = nullptr, *TActivateMask = nullptr;

private:
    FMemoryActivateDialog();
    void Show();
    LeaveChecks *checks_ = nullptr;
};

class FMemoryFeatureDialog final : public QDialog {
    Q_OBJECT
public:
    static FMemoryFeatureDialog &instance();
    void Open();
    QComboBox *DFeature = nullptr;

private:
    FMemoryFeatureDialog();
};
