// The dialogs' logic without a window: the select-range boxes and OK, the
// word/long view's lines and copy, the print lines per style and their
// pages, the frontend settings with preview, rounding and scaling, the
// about box's version.
#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "core/MSfrDefs.h"
#include "tests/support/SimProcess.h"
#include "ui/FAbout.h"
#include "ui/FFrontendSettings.h"
#include "ui/FPrint.h"
#include "ui/FSelectRange.h"
#include "ui/FView.h"
#include "ui/MScaleForms.h"

namespace {

// Stores the bytes at consecutive addresses and gives each the same defined flag. fromHex skips
// the blanks between the pairs, so "11 22 33" at 0x200 fills 0x200 to 0x202 and leaves 0x203
// alone.
void Put(int32_t address, const QByteArray &hex, bool defined = true) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        MMemory::PutByte(address + int32_t(k), uint8_t(bytes[k]));
        MMemory::SetDefined(address + int32_t(k), defined);
    }
}

using Ranges = std::vector<std::pair<int32_t, int32_t>>;
// Copies the first SelectionCount entries of the two parallel arrays into pairs, so a test can
// compare the whole list at once. Both ends of a pair belong to the range.
Ranges Selected() {
    Ranges r;
    for (int i = 0; i < MSelections::SelectionList.SelectionCount; ++i)
        r.emplace_back(MSelections::SelectionList.SelectionStart[size_t(i)],
                       MSelections::SelectionList.SelectionEnd[size_t(i)]);
    return r;
}

// ---- Select range ------------------------------------------------------------

class SelectRangeDialog : public testing_support::TamrikTest {
protected:
    // The dialog comes from instance() and keeps its boxes from one test to the next, so
    // initialize() must run before each of them. Visible is set by hand so that a test can see OK
    // hide the dialog.
    void SetUp() override {
        TamrikTest::SetUp();
        m.initialize();
        m.Visible = true;
    }
    FSelectRange &m = FSelectRange::instance();
};

TEST_F(SelectRangeDialog, StartsWithZeroAndTheFourteenBlockSizes) {
    EXPECT_EQ(m.TStartAddress, "000000");
    EXPECT_EQ(m.TEndAddress, "");
    // Powers of two from 16 to 1048576, with 32, 64 and 128 left out. The tests look a size up by
    // its text, since IBlocks_Click takes the position in this list.
    EXPECT_EQ(m.IBlocks, (QStringList{"16", "256", "512", "1024", "2048", "4096", "8192", "16384", "32768", "65536",
                                      "131072", "262144", "524288", "1048576"}));
}

