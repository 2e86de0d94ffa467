/*
 * Builds the shell's command table from one literal list and looks commands up in it.
 * InitShellCommands turns the list from Commands() into table entries in two passes: AddCommand
 * appends the entries, then AddParameter finds each one again by name through FindCommand and
 * appends its parameters. The passes share CommandTable and CommandCount, so a command has to be
 * in the table before its parameters can be attached. Lookups before InitShellCommands has run
 * find nothing, because the count is still zero. Refused additions are dropped without a return
 * value or message.
 */
#include "shell/MShellcommands.h"

#include "shell/EditCommands.h"
#include "shell/FileCommands.h"
#include "shell/FlashCommands.h"
#include "shell/HelpCommands.h"
#include "shell/ScriptCommands.h"
#include "shell/TargetCommands.h"
#include "shell/TerminalCommands.h"
#include "shell/ViewCommands.h"

#include <vector>

namespace MShellcommands {

// Filled from index 0 without gaps, in the order of the list in Commands(), so _help is entry 0
// and _load is entry 2. Slots at CommandCount and above hold no valid command. With 16 parameter
// slots of four strings in each of 257 entries the array is large, and static storage keeps it off
// the stack.
std::array<ShellCommandEntry, MaxCommands> CommandTable;
// Serves both as the number of valid entries and as the index of the next free one. FindCommand
// stops here, so lowering it to 0 is enough to hide the old contents of the table.
int16_t CommandCount = 0;
// One slot more than there are groups, so a command's group number indexes it directly. Slot 0 is
// left empty.
std::array<QString, GroupCount + 1> GroupHeading;

namespace {

// One parameter as the list below writes it. The members stand in the same order as those of
// ShellParameterInfo and are all strings, so two swapped values in a braced entry still compile
// and end up in the wrong column.
struct Param {
    QString name, type, alt, description;
};
// One row of the list in Commands(), filled by position from a braced initializer. Adding or
// moving a member means changing each row. The row is temporary: InitShellCommands copies its
// values into a ShellCommandEntry, which has a fixed parameter array instead of a vector.
struct Command {
    // Must lie in 1 .. GroupCount, since it is meant to index GroupHeading and AddCommand stores
    // it without a range check.
    int32_t group;
    // The key by which the second pass of InitShellCommands finds the entry again, so it must be
    // unique without regard to case. With two rows of the same name, the parameters of both would
    // be appended to the first one, and FindCommand would never return the second.
    QString name;
    CommandHandler handler;
    // 32 bits wide because the codes are written unsigned: 0xD002 is 53250, which does not fit an
    // int16_t, and a braced initializer rejects such a narrowing. AddCommand does the conversion
    // to the signed form.
    int32_t code;
    // Parameters beyond the minimum are optional and come last. _save has 1 and 3: the file name
    // is required, the record size and format may be left out. The counts are written by hand and
    // nothing here compares them with the length of params, so a change to one needs a change to
    // the other.
    int16_t minParams, maxParams;
    // False for the four commands of group 14 and true for the rest.
    bool documented;
    // Usage comes first here, but AddCommand takes the description first. Both are strings, so the
    // compiler does not notice a mix-up.
    QString usage, description;
    // In the order in which the parameters are typed on the command line; an empty list stands for
    // a command without parameters.
    std::vector<Param> params;
};

using namespace ParamType;
using namespace MCommands::Shell;
// Written in the alt column when a parameter accepts one type only; it reaches the table as an
// empty AltType.
const QString None;

// The same parameter n times (the print and message commands).
std::vector<Param> Repeat(int n, const Param &p) { return std::vector<Param>(size_t(n), p); }

// Builds the parameters of _movseq as eight address and data pairs, 16 in all. That equals both
// the command's maximum and MaxParameters, so a ninth pair would be dropped by AddParameter unless
// that limit grows too.
std::vector<Param> MovSeqParams() {
    std::vector<Param> v;
    for (int k = 1; k <= 8; ++k) {
        // Has to be a QString before it is joined below. Adding the plain int to a string literal
        // would move the pointer into the text instead of appending the digit.
        const QString n = QString::number(k);
        // The address goes in before its data word because position decides the meaning. Pair k
        // takes slots 2k-2 and 2k-1 of the entry: for k = 3 these are slots 4 and 5, named
        // "<address 3>" and "<data 3>".
        v.push_back({"<address " + n + ">", Hex24, None, "address of sequence entry no " + n});
        v.push_back({"<data " + n + ">", Hex16, None, "data word of sequence entry no " + n});
    }
    return v;
}

// Builds the parameters of _call: the start address and then one value for each register from R8
// to R15. That makes 9, the maximum given in the command's row, while its minimum of 1 leaves all
// the register values optional.
std::vector<Param> CallParams() {
    std::vector<Param> v{{"<start address>", Hex24, Variable, "Full 24 Bit start address of called function"}};
    // Register r lands in parameter slot r - 7, since slot 0 holds the address: R8 is slot 1 and
    // R15 is slot 8. Both bounds are tied to the maximum of 9 in the _call row.
    for (int r = 8; r <= 15; ++r) {
        const QString reg = "R" + QString::number(r);
        // Variable as the alternative type lets a register value be given either as a 16-bit hex
        // constant or as a variable.
        v.push_back({"<" + reg + ">", Hex16, Variable, "Parameter for " + reg + " passed to driver/subroutine"});
    }
    return v;
}

// Repeated 16 times for both _writelogfile and _print, so an edit here changes the two commands
// together. It is constructed during static initialization, so Commands() must not be called from
// the constructor of a static object in another source file, where this may not exist yet.
const Param PrintPiece{"<string>|<SFR>|<variable>", String, Sfr, "String, SFR or variable to print"};
// Differs from PrintPiece in its description alone and serves _message and _cmessage in the same
// way.
const Param MessagePiece{"<string>|<SFR>|<variable>", String, Sfr, "String, SFR or variable to display"};

// Returns the whole vocabulary by value, building all strings anew on each call. To add a command,
// give it a row with an unused name and a real handler; to change what it accepts, adjust the
// counts, the usage text and the parameter list together, because they are independent of each
// other.
std::vector<Command> Commands() {
    // Row order becomes table order. The group is the first number of a row and cannot be derived
    // from the code: _print has code 0xC008 but sits in group 11, and _openport has 0x5004 but
    // sits in group 10. Rows may therefore be moved between groups without touching their codes.
    return {
        // 1 HELP
        {1, "_help", Help, 0x1001, 0, 0, true, "_help", "List all shell commands", {}},
        {1, "_test", SelfTest, 0x1002, 0, 0, true, "_test", "Test", {}},
        // 2 FILE
        {2, "_load", LoadHex, 0x2001, 1, 1, true, "_load <filename>", "Load an intel hex file",
         {{"<filename>", FileName, None, "Name of Intel Hex file to load"}}},
        {2, "_save", SaveHex, 0x2002, 1, 3, true, "_save <filename>[,<recordsize>[,<format>]]",
         "Save selection to intel hex file.",
         {{"<filename>", String, None, "Name of Intel Hex file to save"},
          {"<recordsize>", Decimal, None, "Recordsize per line in Bytes"},
          {"<format>", Decimal, None, "Intel Hex Format Type (20 or 32)"}}},
        {2, "_binload", LoadBin, 0x2003, 1, 2, true, "_binload <filename>[,<address offset>]", "Load a binary file",
         {{"<filename>", FileName, None, "Name of binary file"},
          {"<address offset>", Hex24, None, "Address offset of first byte in File"}}},
        {2, "_binsave", SaveBin, 0x2004, 1, 2, true,
         "_binsave <filename>[,<fill char>]", "Save selection to binary file",
         {{"<filename>", String, None, "Name of binary file to save into"},
          {"<fill char>", Hex8, None, "Fill character for space between selections"}}},
        {2, "_loadsre", LoadSRec, 0x2005, 1, 1, true, "_loadsre <filename>", "Load a file in SRE format",
         {{"<filename>", FileName, None, "Name of SRE file to load"}}},
        {2, "_savesre", SaveSRec, 0x2006, 1, 3, true, "_savesre <filename>[,<recordsize>[,<format>]]",
         "Save selection to SRE file.",
         {{"<filename>", String, None, "Name of SRE file to save"},
          {"<recordsize>", Decimal, None, "Recordsize per line in Bytes"},
          {"<format>", Decimal, None, "SRE Format Type"}}},
        {2, "_setpath", SetPath, 0x2007, 2, 2, true, "_setpath <type>,<path>",
         "sets base path <path> for file operation type <type>",
         {{"<type>", String, None, "SAVE,LOAD, SCRIPT, LOG"}, {"<path>", String, None, "path to be set"}}},
        {2, "_savex", SaveIndexed, 0x2008, 2, 4, true, "_saveindexed <filename>[,<recordsize>[,<format>]]",
         "Save selection to intel hex file. Filename is extended by file index provided by variable",
         {{"<filename>", String, None, "Name of Intel Hex file to save"},
          {"<variable>", Variable, None, "File index"},
          {"<recordsize>", Decimal, None, "Recordsize per line in Bytes"},
          {"<format>", Decimal, None, "Intel Hex Format Type (20 or 32)"}}},
        // 3 HEX EDITOR
        {3, "_copy", Copy, 0x3001, 0, 0, true, "_copy", "Copy selection to clipboard", {}},
        {3, "_cut", Cut, 0x3002, 0, 0, true, "_cut", "Cut selection to clipboard", {}},
        {3, "_paste", Paste, 0x3003, 1, 1, true, "_paste <start address>|<variable>", "Paste clipboard to memory",
         {{" <start address>", Hex24, Variable, "First address to paste clipboard contents to"}}},
        {3, "_fillmemory", FillMemory, 0x3004, 1, 1, true,
         "_fillmemory <fill value>|<variable>", "Fill selection with value",
         {{"<fill value>|<variable>", Hex16, Variable, "Fill byte or word which is filled into selection"}}},
        {3, "_clearmemory", ClearMemory, 0x3005, 0, 0, true, "_clearmemory", "Unread selection", {}},
        {3, "_randomfill", RandomFill, 0x3006, 0, 0, true,
         "_randomfill", "Fills current selection with random values", {}},
        // 4 SELECTION
        {4, "_addselection", AddSelection, 0x4001, 2, 2, true,
         "_addselection <start address>|<variable>,<end address>|<variable>", "Add memory range to selection",
         {{"<start address>|<variable>", Hex24, Variable, "Start address of new selection"},
          {"<end address>|<variable>", Hex24, Variable, "End/Last address of new selection"}}},
        {4, "_clearselections", ClearSelections, 0x4002, 0, 0, true, "_clearselections", "Remove all selections", {}},
        {4, "_showselections", ShowSelections, 0x4003, 0, 0, true, "_showselections", "List current selections", {}},
        {4, "_moveselection", MoveSelection, 0x4004, 2, 2, true,
         "_moveselection <selection index>|<variable>,<displacement>|<variable>",
         "Shift selection number <selection index> by <displacement> bytes",
         {{"<selection index>|<variable>", Decimal, Variable,
           "selection index or variable containing selection index"},
          {"<displacement>|<variable>", Hex24, Variable, "offset"}}},
        {4, "_removeselection", RemoveSelection, 0x4005, 1, 1, true, "_removeselection <selection index>|<variable>",
         "Remove selection number <selection index> from selection",
         {{"<selection index>|<variable>", Decimal, Variable,
           "Selection index or variable containing selection index"}}},
        // 5 TARGET CONNECTION
        {5, "_connect", Connect, 0x5001, 0, 1, true, "_connect [NOPROMPT]", "Connect to target",
         {{"NOPROMPT", String, None, "This option deactivates the connection message prompt"}}},
        {5, "_reconnect", Reconnect, 0x5002, 0, 0, true, "_reconnect", "Reconnect to target", {}},
        {5, "_disconnect", Disconnect, 0x5003, 0, 0, true,
         "_disconnect", "Disconnect from target and close comm port", {}},
        // 6 TARGET TRANSFER
        {6, "_download", Download, 0x6001, 0, 0, true, "_download", "Download selection to target (RAM)", {}},
        {6, "_upload", Upload, 0x6002, 0, 1, true,
         "_upload [<selection index>]", "Upload from target memory into selection",
         {{"<selection index>|<variable>", Decimal, Variable,
           "selection index or variable containing selection index"}}},
        {6, "_compare", Compare, 0x6003, 0, 1, true, "_compare [<filename>]", "Compare selection with target memory",
         {{"<filename>", String, None, "Name of file to write results into"}}},
        {6, "_mov", Mov, 0x6004, 2, 2, true, "_mov <address>,<value>", "Write word to target register/memory",
         {{"<address>", Hex24, Sfr, "Address or SFR name to write to"},
          {"<value>", Hex16, None, "value to write to desired address/SFR"}}},
        {6, "_movseq", MovSeq, 0x6005, 2, 16, true, "_movseq <address 1>,<data 1>[,<address 2>,<data 2>...]",
         "Write word sequence to target register/memory", MovSeqParams()},
        {6, "_r16", R16, 0x6006, 1, 2, true, "_r16 <Address>|<variable>[,<variable>]",
         "Read a data word from target memory address",
         {{"<Address>|<variable>", Hex24, Variable, "Address or address in variable to read out"},
          {"<variable>", Variable, None, "Optionally read value into variable"}}},
        {6, "_w16", W16, 0x6007, 2, 2, true, "_w16 <Address>|<variable>,<Data>|<variable>",
         "Write a data word to target memory address",
         {{"<Address>|<variable>", Hex24, Variable, "Address or address in variable to write to"},
          {"<Data>|<variable>", Hex16, Variable, "Constant data or variable"}}},
        // The table lists _d16 before _u16, against their codes.
        {6, "_d16", D16, 0x6009, 2, 2, true,
         "_d16 <dump memory address>|<variable>,<target memory address>|<variable>",
         "Write a data word to from dump memory address to target memory address",
         {{"<dump memory address>|<variable>", Hex24, Variable,
           "Dump memory address or address in variable to read from"},
          {"<target memory address>|<variable>", Hex24, Variable,
           "Target memory address or address in variable to write to"}}},
        {6, "_u16", U16, 0x6008, 2, 2, true,
         "_u16 <target memory address>|<variable>,<dump memory address>|<variable>",
         "Write a data word to from target memory address to dump memory address",
         {{"<target memory address>|<variable>", Hex24, Variable,
           "Target memory address or address in variable to read from"},
          {"<dump memory address>|<variable>", Hex24, Variable,
           "Dump memory address or address in variable to write to"}}},
        // 7 TARGET EXECUTION
        {7, "_srst", Srst, 0x7001, 0, 0, true, "_srst", "Execute Software Reset", {}},
        {7, "_jmp", Jmp, 0x7002, 1, 1, true, "_jmp  <start address>", "Jump to user application at given address",
         {{"<start address>", Hex24, None, "Full 24 Bit address to jump to"}}},
        {7, "_call", Call, 0x7003, 1, 9, true, "_call <start address>[,<R8>[,<R9>[...]]",
         "Call driver/user subroutine, Register values can be passed constand or as variables", CallParams()},
        // 8 TARGET MISC
        {8, "_einit", Einit, 0x8001, 0, 0, true, "_einit", "call einit command", {}},
        {8, "_movemonitor", MoveMonitor, 0x8002, 1, 1, true,
         "_movemonitor <start address>", "Move Monitor to different location",
         {{"<start address>", Hex24, None, "start address of new monitor location"}}},
        {8, "_setprotection", SetProtection, 0x8003, 2, 3, true,
         "_setprotection <security level>,<password>[,<new password>]",
         "Enables or disables system register protection (QZ family only)",
         {{"<security level>", Hex8, None, "The security level to enable"},
          {"<password>", Hex8, None, "password needed for command"},
          {"<new password>", Hex8, None, "new password if change is requested"}}},
        {8, "_pllcon", Pllcon, 0x8004, 1, 1, true,
         "_pllcon <pllcon value>", "Sets the register PLLCON (QZ family only)",
         {{"<pllcon value>", Hex16, None, "16 Bit value to set PLLCON to"}}},
        {8, "_rstcon", Rstcon, 0x8005, 1, 1, true,
         "_rstcon <rstcon value>", "Sets the register RSTCON (VELA family only)",
         {{"<rstcon value>", Hex16, None, "16 Bit value to set RSTCON to"}}},
        // 9 SFR VIEW
        {9, "_refreshsfr", RefreshSfr, 0x9001, 0, 1, true, "_refreshsfr [ON|OFF]",
         "Refresh current SFR view or globally enable/disable SFR refresh",
         {{"ON|OFF", OnOff, None, "Global Switch for enabling/disabling SFR refresh"}}},
        {9, "_addsfr", AddSfr, 0x9002, 1, 2, true, "_addsfr <SFR name>[,<SFR set>]", "Add Register to SFR view",
         {{"<SFR name>", Sfr, None, "Name of SFR register to add"},
          {"<SFR set>", Decimal, None, "Register set to add SFR to (0-4)"}}},
        {9, "_removesfr", RemoveSfr, 0x9003, 1, 2, true,
         "_removesfr <SFR name>[,<SFR set>]", "Remove Register from SFR Window",
         {{"<SFR name>", Sfr, None, "Name of SFR register to remove"},
          {"<SFR set>", Decimal, None, "Number of SFR set to remove SFR from (0-4)"}}},
        // 10 TERMINAL / COMM
        {10, "_send", Send, 0xA001, 1, 1, true, "_send <string>|:<hex values>", "Send string/Hex values",
         {{"<string>|:<hex values>", String, None, "Either a text string or a set of 8 bit hex values"}}},
        {10, "_sendfile", SendFile, 0xA002, 1, 1, true, "_sendfile <filename>", "Send binary file",
         {{"<filename>", FileName, None, "Name of binary file to send"}}},
        {10, "_setp", SetP, 0xA003, 2, 2, true, "_setp <signal>,0|1", "Set RTS or DTR signal",
         {{"<signal>", String, None, "Status line to change: RTS or DTR"},
          {"0|1", OnOff, None, "Logical level of signal"}}},
        {10, "_setbaudrate", SetBaudrate, 0xE005, 1, 1, true, "_setbaudrate <baudrate>", "changes interface baudrate",
         {{"<baudrate>", Decimal, None, "The new baudrate to set"}}},
        {10, "_openport", OpenPort, 0x5004, 0, 0, true, "_openport", "Opens the COM port for terminal functions", {}},
        // 11 LOGFILE
        {11, "_logfile", LogFileSwitch, 0xB001, 1, 1, true,
         "_logfile ON|OFF|<variable>", "turn log file writing on or off",
         {{"ON|OFF|<variable>", OnOff, Variable, "Globally enable/disable logfile writing"}}},
        {11, "_setlogfile", SetLogFile, 0xB002, 1, 2, true, "_setlogfile <filename>[,APPEND]", "set log file",
         {{"<filename>", String, None, "New log file name"},
          {"APPEND", String, None, "Append to file instead of overwriting"}}},
        {11, "_writelogfile", WriteLogFile, 0xB003, 1, 16, true, "_writelogfile <string>|<SFR>|<variable>[,....]",
         "write string to log file", Repeat(16, PrintPiece)},
        {11, "_print", Print, 0xC008, 1, 16, true, "_print <string>|<SFR>|<variable>[,....]",
         "prints information to log window and log file", Repeat(16, PrintPiece)},
        // 12 SCRIPTING
        {12, "_delay", Delay, 0xC001, 1, 1, true, "_delay <delay time>|<variable>", "Wait for x seconds",
         {{"<delay time>|<variable>", Decimal, Variable, "Delay time in seconds"}}},
        {12, "_pause", Pause, 0xC002, 0, 0, true, "_pause", "Wait for Keypress", {}},
        {12, "_message", Message, 0xC003, 1, 16, true, " _message <string>|<SFR>|<variable>[,....]",
         "Display message box and wait for confirmation", Repeat(16, MessagePiece)},
        {12, "_cmessage", CMessage, 0xC004, 1, 16, true, " _cmessage <string>|<SFR>|<variable>[,....]",
         "Display message box without wait for confirmation", Repeat(16, MessagePiece)},
        {12, "_assign", Assign, 0xC005, 1, 1, true, "_assign <expression>", "Assign value/SFR/Expression to variable",
         {{"<expression>", String, None, "Left side of =: variable, right side SFR or arithmetic expression"}}},
        {12, "_executescript", ExecuteSubScript, 0xC006, 1, 2, true,
         "_executescript <filename>[,<continue>]", "Call subscript",
         {{"<filename>", FileName, None, "Name of script file to execute"},
          {"<continue>", OnOff, None, "shall the script continue even on an error"}}},
        {12, "_quit", Quit, 0xC007, 0, 0, true, "_quit", "End Tamrik", {}},
        {12, "_poll", Poll, 0xC009, 3, 3, true,
         "_poll <target memory address>|<variable>,<data mask>|<variable>,<value>|<variable>",
         "Blocks script execution until word on target memory equals expected value",
         {{"<target memory address>|<variable>", Hex24, Variable,
           "Target memory address or address in variable to read from"},
          {"<data mask>|<variable>", Hex16, Variable, "mask or mask in variable"},
          {"<value>|<variable>", Hex16, Variable, "expected value or variable to compare with"}}},
        {12, "_input", Input, 0xC00A, 2, 3, true, "_input <string>,<variable>[,yesno]",
         "Display message box and wait for input of a 24 bit hex value into a variable",
         {{"<string>", String, None, "String  to display"},
          {"<variable>", Variable, None, "variable to set"},
          {"yesno", String, None, "show yes / no dialog"}}},
        {12, "_delayms", DelayMs, 0xC00B, 1, 1, true, "_delayms <delay time>|<variable>",
         "Wait for <delay time> miliseconds",
         {{"<delay time>|<variable>", Decimal, Variable, "Delay time in mili seconds"}}},
        // 13 FLASH
        {13, "_iprogram", IProgram, 0xD001, 0, 0, true,
         "_iprogram", "Intelligent program of selection into flash", {}},
        {13, "_program", Program, 0xD002, 0, 0, true, "_program", "Program selection into flash", {}},
        {13, "_erase", EraseSector, 0xD003, 2, 2, true,
         "_erase <device name>,<sector>", "Erase flash sector of given device",
         {{"<device name>", MemDevice, None, "Name of flash device to erase"},
          {"<sector>", Decimal, None, "Flash sector to erase"}}},
        {13, "_status", ReadStatus, 0xD004, 1, 1, true, "_status <device name>", "Read Flash status registers",
         {{"<device name>", MemDevice, None, "Name of flash device"}}},
        {13, "_protect", Protect, 0xD005, 2, 2, true, "_protect <device name>,<password>",
         "Enable read/write protection of flash device",
         {{"<device name>", MemDevice, None, "Name of flash device to protect"},
          {"<password>", String, None, "Protection password"}}},
        {13, "_unprotect", Unprotect, 0xD006, 2, 2, true, "_unprotect <device name>,<password>",
         "Remove read/write protection from flash device",
         {{"<device name>", MemDevice, None, "Name of flash device to unprotect"},
          {"<password>", String, None, "Protection password"}}},
        {13, "_lock", Lock, 0xD007, 2, 3, true, "_lock <device name>,<password>[,<sector>]",
         "Enable write protection of flash device",
         {{"<device name>", MemDevice, None, "Name of flash device to lock/write protect"},
          {"<password>", String, None, "Protection password"},
          {"<sector>", Decimal, None, "Flash sector to lock"}}},
        {13, "_unlock", Unlock, 0xD008, 2, 3, true, "_unlock <device name>,<password>[,<sector>]",
         "Disable write protection of flash device",
         {{"<device name>", MemDevice, None, "Name of flash device to unlock"},
          {"<password>", String, None, "Protection password"},
          {"<sector>", Decimal, None, "Flash sector to lock"}}},
        {13, "_dumpmemecc", DumpMemEcc, 0xD009, 1, 4, true,
         "_dumpmemecc <maddr>|<variable>[,<dummyrd>|<variable>[,<clrstat>|<variable>[,<incstep>|<variable>]]]",
         "Dumps 16 bit value from target <maddr> into selection and increments dump memory address until end of "
         "selection is reached.",
         {{"<maddr>|<variable>", Hex24, Variable, "Address to read from"},
          {"<dummyrd>|<variable>", Decimal, Variable, "Dummy read option flag"},
          {"<clrstat>|<variable>", Decimal, Variable, "Clear status sequence option flag"},
          {"<incstep>|<variable>", Hex24, Variable, "Increment offset for dump memory"}}},
        {13, "_dumpmodify", DumpModify, 0xD00A, 3, 5, true,
         "_dumpmodify <XOR-Mask>|<variable>,<AND-Mask>|<variable>,<OR-Mask>|<variable>[,<RotateRight>|<variable>[,"
         "<incstep>|<variable>]]",
         "16bit wise data modification within the virtual dump that is selected: #data16bit:=(((#data16bit ^ "
         "XORMask) & ANDMask )| OR-Mask) >> #Rotate24bitRight",
         {{"<XOR-Mask>|<variable>", Hex16, Variable, "XOR mask for modification"},
          {"<AND-Mask>|<variable>", Hex16, Variable, "AND mask for modification"},
          {"<OR-Mask>|<variable>", Hex16, Variable, "OR mask for modification"},
          {"<RotateRight>|<variable>", Decimal, Variable, "Number of right rotates"},
          {"<incstep>|<variable>", Hex24, Variable, "Increment offset for dump memory"}}},
        {13, "_downloadtoasb", DownloadToAsb, 0xD00B, 0, 0, true, "_downloadtoasb",
         "Download data into the flash assembly buffer from selection.", {}},
        {13, "_loadasb_byte", LoadAsbByte, 0xD00C, 1, 2, true, "_loadasb_byte RND8|<data byte>|variable[,<count>]",
         "Download bytewise data into the flash assembly buffer",
         {{"RND8|<data byte>|variable", String, Variable, "Data byte to write to assembly bufer"},
          {"<count>", Hex8, None, "Number of bytes to write"}}},
        {13, "_loadasb_word", LoadAsbWord, 0xD00D, 1, 2, true, "_loadasb_word RND16|<data byte>|variable[,<count>]",
         "Download wordwise data into the flash assembly buffer",
         {{"RND16|<data byte>|variable", String, Variable, "Data byte to write to assembly bufer"},
          {"<count>", Hex8, None, "Number of bytes to write"}}},
        // 14 NOT DOCUMENTED
        {14, "_idreg", IdRegisters, 0xE001, 0, 0, false,
         "_idreg", "show IDREG contents of current target controller", {}},
        {14, "_xorchecksum", XorChecksum, 0xE002, 1, 1, false,
         "_xorchecksum 8|16", "calculate XOR Checksum over selection",
         {{"8|16", Decimal, None, "Checksum calculation width in Bits (8 or 16)"}}},
        {14, "_addcchecksum", AddcChecksum, 0xE003, 1, 2, false, "_addcchecksum 8|16[,<lastcarry>]",
         "calculate ADDC Checksum over selection",
         {{"8|16", Decimal, None, "Checksum calculation width in Bits (8 or 16)"},
          {"<lastcarry>", OnOff, None, "If set, the last carry is added, too (0 or 1)"}}},
        {14, "_initialize", Initialize, 0xE004, 0, 0, false,
         "_initialize", "register initialization as configured", {}},
        // 15 VIEW
        {15, "_viewword", ViewWord, 0xF001, 0, 0, true,
         "_viewword", "Views current selection as 16 bit numbers", {}},
        {15, "_viewlong", ViewLong, 0xF002, 0, 0, true,
         "_viewlong", "Views current selection as 32 bit values", {}},
        {15, "_viewbyte", ViewByte, 0xF003, 0, 0, true, "_viewbyte", "Views current selection as 8 bit values", {}},
        {15, "_viewassembler", ViewAssembler, 0xF004, 0, 0, true,
         "_viewassembler", "Views current selection as assembler code", {}},
        {15, "_viewsfrs", ViewSfrs, 0xF005, 0, 1, true,
         "_viewsfrs [<SFR set>]", "Views all SFRs of a given SFR set",
         {{"<SFR set>", Decimal, None, "SFR set to view"}}},
        {15, "_clearterminalwindow", ClearTerminalWindow, 0xF006, 0, 0, true, "_clearterminalwindow",
         "Clears the terminal output and logging window", {}},
        {15, "_viewascii", ViewAscii, 0xF007, 0, 1, true,
         "_viewascii [<byteswap>]", "Views the current selection as ascii text",
         {{"<byteswap>", Decimal, None, "1: Swap LSB and MSB"}}},
    };
}

// Position decides the group: element 0 belongs to group 1 and element 14 to group 15, so the
// order must follow the group numbers used in Commands(). The fixed size makes a surplus heading a
// compile error, whereas a missing one would leave a null pointer at the end.
const char *const Headings[GroupCount] = {
    "HELP", "FILE", "HEX EDITOR", "SELECTION", "TARGET CONNECTION", "TARGET TRANSFER", "TARGET EXECUTION",
    "TARGET MISC", "SFR VIEW", "TERMINAL / COMM", "LOGFILE", "SCRIPTING", "FLASH", "NOT DOCUMENTED", "VIEW",
};

} // namespace

// Needs to run before the first lookup. A second call rebuilds the same table instead of doubling
// it, because the count restarts at 0 and AddCommand wipes each slot it reuses.
void InitShellCommands() {
    // Has to come before the first AddCommand, which appends at this index.
    CommandCount = 0;
    // Runs from 1 because group numbers do, while Headings counts from 0. Group 6 takes
    // Headings[5] and becomes "TARGET TRANSFER FUNCTIONS".
    for (int g = 1; g <= GroupCount; ++g)
        GroupHeading[g] = QLatin1String(Headings[g - 1]) + QStringLiteral(" FUNCTIONS");
    // Kept in a local so that both passes walk the same list and it is built once. The list is
    // released on return; the table holds its own string values by then.
    const std::vector<Command> commands = Commands();
    // First pass, entries without parameters. The arguments are not in member order: the
    // description goes before the usage and the handler goes last.
    for (const Command &c : commands)
        AddCommand(c.group, c.name, c.code, c.minParams, c.maxParams, c.documented, c.description, c.usage,
                   c.handler);
    // Second pass, which relies on all names being in the table already. Parameters are appended
    // in list order, which becomes their position in the entry. Each call searches the table by
    // name again, a cost that is paid once at start-up.
    for (const Command &c : commands)
        for (const Param &p : c.params)
            AddParameter(c.name, p.name, p.type, p.alt, p.description);
}

// Appends one entry at the end of the table and leaves its parameter list empty for AddParameter
// to fill. It does not check for a name that is already present, nor compare the two parameter
// counts with each other or with MaxParameters; the caller has to get these right.
void AddCommand(int32_t group, const QString &name, int32_t code, int16_t minParams, int16_t maxParams,
                bool documented, const QString &description, const QString &usage, CommandHandler handler) {
    // Checked before the slot is touched, since the array's [] has no bounds check and index 257
    // would be past the end. Requiring a handler here means that an entry found through
    // FindCommand has one to call.
    if (CommandCount >= MaxCommands || !handler)
        return;
    ShellCommandEntry &e = CommandTable[size_t(CommandCount)];
    // Clears what an earlier fill left in the slot. Above all ParamCount goes back to 0; otherwise
    // a rebuild would append the parameters behind the old ones until the entry was full.
    e = ShellCommandEntry{};
    e.Group = group;
    e.Name = name;
    // Keeps the low 16 bits and reads them as signed: 0xD002 is 53250 and becomes 53250 - 65536 =
    // -12286, while 0x7003 stays 28675. Codes from 0x8000 up are therefore negative in the table,
    // and comparing Code with a plain 0xD002 fails unless that value is converted the same way.
    e.Code = int16_t(uint16_t(code));
    e.MinParams = minParams;
    e.MaxParams = maxParams;
    e.Documented = documented;
    e.Usage = usage;
    e.Description = description;
    e.Handler = handler;
    // Raised last, so the entry becomes visible to FindCommand once all its fields are set.
    ++CommandCount;
}

// Works on the entry that FindCommand returns, so case does not matter in commandName. The
// position of a parameter is simply the order of the calls; there is no way to insert one or
// replace it.
void AddParameter(const QString &commandName, const QString &name, const QString &type, const QString &altType,
                  const QString &description) {
    // Also -1 for a command that AddCommand refused, so the parameters of such a command are
    // dropped along with it.
    const int16_t i = FindCommand(commandName);
    if (i < 0)
        return;
    ShellCommandEntry &e = CommandTable[size_t(i)];
    // Slots 0 .. 15 are usable. A 17th parameter is ignored and the first 16 stay as they are.
    if (e.ParamCount >= MaxParameters)
        return;
    // Filled by position in the member order of ShellParameterInfo; the alternative type comes
    // before the description.
    e.Parameters[size_t(e.ParamCount)] = {name, type, altType, description};
    ++e.ParamCount;
}

// Walks the valid entries from the front and compares whole names. "_HELP" gives 0, "_hel" gives
// -1, and "_delay" cannot be mistaken for "_delayms". Callers must test for a negative result
// before using it as an index.
int16_t FindCommand(const QString &name) {
    // Converted once before the loop; the table names keep their written case and are converted
    // for each comparison.
    const QString wanted = name.toUpper();
    // An int16_t is wide enough because AddCommand never lets CommandCount pass 257.
    for (int16_t i = 0; i < CommandCount; ++i)
        if (CommandTable[size_t(i)].Name.toUpper() == wanted)
            return i;
    return -1;
}

} // namespace MShellcommands
