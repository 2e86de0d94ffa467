/*
 * Works out from the text of one listing line where execution goes next. Split cuts the line into
 * address, mnemonic and operands, and the two public functions then choose by the mnemonic. Direct
 * branches are answered from the printed operands alone, while register-indirect branches and
 * returns ask the target through FComPort, so they need a working link and can fail.
 */
#include "debug/MBranchAnalysis.h"

#include "link/FComPort.h"

#include <QStringList>

namespace MDisassembler {

namespace {

// An address of -1 marks a line that could not be split; both public functions test for it before
// they use the other fields.
struct Line {
    int32_t address = -1;
    QString mnemonic;
    QString operands;
};

// The line's address, its mnemonic and the operand text after it.
Line Split(const QString &line) {
    Line l;
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return l;
    bool ok = false;
    const int32_t address = line.left(colon).trimmed().toInt(&ok, 16);
    if (!ok)
        return l;
    // "000100: JMPS 01h, 0236h" gives address 0x100, mnemonic "JMPS" and operands "01h, 0236h".
    const QString text = line.mid(colon + 1).trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    l.address = address;
    l.mnemonic = blank < 0 ? text : text.left(blank);
    l.operands = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    return l;
}

// A hexadecimal number as the decoder prints it ("0236h"); -1 when none.
int32_t Hex(QString text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('h'), Qt::CaseInsensitive))
        text.chop(1);
    bool ok = false;
    const int32_t value = text.toInt(&ok, 16);
    return ok && value >= 0 ? value : -1;
}

int32_t AfterLastComma(const QString &operands) {
    const qsizetype comma = operands.lastIndexOf(QLatin1Char(','));
    return comma < 0 ? -1 : Hex(operands.mid(comma + 1));
}

// Keeps bits 16 to 23, the segment: 0x012345 gives 0x010000.
int32_t Segment(int32_t address) { return address & 0xFF0000; }

// The offset within the segment of the line; NoBranch when the text holds none.
int32_t InSegment(int32_t address, int32_t offset) {
    // Offset 0x0236 on a line at 0x010100 gives 0x010236.
    return offset < 0 ? NoBranch : Segment(address) | (offset & 0xFFFF);
}

int32_t Register(const QString &operands) {
    const qsizetype open = operands.indexOf(QStringLiteral("[R"));
    const qsizetype close = operands.indexOf(QLatin1Char(']'), open);
    if (open < 0 || close < 0)
        return -1;
    bool ok = false;
    // For "cc_UC, [R12]" the two characters "[R" are skipped and "12" is parsed; numbers above 15
    // are refused.
    const int n = operands.mid(open + 2, close - open - 2).toInt(&ok, 10);
    return ok && n >= 0 && n <= 15 ? n : -1;
}

} // namespace

int32_t BranchTarget(const QString &line) {
    const Line l = Split(line);
    if (l.address < 0)
        return NoBranch;
    const QString &m = l.mnemonic;
    FComPort &port = FComPort::instance();
    if (m == QLatin1String("JMPA") || m == QLatin1String("CALLA"))
        return InSegment(l.address, AfterLastComma(l.operands));
    // These operands hold the whole address, so no segment is added. A failed parse gives -1,
    // which equals NoBranch and needs no translation.
    if (m == QLatin1String("JMPR") || m == QLatin1String("JB") || m == QLatin1String("JNB") ||
        m == QLatin1String("JBC") || m == QLatin1String("JNBS"))
        return AfterLastComma(l.operands);   // the decoder has added the displacement
    if (m == QLatin1String("CALLR"))
        return Hex(l.operands);
    if (m == QLatin1String("JMPS") || m == QLatin1String("CALLS")) {
        const QStringList parts = l.operands.split(QLatin1Char(','));
        if (parts.size() != 2)
            return NoBranch;
        const int32_t segment = Hex(parts[0]), offset = Hex(parts[1]);
        // Segment 01h and offset 0236h combine to 0x010236.
        return segment < 0 || offset < 0 ? NoBranch : ((segment & 0xFF) << 16) | (offset & 0xFFFF);
    }
    if (m == QLatin1String("JMPI") || m == QLatin1String("CALLI")) {
        const int32_t n = Register(l.operands);
        if (n < 0)
            return NoBranch;
        bool ok = false;
        // The register supplies only an offset, so the segment comes from the line's own address.
        const int32_t value = port.cmd_readgpr(int16_t(n), &ok);
        return ok ? InSegment(l.address, value) : UnreadableTarget;
    }
    if (m == QLatin1String("RET") || m == QLatin1String("RETP")) {
        bool ok = false;
        const int32_t ip = port.cmd_pop(false, &ok);
        return ok ? InSegment(l.address, ip) : UnreadableTarget;
    }
    // These returns take the offset from the top stack word and the segment from the word below.
    // The second read is skipped when the first fails, and both must succeed for a target to be
    // given.
    if (m == QLatin1String("RETI") || m == QLatin1String("RETS")) {
        bool ipRead = false, cspRead = false;
        const int32_t ip = port.cmd_pop(false, &ipRead);
        const int32_t csp = ipRead ? port.cmd_pop2nd(false, &cspRead) : 0;
        return ipRead && cspRead ? ((csp & 0xFF) << 16) | (ip & 0xFFFF) : UnreadableTarget;
    }
    // A software reset starts again at address 0, so 0 is a real target: callers must compare with
    // the negative constants, not test for zero.
    if (m == QLatin1String("SRST"))
        return 0;
    return NoBranch;
}

int32_t SequenceLength(const QString &line) {
    const Line l = Split(line);
    static const QStringList prefixes{QStringLiteral("ATOMIC"), QStringLiteral("EXTR"),  QStringLiteral("EXTS"),
                                      QStringLiteral("EXTP"),   QStringLiteral("EXTSR"), QStringLiteral("EXTPR")};
    if (l.address < 0 || !prefixes.contains(l.mnemonic))
        return -1;
    // The count follows the last '#', since some prefixes have an operand before it: "R5, #2"
    // gives 2 instructions plus the prefix, so 3. Without a '#', ok stays false and the result is
    // -1.
    const qsizetype hash = l.operands.lastIndexOf(QLatin1Char('#'));
    bool ok = false;
    const int count = hash < 0 ? 0 : l.operands.mid(hash + 1).toInt(&ok, 10);
    return ok && count >= 1 && count <= 4 ? count + 1 : -1;
}

} // namespace MDisassembler
