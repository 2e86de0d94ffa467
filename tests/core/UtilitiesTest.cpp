/*
 * Pins down the text, number and file helpers of MMisc, mostly by tables of input and expected
 * result. The first tests are pure string work, apart from the command line, which is stored by
 * one call and read by others. The FileUtilities tests work in the fixture's program folder:
 * stored names with "\" go through AppPath and NativePath before a file is reached, and answers to
 * the overwrite question are queued beforehand.
 */
#include "core/MMisc.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace MMisc;

TEST(Utilities, HexToLong) {
    // An empty text counts as 0, and FFFFFF is the largest value taken; 1000000 is one more and
    // fails. As -1 lies outside that range, it can serve as the error result.
    const std::vector<std::pair<QString, int32_t>> cases = {
        {"", 0}, {"FC80", 64640}, {"fc80", 64640}, {"FFFFFF", 16777215}, {"1000000", -1},
        {"0x12", -1}, {" 12", -1}, {"-1", -1}, {"12G", -1}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(HexToLong(text), value) << text.toStdString();
}

TEST(Utilities, HexPadAndBinToLong) {
    EXPECT_EQ(HexPad(255, 2), "FF");
    EXPECT_EQ(HexPad(10, 4), "000A");
    // The width is a minimum: longer numbers are not cut, and -1 comes out as the eight digits of
    // its 32-bit pattern.
    EXPECT_EQ(HexPad(0x12345, 2), "12345");
    EXPECT_EQ(HexPad(-1, 6), "FFFFFFFF");
    EXPECT_EQ(HexPad(0, 0), "0");
    EXPECT_EQ(BinToLong("0101"), 5);
    // A character other than 0 or 1 holds its place as a zero, so "1x1" reads as 101, which is 5.
    EXPECT_EQ(BinToLong("1x1"), 5);
    EXPECT_EQ(BinToLong(""), 0);
}

TEST(Utilities, Scanning) {
    EXPECT_EQ(WordEnd("abc def", false), 3);
    EXPECT_EQ(WordEnd("abc def", true), 4);
    // With true the result is one past the word even where the text ends there; an empty text
    // still gives 1.
    EXPECT_EQ(WordEnd("abc", true), 4);
    EXPECT_EQ(WordEnd("", false), 1);
    // Positions count from 1, which leaves 0 free for "not found".
    EXPECT_EQ(LastIndexOf("a\\b\\c", "\\"), 4);
    EXPECT_EQ(LastIndexOf("abc", "\\"), 0);
    EXPECT_EQ(Unquote("\"C:\\x y\\a.hex\""), "C:\\x y\\a.hex");
    EXPECT_EQ(Unquote("plain"), "plain");
    // A quote inside a name is kept, and what QuoteIfBlank writes comes back.
    for (const char *name : {"C:\\a\\x.\"hex\"", "\"x\"", "a b", "\"", "a\"b c"}) {
        // Only a name that starts with a quote and is longer than one character loses its outer
        // pair: "x" in quotes becomes x, while a single quote stays.
        EXPECT_EQ(Unquote(QLatin1String(name)), name[0] == '"' && std::strlen(name) > 1 ? QString::fromLatin1(name + 1).chopped(1) : QString::fromLatin1(name)) << name;
        // For the round trip QuoteIfBlank must wrap a name already in quotes once more, blank or
        // not; otherwise Unquote would take the name's own quotes.
        EXPECT_EQ(Unquote(QuoteIfBlank(QLatin1String(name))), QLatin1String(name)) << name;
    }
    // With true, blanks between quotes are kept; with false they go too.
    EXPECT_EQ(RemoveBlanks("a b\"c d\"e", true), "ab\"c d\"e");
    EXPECT_EQ(RemoveBlanks("a b \"c d\" e", false), "ab\"cd\"e");
    EXPECT_EQ(QuoteIfBlank("a b"), "\"a b\"");
    EXPECT_EQ(FileNameOnly("SFRDEF\\KARDU.SFR"), "KARDU.SFR");
    EXPECT_EQ(FileNameOnly("/home/dev/scripts/run all.scm"), "run all.scm");
    // Both separators count, and the later one decides: here the "\" after the "/".
    EXPECT_EQ(FileNameOnly("C:\\a/b\\c.scm"), "c.scm");
    EXPECT_EQ(FileNameOnly("plain.scm"), "plain.scm");
}

TEST(Utilities, NormalizeLine) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"  _fill  1000 ,\t2000  ", "_fill 1000,2000"},
        {"a   b", "a b"},
        {"    ", ""},
        {",a", ",a"},
        {"x , y", "x,y"}};
    for (auto [in, out] : cases) {
        QString line = in;
        // The function changes its argument as well as returning the result, so both are compared.
        // Blanks around a comma vanish, other runs shrink to one, and a tab counts as a blank.
        EXPECT_EQ(NormalizeLine(line), out) << in.toStdString();
        EXPECT_EQ(line, out);
    }
}

