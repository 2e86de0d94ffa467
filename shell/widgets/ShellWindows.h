#pragma once
// The shell's own windows: the command browser, which hands a line to the
// main window's command line, and the message window of _cmessage. Their
// logic is shell/MCommandSelection; object names are the controls' names.
#include "shell/MCommandSelection.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

class FCommandSelection final : public QWidget {
    Q_OBJECT
public:
    static FCommandSelection &instance();
    // Refills the list and shows the browser beside the main window.
    void Open();
    CommandSelection Model;
    QListWidget *LCommands = nullptr, *LParameters = nullptr;
    QLabel *LDescription = nullptr, *LUsage = nullptr;
    QPushButton *BOk = nullptr, *BCancel = nullptr;

private:
    FCommandSelection();
    void RefreshInfo();
    void Takeit();
};

class FMessage final : public QWidget {
    Q_OBJECT
public:
    static FMessage &instance();
    // Shows the text and the window; nothing waits for it.
    void Show(const QString &text);
    QLabel *LText = nullptr;

private:
    FMessage();
};
