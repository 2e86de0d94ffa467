/*
 * Reads memory units from text into the shared MemUnits table, writes them back as text, and
 * searches the table by address, name, type and feature. MemUnitReader takes one line at a time: a
 * name line or header opens the next record, and later lines fill it until another opens. The
 * reader changes MemUnits directly but not MemUnitCount, which its user must set from Count()
 * after the last line, as ReadMemDefinitions does. MemUnitLines produces the Preferences form that
 * ReadLine accepts, so a change to a key must be made in both. The driver functions maintain the
 * run-time DriverLoaded marks.
 */
#include "core/MMemUnits.h"

#include "core/MMisc.h"
#include "core/MPreferencesFile.h"
#include "core/TerminalLog.h"

#include <QStringList>
#include <algorithm>

namespace MPreferences {

namespace {

// A value written "0x" and hexadecimal digits (the lines are upper case).
bool ParseHexX(const QString &value, int32_t &result) {
    // "0X80" gives 128. On failure the result may hold a negative number, so callers parse into a
    // local variable and store it only after success.
    if (!value.startsWith(QLatin1String("0X")))
        return false;
    result = MMisc::HexToLong(value.mid(2));
    return result >= 0;
}

QString Indexed(const char *key, int index) {
    return QLatin1String(key) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

} // namespace

MemUnitReader::MemUnitReader(Form form, const QString &fileName) : form_(form), fileName_(fileName) {}

void MemUnitReader::Warn(const QString &what) const { WarnFileLine(fileName_, lineNumber_, what); }

// When the table is full, current_ stays on the last record and skipping_ makes Unit() return
// null, so the lines of the surplus unit cannot alter the record before it.
bool MemUnitReader::StartUnit(const QString &name) {
    if (current_ + 1 >= MaxMemUnits) {
        Warn(QStringLiteral("more than 33 memory units, unit ") + name + QStringLiteral(" and its lines"));
        skipping_ = true;
        return false;
    }
    ++current_;
    skipping_ = false;
    // A fresh record: nothing of an earlier read leaks into the new unit.
    MemUnits[current_] = MemUnit{};
    MemUnits[current_].Name = name;
    return true;
}

// Null tells ReadLine to drop the line. A skipped unit stays silent here because StartUnit has
// already warned about it; a key before the first unit gets a warning of its own.
MemUnit *MemUnitReader::Unit() {
    if (skipping_)
        return nullptr;
    if (current_ < 0) {
        Warn(QStringLiteral("no memory unit has been named yet"));
        return nullptr;
    }
    return &MemUnits[current_];
}

void MemUnitReader::ReadLine(const QString &line, int lineNumber) {
    lineNumber_ = lineNumber;
    const bool prefs = form_ == Form::Preferences;
    const QString upper = line.toUpper();
    // Only the first "=" divides the line, so a value may contain more of them. The whole line is
    // upper case by now, which means that names, paths and features are stored in upper case too.
    const qsizetype eq = upper.indexOf(QLatin1Char('='));
    const QString key = (eq < 0 ? upper : upper.left(eq)).trimmed();
    const QString value = eq < 0 ? QString() : upper.mid(eq + 1);
    const QString number = value.trimmed();
    // This finds a word anywhere in the key, not just at its start, which lets
    // "SECTION(3).LENGTH(1)" match "LENGTH". A new key word must therefore not be contained in
    // another key by accident.
    auto has = [&key](const char *word) { return key.contains(QLatin1String(word)); };

    if (!prefs && has("[")) {
        const qsizetype open = upper.indexOf(QLatin1Char('['));
        // The bracket is looked for in the whole line and not in the key, so "[A=B]" names the
        // unit "A=B". Without a closing bracket the name runs to the end of the line.
        qsizetype close = upper.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            close = upper.size();
        StartUnit(upper.mid(open + 1, close - open - 1));
        return;
    }
    if (prefs && has("NAME")) {
        StartUnit(value);
        return;
    }

    const bool isType = prefs ? has("TYPE") : (has("TYPE") && eq >= 0);
    const bool isSection = has("LENGTH") || has("STARTADDRESS") || has("MAPADDRESS") || has("MAPREGISTER") ||
                           has("MAPMASK") || (prefs && has("MAPPED"));
    const bool known = isType || (prefs && has("ACTIVATED")) || has("ACTIVATEREGISTER") || has("ACTIVATEMASK") ||
                       has("BLANK") || has("BURSTSIZE") || has("ERASESIZE") || isSection || has("DRIVER.PATH") ||
                       has("DRIVER.BUFFERADDRESS") || has("DRIVER.MODE") || has("DRIVER.FEATURES") || has("STATUS");
    // Unknown lines leave before Unit() is asked, so unrelated text ahead of the first unit causes
    // no warning.
    if (!known)
        return;
    MemUnit *u = Unit();
    if (!u)
        return;

    if (isType) {
        u->Type = value;
    } else if (prefs && has("ACTIVATED")) {
        // The key alone switches this on; a value after it is not looked at.
        u->Activated = true;
    } else if (has("ACTIVATEREGISTER") || has("ACTIVATEMASK")) {
        int a = 0;
        // The register and the mask with the same index belong together, and both kinds of line
        // pass this check before the fixed arrays are touched.
        if (!IndexInParentheses(key, a) || a >= MaxActivations) {
            Warn(QStringLiteral("activation index outside 0 to 5"));
            return;
        }
        if (has("ACTIVATEREGISTER")) {
            u->ActivateRegister[a] = value;
        } else {
            int32_t mask = 0;
            if (!ParseHexX(number, mask)) {
                Warn(value + QStringLiteral(" is not a hexadecimal mask"));
                return;
            }
            u->ActivateMask[a] = mask;
        }
        // The count is the highest index plus one, not the number of lines: a lone ACTIVATEMASK(2)
        // gives 3, and entries 0 and 1 keep their empty defaults.
        u->ActivateCount = int16_t(std::max<int>(u->ActivateCount, a + 1));
    } else if (has("BLANK") || has("BURSTSIZE") || has("ERASESIZE")) {
        int32_t v = 0;
        const bool blank = has("BLANK"), burst = !blank && has("BURSTSIZE");
        // Each limit matches its field, so the casts below lose nothing: a BLANK of 0x100 is
        // refused instead of being stored as 0.
        const int32_t limit = blank ? 0xFF : burst ? 0xFFFF : 0xFFFFFF;
        if (!ParseHexX(number, v) || v > limit) {
            Warn(value + (blank ? QStringLiteral(" is not a byte") : QStringLiteral(" is not a hexadecimal size")));
            return;
        }
        if (blank)
            u->Blank = uint8_t(v);
        else if (burst)
            u->BurstSize = uint16_t(v);
        else
            u->EraseSize = v;
    } else if (isSection) {
        // A key without "SECTION(" means section 0, so "LENGTH(2)" sets region 2 of section 0. For
        // "SECTION(3).LENGTH(1)" s becomes 3, rest becomes "LENGTH(1)" and r becomes 1.
        int s = 0, r = 0;
        QString rest = key;
        if (key.contains(QLatin1String("SECTION("))) {
            if (!IndexInParentheses(key, s)) {
                Warn(QStringLiteral("no section index"));
                return;
            }
            const qsizetype dot = key.indexOf(QLatin1Char('.'));
            // The section part is cut off so that the next index read is the region's and not the
            // section's again.
            rest = dot < 0 ? QString() : key.mid(dot + 1);
        }
        if (!IndexInParentheses(rest, r)) {
            Warn(QStringLiteral("no region index"));
            return;
        }
        if (s >= MaxSections) {
            Warn(QStringLiteral("section index outside 0 to 128"));
            return;
        }
        if (r >= MaxRegions) {
            Warn(QStringLiteral("region index outside 0 to 4"));
            return;
        }
        MemRegion &g = u->Sections[s].Regions[r];
        if (rest.contains(QLatin1String("MAPPED"))) {
            g.Mapped = true;
        } else if (rest.contains(QLatin1String("MAPREGISTER"))) {
            g.MapRegister = value;
            g.MapDefined = true;
        } else {
            int32_t v = 0;
            if (!ParseHexX(number, v)) {
                Warn(value + QStringLiteral(" is not a hexadecimal number"));
                return;
            }
            if (rest.contains(QLatin1String("STARTADDRESS")))
                g.StartAddress = v;
            else if (rest.contains(QLatin1String("LENGTH")))
                g.Length = v;
            else if (rest.contains(QLatin1String("MAPADDRESS")))
                g.MapAddress = v, g.MapDefined = true;
            else
                g.MapMask = v, g.MapDefined = true;
        }
        // A refused value has returned above, so it adds no section or region to the counts. A
        // first line for SECTION(2) makes SectionCount 3, with sections 0 and 1 holding no
        // regions.
        u->SectionCount = int16_t(std::max<int>(u->SectionCount, s + 1));
        u->Sections[s].RegionCount = int16_t(std::max<int>(u->Sections[s].RegionCount, r + 1));
    } else if (has("DRIVER.PATH")) {
        // Quotes are taken off only in the Preferences form, where MemUnitLines may have put them
        // around a path with blanks.
        u->DriverPath = prefs ? MMisc::Unquote(value) : value;
    } else if (has("DRIVER.BUFFERADDRESS")) {
        // This address is written without "0x", unlike the other hexadecimal values, so ParseHexX
        // would refuse what MemUnitLines produces, such as "00FC80".
        const int32_t v = MMisc::HexToLong(number);
        if (v < 0) {
            Warn(value + QStringLiteral(" is not a hexadecimal address"));
            return;
        }
        u->DriverBufferAddress = v;
    } else if (has("DRIVER.MODE")) {
        // Decimal, as it is written (the modes 0 and 1 read the same as hex).
        bool ok = false;
        const int mode = number.toInt(&ok);
        if (!ok || mode < 0 || mode > 0x7FFF) {
            Warn(value + QStringLiteral(" is not a driver mode"));
            return;
        }
        u->DriverMode = int16_t(mode);
    } else if (has("DRIVER.FEATURES")) {
        // A further DRIVER.FEATURES line replaces the list instead of adding to it.
        u->FeatureCount = 0;
        for (const QString &piece : value.split(QLatin1Char(','))) {
            if (u->FeatureCount >= MaxDriverFeatures) {
                Warn(QStringLiteral("more than 21 driver features, ") + piece + QStringLiteral(" and the rest"));
                break;
            }
            u->Features[u->FeatureCount++] = piece;
        }
    } else if (has("STATUS")) {
        // "STATUS(2).BIT(4)=MODE,3" gives st 2, b 4, the name "MODE" and the width 3. Without
        // "STATUS(" the line belongs to word 0.
        int st = 0;
        QString rest = key;
        if (key.contains(QLatin1String("STATUS("))) {
            if (!IndexInParentheses(key, st)) {
                Warn(QStringLiteral("no status word index"));
                return;
            }
            const qsizetype dot = key.indexOf(QLatin1Char('.'));
            rest = dot < 0 ? QString() : key.mid(dot + 1);
        }
        if (st >= MaxStatusWords) {
            Warn(QStringLiteral("status word index outside 0 to 20"));
            return;
        }
        MemStatusEntry &w = u->StatusWords[st];
        if (rest.contains(QLatin1String("BIT"))) {
            int b = 0;
            if (!IndexInParentheses(rest, b) || b >= StatusWordBits) {
                Warn(QStringLiteral("status bit index outside 0 to 15"));
                return;
            }
            QString name = value;
            // A field without a comma is one bit wide; MemUnitLines relies on this and leaves out
            // a width of 1.
            int width = 1;
            const qsizetype comma = value.indexOf(QLatin1Char(','));
            if (comma >= 0) {
                name = value.left(comma);
                bool ok = false;
                width = value.mid(comma + 1).trimmed().toInt(&ok);
                if (!ok || width < 0 || width > StatusWordBits) {
                    Warn(QStringLiteral("bit field width outside 0 to 16"));
                    return;
                }
            }
            w.Bits[b].Name = name;
            w.Bits[b].Width = int16_t(width);
        } else {
            w.Name = value;
        }
        u->StatusCount = int16_t(std::max<int>(u->StatusCount, st + 1));
    }
}

// NAME must come first, because the reader files each later line under the unit that the last NAME
// opened. The counts are capped at the array sizes in every loop, since MemUnit is an open struct
// whose counts can be set elsewhere.
QString MemUnitLines(const MemUnit &u) {
    using MMisc::HexPad;
    const QString nl = MMisc::NewLine();
    QString t;
    t += QStringLiteral("NAME=") + u.Name + nl;
    t += QStringLiteral("TYPE=") + u.Type + nl;
    t += QStringLiteral("BLANK=0x") + HexPad(u.Blank, 2) + nl;
    t += QStringLiteral("BURSTSIZE=0x") + HexPad(u.BurstSize, 4) + nl;
    t += QStringLiteral("ERASESIZE=0x") + HexPad(u.EraseSize, 4) + nl;
    if (u.Activated)
        t += QStringLiteral("ACTIVATED") + nl;
    for (int a = 0; a < std::min<int>(u.ActivateCount, MaxActivations); ++a) {
        t += Indexed("ACTIVATEREGISTER", a) + QLatin1Char('=') + u.ActivateRegister[a] + nl;
        t += Indexed("ACTIVATEMASK", a) + QStringLiteral("=0x") + HexPad(u.ActivateMask[a], 4) + nl;
    }
    for (int s = 0; s < std::min<int>(u.SectionCount, MaxSections); ++s) {
        const MemSection &sec = u.Sections[s];
        const QString sk = Indexed("SECTION", s) + QLatin1Char('.');
        for (int r = 0; r < std::min<int>(sec.RegionCount, MaxRegions); ++r) {
            const MemRegion &g = sec.Regions[r];
            t += sk + Indexed("STARTADDRESS", r) + QStringLiteral("=0x") + HexPad(g.StartAddress, 6) + nl;
            t += sk + Indexed("LENGTH", r) + QStringLiteral("=0x") + HexPad(g.Length, 6) + nl;
            // Once one of the three map values was given, all three are written, those not given
            // as zero or empty. A region without them gets only its start and length.
            if (g.MapDefined) {
                if (g.Mapped)
                    t += sk + Indexed("MAPPED", r) + nl;
                t += sk + Indexed("MAPADDRESS", r) + QStringLiteral("=0x") + HexPad(g.MapAddress, 6) + nl;
                t += sk + Indexed("MAPREGISTER", r) + QLatin1Char('=') + g.MapRegister + nl;
                t += sk + Indexed("MAPMASK", r) + QStringLiteral("=0x") + HexPad(g.MapMask, 4) + nl;
            }
        }
    }
    // Buffer address and mode go out only together with a path; a unit read back without them has
    // the defaults 0xFC80 and 0.
    if (!u.DriverPath.isEmpty()) {
        t += QStringLiteral("DRIVER.PATH=") + MMisc::QuoteIfBlank(u.DriverPath) + nl;
        t += QStringLiteral("DRIVER.BUFFERADDRESS=") + HexPad(u.DriverBufferAddress, 6) + nl;
        t += QStringLiteral("DRIVER.MODE=") + QString::number(u.DriverMode) + nl;
    }
    if (u.FeatureCount > 0) {
        QStringList features;
        for (int f = 0; f < std::min<int>(u.FeatureCount, MaxDriverFeatures); ++f)
            features << u.Features[f];
        t += QStringLiteral("DRIVER.FEATURES=") + features.join(QLatin1Char(',')) + nl;
    }
    for (int st = 0; st < std::min<int>(u.StatusCount, MaxStatusWords); ++st) {
        const MemStatusEntry &w = u.StatusWords[st];
        if (!w.Name.isEmpty())
            t += Indexed("STATUS", st) + QLatin1Char('=') + w.Name + nl;
        for (int b = 0; b < StatusWordBits; ++b) {
            const MemStatusBit &bit = w.Bits[b];
            // Width 0 means that no field starts at this bit, so its name is not written either.
            if (bit.Width <= 0)
                continue;
            t += Indexed("STATUS", st) + QLatin1Char('.') + Indexed("BIT", b) + QLatin1Char('=') + bit.Name;
            if (bit.Width > 1)
                t += QLatin1Char(',') + QString::number(bit.Width);
            t += nl;
        }
    }
    return t + nl;
}

void ReadMemDefinitions(const QString &fileName) {
    QStringList lines;
    if (!MMisc::ReadTextFile(fileName, lines))
        return;
    MemUnitReader reader(MemUnitReader::Form::Definition, fileName);
    for (int i = 0; i < lines.size(); ++i)
        reader.ReadLine(lines[i], i + 1);
    // Set last, since Count() is final only now. Records beyond the new count may still hold older
    // units, and the count is what hides them from the searches.
    MemUnitCount = reader.Count();
}

namespace {
// MemUnitCount is a global that other code can assign, so it is brought into the table's range
// before it bounds a loop.
int UnitLimit() { return std::clamp<int>(MemUnitCount, 0, MaxMemUnits); }
} // namespace

void FindMemorySection(int32_t address, int16_t &unit, int16_t &section, int16_t &region) {
    unit = section = region = -1;
    for (int u = 0; u < UnitLimit(); ++u) {
        const MemUnit &m = MemUnits[u];
        // A unit without activation registers cannot be switched off and takes part whatever
        // Activated says.
        if (!m.Activated && m.ActivateCount > 0)
            continue;
        for (int s = 0; s < std::min<int>(m.SectionCount, MaxSections); ++s) {
            const MemSection &sec = m.Sections[s];
            for (int r = 0; r < std::min<int>(sec.RegionCount, MaxRegions); ++r) {
                const MemRegion &g = sec.Regions[r];
                // With 64 bits, start plus length cannot overflow near the top of the int32_t
                // range. Start 0x8000 and length 0x4000 cover 0x8000 to 0xBFFF; length 0 covers
                // nothing.
                const int64_t start = g.Mapped ? g.MapAddress : g.StartAddress;
                // The last covering region wins: no early return.
                if (address >= start && address < start + int64_t(g.Length)) {
                    unit = int16_t(u);
                    section = int16_t(s);
                    region = int16_t(r);
                }
            }
        }
    }
}

int32_t GetMemUnitIndex(const QString &name) {
    for (int u = 0; u < UnitLimit(); ++u)
        if (MemUnits[u].Name.compare(name, Qt::CaseInsensitive) == 0)
            return u;
    return -1;
}

void ForgetLoadedDrivers() {
    // Goes through the whole table and not just the counted units, so no mark survives in a record
    // that a later count brings back.
    for (MemUnit &unit : MemUnits)
        unit.DriverLoaded = false;
}

void ForgetDriverUnder(int32_t start, int32_t length) {
    // Both ranges include their last byte. For a driver at 0xFC00 to 0xFC7F, 0x20 bytes from
    // 0xFC70 end at 0xFC8F and overlap it, while bytes from 0xFC80 on leave it loaded. The test
    // for a positive length is needed, because an empty range inside the driver would otherwise
    // pass both comparisons.
    const int64_t last = int64_t(start) + length - 1;
    for (MemUnit &unit : MemUnits)
        if (unit.DriverLoaded && length > 0 && start <= unit.DriverEndAddress && last >= unit.DriverEntryAddress)
            unit.DriverLoaded = false;
}

int32_t GetIFlashUnit() {
    for (int u = 0; u < UnitLimit(); ++u)
        if (MemUnits[u].Type.toUpper() == QLatin1String("IFLASH"))
            return u;
    return -1;
}

bool MemUnitHasFeature(int16_t unit, const QString &feature) {
    if (unit < 0 || unit >= MaxMemUnits)
        return false;
    const MemUnit &m = MemUnits[unit];
    // ReadLine stores features in upper case, so a feature asked for in lower case does not match
    // one read from a file.
    for (int f = 0; f < std::min<int>(m.FeatureCount, MaxDriverFeatures); ++f)
        if (m.Features[f] == feature)
            return true;
    return false;
}

} // namespace MPreferences