TEST(Utilities, CommandLineWords) {
    SetCommandLine("a.scm  b.scm");
    EXPECT_EQ(CommandArgCount(), 2);
    EXPECT_EQ(CommandArg(1), "a.scm");
    EXPECT_EQ(CommandArg(2), "b.scm");
    EXPECT_EQ(CommandArg(3), "");
    // The stored command line outlasts the test, so this also leaves it empty for the next one.
    SetCommandLine("");
    EXPECT_EQ(CommandArgCount(), 0);
}

class FileUtilities : public testing_support::TamrikTest {};

TEST_F(FileUtilities, AppPathKeepsAbsoluteNames) {
    EXPECT_EQ(AppPath("kernel.dat"), ProgramDir() + "\\kernel.dat");
    EXPECT_EQ(AppPath("CMDDEF\\command.cmd"), ProgramDir() + "\\CMDDEF\\command.cmd");
    EXPECT_EQ(AppPath("C:\\x.hex"), "C:\\x.hex");
    EXPECT_EQ(AppPath("\\\\server\\x.hex"), "\\\\server\\x.hex");
    // AppPath only joins and keeps "\"; turning the separators into "/" is left to NativePath.
    EXPECT_EQ(NativePath(AppPath("CMDDEF\\command.cmd")), ProgramDir() + "/CMDDEF/command.cmd");
}

TEST_F(FileUtilities, FileExistsAsksOnlyForAnExistingFile) {
    EXPECT_FALSE(FileExists("missing.txt", true));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    WriteFile("there.txt", "x");
    EXPECT_TRUE(FileExists("there.txt", false));
    // Yes to overwriting makes FileExists return false, so the caller may go on as if the name
    // were free; No returns true.
    dialogs.msgAnswers.push_back(platform::MsgResult::Yes);
    EXPECT_FALSE(FileExists("there.txt", true));
    dialogs.msgAnswers.push_back(platform::MsgResult::No);
    EXPECT_TRUE(FileExists("there.txt", true));
    // Two questions for five calls so far: neither the missing file nor the call with false asked.
    EXPECT_EQ(dialogs.shown, QStringList({"File allready exists ! Overwrite ?", "File allready exists ! Overwrite ?"}));
    EXPECT_EQ(FileSize("there.txt"), 1);
    EXPECT_EQ(FileSize("missing.txt"), -1);
    DeleteFile("there.txt");
    EXPECT_FALSE(FileExists("there.txt", false));
}

TEST_F(FileUtilities, AtomicWriteReplacesAndReadsBothLineEnds) {
    ASSERT_TRUE(WriteFileAtomic(AppPath("a.txt"), "one\r\ntwo\nthree"));
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(AppPath("a.txt"), lines));
    EXPECT_EQ(lines, QStringList({"one", "two", "three"}));
    EXPECT_FALSE(WriteFileAtomic(AppPath("no\\such\\folder\\a.txt"), "x"));
    EXPECT_FALSE(ReadTextLines(AppPath("nothing.txt"), lines));
}

struct TextLineCase {
    const char *name;
    QByteArray file;
    LineEnds ends;
    // Zero sets no limit. Otherwise the rest of a longer line is dropped, not handed on as further
    // lines.
    qsizetype maxLength;
    QList<QByteArray> lines;
};

