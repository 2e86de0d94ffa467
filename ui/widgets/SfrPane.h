#pragma once
// The SFR pane of the main window: the tab strip of the eight SFR sets, the
// list of the current set's lines and its four buttons. It mirrors the
// model (core/MSfr) and passes clicks and keys to it.
#include <QWidget>
#include <functional>

class QListWidget;
class QTabBar;
class QToolButton;

class SfrPane final : public QWidget {
    Q_OBJECT
public:
    // `run` starts a button's action by its object name (ADD, CHANGE and
    // REFRESH go through the main window's action table).
    SfrPane(QWidget *parent, std::function<void(const QString &)> run);
    ~SfrPane() override;

    // The selected lines to the clipboard, each with CR LF.
    void ISfr_Copy2Clipboard();
    void BRemove_Click();
    // The current set's index at the pane's current line; -1 none.
    int16_t CurrentSfrIndex() const;

    QTabBar *XSFRReg = nullptr;
    QListWidget *ISfr = nullptr;
    QToolButton *BAdd = nullptr;
    QToolButton *BChange = nullptr;
    QToolButton *BRemove = nullptr;
    QToolButton *BRefresh = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Mirror();
    std::vector<bool> Selected() const;

    std::function<void(const QString &)> run_;
    bool mirroring_ = false;
};
