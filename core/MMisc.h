#pragma once
// Small string, number and file operations shared by every subsystem. Stored
// file names keep the backslash form ("CMDDEF\command.cmd"); NativePath turns
// them into a path of this machine.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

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

bool FileExists(const QString &name, bool ask);
// "*ERROR: File <name> not found" and, when it says more than the name, the
// path of this machine that was looked for (no line end).
QString FileNotFound(const QString &name, const QString &tried);
QDateTime FileDate(const QString &name);   // invalid when the file is not there
int64_t FileSize(const QString &name);     // -1 when the file is not there
void DeleteFile(const QString &name);

// Replaces the file with `content` (Latin-1 bytes) through a temporary file
// and a rename, so a failed write never loses the old file. False on failure.
bool WriteFileAtomic(const QString &name, const QByteArray &content);
// Reads a single-byte text file into lines (CR LF or LF ends a line); false
// when the file cannot be opened.
bool ReadTextLines(const QString &name, QStringList &lines);

// The program's command line as one text (the arguments after the program
// name); start-up sets it.
void SetCommandLine(const QString &text);
int CommandArgCount();
QString CommandArg(int n);

// The standard number-to-text form: one leading blank when not negative.
QString Str(int64_t value);

} // namespace MMisc
