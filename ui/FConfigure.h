#pragma once
// The target configuration dialog: controller type, clock, EINIT switch,
// initialisation registers and the list of memory units. The controls are
// plain states a view binds to; after every event the view shows them again.
// Choosing a type and every change of a memory unit act at once; the type,
// clock, switch and register rows are stored only by OK.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class FConfigure {
public:
    static FConfigure &instance();
    static constexpr int RegisterRows = 12;
    static constexpr int GenericRows = 2;

    void clear_config();
    // The type list from the catalogue.
    void initialize();
    // Every register row's choice list from the SFR table.
    void set_sfr();
    // Fills every control from the settings.
    void get_preferences();
    void RefreshInitRegs();
    // Stores the type, clock, switch and register rows.
    void set_preferences();
    void RefreshMemoryList();
    // The family's default registers, into the list and the rows at once.
    void SetDefaultInitRegisters();
    void AddDefaultInitRegister(const QString &sfrname);

    // A type chosen by the user (never by the program): loads its SFR table
    // and family at once, and after a question each its memory units, its
    // default kernel and its default registers.
    void DMCType_Click(int index);
    // The clock box changed: a text without a leading number of 1 or more
    // is refused with a message and the box emptied.
    void TClk_Change(const QString &text);
    void OReg_Click(int row, bool ticked);
    void TReg_Change(int row, const QString &text);
    // A value box of a register or generic row changed: a text that is not a
    // 16-bit hexadecimal value is refused with a message and the box shows
    // what it held before; false then.
    bool TRegValue_Change(int row, const QString &text);
    bool TGENDATA_Change(int row, const QString &text);
    void CGEN_Click(int row, bool ticked);
    void TGENDATA_LostFocus(int row);
    // Add and Edit prepare the memory-unit editor; true when it is to be
    // shown. Add refuses a 34th unit with a message.
    bool BMemoryAdd_Click();
    bool BMemoryEdit_Click();
    void BMemoryRemove_Click();
    void IMemoryActivated_Click(int line);
    void IMemoryMapped_Click(int line);
    // Stores and applies; false (a message, nothing stored) when the clock
    // box holds no whole number the setting can take.
    bool BOk_Click();
    void BCancel_Click();

    QStringList DMCType;
    int DMCTypeIndex = -1;   // -1: no entry shown
    QString TClk;
    bool CEINIT = false;
    std::array<bool, RegisterRows> OReg{};
    std::array<QString, RegisterRows> TReg, TRegValue;
    QStringList SfrNames;   // the choice list of every TReg box
    std::array<bool, GenericRows> CGEN{};
    std::array<QString, GenericRows> TGENADDR, TGENDATA;

    // The three memory lists, line i of each for the same region.
    struct MemoryLine {
        int16_t unit, section, region;
    };
    QStringList IMemoryActivated, IMemoryMapped, IMemoryList;
    std::vector<MemoryLine> MemoryLines;
    int IMemoryListIndex = -1;   // the selected line; -1 none
    bool Visible = false;

private:
    const MemoryLine *SelectedLine() const;
    const MemoryLine *Line(int line) const;
};
