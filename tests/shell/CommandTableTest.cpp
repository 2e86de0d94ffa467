/*
 * Checks the global command table that InitShellCommands builds: its rows and their order, codes,
 * groups, usage texts and parameter records, and how lookup and the adding functions treat bad or
 * surplus input. The expected names come from a separate list written out group by group, so a
 * change to the language has to be made there too. The table is shared state and some tests add to
 * it, so the fixture rebuilds it before each test. Most checks reach a row by name through the
 * fixture's lookup helper.
 */
#include "shell/MShellcommands.h"

#include <QSet>
#include <gtest/gtest.h>
#include <vector>

using namespace MShellcommands;

namespace {

class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override { InitShellCommands(); }
    // An unknown name is recorded as a failure, but row 0 is returned so that the index never goes
    // negative. The test then runs on, and later mismatches for that name concern the wrong row.
    // ASSERT_GE cannot be used here, because it needs a function returning void.
    const ShellCommandEntry &Entry(const char *name) {
        const int16_t i = FindCommand(QLatin1String(name));
        EXPECT_GE(i, 0) << name;
        return CommandTable[size_t(i < 0 ? 0 : i)];
    }
};

// The commands of the language, group by group, in table order.
const std::vector<std::vector<const char *>> LanguageCommands = {
    {"_help", "_test"},
    {"_load", "_save", "_binload", "_binsave", "_loadsre", "_savesre", "_setpath", "_savex"},
    {"_copy", "_cut", "_paste", "_fillmemory", "_clearmemory", "_randomfill"},
    {"_addselection", "_clearselections", "_showselections", "_moveselection", "_removeselection"},
    {"_connect", "_reconnect", "_disconnect"},
    {"_download", "_upload", "_compare", "_mov", "_movseq", "_r16", "_w16", "_d16", "_u16"},
    {"_srst", "_jmp", "_call"},
    {"_einit", "_movemonitor", "_setprotection", "_pllcon", "_rstcon"},
    {"_refreshsfr", "_addsfr", "_removesfr"},
    {"_send", "_sendfile", "_setp", "_setbaudrate", "_openport"},
    {"_logfile", "_setlogfile", "_writelogfile", "_print"},
    {"_delay", "_pause", "_message", "_cmessage", "_assign", "_executescript", "_quit", "_poll", "_input",
     "_delayms"},
    {"_iprogram", "_program", "_erase", "_status", "_protect", "_unprotect", "_lock", "_unlock", "_dumpmemecc",
     "_dumpmodify", "_downloadtoasb", "_loadasb_byte", "_loadasb_word"},
    {"_idreg", "_xorchecksum", "_addcchecksum", "_initialize"},
    {"_viewword", "_viewlong", "_viewbyte", "_viewassembler", "_viewsfrs", "_clearterminalwindow", "_viewascii"},
};

TEST_F(CommandTableTest, EveryCommandOfTheLanguageHasItsRowAndHandler) {
    QStringList expected;
    for (size_t g = 0; g < LanguageCommands.size(); ++g)
        for (const char *name : LanguageCommands[g]) {
            const ShellCommandEntry &e = Entry(name);
            // Groups count from 1 and list positions from 0: _load stands in the list at position
            // 1 and must be in group 2.
            EXPECT_EQ(e.Group, int32_t(g + 1)) << name;
            EXPECT_NE(e.Handler, nullptr) << name;
            expected << QLatin1String(name);
        }
    QStringList rows;
    for (int i = 0; i < CommandCount; ++i)
        rows << CommandTable[size_t(i)].Name;
    // The lookups above would not notice an extra, doubled or misplaced row; comparing the
    // complete lists does.
    EXPECT_EQ(rows, expected);
}

TEST_F(CommandTableTest, EveryAcceptedParameterHasItsRecord) {
    int parameters = 0;
    for (int i = 0; i < CommandCount; ++i) {
        const ShellCommandEntry &e = CommandTable[size_t(i)];
        parameters += e.ParamCount;
        // Every record the executor checks against exists.
        EXPECT_LE(e.MaxParams, e.ParamCount) << e.Name.toStdString();
        // Together with the check above this keeps MinParams <= MaxParams <= ParamCount, so a call
        // with the highest accepted number of parameters has a record for each.
        EXPECT_LE(e.MinParams, e.MaxParams) << e.Name.toStdString();
    }
    // The total over all rows catches a record that was lost or added without breaking the limits
    // above. Adding a parameter to a command means changing this number.
    EXPECT_EQ(parameters, 189);
    EXPECT_EQ(Entry("_writelogfile").ParamCount, 16);
    EXPECT_EQ(Entry("_message").ParamCount, 16);
    EXPECT_EQ(Entry("_movseq").ParamCount, 16);
    EXPECT_EQ(Entry("_call").ParamCount, 9);
}

