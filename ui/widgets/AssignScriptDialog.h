#pragma once
// The window of the user-script buttons dialog; its logic is
// ui/MAssignScript, whose rows it shows and takes back around every event.
#include "ui/MAssignScript.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;
class QToolButton;

class FAssignScript final : public QDialog {
    Q_OBJECT
public:
    static FAssignScript &instance();
    // Fills the rows from the settings and shows the dialog modally until
    // OK stored them or Cancel.
    void Open();
    AssignScript Model;
    std::array<QLineEdit *, AssignScript::Rows> TName{}, TFilename{};
    std::array<QPushButton *, AssignScript::Rows> BSearch{}, BEdit{};
    std::array<QToolButton *, AssignScript::Rows> BFunc{};
    QPushButton *BOk = nullptr, *BCancel = nullptr;

private:
    FAssignScript();
    void ShowRows();
    void TakeRows();
};
