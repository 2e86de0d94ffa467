/*
 * Keeps the members of each SFR set as parallel arrays of table indexes and names, and mirrors the
 * current set as text lines for the pane. Line i of the pane belongs to member i of the current
 * set, so adding, removing and swapping change both sides and then call the observer. An index is
 * valid only for the present SFR table; after the table changes, ResolveSfrSets finds the members
 * again by their stored names. Register-set files are loaded into and saved from the current set.
 */
#include "core/MSfr.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"

namespace MSfr {

namespace {

QStringList paneLines;
int paneCurrent = -1;
std::function<void()> paneObserver;

void PaneChanged() {
    if (paneObserver)
        paneObserver();
}

bool RefreshOn() { return MPreferences::RefreshSfr != 0; }

// Drops entry i of the set; the pane follows when the set is current.
void RemoveEntry(int set, int i) {
    SfrSet &s = SfrSets[size_t(set)];
    // Closes the gap in both arrays together, since an index and its name share one position. The
    // observer is not called here; the callers do that once they have corrected the current line.
    for (int j = i; j + 1 < s.Count; ++j) {
        s.SfrIndex[size_t(j)] = s.SfrIndex[size_t(j + 1)];
        s.SfrName[size_t(j)] = s.SfrName[size_t(j + 1)];
    }
    --s.Count;
    if (set == CurrentSfrSet && i < paneLines.size())
        paneLines.removeAt(i);
}

} // namespace

const QStringList &PaneLines() { return paneLines; }
int PaneCurrent() { return paneCurrent; }
// A line outside the pane selects none.
void SetPaneCurrent(int line) { paneCurrent = line >= 0 && line < paneLines.size() ? line : -1; }
void SetPaneObserver(std::function<void()> observer) { paneObserver = std::move(observer); }

// The index must be valid, as it is not checked here. The byte at the higher address is printed
// first: 34 at a and 12 at a + 1 show as 1234.
QString SfrLine(int16_t sfrIndex) {
    const MPreferences::SfrDefinition &sfr = MPreferences::SfrTable[size_t(sfrIndex)];
    const int32_t a = sfr.Address;
    return sfr.Name.left(SfrPaneNameWidth).leftJustified(SfrPaneNameWidth + 1) + MMisc::HexPad(a, 6) +
           QLatin1Char(' ') + MMisc::HexPad(MMemory::GetByte(a + 1), 2) + MMisc::HexPad(MMemory::GetByte(a), 2);
}

void InitSfrSets() {
    for (SfrSet &s : SfrSets) {
        // A count of 0 is enough to empty a set; the old indexes and names behind it are no longer
        // read.
        s.Count = 0;
        s.Title.clear();
    }
    SfrSetCount = 8;
    CurrentSfrSet = 0;
    paneLines.clear();
    paneCurrent = -1;
    PaneChanged();
}

bool IsSfrInSet(int16_t sfrIndex, int set) {
    const SfrSet &s = SfrSets[size_t(set)];
    for (int i = 0; i < s.Count; ++i)
        if (s.SfrIndex[size_t(i)] == sfrIndex)
            return true;
    return false;
}

// An invalid set or index and an SFR that is already a member are ignored silently; only a full
// set is reported.
void AddSfrToSet(int set, int16_t sfrIndex) {
    if (set < 0 || set >= SfrSetCount || sfrIndex < 0 || sfrIndex >= MPreferences::SfrCount ||
        IsSfrInSet(sfrIndex, set))
        return;
    SfrSet &s = SfrSets[size_t(set)];
    const QString &name = MPreferences::SfrTable[size_t(sfrIndex)].Name;
    if (s.Count >= MaxSfrSetMembers) {
        Text2Buffer(QStringLiteral("*ERROR: SFR set ") + QString::number(set) + QStringLiteral(" holds ") +
                    QString::number(MaxSfrSetMembers) + QStringLiteral(" SFRs - ") + name +
                    QStringLiteral(" not added") + MMisc::NewLine());
        return;
    }
    s.SfrIndex[size_t(s.Count)] = sfrIndex;
    // The name is kept beside the index so that ResolveSfrSets can find the register in a changed
    // table.
    s.SfrName[size_t(s.Count)] = name;
    ++s.Count;
    if (set == CurrentSfrSet) {
        paneLines.append(SfrLine(sfrIndex));
        PaneChanged();
    }
}

void AddSfr(int16_t sfrIndex) { AddSfrToSet(CurrentSfrSet, sfrIndex); }

void RemoveSfrFromSet(int set, int16_t sfrIndex) {
    if (set < 0 || set >= SfrSetCount)
        return;
    const int remembered = paneCurrent;
    SfrSet &s = SfrSets[size_t(set)];
    for (int i = 0; i < s.Count; ++i) {
        if (s.SfrIndex[size_t(i)] == sfrIndex) {
            RemoveEntry(set, i);
            break;
        }
    }
    if (set != CurrentSfrSet)
        return;
    if (paneLines.isEmpty())
        paneCurrent = -1;
    else
        paneCurrent = remembered < paneLines.size() ? remembered : remembered - 1;
    PaneChanged();
}

void RemoveSfr(int16_t sfrIndex) { RemoveSfrFromSet(CurrentSfrSet, sfrIndex); }

void RemoveSfrLines(const std::vector<bool> &selected) {
    // Positions refer to the lines as they were; each removal moves the rest up.
    int removed = 0;
    for (size_t p = 0; p < selected.size(); ++p) {
        if (!selected[p])
            continue;
        // With lines A, B, C and flags set for 0 and 2, A goes first; C then stands at 2 - 1 = 1.
        const int line = int(p) - removed;
        if (line < 0 || line >= SfrSets[size_t(CurrentSfrSet)].Count)
            break;
        RemoveSfr(SfrSets[size_t(CurrentSfrSet)].SfrIndex[size_t(line)]);
        ++removed;
    }
}

void SwapSfr(int a, int b) {
    SfrSet &s = SfrSets[size_t(CurrentSfrSet)];
    if (a < 0 || b < 0 || a >= s.Count || b >= s.Count || a >= paneLines.size() || b >= paneLines.size())
        return;
    // Index, name and pane line move together, or the pane would show another register than the
    // set holds. The current line number stays where it is.
    std::swap(s.SfrIndex[size_t(a)], s.SfrIndex[size_t(b)]);
    std::swap(s.SfrName[size_t(a)], s.SfrName[size_t(b)]);
    paneLines.swapItemsAt(a, b);
    PaneChanged();
}

void SelectSfrSet(int n) {
    if (n == CurrentSfrSet || n < 0 || n >= SfrSetCount)
        return;
    CurrentSfrSet = int16_t(n);
    paneLines.clear();
    const SfrSet &s = SfrSets[size_t(n)];
    // The lines are built from the memory image first, so the pane is filled even when no refresh
    // from the target follows.
    for (int i = 0; i < s.Count; ++i)
        paneLines.append(SfrLine(s.SfrIndex[size_t(i)]));
    paneCurrent = -1;
    PaneChanged();
    if (RefreshOn())
        mainView().RefreshSfrWindow();
}

void SetSfrSetTitle(int set, const QString &title) {
    if (set < 0 || set >= SfrSetCount)
        return;
    SfrSets[size_t(set)].Title = title;
    TabCaption[size_t(set)] = title.left(4);
    PaneChanged();
}

void ClickSfrTab(int k) {
    // SelectSfrSet checks the range of k; past this block k equals the current set and is a valid
    // index.
    if (k != CurrentSfrSet) {
        SelectSfrSet(k);
        return;
    }
    const QString title = platform::dialogs().InputBox(QStringLiteral("Please input a title for this register set: "),
                                                       QStringLiteral("SFR Register Set Title"),
                                                       SfrSets[size_t(k)].Title);
    // An empty answer keeps the old title, so a title cannot be erased this way.
    if (!title.isEmpty())
        SetSfrSetTitle(k, title);
}

// Goes through all sets, not just the current one, because a changed table can move or drop the
// members of each.
void ResolveSfrSets() {
    for (int set = 0; set < SfrSetCount; ++set) {
        SfrSet &s = SfrSets[size_t(set)];
        for (int i = 0; i < s.Count;) {
            const int16_t idx = MPreferences::GetSfrIndex(s.SfrName[size_t(i)]);
            if (idx < 0) {
                // The next member slides into position i, so i must not advance here.
                RemoveEntry(set, i);
                continue;
            }
            s.SfrIndex[size_t(i)] = idx;
            ++i;
        }
    }
    if (paneCurrent >= paneLines.size())
        paneCurrent = int(paneLines.size()) - 1;
    PaneChanged();
    if (RefreshOn())
        mainView().RefreshSfrWindow();
}

void RebuildSfrLines() {
    const SfrSet &s = SfrSets[size_t(CurrentSfrSet)];
    for (int i = 0; i < s.Count && i < paneLines.size(); ++i)
        if (s.SfrIndex[size_t(i)] >= 0)
            paneLines[i] = SfrLine(s.SfrIndex[size_t(i)]);
    PaneChanged();
}

// Adds to the members already there without clearing the set. Unknown names give a warning and do
// not change the result; AddSfr handles duplicates and a full set.
bool LoadSfrSet(const QString &fileName) {
    if (!MMisc::FileExists(fileName, false)) {
        Text2Buffer(QStringLiteral("*ERROR: File ") + fileName + QStringLiteral(" not found") + MMisc::NewLine());
        return false;
    }
    QStringList lines;
    if (!MMisc::ReadTextLines(MMisc::AppPath(fileName), lines))
        return false;   // reported
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        // The keyword matches in either case. Other lines are passed over without a message, among
        // them the blank line that SaveSfrSet writes at the end.
        if (line.left(8).compare(QLatin1String("DISPLAY="), Qt::CaseInsensitive) != 0)
            continue;
        // All text after the equals sign is the name; blanks are not trimmed here.
        const QString name = line.mid(8);
        const int16_t idx = MPreferences::GetSfrIndex(name);
        if (idx < 0)
            MPreferences::WarnFileLine(fileName, n + 1, QStringLiteral("SFR ") + name + QStringLiteral(" not found"));
        else
            AddSfr(idx);
    }
    return true;
}

bool SaveSfrSet(const QString &fileName) {
    const QString nl = MMisc::NewLine();
    QString t;
    const SfrSet &s = SfrSets[size_t(CurrentSfrSet)];
    for (int i = 0; i < s.Count; ++i)
        t += QStringLiteral("DISPLAY=") + MPreferences::SfrTable[size_t(s.SfrIndex[size_t(i)])].Name + nl;
    t += nl;
    const QString path = MMisc::AppPath(fileName);
    if (MMisc::RefuseSpecialFile(path, true))
        return false;
    if (!MMisc::WriteFileAtomic(path, t.toLatin1())) {
        Text2Buffer(QStringLiteral("*ERROR: File ") + fileName + QStringLiteral(" could not be written") + nl);
        return false;
    }
    return true;
}

QString SfrLinesText(const std::vector<bool> &selected) {
    QString t;
    for (int i = 0; i < paneLines.size(); ++i)
        if (size_t(i) < selected.size() && selected[size_t(i)])
            t += paneLines[i] + QStringLiteral("\r\n");
    return t;
}

} // namespace MSfr
