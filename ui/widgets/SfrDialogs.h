#pragma once
// The windows of the SFR chooser and the SFR editor; their logic is
// ui/MSfrDialogs, which they show again after every event.
#include "ui/MSfrDialogs.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FSfr final : public QDialog {
    Q_OBJECT
public:
    static FSfr &instance();
    // Fills the list from the SFR table.
    void get_preferences();
    // Shown modally until OK added the selected SFRs or Cancel.
    void Open();
    MSfrDialogs::SfrChooser Model;
    QLineEdit *TSearch = nullptr;
    QListWidget *ISfr = nullptr;
    QPushButton *BOk = nullptr, *BCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FSfr();
    void ShowList();
    void Ok();
};

class FSFRChange final : public QDialog {
    Q_OBJECT
public:
    static FSFRChange &instance();
    void SetSfrIndex(int16_t sfrIndex);
    void Open();
    MSfrDialogs::SfrEditor Model;
    QLabel *LSfrName = nullptr;
    QLineEdit *TValue = nullptr;
    std::array<QLineEdit *, 16> TBitValue{};
    QPushButton *BOk = nullptr, *BCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FSFRChange();
    void ShowModel();
    QWidget *bits_ = nullptr;
};
