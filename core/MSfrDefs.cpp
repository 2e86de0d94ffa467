#include "core/MSfrDefs.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>

namespace MPreferences {

namespace {

using MMisc::NewLine;

constexpr int32_t ExtendedAreaEnd = 0xFE00;

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString SkipBlanks(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.mid(i);
}

// The text up to the first blank, and (in rest) what follows it, blanks skipped.
QString Word(const QString &text, QString *rest = nullptr) {
    qsizetype i = 0;
    while (i < text.size() && !IsBlank(text[i]))
        ++i;
    if (rest)
        *rest = SkipBlanks(text.mid(i));
    return text.left(i);
}

// The value of the leading decimal digits; -1 when there are none.
int LeadingNumber(const QString &text) {
    int value = -1;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = std::min((value < 0 ? 0 : value) * 10 + (c.unicode() - '0'), 100000);
    }
    return value;
}

// Upper case that stays in Latin-1 character for character: the cache holds
// single bytes, and there y with diaeresis, micro and sharp s have none.
QString UpperLatin1(const QString &text) {
    QString up = text;
    for (QChar &c : up) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = QChar(char16_t(u - 0x20));
    }
    return up;
}

int16_t RegNumberOf(int32_t address) { return int16_t((address / 2) & 0xFF); }

// The keyword whose kind a definition line is. A line that holds more than
// one keyword (a bit named SFRBIT, a register named BITCON or XBFLD) is read
// by the one that comes first, never twice, and never dropped.
enum class LineKind { None, Sfr, Bfld, Bit };

LineKind Classify(const QString &up, qsizetype &keywordEnd) {
    struct Candidate {
        LineKind kind;
        qsizetype at;
        qsizetype length;
    };
    const qsizetype sfr = up.indexOf(QLatin1String("SFR"));
    const qsizetype bfld = up.indexOf(QLatin1String("BFLD"));
    const qsizetype bitfld = up.indexOf(QLatin1String("BITFLD"));
    const qsizetype bit = up.indexOf(QLatin1String("BIT"));
    Candidate found{LineKind::None, up.size(), 0};
    auto consider = [&found](bool applies, LineKind kind, qsizetype at, qsizetype length) {
        if (applies && at < found.at)
            found = {kind, at, length};
    };
    consider(sfr >= 0, LineKind::Sfr, sfr, 3);
    consider(bfld >= 0, LineKind::Bfld, bfld, 4);
    consider(bitfld >= 0, LineKind::Bit, bitfld, 6);
    consider(bitfld < 0 && bit >= 0 && up.contains(QLatin1Char('.')), LineKind::Bit, bit, 3);
    keywordEnd = found.at + found.length;
    return found.kind;
}

class SfrParser {
public:
    explicit SfrParser(const QString &fileName) : fileName_(fileName) {}

    void ReadLine(const QString &raw, int lineNumber) {
        lineNumber_ = lineNumber;
        QString line = raw.left(raw.indexOf(QLatin1Char(';')));
        line = line.left(line.indexOf(QLatin1Char(',')));
        const QString up = UpperLatin1(line);
        qsizetype keywordEnd = 0;
        switch (Classify(up, keywordEnd)) {
        case LineKind::Sfr: Sfr(SkipBlanks(up.mid(keywordEnd))); break;
        case LineKind::Bfld: Bits(SkipBlanks(up.mid(keywordEnd)), true); break;
        case LineKind::Bit: Bits(SkipBlanks(up.mid(keywordEnd)), false); break;
        case LineKind::None: break;
        }
    }

    // The two registers the disassembler names at fixed addresses.
    void AddFixed(const QString &name, int32_t address, int16_t regNumber) {
        if (index_.contains(name))
            return;
        Append(name, address, regNumber);
    }

private:
    void Warn(const QString &what) {
        Text2Buffer(QStringLiteral("*WARNING: File ") + fileName_ + QStringLiteral(" line ") +
                    QString::number(lineNumber_) + QStringLiteral(": ") + what + NewLine());
    }

    // The cache holds 32 characters of a name; a longer one would be another
    // name after the next start.
    QString FitName(const QString &name) {
        if (name.size() <= SfrCacheRecord::NameSize)
            return name;
        const QString cut = name.left(SfrCacheRecord::NameSize);
        Warn(name + QStringLiteral(" is longer than 32 characters, cut to ") + cut);
        return cut;
    }

