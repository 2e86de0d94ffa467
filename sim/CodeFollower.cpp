/*
 * Steps through target memory one instruction at a time, working out only where control goes next.
 * The target calls run() with a start address; run() decodes up to four bytes, takes the length
 * from a table and lets branches, calls and returns replace the following address. CP, SP and PSW
 * are read from target memory each time they are needed, so there is no separate register state to
 * keep in step. Arithmetic is not carried out, so conditions depend on the flags as they are
 * stored. A run ends at a break patch, an undefined opcode or the instruction limit.
 */
#include "sim/CodeFollower.h"

namespace sim {

namespace {

// Instruction lengths by opcode.
constexpr char kLengths[] =
    "22444444224222222244444422422222"
    "22444444224222222244444422422222"
    "22442244224222222244444422422222"
    "22444444224222222244444422422222"
    "22444444224222222244424422422222"
    "22444444224222222244444422422222"
    "22444442224222222244444422422222"
    "22424244224222222244424422422222";

// Opcodes no variant of the core defines: the real chip traps.
bool undefined(quint8 op) {
    switch (op) {
    case 0x3B: case 0x44: case 0x45: case 0x8B: case 0x95: case 0xC1:
    case 0xC7: case 0xE3: case 0xE5: case 0xF5: case 0xF8: case 0xF9:
        return true;
    default:
        return false;
    }
}

quint32 segmentOf(quint32 address) { return address & 0xFF0000; }
// Keeps the segment of `address` and wraps the offset at 64 KB: an instruction of 4 bytes at
// 0x01FFFE is followed by 0x010002, not 0x020002.
quint32 inSegment(quint32 address, quint32 offset) { return segmentOf(address) | (offset & 0xFFFF); }
int signedByte(quint8 b) { return b < 128 ? b : b - 256; }

}  // namespace

// The lambda holds `this`, so the follower must live as long as the target may still run its
// program.
void CodeFollower::install(SimTarget &target) {
    target.setProgram([this](SimTarget &t, quint32 address, const Registers &) { return run(t, address); });
}

bool CodeFollower::condition(const SimTarget &t, int code) const {
    const quint16 psw = t.word(opt_.pswAddress);
    // Flags from bit 0 upwards: N, C, V, Z, E. With PSW = 0x0008 only z is set, so code 0x2 holds
    // while 0x1 and 0x3 do not.
    const bool n = psw & 1, c = psw & 2, v = psw & 4, z = psw & 8, e = psw & 16;
    switch (code & 15) {
    case 0x0: return true;
    case 0x1: return !z && !e;
    case 0x2: return z;
    case 0x3: return !z;
    case 0x4: return v;
    case 0x5: return !v;
    case 0x6: return n;
    case 0x7: return !n;
    case 0x8: return c;
    case 0x9: return !c;
    case 0xA: return !(z || (n != v));
    case 0xB: return z || (n != v);
    case 0xC: return n != v;
    case 0xD: return n == v;
    case 0xE: return !(z || c);
    default: return z || c;
    }
}

// A short register address: F0-FF the general registers of the bank.
quint32 CodeFollower::registerAddress(const SimTarget &t, int shortAddress) const {
    // The general registers lie in memory from the address in CP, two bytes each: with CP =
    // 0xFC00, 0xF3 gives 0xFC06. Lower numbers count words from 0xFE00, so 0x08 gives 0xFE10, the
    // default address of CP itself.
    if (shortAddress >= 0xF0)
        return t.word(opt_.cpAddress) + 2u * quint32(shortAddress - 0xF0);
    return 0xFE00 + 2u * quint32(shortAddress);
}

quint32 CodeFollower::bitWord(const SimTarget &t, int bitOffset) const {
    // Three areas share one byte: 0x00-0x7F are words from 0xFD00, 0x80-0xEF words from 0xFF00,
    // and from 0xF0 the general registers. For example, 0x88 gives 0xFF10, the default address of
    // PSW.
    if (bitOffset < 0x80)
        return 0xFD00 + 2u * quint32(bitOffset);
    if (bitOffset < 0xF0)
        return 0xFF00 + 2u * quint32(bitOffset - 0x80);
    return registerAddress(t, bitOffset);
}

RoutineResult CodeFollower::run(SimTarget &t, quint32 start) {
    // Only the trace starts afresh; faults_ keeps collecting over all runs.
    executed_.clear();
    const quint32 sp = t.options().spAddress;
    // The stack grows downwards: SP is lowered by 2 first and then points at the new word. pop()
    // mirrors this, and both wrap at 16 bits.
    auto push = [&](quint16 value) {
        const quint16 top = quint16(t.word(sp) - 2);
        t.setWord(sp, top);
        t.setWord(top, value);
    };
    auto pop = [&] {
        const quint16 top = t.word(sp);
        t.setWord(sp, quint16(top + 2));
        return t.word(top);
    };
    auto gpr = [&](int n) { return t.word(t.word(opt_.cpAddress) + 2u * quint32(n)); };

    quint32 pc = start & 0xFFFFFF;
    for (int count = 0; count < opt_.maxInstructions; ++count) {
        if (executed_.size() < 1000)
            executed_.append(pc);
        const quint8 op = t.byte(pc), b1 = t.byte(pc + 1), b2 = t.byte(pc + 2), b3 = t.byte(pc + 3);
        const quint32 word = quint32(b2) | (quint32(b3) << 8);
        // DA 01 34 12 calls 0x011234, low byte of the offset first. When that is the monitor's
        // start, the run ends before anything is pushed, and the address reported is that of the
        // call itself, where the patch was put.
        if (op == 0xDA && ((quint32(b1) << 16) | word) == t.monitorStart()) {
            RoutineResult r;
            r.breakAt = qint64(pc);
            r.durationMs = opt_.stopDelayMs;
            return r;
        }
        if (undefined(op)) {
            faults_ << QStringLiteral("undefined opcode %1 at %2")
                           .arg(op, 2, 16, QLatin1Char('0'))
                           .arg(pc, 6, 16, QLatin1Char('0'));
            // Leaves the loop for the same result as reaching the limit: the routine does not
            // return. Only the entry in faults_ tells the two apart.
            break;
        }
        // The table holds digits as characters, hence the subtraction of '0'. `next` is the
        // address after this instruction, the base for relative jumps and the source of the return
        // offset.
        const quint32 next = inSegment(pc, pc + quint32(kLengths[op] - '0'));
        const quint16 back = quint16(next & 0xFFFF);
        quint32 to = next;
        if ((op & 0x0F) == 0x0D) {                       // JMPR cc,rel
            // The condition sits in the upper half of the opcode. Distances count words from the
            // following instruction: at 0x0100, a distance byte of 0xFF gives 0x0102 - 2, a jump
            // to itself.
            if (condition(t, op >> 4))
                to = inSegment(pc, next + 2 * signedByte(b1));
        } else {
            switch (op) {
            case 0xEA:                                   // JMPA cc,caddr
                if (condition(t, b1 >> 4))
                    to = inSegment(pc, word);
                break;
            case 0xCA:                                   // CALLA cc,caddr
                if (condition(t, b1 >> 4)) {
                    // The return offset is pushed only when the call is taken; otherwise the stack
                    // would hold a word that no return removes.
                    push(back);
                    to = inSegment(pc, word);
                }
                break;
            case 0x9C:                                   // JMPI cc,[Rn]
                if (condition(t, b1 >> 4))
                    to = inSegment(pc, gpr(b1 & 15));
                break;
            case 0xAB:                                   // CALLI cc,[Rn]
                if (condition(t, b1 >> 4)) {
                    push(back);
                    to = inSegment(pc, gpr(b1 & 15));
                }
                break;
            case 0xBB:                                   // CALLR rel
                push(back);
                to = inSegment(pc, next + 2 * signedByte(b1));
                break;
            case 0xFA:                                   // JMPS seg,caddr
                to = (quint32(b1) << 16) | word;
                break;
            case 0xDA:                                   // CALLS seg,caddr
                // Segment first, offset last, so that RETS finds the offset on top. A near call
                // pushes the offset alone, and its return must therefore be RET.
                push(quint16(segmentOf(pc) >> 16));
                push(back);
                to = (quint32(b1) << 16) | word;
                break;
            case 0xE2:                                   // PCALL reg,caddr
                // The register's old value goes below the return offset; RETP takes the two back
                // in the opposite order.
                push(t.word(registerAddress(t, b1)));
                push(back);
                to = inSegment(pc, word);
                break;
            case 0x9B:                                   // TRAP #n
                push(t.word(opt_.pswAddress));
                push(quint16(segmentOf(pc) >> 16));
                push(back);
                // The trap number is in the upper seven bits, and each vector takes 4 bytes in
                // segment 0: b1 = 0x0C is trap 6, at 0x000018.
                to = quint32(b1 >> 1) * 4;
                break;
            case 0xCB:                                   // RET
                to = inSegment(pc, pop());
                break;
            case 0xEB: {                                 // RETP reg
                const quint16 ip = pop();
                t.setWord(registerAddress(t, b1), pop());
                to = inSegment(pc, ip);
                break;
            }
            case 0xDB: {                                 // RETS
                const quint16 ip = pop();
                to = (quint32(pop() & 0xFF) << 16) | ip;
                break;
            }
            case 0xFB: {                                 // RETI
                const quint16 ip = pop();
                const quint16 csp = pop();
                // PSW was pushed first by TRAP and so comes off last; the conditions after the
                // return see the flags from before the trap.
                t.setWord(opt_.pswAddress, pop());
                to = (quint32(csp & 0xFF) << 16) | ip;
                break;
            }
            case 0x8A: case 0x9A: case 0xAA: case 0xBA: {  // JB, JNB, JBC, JNBS bit,rel
                const quint32 at = bitWord(t, b1);
                // b1 names the word, b2 is the distance and the upper half of b3 the bit: b3 =
                // 0x50 tests mask 0x0020.
                const quint16 mask = quint16(1u << (b3 >> 4));
                const bool set = t.word(at) & mask;
                const bool jumps = (op == 0x8A || op == 0xAA) ? set : !set;
                if (jumps) {
                    // JBC clears and JNBS sets the bit only when the jump is taken. In the other
                    // case the bit already has that value, so nothing needs writing.
                    if (op == 0xAA)
                        t.setWord(at, t.word(at) & ~mask);
                    if (op == 0xBA)
                        t.setWord(at, t.word(at) | mask);
                    to = inSegment(pc, next + 2 * signedByte(b2));
                }
                break;
            }
            default:
                break;
            }
        }
        pc = to;
    }
    // Stored flags do not change through skipped arithmetic, so a loop waiting for such a change
    // also ends here, at the limit.
    RoutineResult runsOn;
    runsOn.returns = false;
    return runsOn;
}

}  // namespace sim
