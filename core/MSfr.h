#pragma once
// The eight SFR sets: titled lists of special function registers, one of
// them (the current set) shown in the main window's SFR pane. The pane's
// lines and the tab captions are kept here, so every rule about them runs
// without a window; the window mirrors them after each change.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace MSfr {

constexpr int MaxSfrSetMembers = 256;
constexpr int SfrPaneNameWidth = 22;

struct SfrSet {
    QString Title;
    std::array<int16_t, MaxSfrSetMembers> SfrIndex{};
    std::array<QString, MaxSfrSetMembers> SfrName;
    int16_t Count = 0;
};

inline std::array<SfrSet, 8> SfrSets;
inline int16_t SfrSetCount = 8;
inline int16_t CurrentSfrSet = 0;
// Captions of tabs 1 to 8 (tab k + 1 stands for set k).
inline std::array<QString, 8> TabCaption;

// The pane: one line per member of the current set, and its current line
// (-1: none).
const QStringList &PaneLines();
int PaneCurrent();
void SetPaneCurrent(int line);

// Called after every change of the pane's lines, its current line or the
// tab captions (the main window installs itself; nullptr removes it).
void SetPaneObserver(std::function<void()> observer);

// The pane line of an SFR: its name cut to 22 characters and padded to 23,
// the address in 6 hexadecimal digits, a blank and the image word.
QString SfrLine(int16_t sfrIndex);

void InitSfrSets();
bool IsSfrInSet(int16_t sfrIndex, int set);
// Refuses a 257th member with an "*ERROR: " line.
void AddSfrToSet(int set, int16_t sfrIndex);
void AddSfr(int16_t sfrIndex);
void RemoveSfr(int16_t sfrIndex);
void RemoveSfrFromSet(int set, int16_t sfrIndex);
// Removes the lines whose flag is set, by position.
void RemoveSfrLines(const std::vector<bool> &selected);
void SwapSfr(int a, int b);
// Makes set n current; refreshes from the target when REFRESHSFR is on.
void SelectSfrSet(int n);
// The title of the current set and its tab caption (the first four
// characters).
void SetSfrSetTitle(int set, const QString &title);
// A click on the tab of set k: another set becomes current; the current
// set's tab asks for its title (Cancel keeps the title).
void ClickSfrTab(int k);
// Re-finds every member by name after the SFR table changed; members that
// no longer exist are dropped.
void ResolveSfrSets();
// Rewrites the pane's lines from the memory image.
void RebuildSfrLines();
// Adds the SFRs named in a register-set file to the current set; names the
// table does not hold are reported and skipped. False: file missing.
bool LoadSfrSet(const QString &fileName);
// Writes the current set's members by their table names. False: not
// written (reported).
bool SaveSfrSet(const QString &fileName);
// The pane's selected lines, each followed by CR LF.
QString SfrLinesText(const std::vector<bool> &selected);

} // namespace MSfr
