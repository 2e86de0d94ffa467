#pragma once
// The windows of the program-image save dialog and the binary load and save
// dialogs: each binds its controls to the model of the same name (ui/) and
// shows its state again after every event. The folder, the name box, the
// browse button (the platform's file chooser) and the type list stand where
// the drive, folder and file lists would. Object names are the controls'
// names.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class FSaveAs;
class FBinFileLoad;
class FBinFileSave;
namespace MFileLocation {
struct DialogState;
}

// The folder shown, the name box, the browse button and the type list.
class FileRow {
public:
    // Adds the rows to the dialog's layout.
    void Build(QDialog *dialog, QVBoxLayout *layout);
    // The name box into the model.
    void Pull(MFileLocation::DialogState &m) const;
    // The model into the row; its focus request puts the focus on the name
    // box with the text selected, so that typing replaces it.
    void Show(MFileLocation::DialogState &m);

    QLabel *XDirlist = nullptr;
    QLineEdit *TFilename = nullptr;
    QPushButton *BBrowse = nullptr;
    QComboBox *DFiletype = nullptr;
};

class FSaveAsDialog final : public QDialog {
    Q_OBJECT
public:
    using Model = FSaveAs;
    static FSaveAsDialog &instance();
    // get_preferences, then shown modally until OK wrote the file or Cancel.
    void Open();
    FileRow file;
    QRadioButton *OBySelection = nullptr, *OByBlock = nullptr;
    QLineEdit *TStartaddress = nullptr, *TEndAddress = nullptr, *TRecordsize = nullptr;
    QGroupBox *XHexFormats = nullptr, *XSRecFormats = nullptr;
    QRadioButton *O20 = nullptr, *O32 = nullptr, *O19 = nullptr, *O28 = nullptr, *O37 = nullptr;
    // The controls into the model, the model into the controls.
    void Pull();
    void Show();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FSaveAsDialog();
};

class FBinFileLoadDialog final : public QDialog {
    Q_OBJECT
public:
    using Model = FBinFileLoad;
    static FBinFileLoadDialog &instance();
    void Open();
    FileRow file;
    QLineEdit *TOffset = nullptr;

    void Pull();
    void Show();

private:
    FBinFileLoadDialog();
};

class FBinFileSaveDialog final : public QDialog {
    Q_OBJECT
public:
    using Model = FBinFileSave;
    static FBinFileSaveDialog &instance();
    void Open();
    FileRow file;
    QLineEdit *TFillchar = nullptr;

    void Pull();
    void Show();

private:
    FBinFileSaveDialog();
};