TEST_F(FileUtilities, TextLinesEndAsToldSkipAByteOrderMarkAndAreCutAtTheLimit) {
    // The boundary cases rest on this size: after Piece - 1 bytes, CR ends the first piece and LF
    // starts the second, and the pair must still end just one line. If the reader's piece changes,
    // this has to follow.
    constexpr qsizetype Piece = 1 << 20;   // the reader's piece
    const QByteArray longLine(Piece + Piece / 2, 'a');
    const TextLineCase cases[] = {
        {"LF and CR LF", "a\r\nb\nc", LineEnds::Lf, 0, {"a", "b", "c"}},
        {"a lone CR stays in an LF line", "a\rb\n", LineEnds::Lf, 0, {"a\rb"}},
        {"CR, LF and CR LF", "a\rb\nc\r\nd", LineEnds::CrOrLf, 0, {"a", "b", "c", "d"}},
        {"empty lines, none after the last end", "\n\nx\n", LineEnds::Lf, 0, {"", "", "x"}},
        {"byte-order mark", "\xEF\xBB\xBF" "a\nb", LineEnds::Lf, 0, {"a", "b"}},
        {"byte-order mark before a CR line", "\xEF\xBB\xBF" ":00\r", LineEnds::CrOrLf, 0, {":00"}},
        {"a mark later is text", "a\n\xEF\xBB\xBF", LineEnds::Lf, 0, {"a", "\xEF\xBB\xBF"}},
        {"CR LF across two pieces", QByteArray(Piece - 1, 'x') + "\r\ny", LineEnds::CrOrLf, 0,
         {QByteArray(Piece - 1, 'x'), "y"}},
        {"a line across two pieces", longLine + "\nb", LineEnds::Lf, 0, {longLine, "b"}},
        {"no line end at all, cut", QByteArray(3 * Piece, 'z'), LineEnds::CrOrLf, 100, {QByteArray(100, 'z')}},
        {"a cut line and the next", QByteArray(2 * Piece, 'z') + "\nq", LineEnds::Lf, 10, {QByteArray(10, 'z'), "q"}},
    };
    for (const TextLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("t.txt", c.file);
        QList<QByteArray> lines;
        int32_t last = 0;
        // Line numbers start at 1 and rise by one. The text comes as pointer and length, so the
        // length, not a terminator, marks its end.
        EXPECT_TRUE(ForEachTextLine(AppPath("t.txt"), c.ends, c.maxLength, [&](int32_t n, const char *p, qsizetype length) {
            EXPECT_EQ(n, ++last);
            lines.append(QByteArray(p, length));
            return true;
        }));
        EXPECT_EQ(lines, c.lines);
    }
    // The caller may stop: nothing after is read.
    WriteFile("t.txt", "a\nb\nc\n");
    QList<QByteArray> lines;
    // Returning false after the second line stops the reading, and the result is still true, since
    // stopping is no failure.
    EXPECT_TRUE(ForEachTextLine(AppPath("t.txt"), LineEnds::Lf, 0, [&](int32_t, const char *p, qsizetype length) {
        lines.append(QByteArray(p, length));
        return lines.size() < 2;
    }));
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b"}));
}

TEST_F(FileUtilities, NativePathTakesStoredNamesAndFindsFilesWhateverTheirCase) {
    WriteFile("CMDDEF/Command.CMD", "x");
    WriteFile("sfrdef/kardu.sfr", "x");
    const QString dir = ProgramDir();
    // Parts of a path that exist take their spelling from the disk, and the others keep the one
    // given: SFRDEF\missing.sfr becomes sfrdef/missing.sfr.
    struct Case {
        QString stored;
        QString native;
    } cases[] = {
        {"CMDDEF\\new.cmd", "CMDDEF/new.cmd"},                      // relative, "\" separators
        {dir + "\\CMDDEF\\Command.CMD", dir + "/CMDDEF/Command.CMD"}, // exact
        {dir + "\\cmddef\\command.cmd", dir + "/CMDDEF/Command.CMD"}, // case fallback, every component
        {dir + "\\SFRDEF\\KARDU.SFR", dir + "/sfrdef/kardu.sfr"},
        {dir + "\\SFRDEF\\missing.sfr", dir + "/sfrdef/missing.sfr"}, // a new file keeps its name
        {dir + "/nothing/here.txt", dir + "/nothing/here.txt"},       // "/abs"
        {"C:\\x.hex", "/x.hex"},                                      // drive
        {"\\\\server\\share\\x.hex", "/server/share/x.hex"},          // network name
        {dir + "\\\\CMDDEF\\Command.CMD", dir + "/CMDDEF/Command.CMD"}, // doubled separator
    };
    for (const Case &c : cases)
        EXPECT_EQ(NativePath(c.stored), c.native) << c.stored.toStdString();
    // Every open goes through it.
    EXPECT_TRUE(FileExists("cmddef\\COMMAND.cmd", false));
    QStringList lines;
    EXPECT_TRUE(ReadTextLines(AppPath("Sfrdef\\Kardu.Sfr"), lines));
}
