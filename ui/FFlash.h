#pragma once
// The Flash/OTP dialog: a memory unit that offers the operation, its
// sections or status words, the password where the operation needs one, and
// OK that runs the operation over the selected lines. Plain control states a
// view binds to; the operation, the unit and the status values last read
// stay between openings.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class FFlash {
public:
    static FFlash &instance();
    static constexpr int StatusValueCount = 64;

    // Prepares the dialog for the operation ("ERASE", "LOCK", "UNLOCK",
    // "PROTECT", "UNPROTECT", "STATUS"): the units that offer it, the
    // caption and the controls it needs; the first unit is chosen.
    void setfeature(const QString &feature);
    // The lines of the chosen unit; in STATUS every status word is read
    // from the target first.
    void RefreshSectionList();
    void DMemUnit_Click(int index);
    // In STATUS: the tool tip shows the fields of the selected line's word.
    void ISections_Click(int line);
    // False when no unit offers the operation: there is nothing to run.
    bool CanRun() const { return DMemUnitIndex >= 0; }
    // Runs the operation over the selected lines (once for protect and
    // unprotect), then closes; the password is forgotten.
    void BOk_Click(const std::vector<bool> &selected);
    void BCancel_Click();

    QString Caption = QStringLiteral("Flash / OTP ");
    QStringList DMemUnit;
    int DMemUnitIndex = -1;
    QStringList ISections;
    QString ISectionsToolTip = QStringLiteral("Sections");
    bool ISectionsVisible = true, TPasswordVisible = true;
    QString TPassword;
    bool Visible = false;

    QString Operation;
    int16_t Unit = 0;
    std::array<int32_t, StatusValueCount> StatusValues{};

private:
    std::vector<int16_t> unitOfEntry_;   // the unit each DMemUnit entry names
};
