#pragma once
// The debug window: the listing and its breakpoint column side by side,
// scrolling together, and GO, STEP and Cancel. It shows the model's lists
// (ui/FDisassemble) again after every change and passes clicks, the
// double-click and Ctrl+C in. Cancel hides it; closing it unloads it.
#include "ui/FDisassemble.h"

#include <QWidget>

class QListWidget;
class QPushButton;

class FDisassembleWindow final : public QWidget, public FDisassemble::View {
    Q_OBJECT
public:
    static FDisassembleWindow &instance();
    // Lists the selection and shows the window.
    void Open();

    void ShowWindow() override;
    void ListingChanged() override;

    QListWidget *IDisassemble = nullptr;
    QListWidget *IBreakpoints = nullptr;
    QPushButton *BGo = nullptr, *BStep = nullptr, *BCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    FDisassembleWindow();
};
