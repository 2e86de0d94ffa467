/*
 * Checks how a command line is cut into parameters and which types each piece qualifies for.
 * ParseParameters cuts the line and stores an analysis next to each text. AnalyseParameter sets a
 * flag and a value for each type that fits, so one text can be several types at once, and
 * MatchesType compares a declared type name with that record. Tables of texts cover the plain
 * cases. File names and memory units also depend on the disk and on a global table, so those tests
 * set up that state first.
 */
#include "core/MMemUnits.h"
#include "shell/MParameters.h"
#include "shell/MShellcommands.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace MCommands;

namespace {

struct SplitCase {
    const char *line;
    QStringList params;
};

// Blanks after a comma are dropped and blanks before it are kept: "100,  5" gives "5", but "100
// ,5" gives "100 " with its blank. A tab separates the command word from its parameters, yet it
// stays in the text when it follows a comma. A comma at the end opens one more, empty piece.
TEST(ParameterSplitTest, CutsAtCommasAndKeepsTabsAndTrailingBlanks) {
    const SplitCase cases[] = {
        {"_load", {}},
        {"_load   ", {}},
        {"_load\t", {}},
        {"_load a.hex", {"a.hex"}},
        {"_mov 100,  5", {"100", "5"}},
        {"_mov 100 ,5", {"100 ", "5"}},
        {"_x a,,b", {"a", "", "b"}},
        {"_x a,", {"a", ""}},
        {"_x ,", {"", ""}},
        {"_x\ta", {"a"}},
        {"_x a,\tb", {"a", "\tb"}},
        {"_x \t a b", {"a b"}},
        {"_x,a b", {"b"}},   // the command word ends at the blank, not at the comma
        {" _help", {"_help"}},
    };
    for (const SplitCase &c : cases) {
        const CommandParameters p = ParseParameters(QString::fromLatin1(c.line));
        QStringList got;
        // The table has a fixed size, so only the first ParamCount entries belong to this line.
        for (int i = 0; i < p.ParamCount; ++i)
            got << p.ParamText[size_t(i)];
        EXPECT_EQ(got, c.params) << '"' << c.line << '"';
        EXPECT_FALSE(p.TooMany) << c.line;
        // Text and analysis share their index, so callers may use either one for the same
        // parameter.
        for (int i = 0; i < p.ParamCount; ++i)
            EXPECT_EQ(p.ParamAnalysis[size_t(i)].Text, p.ParamText[size_t(i)]);
    }
}

TEST(ParameterSplitTest, MoreThanSixteenPiecesAreFlaggedAndKeptWithinTheTable) {
    // Fifteen commas make sixteen empty pieces, which just fills the table without setting the
    // flag.
    const CommandParameters sixteen = ParseParameters(QStringLiteral("_print ") + QString(15, QLatin1Char(',')));
    EXPECT_EQ(sixteen.ParamCount, 16);
    EXPECT_FALSE(sixteen.TooMany);
    const CommandParameters many = ParseParameters(QStringLiteral("_print 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"));
    EXPECT_EQ(many.ParamCount, 16);
    EXPECT_TRUE(many.TooMany);
    // The surplus pieces 17 and 18 are dropped and not joined to the last entry.
    EXPECT_EQ(many.ParamText[15], QStringLiteral("16"));
}

// One row per text: which types it qualifies for, with the stored values.
struct TypeCase {
    // The four columns are independent: "1" is decimal 1, hexadecimal 1 and ON all at once.
    const char *text;
    int decimal;   // -1: not decimal
    int hex;       // -1: not hexadecimal (the 16/8-bit flags follow the value)
    int onOff;     // -1: not ON or OFF
    int variable;  // -1: no variable
};

// ON and OFF follow the rounded decimal value: 0.4 and 0.5 both become 0 and count as OFF. An
// empty text is a valid hexadecimal 0. Hexadecimal ends at six digits and decimal at 2147483647. A
// variable takes the digits after the percent sign up to 99, so %7x is variable 7 and a lone % is
// variable 0.
TEST(ParameterTypeTest, EachTextQualifiesForItsTypes) {
    const TypeCase cases[] = {
        {"", -1, 0, -1, -1},
        {"12", 12, 0x12, -1, -1},
        {"0", 0, 0, 0, -1},
        {"1", 1, 1, 1, -1},
        {"7.5", 8, -1, -1, -1},     // halves to the even neighbour
        {"6.5", 6, -1, -1, -1},
        {"0.4", 0, -1, 0, -1},
        {"0.5", 0, -1, 0, -1},
        {"1.5", 2, -1, -1, -1},
        {".5", 0, -1, 0, -1},
        {"5.", 5, -1, -1, -1},
        {".", -1, -1, -1, -1},
        {"-1", -1, -1, -1, -1},
        {"+3", 3, -1, -1, -1},
        {"1E", -1, 0x1E, -1, -1},    // an upper-case E is never decimal
        {"1E2", -1, 0x1E2, -1, -1},
        {"1e2", -1, 0x1E2, -1, -1},  // no exponent form here either
        {"12345678901", -1, -1, -1, -1},
        {"2147483647", 2147483647, -1, -1, -1},
        {"2147483648", -1, -1, -1, -1},
        {"100 ", 100, -1, -1, -1},   // a trailing blank is no hexadecimal digit
        {"FFFFFF", -1, 0xFFFFFF, -1, -1},
        {"1000000", 1000000, -1, -1, -1},  // seven digits: too long for hexadecimal
        {"ffff", -1, 0xFFFF, -1, -1},
        {"on", -1, -1, 1, -1},
        {"Off", -1, -1, 0, -1},
        {"ONE", -1, -1, -1, -1},
        {"%", -1, -1, -1, 0},
        {"%7x", -1, -1, -1, 7},
        {"%99", -1, -1, -1, 99},
        {"%100", -1, -1, -1, -1},
        {"%12345678901", -1, -1, -1, -1},
        {"%-1", -1, -1, -1, -1},
        {"\t5", -1, -1, -1, -1},
    };
    for (const TypeCase &c : cases) {
        const ParamAnalysisRecord a = AnalyseParameter(QString::fromLatin1(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(a.IsString);
        EXPECT_EQ(a.IsDecimal, c.decimal >= 0);
        // The value is compared only where the flag is expected, since a record without the flag
        // makes no promise about it.
        if (c.decimal >= 0) {
            EXPECT_EQ(a.DecimalValue, c.decimal);
        }
        EXPECT_EQ(a.IsHex24, c.hex >= 0);
        // The narrower flags follow from the value: 1E2 fits 16 bits but not 8, while FFFFFF has
        // the 24-bit flag alone.
        EXPECT_EQ(a.IsHex16, c.hex >= 0 && c.hex < 0x10000);
        EXPECT_EQ(a.IsHex8, c.hex >= 0 && c.hex < 0x100);
        if (c.hex >= 0) {
            EXPECT_EQ(a.Hex24Value, c.hex);
        }
        EXPECT_EQ(a.IsOnOff, c.onOff >= 0);
        if (c.onOff >= 0) {
            EXPECT_EQ(a.OnOffValue, c.onOff);
        }
        EXPECT_EQ(a.IsVariable, c.variable >= 0);
        if (c.variable >= 0) {
            EXPECT_EQ(a.VariableIndex, c.variable);
        }
        EXPECT_FALSE(a.IsSfr);
        EXPECT_FALSE(a.IsMemDevice);
    }
}

TEST(ParameterTypeTest, DeclaredTypesMatchTheirFlagsWithoutRegardToCase) {
    using namespace MShellcommands::ParamType;
    const ParamAnalysisRecord hex = AnalyseParameter(QStringLiteral("1FF"));
    EXPECT_TRUE(MatchesType(hex, Hex24));
    EXPECT_TRUE(MatchesType(hex, Hex16));
    // 1FF is 511, one bit too wide for this type.
    EXPECT_FALSE(MatchesType(hex, Hex8));
    EXPECT_TRUE(MatchesType(hex, QStringLiteral("HEXADECIMAL VALUE (24 BIT)")));
    EXPECT_TRUE(MatchesType(hex, String));
    EXPECT_FALSE(MatchesType(hex, Decimal));
    EXPECT_FALSE(MatchesType(hex, Variable));
    EXPECT_FALSE(MatchesType(hex, Sfr));
    EXPECT_FALSE(MatchesType(hex, MemDevice));
    // An empty or unknown type name matches nothing, even though every text qualifies as a string.
    EXPECT_FALSE(MatchesType(hex, QString()));
    EXPECT_FALSE(MatchesType(hex, QStringLiteral("number")));
    EXPECT_TRUE(MatchesType(AnalyseParameter(QStringLiteral("off")), OnOff));
    EXPECT_TRUE(MatchesType(AnalyseParameter(QStringLiteral("%3")), Variable));
}

class FileNameTypeTest : public testing_support::TamrikTest {};

TEST_F(FileNameTypeTest, ANameWithoutDriveAlwaysPassesAndADriveNameOnlyWhenTheFileExists) {
    using MShellcommands::ParamType::FileName;
    WriteFile(QStringLiteral("here.hex"), ":00000001FF\n");
    const ParamAnalysisRecord here = AnalyseParameter(QStringLiteral("here.hex"));
    EXPECT_TRUE(here.IsFileName);
    EXPECT_EQ(here.FileName, QStringLiteral("here.hex"));
    EXPECT_TRUE(MatchesType(here, FileName));
    const ParamAnalysisRecord missing = AnalyseParameter(QStringLiteral("missing.hex"));
    EXPECT_FALSE(missing.IsFileName);
    // Here MatchesType is wider than the flag: IsFileName is false for the missing file, yet the
    // name is accepted because it has no drive.
    EXPECT_TRUE(MatchesType(missing, FileName));
    EXPECT_FALSE(MatchesType(AnalyseParameter(QStringLiteral("C:\\none.hex")), FileName));
    const QString absolute = QStringLiteral("C:") + ProgramDir() + QStringLiteral("/here.hex");
    // With a drive in front the file must exist. This one does, and C:\none.hex above does not.
    EXPECT_TRUE(MatchesType(AnalyseParameter(absolute), FileName));
}

} // namespace

TEST(ParameterTypeTest, AMemoryUnitNameIsAMemDevice) {
    MPreferences::MemUnits[0] = {};
    MPreferences::MemUnits[1] = {};
    MPreferences::MemUnits[1].Name = QStringLiteral("IFLASH");
    MPreferences::MemUnitCount = 2;
    const ParamAnalysisRecord a = AnalyseParameter(QStringLiteral("iflash"));
    // The count is set back before the checks, so that a failure cannot leave the units behind.
    // The record keeps what was found, and the last line shows that entries beyond the count are
    // ignored.
    MPreferences::MemUnitCount = 0;
    EXPECT_TRUE(a.IsMemDevice);
    EXPECT_EQ(a.MemUnitIndex, 1);
    EXPECT_TRUE(MatchesType(a, MShellcommands::ParamType::MemDevice));
    EXPECT_FALSE(AnalyseParameter(QStringLiteral("iflash")).IsMemDevice);
}
