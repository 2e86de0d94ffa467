/*
 * Reads the sectioned preferences text into the program's global settings and writes those
 * settings back in the same form. A read puts the defaults in force first, then hands each line to
 * the handler of the section last announced, so whatever a line omits or gets wrong stays at its
 * default. The sections lean on one another: the kernel choice and monitor paths must be known
 * before the K-line switch is read, and the controller type must have loaded its SFR table before
 * register names can be looked up. The writer emits the sections in that order. It builds the
 * whole text in memory before the target is replaced.
 */
#include "core/MPreferencesFile.h"

#include "core/MInitRegs.h"
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace MPreferences {

std::optional<double> LeadingNumber(const QString &text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool point = false, digit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // QChar::isDigit also accepts the digits of other scripts, so the code limit keeps the
        // scan to ASCII 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    if (!digit)
        return std::nullopt;
    return text.left(i).toDouble();
}

// "USERSCRIPT(2)" gives 2, and a text without "(" gives 0 and succeeds. "X()" and "X(-1)" fail,
// but index may have been overwritten by then, so callers must use it only after true.
bool IndexInParentheses(const QString &text, int &index) {
    index = 0;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return true;
    // A missing ")" is tolerated: everything after "(" is then taken as the number, so "X(3" gives
    // 3.
    qsizetype close = text.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        close = text.size();
    bool ok = false;
    index = text.mid(open + 1, close - open - 1).toInt(&ok);
    return ok && index >= 0;
}

void WarnFileLine(const QString &fileName, int lineNumber, const QString &what) {
    Text2Buffer(QStringLiteral("*WARNING: ") + fileName + QStringLiteral(" line") + MMisc::Str(lineNumber) +
                QStringLiteral(": ") + what + QStringLiteral(" - line ignored") + MMisc::NewLine());
}

namespace {

// Hook run by ReadPreferences after all sections are read. It may be empty, and calling an empty
// std::function throws, so it is tested before the call.
std::function<void()> preferencesApplied;

enum class Section { None, Tamrik, Communication, Controller, Memory, Register, Commands, Files, Messages, Frontend };

struct Header {
    const char *text;
    Section section;
};
// Matched as upper-case prefixes of a line, so the entries must be written in capitals and none
// may be the beginning of another. The closing bracket takes care of the latter.
const Header Headers[] = {{"[TAMRIK]", Section::Tamrik},       {"[COMMUNICATION]", Section::Communication},
                          {"[CONTROLLER]", Section::Controller}, {"[MEMORY]", Section::Memory},
                          {"[REGISTER]", Section::Register},   {"[COMMANDS]", Section::Commands},
                          {"[FILES]", Section::Files},         {"[MESSAGES]", Section::Messages},
                          {"[FRONTEND]", Section::Frontend}};

// Ties a key to its byte through a member pointer, so that reader and writer share one table and
// cannot disagree about which byte a key means.
struct MessageKey {
    const char *key;
    uint8_t MessageByteTable::*byte;
};
// In the order of the file; the writer leaves an empty line after entries 1
// and 11.
const MessageKey MessageKeys[] = {
    {"A_LOADER_STARTED", &MessageByteTable::A_LOADER_STARTED},
    {"A_APPLICATION_STARTED", &MessageByteTable::A_APPLICATION_STARTED},
    {"C_WRITE_BLOCK", &MessageByteTable::C_WRITE_BLOCK},
    {"C_READ_BLOCK", &MessageByteTable::C_READ_BLOCK},
    {"C_WRITE_WORD", &MessageByteTable::C_WRITE_WORD},
    {"C_EINIT", &MessageByteTable::C_EINIT},
    {"C_TEST_COMM", &MessageByteTable::C_TEST_COMM},
    {"C_SWRESET", &MessageByteTable::C_SWRESET},
    {"C_GO", &MessageByteTable::C_GO},
    {"C_CALL", &MessageByteTable::C_CALL},
    {"C_GETCHECKSUM", &MessageByteTable::C_GETCHECKSUM},
    {"C_ASC1_CON", &MessageByteTable::C_ASC1_CON},
    {"A_ACK1", &MessageByteTable::A_ACK1},
    {"A_ACK2", &MessageByteTable::A_ACK2}};

// Load slots stored in the file, in the order of the file.
struct SlotKey {
    const char *key;
    int slot;
};
// Used for reading and writing alike: each key is completed with "=" for the path or "TYPE=" for
// the type index, so one entry covers two lines of the file.
const SlotKey LoadSlotKeys[] = {{"LOADFILE", LoadProgram}, {"CONFIGLOADFILE", LoadConfig},
                                {"SCRIPTFILE", LoadScript}, {"DRIVERFILE", LoadDriver},
                                {"REGSETFILE", LoadRegSet}, {"BINFILE", LoadBinary}};
constexpr const char *ConfigSaveKey = "CONFIGSAVEFILE";

struct PathParts {
    QString drive, folder, name;
};

// "C:\work\a.hex" gives drive "C", folder "C:\work" and name "a.hex". Without a backslash the
// folder is empty and the whole text is the name. An empty value is replaced by the program folder
// before splitting. FilePath joins folder and name again for the writer.
PathParts SplitPath(const QString &value) {
    QString path = MMisc::Unquote(value);
    if (path.isEmpty())
        path = MMisc::ProgramFolder();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    return {path.left(1), slash < 0 ? QString() : path.left(slash), slash < 0 ? path : path.mid(slash + 1)};
}

void SetCurrentKernel(int16_t kernel) {
    // Only a kernel that the catalogue holds can be active.
    if (kernel >= MKernel::KernelCount)
        kernel = -1;
    // With -1 no kernel is active and the kernel area keeps its previous bounds, so code using
    // KernelAreaStart and KernelAreaEnd should look at CurrentKernel first.
    MKernel::CurrentKernel = kernel;
    if (kernel >= 0) {
        MRunState::KernelAreaStart = MKernel::Kernels[kernel].StartAddress;
        MRunState::KernelAreaEnd = MKernel::Kernels[kernel].EndAddress;
    }
}

// Holds the state of a single pass: the current section, the current line in two spellings, and
// the choices that a later section needs. Settings are written straight to the globals as lines
// are met, so the order of lines matters wherever one setting builds on another.
class PreferencesReader {
public:
    explicit PreferencesReader(const QString &fileName)
        : fileName_(fileName), memory_(MemUnitReader::Form::Preferences, fileName) {}

    void Read(const QStringList &lines) {
        for (int i = 0; i < lines.size(); ++i) {
            // Counted from 1, as the warnings report it.
            number_ = i + 1;
            text_ = MMisc::RemoveBlanks(lines[i], true);
            // Keys are matched on the upper-case copy and values cut from text_, so that keys may
            // be in any case while paths and names keep theirs.
            upper_ = text_.toUpper();
            bool header = false;
            // A header only switches the section, which then lasts until the next header. Lines
            // before the first header fall under Section::None and are skipped.
            for (const Header &h : Headers)
                if (upper_.startsWith(QLatin1String(h.text))) {
                    section_ = h.section;
                    header = true;
                }
            if (header)
                continue;
            switch (section_) {
            case Section::None: break;
            case Section::Tamrik: Tamrik(); break;
            case Section::Communication: Communication(); break;
            case Section::Controller: Controller(); break;
            case Section::Memory: memory_.ReadLine(text_, number_); break;
            case Section::Register: Register(); break;
            case Section::Commands:
                // The word alone is the setting; it carries no value. Its absence leaves EInit at
                // the default.
                if (upper_.startsWith(QLatin1String("EINIT")))
                    EInit = 1;
                break;
            case Section::Files: Files(); break;
            case Section::Messages: Messages(); break;
            case Section::Frontend: Frontend(); break;
            }
        }
        // Taken once all lines are through, so the count is also brought up to date when there is
        // no [Memory] section at all.
        MemUnitCount = memory_.Count();
    }

private:
    // True when the line begins with the key (any case); value := the rest.
    bool Key(const QString &key, QString &value) const {
        // The key is converted too, which is why keys ending in "=0x" also match "=0X". Most keys
        // include their "=", and this keeps "TAMRIK=" from matching a "TAMRIKKLINE=" line.
        if (!upper_.startsWith(key.toUpper()))
            return false;
        value = text_.mid(key.size());
        return true;
    }
    bool Key(const char *key, QString &value) const { return Key(QLatin1String(key), value); }

    void Warn(const QString &what) const { WarnFileLine(fileName_, number_, what); }

    // Stores a number if it fits the target's type. A text without a leading number counts as 0.
    // Fractions are rounded by nearbyint, which in the default mode takes halves to the even
    // neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
    template <typename T> void Decimal(T &target, const QString &value) const {
        const double v = std::nearbyint(LeadingNumber(value).value_or(0.0));
        // The range is tested while the value is still a double, because converting an
        // unrepresentable double to an integer is undefined. For a 16-bit target 40000 is refused
        // here, not wrapped, and the old value stays.
        if (!(v >= double(std::numeric_limits<T>::min()) && v <= double(std::numeric_limits<T>::max()))) {
            Warn(QStringLiteral("value ") + value + QStringLiteral(" out of range"));
            return;
        }
        target = T(v);
    }

    // A number the program can use: within the setting's limits.
    template <typename T> void Decimal(T &target, const QString &value, SettingLimits limits) const {
        const double v = std::nearbyint(LeadingNumber(value).value_or(0.0));
        if (!(v >= limits.Min && v <= limits.Max)) {
            Warn(QStringLiteral("value ") + value + QStringLiteral(" out of range ") + QString::number(limits.Min) +
                 QStringLiteral(" to ") + QString::number(limits.Max));
            return;
        }
        target = T(v);
    }

    // Hexadecimal within 0 to limit; a text that is no such number is refused.
    bool Hex(int32_t &target, const QString &value, int32_t limit = 0xFFFFFF) const {
        const int32_t v = MMisc::HexToLong(value);
        if (v < 0 || v > limit) {
            Warn(QStringLiteral("value ") + value +
                 (limit == 0xFF     ? QStringLiteral(" is not a byte")
                  : limit == 0xFFFF ? QStringLiteral(" is not a 16-bit value")
                                    : QStringLiteral(" is not a hexadecimal number")));
            return false;
        }
        target = v;
        return true;
    }

    // Index of the line's indexed key, within 0 to count - 1.
    bool Index(int count, int &n) const {
        const qsizetype eq = upper_.indexOf(QLatin1Char('='));
        // Only the part before "=" is searched, so brackets in a value do no harm:
        // "USERSCRIPT(1)=run(2).txt" gives 1.
        if (!IndexInParentheses(eq < 0 ? upper_ : upper_.left(eq), n) || n >= count) {
            Warn(QStringLiteral("index outside 0 to ") + QString::number(count - 1));
            return false;
        }
        return true;
    }

    // Used with keys that end at "(", where the rest returned by Key still contains the index. A
    // line without "=" yields an empty text, the same as one with nothing after it.
    QString ValueAfterEquals() const {
        const qsizetype eq = text_.indexOf(QLatin1Char('='));
        return eq < 0 ? QString() : text_.mid(eq + 1);
    }

    void Tamrik() {
        QString v;
        if (Key("IDLENGTH=", v))
            Decimal(IdLength, v);
        else if (Key("TAMRIK=", v))
            rs232Path_ = v;
        else if (Key("TAMRIKKLINE=", v))
            klinePath_ = v;
        else if (Key("KERNEL=", v)) {
            // The choice is stored as well as applied, because a later KLINE line sets the kernel
            // again and must not lose it.
            kernelChoice_ = MKernel::FindKernel(v);
            SetCurrentKernel(*kernelChoice_);
        } else if (Key("TRANSFERBUFFERSTARTADDRESS=", v))
            Hex(TransferBufferStartAddress, v);
    }

    void Communication() {
        QString v;
        // "COM" belongs to the key, so "PORT=COM3" leaves "3" as the number.
        if (Key("PORT=COM", v)) Decimal(Port, v, PortLimits);
        else if (Key("PORTDEVICE=", v)) PortDevice = MMisc::Unquote(v);
        else if (Key("BAUDRATE=", v)) Decimal(Baudrate, v, BaudrateLimits);
        else if (Key("PARITY=", v)) Decimal(Parity, v, ParityLimits);
        else if (Key("DATA=", v)) Decimal(DataBits, v, DataBitsLimits);
        else if (Key("STOPBITS=", v)) Decimal(StopBits, v, StopBitsLimits);
        else if (Key("TIMEOUT=", v)) Decimal(Timeout, v, TimeLimitLimits);
        else if (Key("TMODE=", v)) Decimal(TMode, v);
        else if (Key("KLINE=", v)) {
            Decimal(KLine, v, SwitchLimits);
            // Old files name the monitor file instead of the kernel.
            if (!rs232Path_.isEmpty() || !klinePath_.isEmpty())
                kernelChoice_ = MKernel::FindKernelByMonitorPath(KLine == 1 ? klinePath_ : rs232Path_);
            // Kernel 0 is used only when no line has made a choice. A choice of -1 is still a
            // choice and stays -1, which is why the member is an optional.
            SetCurrentKernel(kernelChoice_.value_or(0));
        } else if (Key("CONNECTTIMEOUT=", v)) Decimal(ConnectTimeout, v, TimeLimitLimits);
        else if (Key("CONNECTRETRY=", v)) Decimal(ConnectRetry, v, ConnectRetryLimits);
        else if (Key("CHECKCONNECTION=", v)) Decimal(CheckConnection, v);
        else if (Key("INITCHAR=", v)) Decimal(InitChar, v, InitCharLimits);
        else if (Key("COMPORTS=", v)) Decimal(ComPorts, v, ComPortsLimits);
        else if (Key("POLLTIMEOUT=", v)) Decimal(PollTimeout, v, TimeLimitLimits);
    }

    void Controller() {
        QString v;
        if (Key("MCTYPE=", v)) {
            // The name is stored even if the catalogue lacks it, so the user's entry is still
            // there to be shown and written back. Only the message box tells of the mismatch.
            McType = v;
            if (!SelectControllerType(v)) {
                platform::dialogs().MsgBox(
                    QStringLiteral("The Controller Type in the preference file is not (no longer) supported. "
                                   "Please select a different one in the target-configuration dialog "),
                    platform::MsgButtons::Ok);
            }
            // Relies on the kernel lines having been read already: a default is activated only if
            // they left no kernel active.
            if (MKernel::CurrentKernel == -1)
                MKernel::ActivateDefaultKernel();
        } else if (Key("CLK=", v)) {
            Decimal(Clk, v, ClkLimits);
        }
    }

    // Takes "NAME=0x1234" for a register of the SFR table and "GENERICn=0x1234,0x00F0A0" for a
    // register given by its own address. The "0x" is optional. Lines without "=" are passed over
    // silently, which covers blank lines.
    void Register() {
        const qsizetype eq = upper_.indexOf(QLatin1Char('='));
        if (eq < 0)
            return;
        const QString name = upper_.left(eq);
        QString rest = upper_.mid(eq + 1);
        // Works on upper-case text, hence "0X".
        auto noPrefix = [](const QString &t) { return t.startsWith(QLatin1String("0X")) ? t.mid(2) : t; };
        int32_t value = 0, address = 0;
        if (name.startsWith(QLatin1String("GENERIC"))) {
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            if (comma < 0) {
                Warn(name + QStringLiteral(" has no address"));
                return;
            }
            // Value before address: if the value is refused, the address is not examined, so a
            // line gives at most one warning and never a half-filled register.
            if (Hex(value, noPrefix(rest.left(comma)), 0xFFFF) && Hex(address, noPrefix(rest.mid(comma + 1))))
                MInitRegs::AddInitReg(name, address, value);
            return;
        }
        // The value is checked before the name is looked up, so even a line kept for an unknown
        // SFR must hold a valid 16-bit number.
        if (!Hex(value, noPrefix(rest), 0xFFFF))
            return;
        address = GetSfrAddress(name);
        if (address > 0) {
            MInitRegs::AddInitReg(name, address, value);
            return;
        }
        // Bounds the kept lines. Beyond the limit the line really is dropped, so the ordinary
        // "line ignored" warning applies.
        if (MInitRegs::KeptRegisterLines.size() >= size_t(MInitRegs::MaxInitRegisters)) {
            Warn(QStringLiteral("SFR ") + name + QStringLiteral(" is not in the SFR table"));
            return;
        }
        // Saves the line as read, together with the number of registers accepted before it.
        // WritePreferences uses that number to put the line back in its place, so a controller
        // type with a different SFR table does not cost the user the entry.
        MInitRegs::KeptRegisterLines.push_back({MInitRegs::InitRegisterCount, text_});
        // Worded here instead of through Warn, whose "line ignored" would be untrue for a line
        // that is kept.
        Text2Buffer(QStringLiteral("*WARNING: ") + fileName_ + QStringLiteral(" line") + MMisc::Str(number_) +
                    QStringLiteral(": SFR ") + name +
                    QStringLiteral(" is not in the SFR table - kept in the file, not written to the target") +
                    MMisc::NewLine());
    }

    // The file name also becomes the button's name until a USERSCRIPTNAME line replaces it. That
    // line must therefore follow the USERSCRIPT line of the same index, as it does in the writer's
    // output; the other way round the name would be overwritten.
    void SetUserScript(int n, const QString &value) {
        if (value.isEmpty()) {
            UserScriptAssigned[n] = 0;
            return;
        }
        UserScriptFile[n] = MMisc::Unquote(value);
        UserScriptName[n] = UserScriptFile[n];
        // Any non-zero value means assigned; the tests elsewhere in this code only ask for zero or
        // not.
        UserScriptAssigned[n] = -1;
        mainView().ShowUserScriptButton(n, UserScriptName[n]);
    }

    void SetRecentScript(int n, const QString &value) {
        // An empty entry is how the writer records an unused place, so it changes nothing and
        // shows no menu item.
        if (value.isEmpty())
            return;
        LastScriptFile[n] = MMisc::Unquote(value);
        mainView().ShowRecentScriptItem(n, LastScriptFile[n]);
    }

    // Tries the keys in turn and returns at the first match. A line that matches none, such as a
    // blank one, is ignored without a warning.
    void Files() {
        QString v;
        if (Key("SAVEFILE=", v)) {
            const PathParts p = SplitPath(v);
            SaveAsSettings.Drive = p.drive;
            SaveAsSettings.Folder = p.folder;
            SaveAsSettings.FileName = p.name;
            return;
        }
        for (const SlotKey &k : LoadSlotKeys) {
            if (Key(QLatin1String(k.key) + QLatin1Char('='), v)) {
                const PathParts p = SplitPath(v);
                LoadSlot[k.slot].LoadDrive = p.drive;
                LoadSlot[k.slot].LoadFolder = p.folder;
                LoadSlot[k.slot].LoadFileName = p.name;
                return;
            }
        }
        if (Key(QLatin1String(ConfigSaveKey) + QLatin1Char('='), v)) {
            const PathParts p = SplitPath(v);
            SaveSlot[SaveConfig].SaveDrive = p.drive;
            SaveSlot[SaveConfig].SaveFolder = p.folder;
            SaveSlot[SaveConfig].SaveFileName = p.name;
            return;
        }
        if (Key("SAVEFORMAT=", v)) {
            // Starts from the format in force. If Decimal refuses the number, format still holds
            // that value, passes the test below and is stored again unchanged, so the user sees
            // one warning and not two.
            int16_t format = SaveAsSettings.Format;
            Decimal(format, v);
            if (format != 20 && format != 32 && format != 19 && format != 28 && format != 37)
                return Warn(QStringLiteral("value ") + v + QStringLiteral(" is no save format (20, 32, 19, 28, 37)"));
            SaveAsSettings.Format = format;
            return;
        }
        if (Key("SAVERECORDSIZE=", v)) return Decimal(SaveAsSettings.RecordSize, v, RecordSizeLimits);
        if (Key("SAVEFILETYPE=", v)) return Decimal(SaveAsSettings.TypeIndex, v);
        for (const SlotKey &k : LoadSlotKeys)
            if (Key(QLatin1String(k.key) + QStringLiteral("TYPE="), v))
                return Decimal(LoadSlot[k.slot].LoadTypeIndex, v);
        if (Key(QLatin1String(ConfigSaveKey) + QStringLiteral("TYPE="), v))
            return Decimal(SaveSlot[SaveConfig].SaveTypeIndex, v);
        if (Key("SAVESTARTADDR=0x", v)) {
            // An accepted address also switches Mode to 1. The writer emits the address lines only
            // in that mode, so their presence in the file is what carries the mode over.
            if (Hex(SaveAsSettings.StartAddress, v))
                SaveAsSettings.Mode = 1;
            return;
        }
        if (Key("SAVEENDADDR=0x", v)) {
            if (Hex(SaveAsSettings.EndAddress, v))
                SaveAsSettings.Mode = 1;
            return;
        }
        // Also reads the form without parentheses, "USERSCRIPT2=", for indexes 0 to 3. The writer
        // uses only the form with parentheses. The bound is fixed, so the script arrays need at
        // least four entries.
        for (int n = 0; n <= 3; ++n) {
            if (Key(QStringLiteral("LASTSCRIPTFILE%1=").arg(n), v))
                return SetRecentScript(n, v);
            if (Key(QStringLiteral("USERSCRIPT%1=").arg(n), v))
                return SetUserScript(n, v);
        }
        int n = 0;
        // From here on the index is part of the key, so the key ends at "(" and Index checks the
        // number before any array is touched.
        if (Key("LASTSCRIPTFILE(", v)) {
            if (Index(RecentScriptCount, n))
                SetRecentScript(n, ValueAfterEquals());
        } else if (Key("USERSCRIPT(", v)) {
            if (Index(UserScriptCount, n))
                SetUserScript(n, ValueAfterEquals());
        } else if (Key("USERSCRIPTNAME(", v)) {
            // An empty name keeps the button's name, as a missing key does.
            if (Index(UserScriptCount, n) && !ValueAfterEquals().isEmpty()) {
                UserScriptName[n] = MMisc::Unquote(ValueAfterEquals());
                // A button without a script stays hidden.
                if (UserScriptAssigned[n])
                    mainView().ShowUserScriptButton(n, UserScriptName[n]);
            }
        } else if (Key("PATH_LOAD=", v)) {
            // An empty path keeps the one already set, here and for the three keys below.
            if (!v.isEmpty()) PathLoad = MMisc::Unquote(v);
        } else if (Key("PATH_SAVE=", v)) {
            if (!v.isEmpty()) PathSave = MMisc::Unquote(v);
        } else if (Key("PATH_SCRIPT=", v)) {
            if (!v.isEmpty()) PathScript = MMisc::Unquote(v);
        } else if (Key("PATH_LOG=", v)) {
            if (!v.isEmpty()) PathLog = MMisc::Unquote(v);
        }
    }

    void Messages() {
        QString v;
        for (const MessageKey &k : MessageKeys) {
            // The "0x" is part of the match, so a message line without it is passed over and the
            // byte keeps its default.
            if (Key(QLatin1String(k.key) + QStringLiteral("=0x"), v)) {
                int32_t b = 0;
                if (Hex(b, v, 0xFF))
                    MessageBytes.*k.byte = uint8_t(b);
                return;
            }
        }
    }

    void Frontend() {
        QString v;
        int n = 0;
        if (Key("BLANK_CHAR=", v)) {
            // A hexadecimal digit is refused because a blank marker that looks like data could not
            // be told from it.
            if (IsBlankCharAllowed(v))
                BlankChar = v;
            else
                Warn(QStringLiteral("value ") + v + QStringLiteral(" is empty or holds a hexadecimal digit"));
        } else if (Key("COLOR_BGNORMAL=0x", v)) Hex(ColorBgNormal, v, ColorLimits.Max);
        else if (Key("COLOR_BGMARKED=0x", v)) Hex(ColorBgMarked, v, ColorLimits.Max);
        else if (Key("COLOR_FGVALID=0x", v)) Hex(ColorFgValid, v, ColorLimits.Max);
        else if (Key("COLOR_FGINVALID=0x", v)) Hex(ColorFgInvalid, v, ColorLimits.Max);
        else if (Key("COLOR_FGMARKED=0X", v)) Hex(ColorFgInvalid, v, ColorLimits.Max);
        else if (Key("COLOR_FGMONITOR=0x", v)) Hex(ColorFgMonitor, v, ColorLimits.Max);
        else if (Key("DISPLAY=", v)) {
            // A name that GetSfrIndex does not find is left out silently. This form without an
            // index always fills set 0.
            if (const int16_t sfr = GetSfrIndex(v); sfr >= 0)
                MSfr::AddSfrToSet(0, sfr);
        } else if (Key("DISPLAY(", v)) {
            if (Index(MSfr::SfrSetCount, n))
                if (const int16_t sfr = GetSfrIndex(ValueAfterEquals()); sfr >= 0)
                    MSfr::AddSfrToSet(n, sfr);
        } else if (Key("SFRSET(", v)) {
            if (Index(MSfr::SfrSetCount, n))
                MSfr::SetSfrSetTitle(n, ValueAfterEquals());
        } else if (Key("LOGFILE=", v)) {
            // Decimal would read a text without a number as 0. Testing first keeps the default
            // instead of storing that 0.
            if (!LeadingNumber(v))
                Warn(QStringLiteral("value ") + v + QStringLiteral(" is not a number"));
            else
                Decimal(LogFile, v);
        } else if (Key("REFRESHSFR=", v)) Decimal(RefreshSfr, v);
        else if (Key("SCALEFACTOR=", v)) Decimal(ScaleFactor, v, ScaleFactorLimits);
    }

    QString fileName_;
    MemUnitReader memory_;
    Section section_ = Section::None;
    int number_ = 0;
    QString text_, upper_;
    QString rs232Path_, klinePath_;          // old-form monitor paths
    std::optional<int16_t> kernelChoice_;    // none until a line chooses
};

QString FilePath(const QString &folder, const QString &name) {
    return MMisc::QuoteIfBlank(folder + QLatin1Char('\\') + name);
}

} // namespace

bool SelectControllerType(const QString &name) {
    const int16_t type = GetMcTypeIndex(name);
    if (type < 0)
        return false;
    // Reached only for a known type, so an unknown name leaves the SFR table and the family as
    // they were.
    ReadSfrDefinitions(ControllerTypes[type].SfrFile);
    MRunState::ControllerFamily = int16_t(GetFamilyCode(ControllerTypes[type].Family.toUpper()));
    return true;
}

void SetPreferencesApplied(std::function<void()> apply) { preferencesApplied = std::move(apply); }

void ReadPreferences(const QString &fileName) {
    // Existence first: a missing file must not reset what is in force.
    QStringList lines;
    if (!MMisc::ReadTextFile(fileName, lines))
        return;
    // Clearing must come before the read, since registers, kept lines and SFR sets are added to as
    // lines are met; without it a second file would pile its entries on those of the first.
    SetDefaultPreferences();
    MInitRegs::ClearInitRegs();
    MInitRegs::KeptRegisterLines.clear();
    MSfr::InitSfrSets();
    PreferencesReader(fileName).Read(lines);
    // Runs once the settings are complete, so the hook does not see values from a half-read file.
    // The views are refreshed after it.
    if (preferencesApplied)
        preferencesApplied();
    MSfr::ResolveSfrSets();
    mainView().RefreshFeatureButtons();
    mainView().RefreshStatus();
    mainView().SetControllerType(McType);
}

// Collects the full text in t and touches the disk only at the end. The section order has to stay
// as it is, because the reader depends on it. Numbers go out in the notation the reader expects
// for each key: decimal for Decimal, hexadecimal for Hex.
bool WritePreferences(const QString &fileName) {
    using MMisc::HexPad;
    using MMisc::Str;
    const QString nl = MMisc::NewLine();
    QString t;
    auto line = [&t, &nl](const QString &text) { t += text + nl; };
    auto empty = [&t, &nl](int n = 1) {
        for (int i = 0; i < n; ++i)
            t += nl;
    };

    line(QStringLiteral("[Tamrik]"));
    empty();
    line(QStringLiteral("IDLENGTH=") + Str(IdLength));
    const MKernel::KernelRecord *kernel = MKernel::Current();
    // Without an active kernel the key is still written, with an empty value.
    line(QStringLiteral("KERNEL=") + (kernel ? kernel->Name : QString()));
    line(QStringLiteral("TRANSFERBUFFERSTARTADDRESS=") + HexPad(TransferBufferStartAddress, 6));
    empty();

    line(QStringLiteral("[Communication]"));
    empty();
    line(QStringLiteral("PORT=COM") + QString::number(Port));
    if (!PortDevice.isEmpty())
        line(QStringLiteral("PORTDEVICE=") + MMisc::QuoteIfBlank(PortDevice));
    line(QStringLiteral("BAUDRATE=") + Str(Baudrate));
    line(QStringLiteral("PARITY=") + Str(Parity));
    line(QStringLiteral("DATA=") + Str(DataBits));
    line(QStringLiteral("STOPBITS=") + Str(StopBits));
    line(QStringLiteral("TIMEOUT=") + Str(Timeout));
    line(QStringLiteral("KLINE=") + Str(KLine));
    line(QStringLiteral("TMODE=") + Str(TMode));
    line(QStringLiteral("CONNECTTIMEOUT=") + Str(ConnectTimeout));
    line(QStringLiteral("CONNECTRETRY=") + Str(ConnectRetry));
    line(QStringLiteral("CHECKCONNECTION=") + Str(CheckConnection));
    line(QStringLiteral("INITCHAR=") + Str(InitChar));
    line(QStringLiteral("COMPORTS=") + Str(ComPorts));
    line(QStringLiteral("POLLTIMEOUT=") + Str(PollTimeout));
    empty();

    line(QStringLiteral("[Controller]"));
    empty();
    line(QStringLiteral("MCTYPE=") + McType);
    line(QStringLiteral("CLK=") + Str(Clk));
    empty(2);

    line(QStringLiteral("[Memory]"));
    empty();
    // The count is capped at the array's size. MemUnitLines supplies its own line ends, hence the
    // direct append.
    for (int u = 0; u < std::min<int>(MemUnitCount, MaxMemUnits); ++u)
        t += MemUnitLines(MemUnits[u]);
    empty();

    line(QStringLiteral("[Register]"));
    empty();
    const int registers = std::min<int>(MInitRegs::InitRegisterCount, MInitRegs::MaxInitRegisters);
    // Runs one step past the last register so that kept lines standing after it are written too.
    // With two registers, a kept line at position 1 comes out between them and one at position 2
    // after both.
    for (int i = 0; i <= registers; ++i) {
        for (const MInitRegs::KeptRegisterLine &kept : MInitRegs::KeptRegisterLines)
            if (std::min(kept.Position, registers) == i)
                line(kept.Text);
        // The extra step has no register of its own; stopping here keeps the index inside the
        // array.
        if (i == registers)
            break;
        const MInitRegs::InitRegister &r = MInitRegs::InitRegisters[i];
        // Only the low 16 bits are written to the target.
        QString text = r.Name + QStringLiteral("=0x") + HexPad(r.Value & 0xFFFF, 4);
        // A generic register's name does not lead to an address through the SFR table, so the
        // address has to be stored beside the value.
        if (r.Name.startsWith(QLatin1String("GENERIC"), Qt::CaseInsensitive))
            text += QStringLiteral(",0x") + HexPad(r.Address.toInt(), 6);
        line(text);
    }
    empty();

    line(QStringLiteral("[Commands]"));
    empty();
    // Mirrors the reader: the bare word means 1, and leaving it out leaves the default.
    if (EInit == 1)
        line(QStringLiteral("EINIT"));
    empty(2);

    line(QStringLiteral("[Files]"));
    line(QStringLiteral("SAVEFILE=") + FilePath(SaveAsSettings.Folder, SaveAsSettings.FileName));
    line(QStringLiteral("SAVEFORMAT=") + Str(SaveAsSettings.Format));
    line(QStringLiteral("SAVEFILETYPE=") + Str(SaveAsSettings.TypeIndex));
    line(QStringLiteral("SAVERECORDSIZE=") + Str(SaveAsSettings.RecordSize));
    if (SaveAsSettings.Mode == 1) {
        line(QStringLiteral("SAVESTARTADDR=0x") + HexPad(SaveAsSettings.StartAddress, 6));
        line(QStringLiteral("SAVEENDADDR=0x") + HexPad(SaveAsSettings.EndAddress, 6));
    }
    empty();
    for (const SlotKey &k : LoadSlotKeys) {
        const LoadSlotRecord &s = LoadSlot[k.slot];
        line(QLatin1String(k.key) + QLatin1Char('=') + FilePath(s.LoadFolder, s.LoadFileName));
        line(QLatin1String(k.key) + QStringLiteral("TYPE=") + Str(s.LoadTypeIndex));
        // The configuration save path has no entry in LoadSlotKeys, so it is slipped in behind the
        // configuration load path.
        if (k.slot == LoadConfig) {
            const SaveSlotRecord &c = SaveSlot[SaveConfig];
            line(QLatin1String(ConfigSaveKey) + QLatin1Char('=') + FilePath(c.SaveFolder, c.SaveFileName));
            line(QLatin1String(ConfigSaveKey) + QStringLiteral("TYPE=") + Str(c.SaveTypeIndex));
        }
        empty();
    }
    for (int n = 0; n < RecentScriptCount; ++n)
        line(QStringLiteral("LASTSCRIPTFILE(%1)=").arg(n) + MMisc::QuoteIfBlank(LastScriptFile[n]));
    empty();
    for (int n = 0; n < UserScriptCount; ++n) {
        line(QStringLiteral("USERSCRIPT(%1)=").arg(n) + MMisc::QuoteIfBlank(UserScriptFile[n]));
        // Quoted when it holds a blank, so that the name keeps its blanks.
        line(QStringLiteral("USERSCRIPTNAME(%1)=").arg(n) + MMisc::QuoteIfBlank(UserScriptName[n]));
    }
    empty();
    line(QStringLiteral("PATH_LOAD=") + MMisc::QuoteIfBlank(PathLoad));
    line(QStringLiteral("PATH_SAVE=") + MMisc::QuoteIfBlank(PathSave));
    line(QStringLiteral("PATH_SCRIPT=") + MMisc::QuoteIfBlank(PathScript));
    line(QStringLiteral("PATH_LOG=") + MMisc::QuoteIfBlank(PathLog));
    empty();

    line(QStringLiteral("[Messages]"));
    empty();
    for (int i = 0; i < int(std::size(MessageKeys)); ++i) {
        line(QLatin1String(MessageKeys[i].key) + QStringLiteral("=0x") + HexPad(MessageBytes.*MessageKeys[i].byte, 2));
        if (i == 1 || i == 11)
            empty();
    }
    empty(2);

    line(QStringLiteral("[Frontend]"));
    empty();
    line(QStringLiteral("BLANK_CHAR=") + BlankChar);
    line(QStringLiteral("COLOR_BGMARKED=0x") + HexPad(ColorBgMarked, 6));
    line(QStringLiteral("COLOR_BGNORMAL=0x") + HexPad(ColorBgNormal, 6));
    line(QStringLiteral("COLOR_FGVALID=0x") + HexPad(ColorFgValid, 6));
    line(QStringLiteral("COLOR_FGINVALID=0x") + HexPad(ColorFgInvalid, 6));
    line(QStringLiteral("COLOR_FGMONITOR=0x") + HexPad(ColorFgMonitor, 6));
    line(QStringLiteral("LOGFILE=") + QString::number(LogFile));
    line(QStringLiteral("REFRESHSFR=") + QString::number(RefreshSfr));
    line(QStringLiteral("SCALEFACTOR=") + QString::number(ScaleFactor));
    empty();
    for (int set = 0; set < MSfr::SfrSetCount; ++set)
        line(QStringLiteral("SFRSET(") + QString::number(set) + QStringLiteral(")=") + MSfr::SfrSets[size_t(set)].Title);
    // Sets store positions in SfrTable, but the file holds names, which the reader looks up again.
    // The table must still be the one the positions refer to.
    for (int set = 0; set < MSfr::SfrSetCount; ++set) {
        const MSfr::SfrSet &s = MSfr::SfrSets[size_t(set)];
        for (int i = 0; i < s.Count; ++i)
            line(QStringLiteral("DISPLAY(") + QString::number(set) + QStringLiteral(")=") +
                 SfrTable[size_t(s.SfrIndex[size_t(i)])].Name);
    }
    empty();

    // Asked before anything is written, so a refused target is not touched.
    if (MMisc::RefuseSpecialFile(MMisc::AppPath(fileName), true))
        return false;
    if (!MMisc::WriteFileAtomic(MMisc::AppPath(fileName), t.toLatin1())) {
        Text2Buffer(QStringLiteral("*ERROR: File ") + fileName + QStringLiteral(" could not be written") + nl);
        return false;
    }
    return true;
}

} // namespace MPreferences