    void Append(const QString &name, int32_t address, int16_t regNumber) {
        if (SfrCount >= MaxSfrs) {
            if (!fullReported_)
                Warn(QStringLiteral("the SFR table holds ") + QString::number(MaxSfrs) +
                     QStringLiteral(" registers; ") + name + QStringLiteral(" and all further registers ignored"));
            fullReported_ = true;
            return;
        }
        SfrDefinition &sfr = SfrTable[SfrCount];
        sfr = SfrDefinition{};
        sfr.Name = name;
        sfr.Address = address;
        sfr.RegNumber = regNumber;
        sfr.IsExtended = address < ExtendedAreaEnd;
        if (!index_.contains(name))
            index_.insert(name, SfrCount);
        ++SfrCount;
    }

    // A control byte is no part of a name: the cache could not hold it.
    bool Printable(const QString &name) {
        for (const QChar c : name)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                Warn(QStringLiteral("a name with a control character - line ignored"));
                return false;
            }
        return true;
    }

    // SFR 0x<address> <name>
    void Sfr(const QString &text) {
        QString rest;
        const QString addressWord = Word(text, &rest);
        const QString name = Word(rest);
        if (name.isEmpty()) {
            Warn(QStringLiteral("register without a name ignored"));
            return;
        }
        // Only the address the line gives: never one read from half a word.
        const int32_t address = addressWord.size() > 2 && addressWord.startsWith(QLatin1String("0X"))
                                    ? MMisc::HexToLong(addressWord.mid(2))
                                    : -1;
        if (address < 0) {
            Warn(QStringLiteral("address ") + addressWord + QStringLiteral(" of ") + name +
                 QStringLiteral(" is no hexadecimal number 0x0 to 0xFFFFFF - line ignored"));
            return;
        }
        if (Printable(name))
            Append(FitName(name), address, RegNumberOf(address));
    }

    // BFLD <register>.<lo>[-<hi>] <name>, BIT and BITFLD <register>.<n> <name>
    void Bits(const QString &text, bool field) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return;
        const auto it = index_.constFind(text.left(dot));
        if (it == index_.constEnd())
            return;
        QString rest;
        const QString bits = Word(text.mid(dot + 1), &rest);
        int lo = LeadingNumber(bits), hi = lo;
        const qsizetype dash = bits.indexOf(QLatin1Char('-'));
        if (field && dash >= 0) {
            lo = LeadingNumber(bits.left(dash));
            hi = LeadingNumber(bits.mid(dash + 1));
            if (lo > hi)
                std::swap(lo, hi);
        }
        const QString name = Word(rest);
        if (lo < 0 || hi >= SfrBits || name.isEmpty() || !Printable(name))
            return;
        SfrDefinition &sfr = SfrTable[*it];
        sfr.BitWidth[lo] = uint8_t(hi - lo + 1);
        sfr.BitAux[lo] = 0;
        sfr.BitName[lo] = FitName(name);
    }

    QString fileName_;
    int lineNumber_ = 0;
    QHash<QString, int16_t> index_;   // first record of each name
    bool fullReported_ = false;
};

void PutName(char *at, const QString &name) {
    const QByteArray bytes = name.left(SfrCacheRecord::NameSize).toLatin1();
    std::fill(at, at + SfrCacheRecord::NameSize, ' ');
    std::copy(bytes.begin(), bytes.end(), at);
}

// The padding goes; a name that held a space keeps its first word. A
// control character is no name: the record is damaged.
bool GetName(const char *at, QString &name) {
    for (int i = 0; i < SfrCacheRecord::NameSize; ++i)
        if (uint8_t(at[i]) < 0x20)
            return false;
    name = MMisc::FirstWord(QString::fromLatin1(at, SfrCacheRecord::NameSize));
    return true;
}

void LogLine(const QString &text) { Text2Buffer(text + NewLine()); }

} // namespace

