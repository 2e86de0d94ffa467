#pragma once
// The splash window shown while the program starts.
#include <QWidget>

class QProgressBar;

class FInfo final : public QWidget {
    Q_OBJECT
public:
    static FInfo &instance();
    QProgressBar *XProgress = nullptr;

private:
    FInfo();
};

// Installs the window side of start-up (splash and main window).
void InstallStartupWindows();
