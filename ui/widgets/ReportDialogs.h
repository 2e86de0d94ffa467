#pragma once
// The windows of the selection and settings dialogs: each binds its controls
// to the model of the same name (ui/) and shows its state again after every
// event. Object names are the controls' names.
#include <QDialog>
#include <QWidget>

class QComboBox;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QRadioButton;
class QStringListModel;

class FSelectRangeDialog final : public QDialog {
    Q_OBJECT
public:
    static FSelectRangeDialog &instance();
    // Shown modally until OK took the range or Cancel.
    void Open();
    QLineEdit *TStartAddress = nullptr, *TEndAddress = nullptr;
    QListWidget *IBlocks = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FSelectRangeDialog();
    void Show();
    void Changed(QLineEdit *box);
};

class FViewWindow final : public QWidget {
    Q_OBJECT
public:
    static FViewWindow &instance();
    // Takes a new snapshot in the mode (0 words, 1 longs) and shows itself.
    void Open(int16_t mode);
    QListView *IView = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    FViewWindow();
    QStringListModel *lines_ = nullptr;
};

class FPrintDialog final : public QDialog {
    Q_OBJECT
public:
    static FPrintDialog &instance();
    void Open();
    QComboBox *DPrinterlist = nullptr;
    QRadioButton *OText = nullptr, *OAssembler = nullptr, *OHex = nullptr;

private:
    FPrintDialog();
};

class FFrontendSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    static FFrontendSettingsDialog &instance();
    // Fills the controls from the settings and shows the dialog modally.
    void Open();
    QLineEdit *Color[5] = {};   // TBGMarked, TBGNormal, TFGValid, TFGINVALID, TFGMonitor
    QFrame *Preview[5] = {};    // XColorPreview...
    QCheckBox *OLog = nullptr, *ORefreshsfr = nullptr;
    QLineEdit *TBlankchar = nullptr, *TScaleFactor = nullptr;

private:
    FFrontendSettingsDialog();
    void Show();
};

class FAboutBox final : public QDialog {
    Q_OBJECT
public:
    static FAboutBox &instance();
    void Open();
    QLabel *LVersion = nullptr;

private:
    FAboutBox();
};