QByteArray SfrCacheRecord::Encode(const SfrDefinition &sfr) {
    QByteArray r(Size, '\0');
    char *d = r.data();
    PutName(d, sfr.Name);
    qToLittleEndian<int32_t>(sfr.Address, d + 32);
    qToLittleEndian<int16_t>(sfr.RegNumber, d + 36);
    for (int b = 0; b < SfrBits; ++b) {
        PutName(d + 38 + 32 * b, sfr.BitName[b]);
        d[550 + b] = char(sfr.BitWidth[b]);
        d[566 + b] = char(sfr.BitAux[b]);
        qToLittleEndian<int16_t>(sfr.BitValue[b], d + 582 + 2 * b);
    }
    d[614] = char(sfr.Flags);
    qToLittleEndian<uint16_t>(sfr.IsExtended ? 0xFFFF : 0, d + 615);
    return r;
}

bool SfrCacheRecord::Decode(const char *d, SfrDefinition &sfr) {
    sfr = SfrDefinition{};
    if (!GetName(d, sfr.Name) || sfr.Name.isEmpty())
        return false;
    sfr.Address = qFromLittleEndian<int32_t>(d + 32);
    sfr.RegNumber = qFromLittleEndian<int16_t>(d + 36);
    for (int b = 0; b < SfrBits; ++b) {
        if (!GetName(d + 38 + 32 * b, sfr.BitName[b]))
            return false;
        sfr.BitWidth[b] = uint8_t(d[550 + b]);
        sfr.BitAux[b] = uint8_t(d[566 + b]);
        sfr.BitValue[b] = qFromLittleEndian<int16_t>(d + 582 + 2 * b);
        if (b + sfr.BitWidth[b] > SfrBits || sfr.BitAux[b] != 0 || sfr.BitValue[b] != 0)
            return false;
    }
    sfr.Flags = uint8_t(d[614]);
    const uint16_t extended = qFromLittleEndian<uint16_t>(d + 615);
    sfr.IsExtended = extended != 0;
    // Fields that follow from the address, and the reserved ones, tell a
    // record of ours from other bytes.
    if ((extended != 0 && extended != 0xFFFF) || sfr.Flags != 0)
        return false;
    if (sfr.Address >= 0 && (sfr.RegNumber != RegNumberOf(sfr.Address) ||
                             sfr.IsExtended != (sfr.Address < ExtendedAreaEnd)))
        return false;
    return true;
}

QByteArray SfrCacheHeader::Encode(int32_t count, int64_t textSize) {
    QByteArray h(Size, '\0');
    std::copy(std::begin(Mark), std::end(Mark), h.begin());
    qToLittleEndian<int32_t>(count, h.data() + 8);
    qToLittleEndian<int64_t>(textSize, h.data() + 12);
    return h;
}

bool SfrCacheHeader::Matches(const char *data, int32_t count, int64_t textSize) {
    return std::equal(std::begin(Mark), std::end(Mark), data) && qFromLittleEndian<int32_t>(data + 8) == count &&
           qFromLittleEndian<int64_t>(data + 12) == textSize;
}

QString SfrCacheName(const QString &fileName) {
    const qsizetype folderEnd =
        std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > folderEnd ? fileName.left(dot) : fileName;
    return stem + QStringLiteral(".sb");
}

bool WriteSfrCache(const QString &cacheFileName, int64_t textSize) {
    const int count = std::clamp<int>(SfrCount, 0, MaxSfrs);
    QByteArray content = SfrCacheHeader::Encode(count, textSize);
    content.reserve(SfrCacheHeader::Size + qsizetype(count) * SfrCacheRecord::Size);
    for (int i = 0; i < count; ++i)
        content += SfrCacheRecord::Encode(SfrTable[i]);
    if (count > 0)
        content.chop(SfrCacheRecord::Size - SfrCacheRecord::WrittenSize);
    // A folder or a device of the cache's name is never replaced.
    if (MMisc::SpecialFileKind(MMisc::AppPath(cacheFileName)).isEmpty() &&
        MMisc::WriteFileAtomic(MMisc::AppPath(cacheFileName), content))
        return true;
    LogLine(QStringLiteral("*WARNING: File ") + cacheFileName + QStringLiteral(" could not be written"));
    return false;
}

