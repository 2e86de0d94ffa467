// The default data files shipped in data/: the controller-type catalogue,
// the SFR and memory-unit definition files it names and the instruction
// table. Each file is parsed here by its own format rules, independently of
// the program's readers, and checked against the registers and bits that the
// program uses by name (tests/data/required_sfrs.txt).
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <array>
#include <gtest/gtest.h>

namespace {

// Parses the shipped data files and turns departures from their formats into test failures. The
// catalogue leads to most of the rest: ReadMcTypes yields the types, and DataPath turns their
// regdef and memdef names into the paths of the definition files. ReadSfrFile gathers registers,
// bit fields and error texts without failing a test itself; one test demands an empty error list,
// another matches the registers against ReadRequirements through Satisfies. Memory files and the
// instruction table are parsed inside their own tests. The tests share only constants, so they can
// run in any order.
const QString kSource = QStringLiteral(TAMRIK_SOURCE_DIR);
// Built from kSource and therefore defined after it: objects at namespace scope in one source file
// are initialised in the order of their definitions.
const QString kData = kSource + QStringLiteral("/data");

// The lines of a Latin-1 text file, CR LF or LF, without their line ends.
// An empty list when the file cannot be opened.
QStringList ReadLines(const QString &path, bool *opened = nullptr) {
    // An empty file gives an empty list too, so a caller that must tell it from a missing one has
    // to pass opened.
    QFile f(path);
    const bool ok = f.open(QIODevice::ReadOnly);
    if (opened)
        *opened = ok;
    if (!ok)
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives a, b and an empty piece behind the last line end. Only that one
    // piece is dropped; further empty lines at the end stay and count as lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

// A stored program-folder name ("SFRDEF\KARDU.SFR") as a path under data/.
QString DataPath(const QString &stored) {
    QString rel = stored;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return kData + QLatin1Char('/') + rel;
}

// At most 6 hexadecimal digits, as the program's readers take them; -1 else.
int32_t Hex(const QString &text) {
    // Six digits reach 0xFFFFFF at most, so the value cannot overflow 32 bits. Leading zeros count
    // as digits.
    if (text.size() > 6)
        return -1;
    int32_t value = 0;
    for (const QChar c : text) {
        // The position in the string is the digit's value. FF1C runs through 15, 255 and 4081 to
        // 65308.
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// ---- controller-type catalogue

struct McType {
    QString name, family, regdef, memdef, kernel, kernelKline;
};

QList<McType> ReadMcTypes() {
    QList<McType> types;
    for (QString line : ReadLines(kData + QStringLiteral("/mctypes.dat"))) {
        // Blanks go before the line is examined, so "REGDEF = x" is read like "REGDEF=x", and a
        // blank inside a value is lost as well.
        line.remove(QLatin1Char(' '));
        line = line.toUpper();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            // The name is what stands between the brackets: in "[AB]" the closing bracket is at 3,
            // so two characters are taken from position 1.
            if (end > 0)
                types.append({line.mid(1, end - 1), {}, {}, {}, {}, {}});
            continue;
        }
        // An entry ahead of the first type header has no type to belong to and is skipped.
        if (types.isEmpty())
            continue;
        // This reference into the list stays valid for the rest of the pass, because types are
        // appended only on header lines, which have already left the loop body.
        McType &t = types.last();
        // Without an equals sign eq is -1 and rest is the whole line. That does no harm, since the
        // keys below include the sign and cannot match such a line.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString rest = line.mid(eq + 1);
        if (line.startsWith(QLatin1String("FAMILY=")))
            t.family = rest;
        else if (line.startsWith(QLatin1String("REGDEF=")))
            t.regdef = rest;
        else if (line.startsWith(QLatin1String("MEMDEF=")))
            t.memdef = rest;
        else if (line.startsWith(QLatin1String("DEFAULT_KERNEL_KLINE=")))
            t.kernelKline = rest;
        else if (line.startsWith(QLatin1String("DEFAULT_KERNEL=")))
            t.kernel = rest;
    }
    return types;
}

// ---- SFR definition files

struct Sfr {
    // Names are stored in upper case, as is the key in the map of the file.
    QString name;
    int32_t address = -1;
    // Both arrays are indexed by the lowest bit of a field. A field on bits 12 to 15 fills element
    // 12 with its name and width 4 and leaves 13 to 15 alone; width 0 means that no field starts
    // at that bit.
    std::array<QString, 16> bitName;
    std::array<int, 16> bitWidth{};
};

struct SfrFile {
    QMap<QString, Sfr> byName;
    QStringList errors;   // lines that the program's reader would misread
};

// Reads a definition file by its grammar: text from the first ";" and then
// from the first "," is dropped; SFR, BFLD, BITFLD and BIT lines are told
// apart by their keywords anywhere in the upper-cased line.
SfrFile ReadSfrFile(const QString &path) {
    SfrFile file;
    bool opened = false;
    const QStringList lines = ReadLines(path, &opened);
    // With no lines the loop below does not run, so a missing file ends as this one error and an
    // empty register map.
    if (!opened)
        file.errors << QStringLiteral("cannot open ") + path;
    QSet<int32_t> addresses;
    int number = 0;
    for (QString line : lines) {
        ++number;
        const QString where = QStringLiteral("line %1: ").arg(number);
        // If the character is absent, indexOf returns -1 and left(-1) gives the whole string, so a
        // line without a comment passes unchanged. The next line relies on the same behaviour.
        line = line.left(line.indexOf(QLatin1Char(';')));
        line = line.left(line.indexOf(QLatin1Char(',')));
        const QString up = line.toUpper();
        // The test for BFLD keeps a field line whose register or field name contains SFR from
        // counting as a register line too.
        const bool isSfr = up.contains(QLatin1String("SFR")) && !up.contains(QLatin1String("BFLD"));
        const bool isBfld = up.contains(QLatin1String("BFLD"));
        const bool isBitfld = up.contains(QLatin1String("BITFLD"));
        // The dot is required because a register name may contain BIT: "SFR 0xF000 ARBIT" is then
        // of one kind, not two.
        const bool isBit = !isBitfld && up.contains(QLatin1String("BIT")) && up.contains(QLatin1Char('.'));
        // Each kind adds 1, so the sum tells apart no keyword, a clear line and an ambiguous one.
        // "BIT PSW.3 SFRX" gives 2, because SFR is also found in its name.
        const int kinds = int(isSfr) + int(isBfld) + int(isBitfld) + int(isBit);
        if (kinds == 0) {
            // Lines that were empty or held just a comment end here without an error.
            if (!up.trimmed().isEmpty())
                file.errors << where + QStringLiteral("not a definition: ") + line;
            continue;
        }
        if (kinds > 1) {
            file.errors << where + QStringLiteral("read as more than one kind: ") + line;
            continue;
        }
        // The comment is already cut off, so a blank between a definition and its semicolon is
        // reported here. The line is still parsed, so that later field lines find their register.
        if (line != line.trimmed())
            file.errors << where + QStringLiteral("leading or trailing blanks: ") + line;
        const QStringList words = up.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (isSfr) {
            if (words.size() != 3 || words[0] != QLatin1String("SFR") || !words[1].startsWith(QLatin1String("0X"))) {
                file.errors << where + QStringLiteral("not SFR 0x<address> <name>: ") + line;
                continue;
            }
            Sfr sfr;
            sfr.name = words[2];
            sfr.address = Hex(words[1].mid(2));
            // A register with a bad address is still entered below; otherwise each of its field
            // lines would be reported as well.
            if (sfr.address < 0)
                file.errors << where + QStringLiteral("bad address: ") + line;
            if (file.byName.contains(sfr.name))
                file.errors << where + QStringLiteral("register defined twice: ") + sfr.name;
            if (addresses.contains(sfr.address))
                file.errors << where + QStringLiteral("second register at one address: ") + line;
            addresses.insert(sfr.address);
            // A second definition of a name replaces the first together with the fields gathered
            // so far.
            file.byName.insert(sfr.name, sfr);
            continue;
        }
        // BFLD <reg>.<lo>[-<hi>] <name>  or  BIT <reg>.<n> <name>
        const QString keyword = isBfld ? QStringLiteral("BFLD") : QStringLiteral("BIT");
        if (words.size() != 3 || words[0] != keyword || !words[1].contains(QLatin1Char('.'))) {
            file.errors << where + QStringLiteral("not %1 <register>.<bits> <name>: ").arg(keyword) + line;
            continue;
        }
        const QString reg = words[1].section(QLatin1Char('.'), 0, 0);
        const QString bits = words[1].section(QLatin1Char('.'), 1);
        // The order of the file matters: a field line must come after the line of its register.
        if (!file.byName.contains(reg)) {
            file.errors << where + QStringLiteral("register not defined before: ") + line;
            continue;
        }
        // okHi starts out true because a single bit has no upper number to convert; hi is then
        // simply lo.
        bool okLo = false, okHi = true;
        int lo = bits.section(QLatin1Char('-'), 0, 0).toInt(&okLo);
        int hi = lo;
        if (bits.contains(QLatin1Char('-'))) {
            if (!isBfld)
                okHi = false;
            else
                hi = bits.section(QLatin1Char('-'), 1).toInt(&okHi);
        }
        // Both orders are accepted: 15-12 becomes lo 12 and hi 15.
        if (lo > hi)
            std::swap(lo, hi);
        // This check must come before the arrays are used, since lo is an index into 16 elements.
        // The test for a negative lo catches input such as 3--2, where the upper number is read as
        // -2 and swapped down.
        if (!okLo || !okHi || lo < 0 || hi > 15) {
            file.errors << where + QStringLiteral("bad bit numbers: ") + line;
            continue;
        }
        Sfr &sfr = file.byName[reg];
        for (int b = 0; b < 16; ++b) {
            // A stored field covers b to b + width - 1. With 12 to 15 stored, a new bit 14
            // overlaps, as 12 <= 14 and 15 >= 14; a new bit 11 does not, as 12 <= 11 fails.
            const bool overlaps = sfr.bitWidth[b] > 0 && b <= hi && b + sfr.bitWidth[b] - 1 >= lo;
            if (overlaps)
                file.errors << where + QStringLiteral("overlaps %1: ").arg(sfr.bitName[b]) + line;
        }
        sfr.bitName[lo] = words[2];
        sfr.bitWidth[lo] = hi - lo + 1;
    }
    return file;
}

// ---- required names

struct Requirement {
    QString scope, family, reg, bitName;
    // The value -1 means that the line makes no demand: no address to compare here, and no bits in
    // lo and hi.
    int32_t address = -1;
    int lo = -1, hi = -1;
    // The unchanged line, kept for the failure messages.
    QString text;
};

QList<Requirement> ReadRequirements() {
    QList<Requirement> list;
    bool opened = false;
    const QStringList lines = ReadLines(kSource + QStringLiteral("/tests/data/required_sfrs.txt"), &opened);
    // An EXPECT is used because the ASSERT macros return without a value and so do not compile in
    // a function that returns a list.
    EXPECT_TRUE(opened) << "tests/data/required_sfrs.txt";
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Requirement r;
        r.text = line;
        if (w.size() < 3 || w.size() > 4) {
            // A malformed line fails the test but does not stop the reading, so one run reports
            // all of them.
            ADD_FAILURE() << "malformed line: " << line.toStdString();
            continue;
        }
        r.scope = w[0];
        r.family = w[1];
        r.reg = w[2];
        if (r.reg.contains(QLatin1Char('.'))) {
            const QString bits = r.reg.section(QLatin1Char('.'), 1);
            r.reg = r.reg.section(QLatin1Char('.'), 0, 0);
            r.lo = bits.section(QLatin1Char('-'), 0, 0).toInt();
            // A single bit gives hi equal to lo. Unlike in the definition files, the two numbers
            // are not swapped, so the lower bit has to be written first.
            r.hi = bits.contains(QLatin1Char('-')) ? bits.section(QLatin1Char('-'), 1).toInt() : r.lo;
            if (w.size() != 4) {
                ADD_FAILURE() << "bit line without a name: " << line.toStdString();
                continue;
            }
            r.bitName = w[3];
        } else if (w.size() == 4) {
            // The address is written as bare digits. With a 0x prefix Hex would return -1, which
            // Satisfies takes as no address to compare.
            r.address = Hex(w[3]);
        }
        list.append(r);
    }
    return list;
}

bool Satisfies(const SfrFile &file, const Requirement &r) {
    // The star stands for a register of whatever name, so that the address alone decides.
    if (r.reg == QLatin1String("*")) {
        for (const Sfr &s : file.byName)
            if (s.address == r.address)
                return true;
        return false;
    }
    // The map's keys are in upper case and the requirement is taken as written, so its names must
    // be in upper case too.
    const auto it = file.byName.find(r.reg);
    if (it == file.byName.end())
        return false;
    if (r.address >= 0 && it->address != r.address)
        return false;
    // Name, first bit and width must all agree. For bits 12-15 the name has to stand at element 12
    // with width 4; the same name on other bits does not count.
    if (r.lo >= 0)
        return it->bitName[r.lo] == r.bitName && it->bitWidth[r.lo] == r.hi - r.lo + 1;
    return true;
}

// Family to its default kernel and its K-line kernel, in that order. The texts are in upper case
// because ReadMcTypes upper-cases what they are compared with.
const QMap<QString, QPair<QString, QString>> kFamilyKernels = {
    {QStringLiteral("VELA"), {QStringLiteral("VELA_DEFAULT"), QStringLiteral("VELA_KLINE")}},
    {QStringLiteral("QZ"), {QStringLiteral("ZADIZ_DEFAULT"), QStringLiteral("ZADIZ_KLINE")}},
    {QStringLiteral("TESK"), {QStringLiteral("TESKAR_DEFAULT"), QStringLiteral("TESKAR_KLINE")}},
};

} // namespace

TEST(ShippedData, CatalogueHasTheDefaultTypeAndOneTypePerFamily) {
    // Without this stop an empty catalogue would skip the checks in the loop.
    const QList<McType> types = ReadMcTypes();
    ASSERT_FALSE(types.isEmpty()) << "data/mctypes.dat";
    EXPECT_LE(types.size(), 65);
    QSet<QString> families, names;
    bool foundDefault = false;
    for (const McType &t : types) {
        EXPECT_FALSE(names.contains(t.name)) << "type twice: " << t.name.toStdString();
        names.insert(t.name);
        EXPECT_TRUE(kFamilyKernels.contains(t.family)) << t.name.toStdString() << ": family " << t.family.toStdString();
        families.insert(t.family);
        // The default kernels of the family, so that the default-kernel
        // activation finds them by the type's own entries.
        EXPECT_EQ(t.kernel, kFamilyKernels.value(t.family).first) << t.name.toStdString();
        // An unlisted family yields a pair of empty strings here, so its kernel entries are
        // compared with nothing in addition to the failure above.
        EXPECT_EQ(t.kernelKline, kFamilyKernels.value(t.family).second) << t.name.toStdString();
        if (t.name == QLatin1String("MKARDU_BB")) {
            foundDefault = true;
            EXPECT_EQ(t.family, "VELA");
            EXPECT_EQ(t.regdef, "SFRDEF\\KARDU.SFR");
            EXPECT_EQ(t.memdef, "MEMDEF\\KARDU.MEM");
        }
    }
    EXPECT_TRUE(foundDefault) << "no type MKARDU_BB";
    // Equality of the sets works both ways: no family may be absent and no other may appear.
    EXPECT_EQ(families, (QSet<QString>{"VELA", "QZ", "TESK"}));
}

TEST(ShippedData, EveryTypeNamesFilesThatExist) {
    const QList<McType> types = ReadMcTypes();
    ASSERT_FALSE(types.isEmpty());
    for (const McType &t : types) {
        // The catalogue reader upper-cases the whole line: the files must
        // carry upper-case names, or a case-sensitive file system misses them.
        EXPECT_FALSE(t.regdef.contains(QLatin1Char(':'))) << t.name.toStdString();
        EXPECT_FALSE(t.memdef.contains(QLatin1Char(':'))) << t.name.toStdString();
        EXPECT_TRUE(QFile::exists(DataPath(t.regdef))) << t.name.toStdString() << ": " << t.regdef.toStdString();
        EXPECT_TRUE(QFile::exists(DataPath(t.memdef))) << t.name.toStdString() << ": " << t.memdef.toStdString();
    }
    // The two files that a first start waits for.
    EXPECT_TRUE(QFile::exists(DataPath("SFRDEF\\KARDU.SFR")));
    EXPECT_TRUE(QFile::exists(DataPath("MEMDEF\\KARDU.MEM")));
}

TEST(ShippedData, PreferencesFileIsNotShipped) {
    // The program writes default.ini at exit; a shipped one would hide the
    // defaults of the settings record.
    EXPECT_FALSE(QFile::exists(kData + QStringLiteral("/default.ini")));
}

TEST(ShippedData, SfrFilesFollowTheGrammar) {
    for (const McType &t : ReadMcTypes()) {
        const SfrFile file = ReadSfrFile(DataPath(t.regdef));
        // The errors of a file are joined into one message, so that a single run shows all of
        // them.
        EXPECT_TRUE(file.errors.isEmpty()) << t.regdef.toStdString() << ":\n"
                                           << file.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(file.byName.size(), 0) << t.regdef.toStdString();
        EXPECT_LE(file.byName.size(), 8193) << t.regdef.toStdString();
    }
}

TEST(ShippedData, SfrFilesHoldEveryNameTheProgramUses) {
    const QList<McType> types = ReadMcTypes();
    ASSERT_FALSE(types.isEmpty());
    QMap<QString, QList<QPair<QString, SfrFile>>> filesByFamily;
    // The definition files are parsed once, ahead of the requirements, instead of again for each
    // requirement.
    for (const McType &t : types)
        filesByFamily[t.family].append({t.regdef, ReadSfrFile(DataPath(t.regdef))});

    const QList<Requirement> required = ReadRequirements();
    ASSERT_FALSE(required.isEmpty());
    for (const Requirement &r : required) {
        // Without a type of this family the inner loop would not run, and a line of scope every or
        // none would pass without a check.
        ASSERT_TRUE(filesByFamily.contains(r.family)) << "no type of the family: " << r.text.toStdString();
        int satisfied = 0;
        // The range is a temporary copy of the list; the loop keeps it alive, so the bound names
        // stay valid in the body.
        for (const auto &[name, file] : filesByFamily.value(r.family)) {
            const bool ok = Satisfies(file, r);
            satisfied += ok ? 1 : 0;
            if (r.scope == QLatin1String("every")) {
                EXPECT_TRUE(ok) << name.toStdString() << ": " << r.text.toStdString();
            } else if (r.scope == QLatin1String("none")) {
                EXPECT_FALSE(ok) << name.toStdString() << ": " << r.text.toStdString();
            }
        }
        // The scope some can be judged only after all files of the family were seen. The branch
        // below rejects misspelt scope words, which the loop above ignores.
        if (r.scope == QLatin1String("some")) {
            EXPECT_GT(satisfied, 0) << r.text.toStdString();
        } else {
            EXPECT_TRUE(r.scope == QLatin1String("every") || r.scope == QLatin1String("none")) << r.text.toStdString();
        }
    }
}

TEST(ShippedData, MemoryFilesHoldInternalRamExternalRamAndInternalFlash) {
    // Keys of a definition file; the reader finds them anywhere in the
    // upper-cased line, so every line must be exactly one of them.
    const QStringList keys = {"TYPE=", "ACTIVATEREGISTER(", "ACTIVATEMASK(", "BLANK=0X", "BURSTSIZE=0X",
                              "ERASESIZE=0X", "SECTION(", "DRIVER.PATH=", "DRIVER.BUFFERADDRESS=",
                              "DRIVER.MODE=", "DRIVER.FEATURES=", "STATUS("};
    for (const McType &t : ReadMcTypes()) {
        const std::string file = t.memdef.toStdString();
        bool opened = false;
        const QStringList lines = ReadLines(DataPath(t.memdef), &opened);
        ASSERT_TRUE(opened) << file;
        struct Region {
            QString unit;
            // A value of -1 marks a line not met yet, so a missing start or length fails the range
            // checks at the end.
            int64_t start = -1, length = -1;
        };
        QMap<QString, QString> typeOf;   // unit name -> type
        QList<Region> regions;
        QString unit;
        for (const QString &raw : lines) {
            const QString line = raw.toUpper();
            if (line.isEmpty())
                continue;
            if (line.contains(QLatin1Char('['))) {
                EXPECT_TRUE(line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) << file << ": " << raw.toStdString();
                unit = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
                EXPECT_FALSE(typeOf.contains(unit)) << file << ": unit twice " << unit.toStdString();
                // The unit enters with an empty type, which a TYPE= line fills in. A unit that
                // never gets one is found after the loop.
                typeOf.insert(unit, QString());
                continue;
            }
            ASSERT_FALSE(unit.isEmpty()) << file << ": line before the first unit: " << raw.toStdString();
            int matches = 0;
            for (const QString &k : keys)
                matches += line.startsWith(k) ? 1 : 0;
            // No key is the beginning of another, so a proper line counts exactly once and 0 means
            // an unknown key.
            EXPECT_EQ(matches, 1) << file << ": " << raw.toStdString();
            EXPECT_EQ(line, line.trimmed()) << file << ": blanks around " << raw.toStdString();
            if (line.startsWith(QLatin1String("TYPE=")))
                typeOf[unit] = line.mid(5);
            // Only the first region of section 0 is measured; other sections and regions are
            // checked for their keys alone.
            if (line.startsWith(QLatin1String("SECTION(0).STARTADDRESS(0)=0X")) ||
                line.startsWith(QLatin1String("SECTION(0).LENGTH(0)=0X"))) {
                // Start and length may come in either order: whichever is met first opens the
                // record and the other finds it as the last one of the same unit.
                if (regions.isEmpty() || regions.last().unit != unit)
                    regions.append({unit, -1, -1});
                // Neither key contains an X, so the first one found belongs to the 0X prefix and
                // the digits follow it.
                const int32_t v = Hex(line.mid(line.indexOf(QLatin1Char('X')) + 1));
                EXPECT_GE(v, 0) << file << ": " << raw.toStdString();
                (line.contains(QLatin1String("LENGTH")) ? regions.last().length : regions.last().start) = v;
            }
        }
        const QStringList types = typeOf.values();
        EXPECT_TRUE(types.contains("IRAM")) << file;
        EXPECT_TRUE(types.contains("RAM")) << file;
        EXPECT_TRUE(types.contains("IFLASH")) << file;
        for (auto it = typeOf.begin(); it != typeOf.end(); ++it)
            EXPECT_FALSE(it.value().isEmpty()) << file << ": unit without a type " << it.key().toStdString();
        // Every unit has a first region, inside the 24-bit address space,
        // and no two units overlap.
        EXPECT_EQ(regions.size(), typeOf.size()) << file;
        for (const Region &r : regions) {
            EXPECT_GE(r.start, 0) << file << ": " << r.unit.toStdString();
            EXPECT_GT(r.length, 0) << file << ": " << r.unit.toStdString();
            // The end is exclusive: start 0xFF0000 with length 0x10000 gives exactly 0x1000000 and
            // still fits.
            EXPECT_LE(r.start + r.length, 0x1000000) << file << ": " << r.unit.toStdString();
            for (const Region &o : regions) {
                // Both loops refer to elements of the same list, so equal addresses mean the same
                // region, which must not be compared with itself.
                if (&o != &r) {
                    // Regions that touch are allowed, as when one ends at 0x8000 and the next
                    // starts there.
                    EXPECT_TRUE(r.start + r.length <= o.start || o.start + o.length <= r.start)
                        << file << ": " << r.unit.toStdString() << " overlaps " << o.unit.toStdString();
                }
            }
        }
    }
}

TEST(ShippedData, InstructionTableDescribesAll256Opcodes) {
    bool opened = false;
    const QStringList lines = ReadLines(kData + QStringLiteral("/CMDDEF/command.cmd"), &opened);
    ASSERT_TRUE(opened) << "data/CMDDEF/command.cmd";
    EXPECT_EQ(lines.size(), 256);
    std::array<int, 256> seen{};
    for (const QString &line : lines) {
        const std::string text = line.toStdString();
        // opcode, mnemonic, length, then 2 to 9 field widths; nothing else.
        const QStringList f = line.split(QLatin1Char(','));
        // Three leading fields and at least two widths. The test must stop here if they are
        // absent, because the fields are used by index below.
        ASSERT_GE(f.size(), 5) << text;
        EXPECT_LE(f.size(), 12) << text;
        const int32_t opcode = Hex(f[0]);
        // The range has to be certain before the opcode becomes an index into seen. Two digits are
        // demanded, so opcode 5 is written 05.
        ASSERT_TRUE(opcode >= 0 && opcode <= 0xFF && f[0].size() == 2) << text;
        ++seen[opcode];
        EXPECT_FALSE(f[1].isEmpty()) << text;
        EXPECT_EQ(f[1], f[1].trimmed().toUpper()) << text;
        bool ok = false;
        const int length = f[2].toInt(&ok);
        EXPECT_TRUE(ok && length >= 1 && length <= 8) << text;
        // Fields of widths 2, 4, 8 and 16 that cover the instruction's bits
        // in order, at most 7 of each width.
        QMap<int, int> perWidth;
        int bits = 0;
        QList<int> widths;
        for (qsizetype i = 3; i < f.size(); ++i) {
            const int w = f[i].toInt(&ok);
            EXPECT_TRUE(ok && (w == 2 || w == 4 || w == 8 || w == 16)) << text;
            widths << w;
            bits += w;
            ++perWidth[w];
        }
        // A length of 2 needs 16 bits, for example widths 4, 4 and 8.
        EXPECT_EQ(bits, 8 * length) << text;
        for (int count : perWidth)
            EXPECT_LE(count, 7) << text;
        // A 16-bit field takes two whole bytes.
        int at = 0;
        for (int w : widths) {
            // Here at is the number of bits before the field. Widths 8, 8, 16 put it at 16, which
            // is accepted; 8, 4, 16 put it at 12, in the middle of a byte.
            if (w == 16) {
                EXPECT_EQ(at % 8, 0) << text;
            }
            at += w;
        }
        // Relative jumps and bit set/clear carry the condition or the bit
        // number in the opcode's high nibble: the first field is that nibble.
        const int low = opcode & 0x0F;
        if (low == 0xD || low == 0xE || low == 0xF) {
            // For opcode 3D the first field holds the 3 and the second the D, where other opcodes
            // have one field of 8 bits.
            EXPECT_EQ(widths.mid(0, 2), (QList<int>{4, 4})) << text;
        } else {
            EXPECT_EQ(widths.first(), 8) << text;
        }
    }
    // Names the opcodes that are absent or doubled, which the line count of 256 alone would not
    // show.
    for (int op = 0; op < 256; ++op)
        EXPECT_EQ(seen[op], 1) << "opcode " << op;
}
