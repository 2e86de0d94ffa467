#pragma once
// The command line's input on Enter: a shell command ("_..."), raw bytes
// (":" and hexadecimal pairs) or plain text for the target's serial line.
#include <QStringList>
#include <functional>

namespace MCommandLine {

constexpr int HistorySize = 50;
// Puts the command at the head of the history (most recent first) and drops
// the oldest beyond 50; duplicates are kept.
void shellcommand_add(QStringList &history, const QString &command);

enum class Kind { ShellCommand, RawBytes, Text };
Kind KindOf(const QString &line);

// Enter in the command line. A shell command goes into the history and to
// `execute` (the shell's executor); raw bytes and text go out on the serial
// line, each byte logged as a "-> SENDING: " line (raw bytes after each byte,
// text before its bytes). A pair that is no hexadecimal number is skipped; a
// last single digit is not sent. While another operation runs the line is
// refused: its bytes would cut a frame in two. A command for which
// `holdsPassword` is true runs but is not kept: the list would show the
// password, and picking it again would send whatever stood in its place.
void Enter(const QString &line, QStringList &history, const std::function<void(const QString &)> &execute,
           const std::function<bool(const QString &)> &holdsPassword = {});

} // namespace MCommandLine