bool ReadSfrCache(const QString &cacheFileName, int64_t textSize) {
    const QString path = MMisc::AppPath(cacheFileName);
    if (!MMisc::SpecialFileKind(path).isEmpty())
        return false;
    QFile f(MMisc::NativePath(path));
    // Every record but the last is whole; the last may lack its two unused
    // bytes. A file larger than the largest table is never read.
    const qint64 size = f.size();
    const qint64 body = size - SfrCacheHeader::Size;
    const qint64 records = (body + SfrCacheRecord::Size - SfrCacheRecord::WrittenSize) / SfrCacheRecord::Size;
    const qint64 tail = body - (records - 1) * SfrCacheRecord::Size;
    if (body <= 0 || records < 1 || records > MaxSfrs ||
        (tail != SfrCacheRecord::Size && tail != SfrCacheRecord::WrittenSize) || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    if (all.size() != size || !SfrCacheHeader::Matches(all.constData(), int32_t(records), textSize))
        return false;
    const char *const first = all.constData() + SfrCacheHeader::Size;
    std::vector<SfrDefinition> read(static_cast<size_t>(records));
    for (qsizetype i = 0; i < records; ++i) {
        if (!SfrCacheRecord::Decode(first + i * SfrCacheRecord::Size, read[size_t(i)]))
            return false;
        // The table was written sorted by name.
        if (i > 0 && read[size_t(i)].Name < read[size_t(i - 1)].Name)
            return false;
    }
    SfrCount = 0;
    std::move(read.begin(), read.end(), SfrTable.begin());
    SfrCount = int16_t(records);
    return true;
}

void ReadSfrDefinitions(const QString &fileName) {
    const QString cacheName = SfrCacheName(fileName);
    SfrCount = 0;
    const auto notFound = [&fileName] {
        LogLine(QStringLiteral("*ERROR: File ") + fileName + QStringLiteral(" not found"));
    };
    if (!MMisc::FileExists(fileName, false)) {
        notFound();
        return;
    }
    // An equal time does not count: the text may have changed within the
    // clock's resolution.
    const QDateTime cacheDate = MMisc::FileDate(cacheName);
    const int64_t textSize = MMisc::FileSize(fileName);
    if (cacheDate.isValid() && cacheDate > MMisc::FileDate(fileName)) {
        if (ReadSfrCache(cacheName, textSize))
            return;   // the SFR chooser lists the table afresh whenever it opens
        LogLine(QStringLiteral("*WARNING: File ") + cacheName + QStringLiteral(" is damaged; read ") + fileName +
                QStringLiteral(" instead"));
    }

    QStringList lines;
    if (!MMisc::ReadTextLines(MMisc::AppPath(fileName), lines))
        return;   // reported
    SfrParser parser(fileName);
    int number = 0;
    for (const QString &line : lines)
        parser.ReadLine(line, ++number);
    parser.AddFixed(QStringLiteral("ZEROS"), 0xFF1C, 0x8E);
    parser.AddFixed(QStringLiteral("ONES"), 0xFF1E, 0x8F);
    std::stable_sort(SfrTable.begin(), SfrTable.begin() + SfrCount,
                     [](const SfrDefinition &a, const SfrDefinition &b) { return a.Name < b.Name; });
    WriteSfrCache(cacheName, textSize);
}

int32_t GetSfrAddress(const QString &name) {
    const int16_t i = GetSfrIndex(name);
    return i < 0 ? -1 : SfrTable[i].Address;
}

int16_t GetSfrIndex(const QString &name) {
    for (int i = 0; i < SfrCount && i < MaxSfrs; ++i)
        if (SfrTable[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int16_t(i);
    return -1;
}

int16_t GetSfrIndexByReg(int32_t regNumber, bool extended) {
    // An 8-bit register number reaches FE00-FFFF, or F000-F1FF extended;
    // a register elsewhere must never lend its name to a register operand.
    const int32_t areaStart = extended ? 0xF000 : 0xFE00;
    for (int i = 0; i < SfrCount && i < MaxSfrs; ++i) {
        const SfrDefinition &sfr = SfrTable[i];
        if (sfr.RegNumber == regNumber && sfr.IsExtended == extended && sfr.Address >= areaStart &&
            sfr.Address < areaStart + 0x200)
            return int16_t(i);
    }
    return -1;
}

int16_t GetSfrIndexByAddress(int32_t address) {
    for (int i = 0; i < SfrCount && i < MaxSfrs; ++i)
        if (SfrTable[i].Address == address)
            return int16_t(i);
    return -1;
}

} // namespace MPreferences
