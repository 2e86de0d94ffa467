/*
 * Turns the lines of the controller-type catalogue into the shared ControllerTypes array and
 * answers look-ups on it. ReadMcTypes empties the array, then feeds the file line by line to a
 * McTypeReader, where a bracketed header opens an entry and the key lines after it fill that
 * entry. The name look-ups scan the first McTypeCount entries, so they find nothing until a file
 * has been read. GetIFlashNumber works on MemUnits and MemUnitCount instead, which must be filled
 * first.
 */
#include "core/MMcTypes.h"

#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/TerminalLog.h"

namespace MPreferences {

namespace {

void LogLine(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

// current_ decides where key lines go: it is the entry opened by the last header, or -1 when that
// header was refused or none has come yet, and then key lines are dropped.
class McTypeReader {
public:
    explicit McTypeReader(const QString &fileName) : fileName_(fileName) {}

    void ReadLine(const QString &raw, int lineNumber) {
        lineNumber_ = lineNumber;
        // Blanks go and letters are raised before any comparison, so "RegDef = a.def" matches
        // "REGDEF=" and yields "A.DEF". Blanks inside a value are lost as well.
        const QString line = QString(raw).remove(QLatin1Char(' ')).toUpper();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            if (end > 0) {
                StartType(line.mid(1, end - 1));
            } else {
                // Its keys would otherwise change the type before it.
                Warn(QStringLiteral("header without \"]\" ignored, and the keys after it"));
                current_ = -1;
            }
            return;
        }
        // Key lines before the first header, or of a type that did not fit.
        if (current_ < 0)
            return;
        ControllerType &t = ControllerTypes[current_];
        QString value;
        // The "=" is part of each key, so "DEFAULT_KERNEL=" cannot match a DEFAULT_KERNEL_KLINE
        // line, whatever the order of the tests.
        if (Key(line, "FAMILY=", value))
            t.Family = value;
        else if (Key(line, "REGDEF=", value))
            t.SfrFile = InProgramFolder(value);
        else if (Key(line, "MEMDEF=", value))
            t.MemFile = InProgramFolder(value);
        else if (Key(line, "DEFAULT_KERNEL_KLINE=", value))
            t.DefaultKernelKline = value;
        else if (Key(line, "DEFAULT_KERNEL=", value))
            t.DefaultKernel = value;
        else if (Key(line, "ID=", value))
            Ids(t, value);
    }

private:
    static bool Key(const QString &line, const char *key, QString &value) {
        const QLatin1String k(key);
        if (!line.startsWith(k))
            return false;
        value = line.mid(k.size());
        return true;
    }

    static QString InProgramFolder(const QString &value) {
        // A colon is taken as the mark of a drive: "C:\X.DEF" stays as it is, while "X.DEF" gets
        // the program folder in front.
        if (value.contains(QLatin1Char(':')))
            return value;
        return MMisc::ProgramFolder() + QLatin1Char('\\') + value;
    }

    void Warn(const QString &what) const {
        LogLine(QStringLiteral("*WARNING: File ") + fileName_ + QStringLiteral(" line ") +
                QString::number(lineNumber_) + QStringLiteral(": ") + what);
    }

    void StartType(const QString &name) {
        if (McTypeCount >= MaxMcTypes) {
            Warn(QStringLiteral("the catalogue holds ") + QString::number(MaxMcTypes) +
                 QStringLiteral(" controller types; ") + name + QStringLiteral(" ignored"));
            // Without this the refused type's keys would overwrite the last entry that did fit.
            current_ = -1;
            return;
        }
        current_ = McTypeCount++;
        ControllerTypes[current_] = ControllerType{};
        ControllerTypes[current_].Name = name;
    }

    // "0x12,0x34,...": each value is the text after the next "X" up to the
    // next ","; a further ID= line writes again from the first value.
    void Ids(ControllerType &t, const QString &text) {
        // For "0X12,0X34" the first X is at 1 and the comma at 4, so the digits are "12" and the
        // search resumes at 5; the second value has no comma and takes the rest.
        int n = 0;
        qsizetype at = 0;
        while (true) {
            const qsizetype x = text.indexOf(QLatin1Char('X'), at);
            if (x < 0)
                break;
            const qsizetype comma = text.indexOf(QLatin1Char(','), x);
            const QString digits = text.mid(x + 1, comma < 0 ? -1 : comma - x - 1);
            at = comma < 0 ? text.size() : comma + 1;
            // Tested only after another X was found, so a list of exactly 256 values gives no
            // warning.
            if (n >= MaxMcTypeIds) {
                Warn(QStringLiteral("more than ") + QString::number(MaxMcTypeIds) +
                     QStringLiteral(" identification values; the rest ignored"));
                break;
            }
            const int32_t value = MMisc::HexToLong(digits);
            if (value < 0 || value > 0xFFFF) {
                Warn(QStringLiteral("identification value 0x") + digits + QStringLiteral(" is no 16-bit value"));
                // A refused value still uses up its place, so the values after it keep their
                // positions in the list.
                t.Id[n++] = -1;
                continue;
            }
            // 0x8001 is stored as -32767; convert back to uint16_t before comparing with an
            // unsigned value.
            t.Id[n++] = int16_t(uint16_t(value));   // the 16-bit pattern
        }
    }

    QString fileName_;
    int lineNumber_ = 0;
    int current_ = -1;
};

} // namespace

void ResetMcTypes() {
    for (ControllerType &t : ControllerTypes)
        t = ControllerType{};
    McTypeCount = 0;
}

void ReadMcTypes(const QString &fileName) {
    ResetMcTypes();
    QStringList lines;
    if (!MMisc::ReadTextFile(fileName, lines))
        return;
    McTypeReader reader(fileName);
    int number = 0;
    for (const QString &line : lines)
        reader.ReadLine(line, ++number);
}

int32_t GetFamilyCode(const QString &family) {
    if (family == QLatin1String("QZ"))
        return 1;
    if (family == QLatin1String("TESK"))
        return 2;
    return 0;
}

int16_t GetMcTypeIndex(const QString &name) {
    for (int i = 0; i < McTypeCount && i < MaxMcTypes; ++i)
        if (ControllerTypes[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int16_t(i);
    return -1;
}

QString GetDefaultKernel(const QString &mcType, int16_t kline) {
    const int16_t i = GetMcTypeIndex(mcType);
    if (i < 0)
        return QString();
    return kline == 1 ? ControllerTypes[i].DefaultKernelKline : ControllerTypes[i].DefaultKernel;
}

int32_t GetIFlashNumber(int16_t unit) {
    // Not the first flash of a unit that does not exist.
    if (unit < 0 || unit >= std::min<int>(MemUnitCount, MaxMemUnits))
        return -1;
    // With the types IFLASH, RAM, IFLASH, unit 1 gives 0 and unit 2 gives 1.
    int32_t count = 0;
    for (int u = 0; u <= unit; ++u)
        if (MemUnits[u].Type.toUpper() == QLatin1String("IFLASH"))
            ++count;
    return count - 1;
}

} // namespace MPreferences