// Codes are 16-bit numbers held as signed values, so those from 0x8000 up are negative: 0xC008
// becomes 49160 - 65536 = -16376, and -12286 is 0xD002.
TEST_F(CommandTableTest, CodesAreUniqueAndSignExtended) {
    QSet<int32_t> codes;
    for (int i = 0; i < CommandCount; ++i)
        codes.insert(CommandTable[size_t(i)].Code);
    // The set drops duplicates, so its size equals the row count only when no two commands share a
    // code.
    EXPECT_EQ(codes.size(), CommandCount);

    struct Case { const char *name; int32_t code; };
    const Case cases[] = {
        {"_help", 0x1001},        {"_download", 0x6001},  {"_d16", 0x6009},   {"_u16", 0x6008},
        {"_openport", 0x5004},    {"_print", 0xC008 - 0x10000}, {"_setbaudrate", 0xE005 - 0x10000},
        {"_program", -12286},     {"_einit", 0x8001 - 0x10000}, {"_viewascii", 0xF007 - 0x10000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Entry(c.name).Code, c.code) << c.name;
    // The numbering rule (group, then position within it) holds apart from the exceptions.
    EXPECT_EQ(Entry("_poll").Code, int16_t(0xC009));
    // Follows the rule: group 13 gives the D, and the thirteenth place in it gives 00D. _poll
    // above is an exception, being eighth in group 12 but numbered 9.
    EXPECT_EQ(Entry("_loadasb_word").Code, int16_t(0xD00D));
}

TEST_F(CommandTableTest, FindCommandIgnoresCaseButNothingElse) {
    struct Case { const char *name; bool found; };
    const Case cases[] = {
        {"_load", true}, {"_LOAD", true}, {"_Load", true},
        {"_load ", false}, {"", false}, {"_lo", false}, {"_saveindexed", false}, {"load", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindCommand(QLatin1String(c.name)) >= 0, c.found) << '"' << c.name << '"';
    // Whatever case was typed, the row found carries the table's own spelling.
    EXPECT_EQ(CommandTable[size_t(FindCommand(QStringLiteral("_LOAD")))].Name, QStringLiteral("_load"));
    // The name in a usage text plays no part in the lookup: _saveindexed stands in this one, but
    // only _savex is found.
    EXPECT_TRUE(Entry("_savex").Usage.startsWith(QStringLiteral("_saveindexed ")));
}

// GroupHeading is indexed by the group number itself, so the first heading is at 1.
TEST_F(CommandTableTest, GroupsHeadingsAndDocumentedFlag) {
    EXPECT_EQ(GroupHeading[1], QStringLiteral("HELP FUNCTIONS"));
    EXPECT_EQ(GroupHeading[10], QStringLiteral("TERMINAL / COMM FUNCTIONS"));
    EXPECT_EQ(GroupHeading[14], QStringLiteral("NOT DOCUMENTED FUNCTIONS"));
    QStringList undocumented;
    for (int i = 0; i < CommandCount; ++i)
        if (!CommandTable[size_t(i)].Documented)
            undocumented << CommandTable[size_t(i)].Name;
    EXPECT_EQ(undocumented, (QStringList{"_idreg", "_xorchecksum", "_addcchecksum", "_initialize"}));
    EXPECT_EQ(Entry("_openport").Group, 10);
    EXPECT_EQ(Entry("_print").Group, 11);
}

TEST_F(CommandTableTest, ParameterRecordsKeepTypeAndAlternative) {
    const ShellCommandEntry &mov = Entry("_mov");
    EXPECT_EQ(mov.Parameters[0].Type, ParamType::Hex24);
    EXPECT_EQ(mov.Parameters[0].AltType, ParamType::Sfr);
    // An empty AltType means that only the main type is accepted, here for the value of _mov; its
    // address may be a number or an SFR.
    EXPECT_EQ(mov.Parameters[1].AltType, QString());
    const ShellCommandEntry &call = Entry("_call");
    EXPECT_EQ(call.Parameters[8].Name, QStringLiteral("<R15>"));
    // The last of 16 records, index 15, belongs to entry 8, as each entry takes two parameters.
    EXPECT_EQ(Entry("_movseq").Parameters[15].Description, QStringLiteral("data word of sequence entry no 8"));
}

// Neither call may change the table: the first names no command, and _print already holds its 16
// records.
TEST_F(CommandTableTest, AddParameterRefusesUnknownNamesAndAFullEntry) {
    AddParameter(QStringLiteral("_nosuch"), "x", ParamType::String, QString(), "x");
    AddParameter(QStringLiteral("_print"), "x", ParamType::String, QString(), "x");
    EXPECT_EQ(Entry("_print").ParamCount, 16);
    const int16_t built = CommandCount;
    InitShellCommands();   // a second start builds the same table, not a longer one
    EXPECT_EQ(CommandCount, built);
}

TEST_F(CommandTableTest, AFullTableAndARowWithoutHandlerTakeNothing) {
    const CommandHandler handler = [](MCommands::Shell::CommandCall &) {};
    // A row without a handler is refused outright, so the name cannot be found afterwards.
    AddCommand(1, QStringLiteral("_nohandler"), 0x1F00, 0, 0, true, "d", "u", nullptr);
    EXPECT_EQ(FindCommand(QStringLiteral("_nohandler")), -1);
    // The start value is read once, so the rows added do not shorten the loop. It fills the free
    // places and then tries three more, which must leave the count at MaxCommands.
    for (int i = CommandCount; i < MaxCommands + 3; ++i)
        AddCommand(1, QStringLiteral("_x%1").arg(i), 0x1F00 + i, 0, 0, true, "d", "u", handler);
    EXPECT_EQ(CommandCount, MaxCommands);
    EXPECT_EQ(CommandTable[MaxCommands - 1].Handler, handler);
}

} // namespace

namespace {
// Blanks inside and in front of these texts are part of the data. The executor prints usage texts
// as they stand, so trimming them would change its messages.
TEST_F(CommandTableTest, UsageTextsKeepTheirBlanks) {
    EXPECT_EQ(Entry("_jmp").Usage, QStringLiteral("_jmp  <start address>"));
    EXPECT_EQ(Entry("_message").Usage, QStringLiteral(" _message <string>|<SFR>|<variable>[,....]"));
    EXPECT_EQ(Entry("_paste").Parameters[0].Name, QStringLiteral(" <start address>"));
}
} // namespace
