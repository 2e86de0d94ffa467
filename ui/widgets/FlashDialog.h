#pragma once
// The window of the Flash/OTP dialog; its logic is ui/FFlash, which it shows
// again after every event. Object names are the controls' names.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FFlashDialog final : public QDialog {
    Q_OBJECT
public:
    static FFlashDialog &instance();
    // Prepares the dialog for the operation and shows it modally until OK
    // or Cancel; the password box is empty again afterwards.
    void Open(const QString &feature);
    QComboBox *DMemUnit = nullptr;
    QListWidget *ISections = nullptr;
    QLineEdit *TPassword = nullptr;
    QLabel *LPassword = nullptr;
    QPushButton *BOk = nullptr;

private:
    FFlashDialog();
    void Show();
};