TEST_F(SelectRangeDialog, AddressBoxesTakeSixHexDigitsOrResetWithAMessage) {
    struct Case {
        const char *typed, *after;
        bool refused;
    };
    // "1234567" has only hex digits but one too many, while "12G" is short enough but holds a G.
    // An empty box is accepted while typing and is only filled when the box is left.
    const Case cases[] = {{"1f", "1f", false},     {"", "", false},          {"FFFFFF", "FFFFFF", false},
                          {"1234567", "000000", true}, {"12G", "000000", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorded messages pile up, so they are dropped before each case; otherwise an
        // accepted text would still show the refusal of the case before it.
        dialogs.shown.clear();
        m.TEndAddress = QLatin1String(c.typed);
        m.TEndAddress_Change();
        EXPECT_EQ(m.TEndAddress, QLatin1String(c.after));
        EXPECT_EQ(dialogs.shown, c.refused ? QStringList{"No 6-digit hexadecimal number!"} : QStringList{});
        if (c.refused) {
            // The selection spans all six characters of the reset "000000", so the next key typed
            // replaces the whole text.
            EXPECT_EQ(m.EndSelection.length, 6);
        }
    }
    // Leaving a box pads the text with zeros on the left to six digits and turns it to upper case,
    // so "1f" becomes "00001F". An empty box becomes "000000".
    m.TStartAddress = QStringLiteral("1f");
    m.TStartaddress_LostFocus();
    EXPECT_EQ(m.TStartAddress, "00001F");
    m.TEndAddress.clear();
    m.TEndAddress_LostFocus();
    EXPECT_EQ(m.TEndAddress, "000000");
}

TEST_F(SelectRangeDialog, ABlockSizeSetsTheEndOrIsRefusedPastTheAddressSpace) {
    // The end is inclusive: 0x00F000 + 4096 - 1 gives 0x00FFFF.
    m.TStartAddress = QStringLiteral("00F000");
    m.IBlocks_Click(int(m.IBlocks.indexOf("4096")));
    EXPECT_EQ(m.TEndAddress, "00FFFF");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // 0xF80000 + 0x100000 - 1 is 0x107FFFF, which needs seven digits. The end box is therefore
    // reset and the usual message shown, as if the number had been typed.
    m.TStartAddress = QStringLiteral("F80000");
    m.IBlocks_Click(int(m.IBlocks.indexOf("1048576")));
    EXPECT_EQ(m.TEndAddress, "000000");
    EXPECT_EQ(dialogs.shown, QStringList{"No 6-digit hexadecimal number!"});
}

TEST_F(SelectRangeDialog, OkAddsTheRangeInOrderAndHides) {
    struct Case {
        const char *start, *end;
        std::pair<int32_t, int32_t> range;
    };
    // The second case has its ends typed in reverse and is stored in rising order. In the third
    // the empty end counts as 0, so 0x10 and 0 become the range 0 to 0x10.
    const Case cases[] = {{"001000", "0010FF", {0x1000, 0x10FF}},
                          {"0020FF", "002000", {0x2000, 0x20FF}},
                          {"000010", "", {0, 0x10}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        // Without this the ranges of earlier cases would stay in the list, and Selected() would
        // return more than the one pair expected.
        MSelections::ClearSelections();
        view.calls.clear();
        // OK of the previous case has hidden the dialog, so it has to be shown again for the check
        // below to mean anything.
        m.Visible = true;
        m.TStartAddress = QLatin1String(c.start);
        m.TEndAddress = QLatin1String(c.end);
        m.BOk_Click();
        EXPECT_EQ(Selected(), Ranges{c.range});
        EXPECT_FALSE(m.Visible);
        // The view jumps to the 16-byte row of the lower end, not of the end typed first: for
        // 0x2000 that is 512. The redraw comes last, after the jump.
        EXPECT_TRUE(view.calls.contains(QStringLiteral("GotoPage %1").arg(c.range.first / 16)));
        EXPECT_EQ(view.calls.last(), "RefreshMemory");
    }
}

TEST_F(SelectRangeDialog, AFullListRefusesARangeItCannotMergeWithAMessage) {
    // Each range covers two addresses and leaves two free, as in 0 to 1 and 4 to 5, so no two of
    // them touch or merge and the list really reaches MaxRanges.
    for (int32_t i = 0; i < MSelections::MaxRanges; ++i)
        MSelections::AddSelection(i * 4, i * 4 + 1);
    m.TStartAddress = QStringLiteral("F00000");
    m.TEndAddress = QStringLiteral("F00010");
    m.BOk_Click();
    EXPECT_EQ(dialogs.shown, QStringList{"Selection list full - range not added"});
    // A refused range leaves the dialog open, so the entry can be corrected.
    EXPECT_TRUE(m.Visible);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, MSelections::MaxRanges);
    // One that merges is still taken.
    m.TStartAddress = QStringLiteral("000002");
    m.TEndAddress = QStringLiteral("000003");
    m.BOk_Click();
    EXPECT_FALSE(m.Visible);
    // 2 to 3 fills the gap between 0 to 1 and 4 to 5. Ranges that merely adjoin are joined, so the
    // first entry now runs from 0 to 5.
    EXPECT_EQ(Selected().front(), (std::pair<int32_t, int32_t>{0, 5}));
}

// ---- Word/long view ------------------------------------------------------------

class WordLongView : public testing_support::TamrikTest {};

// Values are put together with the low byte first, so 01 02 reads as 0201. A value with even one
// undefined byte is dotted as a whole: 0x202 holds 33, but 0x203 has no value. The first range
// ends at 0x102, yet the word there is listed complete with the byte at 0x103.
TEST_F(WordLongView, ListsWordsOrLongsPerRangeWithUndefinedValuesDotted) {
    Put(0x100, "01 02 03 04");
    Put(0x200, "11 22 33");
    MSelections::AddSelection(0x100, 0x102);
    MSelections::AddSelection(0x200, 0x207);
    // A line of stars closes each range, the last one included.
    const QString stars(37, QLatin1Char('*'));
    FView &v = FView::instance();
    v.setmode(0);
    EXPECT_EQ(v.Caption, "View Word");
    EXPECT_EQ(v.IView, (QStringList{"000100: 0201", "000102: 0403", stars, "000200: 2211", "000202: ....",
                                    "000204: ....", "000206: ....", stars}));
    // Setting the mode builds the list anew from the current selection. The long at 0x200 is
    // dotted although three of its four bytes are defined.
    v.setmode(1);
    EXPECT_EQ(v.Caption, "View Long");
    EXPECT_EQ(v.IView, (QStringList{"000100: 04030201", stars, "000200: ........", "000204: ........", stars}));
}

TEST_F(WordLongView, IsASnapshotAndCopiesTheSelectedLines) {
    Put(0x100, "01 02 03 04");
    MSelections::AddSelection(0x100, 0x103);
    FView &v = FView::instance();
    v.setmode(0);
    // The lines were built by setmode, so dropping the selection afterwards must not change them:
    // two words and the line of stars remain.
    MSelections::ClearSelections();
    EXPECT_EQ(v.IView.size(), 3);
    v.IView_Copy2Clipboard({2, 0});
    EXPECT_EQ(platform::clipboard().GetText(), QStringLiteral("000100: 0201\r\n") + QString(37, QLatin1Char('*')) +
                                                   QStringLiteral("\r\n"));
}

// ---- Print lines ---------------------------------------------------------------

class PrintLines : public testing_support::TamrikTest {
protected:
    // Puts "<b>" in front of emphasised lines, so that text and emphasis can be compared in a
    // single list.
    static QStringList Texts(FPrint::Style style) {
        QStringList out;
        for (const platform::PrintLine &l : FPrint::PrintLines(style))
            out << (l.emphasis ? QStringLiteral("<b>") : QString()) + l.text;
        return out;
    }
    const QString stars = QString(67, QLatin1Char('*'));
};

TEST_F(PrintLines, HexadecimalLinesOfSixteenBytesFromTheRangeStart) {
    // The byte at 0x1003 has no value and prints as 00.
    Put(0x1001, "00 01");
    // These bytes run from 0x1004 to 0x1015, one past the end of the selection, so the final 14
    // must not be printed.
    Put(0x1004, "03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14");
    MSelections::AddSelection(0x1001, 0x1014);
    // Rows count from the start of the range and not from a multiple of 16, so the second begins
    // at 0x1011. The 20 bytes selected give one row of sixteen and one of four, and the column
    // heads are offsets into the row.
    EXPECT_EQ(Texts(FPrint::Style::Hex),
              (QStringList{"", "", "<b>               00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
                           "      001001 : 00 01 00 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ",
                           "      001011 : 10 11 12 13 ", "", stars, ""}));
}

TEST_F(PrintLines, TextLinesOfEightyCharacters) {
    QByteArray text(200, 'x');
    // A line feed inside the data must print as a dot and not break the line.
    text[5] = '\n';
    for (int k = 0; k < 200; ++k)
        MMemory::PutByte(0x2000 + k, uint8_t(text[k]));
    // 0x20C7 is 0x2000 + 199, so 200 characters are selected and split into lines of 80, 80 and
    // 40.
    MSelections::AddSelection(0x2000, 0x20C7);
    const QStringList lines = Texts(FPrint::Style::Text);
    // Two lines come before the text, three hold it and three follow it. This is asserted because
    // the indexes below depend on it.
    ASSERT_EQ(lines.size(), 1 + 1 + 3 + 3);
    EXPECT_EQ(lines[2], QString(5, 'x') + '.' + QString(74, 'x'));
    EXPECT_EQ(lines[3].size(), 80);
    EXPECT_EQ(lines[4], QString(40, 'x'));
    EXPECT_EQ(lines.mid(5), (QStringList{"", stars, ""}));
}

TEST_F(PrintLines, AssemblerStartsAtTheEvenAddressAndEndsTheRangeAtIllegalCode) {
    // The instruction and SFR tables are read from files in the program directory, so the test
    // stops here if they could not be put there.
    ASSERT_NO_FATAL_FAILURE(testing_support::CopyDefaults(ProgramDir()));
    MPreferences::ReadInstructionTable();
    MPreferences::ReadSfrDefinitions(QStringLiteral("SFRDEF\\KARDUEX.SFR"));
    Put(0x3000, "E6 F0 34 12 CC 00 F8 00 CC 00");
    // The range begins at the odd address 0x3001, inside the first instruction; decoding steps
    // back to 0x3000. MOV takes four bytes and NOP two, which leads to F8 at 0x3006. That is
    // illegal and ends the range, so the NOP at 0x3008 is not listed.
    MSelections::AddSelection(0x3001, 0x3009);
    EXPECT_EQ(Texts(FPrint::Style::Assembler),
              (QStringList{"", "", "      003000 : MOV     R0,#1234h", "      003004 : NOP     ",
                           "      003006 : Illegal Instruction", "", stars, ""}));
}

TEST_F(PrintLines, AnOpcodeOfTableLengthZeroStillMovesOn) {
    ASSERT_NO_FATAL_FAILURE(testing_support::CopyDefaults(ProgramDir()));
    MPreferences::ReadInstructionTable();
    Put(0x3000, "CC 00 CC 00");
    // The table is shared by the whole program, so the length is kept here and put back right
    // after the listing, before anything is checked.
    const int32_t saved = MPreferences::InstructionTable[0xCC].Length;
    MPreferences::InstructionTable[0xCC].Length = 0;
    MSelections::AddSelection(0x3000, 0x3003);
    const QStringList lines = Texts(FPrint::Style::Assembler);
    MPreferences::InstructionTable[0xCC].Length = saved;
    // With a length of 0 taken literally the address would stay at 0x3000 for ever. The second
    // line at 0x3002 shows that the listing advances by two bytes instead.
    EXPECT_EQ(lines.mid(2, 2), (QStringList{"      003000 : NOP     ", "      003002 : NOP     "}));
}

TEST_F(PrintLines, AnEmptySelectionPrintsTheFirstEmptyLineOnly) {
    // The second leading line, the stars and the closing blank line appear only when there is a
    // range to print.
    EXPECT_EQ(Texts(FPrint::Style::Text), QStringList{""});
}

TEST(Paginate, BreaksPagesWhenFullAndContinuesLongLines) {
    std::vector<platform::PrintLine> lines;
    for (int k = 0; k < 5; ++k)
        lines.push_back({QString::number(k)});
    lines.push_back({QStringLiteral("abcdefg"), true});
    // Three lines fit on a page and three characters on a line. The seven letters are cut into
    // abc, def and g. The pieces may fall on different pages, and each keeps the emphasis of its
    // line.
    const std::vector<platform::PrintPage> pages = platform::Paginate(lines, 3, 3);
    QStringList shown;
    for (const platform::PrintPage &page : pages) {
        QStringList texts;
        for (const platform::PrintLine &l : page)
            texts << (l.emphasis ? "<b>" : "") + l.text;
        shown << texts.join('|');
    }
    EXPECT_EQ(shown, (QStringList{"0|1|2", "3|4|<b>abc", "<b>def|<b>g"}));
    // An empty list still yields one page, so a caller always has a first page to work with.
    EXPECT_EQ(platform::Paginate({}, 10, 10).size(), 1u);
}

TEST_F(PrintLines, WithoutPrintersThePdfEntryIsOfferedAndAsksForTheFile) {
    FPrint &p = FPrint::instance();
    p.Form_Load();
    EXPECT_EQ(p.DPrinterlist, QStringList{FPrint::PdfEntry()});
    EXPECT_TRUE(p.PrintOn.isEmpty());
    // Cancel of the file name prints nothing and keeps the dialog.
    dialogs.inputAnswers.push_back(QString());
    // The test calls the OK handler without opening the dialog, so it marks it visible itself;
    // otherwise staying open and closing would look the same.
    p.Visible = true;
    p.BOk_Click();
    EXPECT_TRUE(p.Visible);
    // The prompt for the file name is recorded along with the messages, which proves that the
    // question was asked.
    EXPECT_EQ(dialogs.shown, QStringList{"PDF file:"});
    // The batch service cannot print: the failure is reported.
    dialogs.inputAnswers.push_back(QStringLiteral("out.pdf"));
    // Once a file name is given the dialog closes even though printing fails; the error goes to
    // the terminal and not to a message box.
    p.BOk_Click();
    EXPECT_FALSE(p.Visible);
    EXPECT_TRUE(Terminal().startsWith("*ERROR: Printing failed: ")) << Terminal().toStdString();
}

// ---- Frontend settings and about ---------------------------------------------------

class FrontendSettings : public testing_support::TamrikTest {
protected:
    // One dialog object serves all these tests, so each calls get_preferences() first to replace
    // what an earlier test left in the controls.
    FFrontendSettings &f = FFrontendSettings::instance();
};

TEST_F(FrontendSettings, FillsTheControlsFromTheSettings) {
    MPreferences::ColorFgInvalid = 0xFF;
    MPreferences::LogFile = 2;   // a hand-edited file: the log is off
    f.get_preferences();
    // Colours are shown as six hex digits with leading zeros, so 0xFF becomes "0000FF", while the
    // preview keeps the plain number.
    EXPECT_EQ(f.ColorText, (std::array<QString, 5>{"DDDDDD", "FFFFFF", "000000", "0000FF", "007777"}));
    EXPECT_EQ(f.Preview[FFrontendSettings::FGInvalid], 0xFF);
    EXPECT_TRUE(f.ORefreshsfr);
    EXPECT_FALSE(f.OLog);
    EXPECT_EQ(f.TBlankchar, ".");
    EXPECT_EQ(f.TScaleFactor, "100");
}

TEST_F(FrontendSettings, APreviewFollowsTypingAndCancelStoresNothing) {
    f.get_preferences();
    f.ColorText[FFrontendSettings::FGValid] = QStringLiteral("00ff00");
    f.Color_Change(FFrontendSettings::FGValid);
    EXPECT_EQ(f.Preview[FFrontendSettings::FGValid], 0x00FF00);
    f.ColorText[FFrontendSettings::FGValid] = QStringLiteral("00fg");
    f.Color_Change(FFrontendSettings::FGValid);
    // Text that is not a hex number gives -1, which no six-digit colour can equal. Typing raises
    // no message; a refusal waits for OK.
    EXPECT_EQ(f.Preview[FFrontendSettings::FGValid], -1);
    f.BCancel_Click();
    EXPECT_EQ(MPreferences::ColorFgValid, 0);
}

TEST_F(FrontendSettings, OkStoresEveryControlAndRedraws) {
    f.get_preferences();
    f.Visible = true;
    f.ColorText[FFrontendSettings::BGMarked] = QStringLiteral("123456");
    f.OLog = true;
    f.ORefreshsfr = false;
    // The blank character may be longer than one character, and both are stored.
    f.TBlankchar = QStringLiteral("##");
    f.BOk_Click();
    EXPECT_FALSE(f.Visible);
    EXPECT_EQ(MPreferences::ColorBgMarked, 0x123456);
    EXPECT_EQ(MPreferences::LogFile, 1);
    EXPECT_EQ(MPreferences::RefreshSfr, 0);
    EXPECT_EQ(MPreferences::BlankChar, "##");
    // The view is redrawn exactly once, however many settings have changed.
    EXPECT_EQ(view.calls, QStringList{"RefreshMemory"});
}

TEST_F(FrontendSettings, FieldsTheSettingsCannotTakeAreRefusedAndNothingStored) {
    struct Case {
        const char *name;
        std::function<void(FFrontendSettings &)> edit;
    };
    // Every edit spoils one field and leaves the rest valid. A blank character is refused if it
    // contains a hex digit, even next to another character as in "-0".
    const Case cases[] = {
        {"colour not hexadecimal", [](FFrontendSettings &d) { d.ColorText[0] = QStringLiteral("12345G"); }},
        {"colour empty", [](FFrontendSettings &d) { d.ColorText[4] = QString(); }},
        {"blank char empty", [](FFrontendSettings &d) { d.TBlankchar.clear(); }},
        {"blank char a hex digit", [](FFrontendSettings &d) { d.TBlankchar = QStringLiteral("a"); }},
        {"blank char with a digit", [](FFrontendSettings &d) { d.TBlankchar = QStringLiteral("-0"); }},
        {"scale factor 0", [](FFrontendSettings &d) { d.TScaleFactor = QStringLiteral("0"); }},
        {"scale factor no number", [](FFrontendSettings &d) { d.TScaleFactor = QStringLiteral("big"); }},
        {"scale factor too large", [](FFrontendSettings &d) { d.TScaleFactor = QStringLiteral("1000"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        // Reloading restores the field spoilt by the previous case, so the single message counted
        // below belongs to this case alone.
        f.get_preferences();
        // A valid change made beside the bad field. LogFile must still be 0 afterwards, which
        // shows that all fields are checked before the first one is stored.
        f.OLog = true;
        f.Visible = true;
        c.edit(f);
        f.BOk_Click();
        EXPECT_TRUE(f.Visible);
        EXPECT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(MPreferences::LogFile, 0);
        EXPECT_EQ(MPreferences::BlankChar, ".");
        EXPECT_EQ(MPreferences::ScaleFactor, 100);
        EXPECT_EQ(MPreferences::ColorBgMarked, 0xDDDDDD);
    }
}

TEST_F(FrontendSettings, TheScaleFactorRoundsHalvesToEvenAndRescalesByTheRatio) {
    struct Case {
        const char *text;
        int16_t factor;
    };
    // 124.5 and 125.5 lie halfway between two whole numbers, and both go to the even one: 124 and
    // 126. A leading blank and a trailing percent sign are tolerated, and 99.49 rounds down as
    // usual.
    const Case cases[] = {{"124.5", 124}, {"125.5", 126}, {" 150%", 150}, {"99.49", 99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        MPreferences::ScaleFactor = 100;
        f.get_preferences();
        f.TScaleFactor = QLatin1String(c.text);
        // The applied scale is a running total that outlasts a case, so the test compares it with
        // its value before the change and not with a fixed number.
        const double before = MScaleForms::AppliedScaleX();
        ASSERT_TRUE(f.set_preferences());
        EXPECT_EQ(MPreferences::ScaleFactor, c.factor);
        // Only the ratio of new to old factor is applied: from 100 to 150 the total is multiplied
        // by 1.5, and on the way back by 100/150.
        EXPECT_DOUBLE_EQ(MScaleForms::AppliedScaleX() / before, c.factor / 100.0);
        // And back: the total returns to what it was.
        f.get_preferences();
        f.TScaleFactor = QStringLiteral("100");
        ASSERT_TRUE(f.set_preferences());
        // Multiplying by a ratio and then by its inverse can leave a tiny rounding error in a
        // double, hence the tolerance.
        EXPECT_NEAR(MScaleForms::AppliedScaleX(), before, 1e-12);
    }
    // Unchanged: nothing is rescaled.
    f.get_preferences();
    const double before = MScaleForms::AppliedScaleX();
    ASSERT_TRUE(f.set_preferences());
    // Compared exactly, since an unchanged factor must not touch the total at all.
    EXPECT_EQ(MScaleForms::AppliedScaleX(), before);
}

TEST(About, TheVersionLabelHasABlankBeforeEachNumber) {
    FAbout::instance().Form_Load();
    // The blank also stands before the first number, so a version 1.2.3 would read " 1. 2. 3".
    EXPECT_EQ(FAbout::instance().LVersion, QStringLiteral(" %1. %2. %3")
                                               .arg(TAMRIK_VERSION_MAJOR)
                                               .arg(TAMRIK_VERSION_MINOR)
                                               .arg(TAMRIK_VERSION_PATCH));
}

} // namespace
