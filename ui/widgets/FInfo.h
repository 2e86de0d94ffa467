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
