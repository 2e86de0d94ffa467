/*
 * Loads the opcode table from a comma-separated text file, one opcode per line. The table is
 * emptied first, then each line is checked in full before it touches its entry, so a refused line
 * changes nothing and reading goes on with the next.
 */
#include "core/MInstructionTable.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"

#include <QStringList>

namespace MPreferences {

namespace {

// The value of the leading decimal digits after blanks; 0 when there are none.
int16_t LeadingNumber(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    int value = 0;
    // Capping at 32767 on each digit keeps the sum from overflowing and lets the result fit
    // int16_t; "40000" gives 32767.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min(value * 10 + (text[i].unicode() - '0'), 32767);
    return int16_t(value);
}

} // namespace

void ReadInstructionTable() {
    InstructionTable.fill(OpcodeEntry{});
    const QString &name = InstructionTableFile;
    QStringList lines;
    if (!MMisc::ReadTextFile(name, lines))
        return;
    int number = 0;
    for (const QString &line : lines) {
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        auto refuse = [&](const QString &why) {
            Text2Buffer(QStringLiteral("*WARNING: File ") + name + QStringLiteral(" line ") + QString::number(number) +
                        QStringLiteral(": ") + why + QStringLiteral("; line ignored") + MMisc::NewLine());
        };
        // opcode, mnemonic, length, then two to nine field widths
        const QStringList f = line.split(QLatin1Char(','));
        // Five pieces make 2 widths, twelve make 9, the most an entry can hold.
        const qsizetype widths = f.size() - 3;
        if (widths < 2 || widths > MaxOpcodeFields) {
            refuse(QStringLiteral("not opcode, mnemonic, length and 2 to 9 field widths"));
            continue;
        }
        const int32_t opcode = MMisc::HexToLong(f[0]);
        if (f[0].isEmpty() || opcode < 0 || opcode >= InstructionTableSize) {
            refuse(QStringLiteral("opcode ") + f[0] + QStringLiteral(" is not 00 to 100"));
            continue;
        }
        OpcodeEntry &e = InstructionTable[size_t(opcode)];
        e.Mnemonic = f[1];
        // An empty or non-numeric length reads as 0 and is raised to 1.
        e.Length = std::max<int16_t>(1, LeadingNumber(f[2]));
        // A later line for the same opcode writes its widths over the earlier ones.
        for (qsizetype w = 0; w < widths; ++w)
            e.FieldWidth[size_t(w)] = LeadingNumber(f[3 + w]);
        // Widths left from a longer earlier line stay in the array, but this count excludes them.
        e.FieldCount = int16_t(widths);
    }
}

} // namespace MPreferences
