#pragma once
// Small string, number and file operations shared by every subsystem. Stored
// file names keep the backslash form ("CMDDEF\command.cmd"); NativePath turns
// them into a path of this machine.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace MMisc {

QString HexPad(int32_t value, int digits);
int32_t HexToLong(const QString &text);
int32_t BinToLong(const QString &text);
QString NewLine();

int LastIndexOf(const QString &text, const QString &character);
int WordEnd(const QString &text, bool skipBlanks);
QString FirstWord(const QString &text);
QString StripQuotes(const QString &text);
QString Unquote(const QString &text);
QString QuoteIfBlank(const QString &text);
QString RemoveBlanks(const QString &text, bool keepQuoted);
QString NormalizeLine(QString &line);
QString StripBackslash(const QString &text);
// The text after the last folder separator ("\" of stored names, "/" of the
// system's paths); the whole text when it has none.
QString FileNameOnly(const QString &path);

// The program folder (no trailing separator): TAMRIK_HOME when set, else the
// folder of the executable when it can be written, else the user's
// application-data folder. Tests set it with SetProgramFolder.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);

// True when the stored name is absolute: it has a ":" or a doubled backslash,
// or (here) starts with "/".
bool IsAbsoluteName(const QString &name);
QString AppPath(const QString &name);
QString LoadPath(const QString &name);
QString SavePath(const QString &name);
QString ScriptPath(const QString &name);
QString LogPath(const QString &name);
// A stored name (with "\" or "/" separators) as a path of this machine. Every
// file open goes through it. Here a drive ("X:\rest") stands for the root
// and a network name ("\\host\rest") for "/host/rest"; when the exact path does
// not exist, each component is matched without regard to case.
QString NativePath(const QString &name);

// True when something is there: a file that must not be written, or a
// folder, FIFO, device or socket, which is never opened here.
bool FileExists(const QString &name, bool ask);
// What stands at the name when it is no regular file: "a folder", "a FIFO",
// "a device", "a socket" or "no regular file"; empty for a regular file or
// nothing at all.
QString SpecialFileKind(const QString &name);
// Only regular files are read, and only regular files or new names written:
// for anything else "*ERROR: File <path> is <kind>, not a file - nothing
// read" (or written) and true, before anything is opened or replaced.
bool RefuseSpecialFile(const QString &name, bool writing);
// "*ERROR: File <name> not found" and, when it says more than the name, the
// path of this machine that was looked for (no line end).
QString FileNotFound(const QString &name, const QString &tried);
QDateTime FileDate(const QString &name);   // invalid when the file is not there
int64_t FileSize(const QString &name);     // -1 when the file is not there
void DeleteFile(const QString &name);

// Replaces the file with `content` (Latin-1 bytes) whole or not at all
// (AtomicFile); false when it could not be written, the old file kept.
bool WriteFileAtomic(const QString &name, const QByteArray &content);
// How a text file's lines end: LF (a CR before it dropped), or CR, LF and
// CR LF alike.
enum class LineEnds { Lf, CrOrLf };
// Calls fn(lineNumber, begin, length) for every line of the single-byte text
// file, numbered from 1; fn returns false to stop. The file is read in pieces
// (time linear in its size, whatever its lines), a UTF-8 byte-order mark at
// its start is skipped, and a line longer than maxLength (0: no limit) is cut
// there. False with an "*ERROR: " line when the file is no regular file or
// cannot be read.
bool ForEachTextLine(const QString &name, LineEnds ends, qsizetype maxLength,
                     const std::function<bool(int32_t, const char *, qsizetype)> &fn);
// Reads a single-byte text file into lines (CR LF or LF ends a line); false,
// reported, when the file cannot be read.
bool ReadTextLines(const QString &name, QStringList &lines);
// A settings or definition file taken in the program folder: "*ERROR: File
// <name> not found" when nothing is there; false, reported, when it cannot
// be read.
bool ReadTextFile(const QString &name, QStringList &lines);

// The program's command line as one text (the arguments after the program
// name); start-up sets it.
void SetCommandLine(const QString &text);
int CommandArgCount();
QString CommandArg(int n);

// The standard number-to-text form: one leading blank when not negative.
QString Str(int64_t value);

} // namespace MMisc
