#pragma once
// The windows of the link's dialogs: communication settings (over the
// control states of link/FComPort), terminal settings and the three kernel
// dialogs (ui/FTerminalSettings, ui/FKernel). Each passes its events to the model and shows the model's
// state again afterwards. Object names are the controls' names.
#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class FComPortDialog final : public QDialog {
    Q_OBJECT
public:
    static FComPortDialog &instance();
    // The fill step (which reconfigures and reopens the port), then the
    // dialog modally until OK or Cancel.
    void Open();
    QComboBox *DPortNumber = nullptr, *DBaudrate = nullptr, *DParity = nullptr, *DData = nullptr,
              *DStopbits = nullptr;
    QCheckBox *CKline = nullptr, *CCheckConnection = nullptr;
    QLineEdit *TTimeout = nullptr, *TConnectTimeout = nullptr, *TConnectRetry = nullptr;
    QPushButton *BOk = nullptr, *BCancel = nullptr;

public slots:
    void reject() override;

private:
    FComPortDialog();
    void Show();
    void ShowPortList();
    void PortChosen(int row);
};

class FTerminalSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    static FTerminalSettingsDialog &instance();
    void Open();
    QRadioButton *OTModeHex = nullptr, *OTModeASCII = nullptr;
    QPushButton *BOk = nullptr, *BCancel = nullptr;

private:
    FTerminalSettingsDialog();
};

class FKernelDialog final : public QDialog {
    Q_OBJECT
public:
    static FKernelDialog &instance();
    void Open();
    QTreeWidget *LKernel = nullptr;
    QPushButton *BActivate = nullptr, *BAdd = nullptr, *BEdit = nullptr, *BRemove = nullptr, *BOk = nullptr;

public slots:
    // The list has only OK: closing the window is OK.
    void reject() override;

private:
    FKernelDialog();
    void Show();
    void Act(void (*action)());
};

class FKernelEditDialog final : public QDialog {
    Q_OBJECT
public:
    static FKernelEditDialog &instance();
    QLineEdit *TName = nullptr, *TLoaderpath = nullptr, *TTamrikPath = nullptr, *TStartaddress = nullptr,
              *TEndAddress = nullptr, *TPatchstartaddress = nullptr;
    QCheckBox *OLoaderAck = nullptr;
    QListWidget *LFeatures = nullptr;
    QPushButton *BSearchLoader = nullptr, *BSearchTamrik = nullptr, *BAddFeature = nullptr, *BRemove = nullptr,
                *BOk = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FKernelEditDialog();
    // The boxes into the model, and the model back into the boxes.
    void Take();
    void Show();
    void ShowFeatures();
    template <class Action> void Act(Action action);
};

class FKernelSelectFeatureDialog final : public QDialog {
    Q_OBJECT
public:
    static FKernelSelectFeatureDialog &instance();
    QListWidget *LFeatures = nullptr;
    QPushButton *BOk = nullptr;

private:
    FKernelSelectFeatureDialog();
    void Ok();
};
