#pragma once
// The target's control flow, enough for a debugger to run against: from the
// address the monitor jumps to, jumps, calls and returns are followed
// through the register bank (CP), the stack (SP) and PSW's flags; every
// other instruction only advances by its length. A far call to the
// monitor's start is a break patch: the program stops there as the board
// would. Nothing of the program is used; lengths and encodings are the
// instruction set's.
#include "sim/SimTarget.h"

#include <QList>
#include <QStringList>

namespace sim {

class CodeFollower {
public:
    struct Options {
        quint32 cpAddress = 0xFE10;
        quint32 pswAddress = 0xFF10;
        int stopDelayMs = 0;               // a stop is reported this late
        int maxInstructions = 100000;      // then the program counts as running for ever
    };
    explicit CodeFollower(Options options) : opt_(options) {}
    CodeFollower() : CodeFollower(Options{}) {}

    // Code without a routine of its own runs through this follower.
    void install(SimTarget &target);

    // The addresses of the instructions of the last run, in order (the
    // first 1000), and what went wrong (an undefined opcode reached).
    const QList<quint32> &executed() const { return executed_; }
    const QStringList &faults() const { return faults_; }

private:
    RoutineResult run(SimTarget &t, quint32 start);
    bool condition(const SimTarget &t, int code) const;
    quint32 registerAddress(const SimTarget &t, int shortAddress) const;
    quint32 bitWord(const SimTarget &t, int bitOffset) const;

    Options opt_;
    QList<quint32> executed_;
    QStringList faults_;
};

}  // namespace sim
