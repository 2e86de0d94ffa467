/*
 * Converts numbers and text, tidies command and definition lines, and finds, checks, reads and
 * replaces files. Stored names pass through two steps: AppPath, LoadPath and the like put a
 * relative name under its folder, and NativePath turns the result into a path the system can open.
 * FileExists, FileDate, FileSize and DeleteFile take both steps themselves, while
 * RefuseSpecialFile, ForEachTextLine and ReadTextLines take only the second, so their callers
 * place the name first. The folder override and the command line are shared state, read afresh by
 * each call that needs them.
 */
#include "core/MMisc.h"

#include "core/AtomicFile.h"
#include "core/MPreferences.h"
#include "core/TerminalLog.h"
#include "platform/FileKind.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <limits>

namespace MMisc {

namespace {
bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Empty means no override: ProgramFolder then goes on to the environment and the executable's
// folder.
QString programFolderOverride;
QString commandLineText;

// An absolute name passes unchanged, so a name already placed under an absolute folder can go
// through AppPath again. Folder "/opt/t" and name "a.cmd" give "/opt/t\a.cmd"; NativePath sorts
// out the mixed separators.
QString InFolder(const QString &folder, const QString &name) {
    if (IsAbsoluteName(name))
        return name;
    return folder + QLatin1Char('\\') + name;
}
} // namespace

// `digits` is a least width, not a limit: 0x1F with 4 gives "001F", but 0x12345 with 4 stays
// "12345". The unsigned cast prints a negative value as its 32-bit pattern, so -1 becomes
// "FFFFFFFF".
QString HexPad(int32_t value, int digits) {
    QString s = QString::number(uint32_t(value), 16).toUpper();
    if (s.size() < digits)
        s = QString(digits - s.size(), QLatin1Char('0')) + s;
    return s;
}

// Gives -1 for text that is no hexadecimal number. At most six digits are taken, so the largest
// result is 0xFFFFFF and can't overflow or be mistaken for the -1. "1F" runs 1, then 1 * 16 + 15 =
// 31; an empty text gives 0.
int32_t HexToLong(const QString &text) {
    if (text.size() > 6)
        return -1;
    int32_t value = 0;
    for (QChar c : text) {
        int d;
        // A character outside Latin-1 becomes 0 here and so ends in the -1 below.
        const char ch = c.toLatin1();
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else return -1;
        value = value * 16 + d;
    }
    return value;
}

// Reads at most 31 digits, which keeps the result within a positive int32_t. Whatever is not "1"
// counts as 0: "101" gives 5.
int32_t BinToLong(const QString &text) {
    int32_t value = 0;
    for (int i = 0; i < text.size() && i < 31; ++i)
        value = value * 2 + (text[i] == QLatin1Char('1') ? 1 : 0);
    return value;
}

QString NewLine() { return QStringLiteral("\r\n"); }

// The result is 1-based, and the + 1 turns Qt's -1 for "not found" into 0. Only the first
// character of `character` is searched for: the last "\" in "a\b\c" gives 4.
int LastIndexOf(const QString &text, const QString &character) {
    if (character.isEmpty())
        return 0;
    return int(text.lastIndexOf(character[0])) + 1;
}

// Returns how many characters come before the stop. For "ab  cd" that is 2, or 4 with skipBlanks,
// so mid(4) begins at "cd". Without a stop before the end the result is size + 1, as 3 for "ab",
// which callers can tell from a real position.
int WordEnd(const QString &text, bool skipBlanks) {
    int i = 0;
    while (i < text.size() && !IsBlank(text[i]))
        ++i;
    if (skipBlanks)
        while (i < text.size() && IsBlank(text[i]))
            ++i;
    if (i >= text.size())
        return int(text.size()) + 1;
    return i; // 1-based position of the character before the stop
}

// Only a blank ends the word, not a tab, and a leading blank gives an empty word.
QString FirstWord(const QString &text) {
    const qsizetype p = text.indexOf(QLatin1Char(' '));
    return p < 0 ? text : text.left(p);
}

// Each end is handled on its own, unlike in Unquote, so a quote at one end only is dropped too. A
// text of one quote is already empty at the second test.
QString StripQuotes(const QString &text) {
    QString s = text;
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s;
}

// Only enclosing quotes go: a quote inside a name is part of it, and
// dropping the first and last character then would lose two of its own.
QString Unquote(const QString &text) {
    // A single quote character both starts and ends the text; the length test keeps it from
    // counting as a pair.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// Also a text that starts with a quote is enclosed, so Unquote gives it back.
QString QuoteIfBlank(const QString &text) {
    return text.contains(QLatin1Char(' ')) || text.startsWith(QLatin1Char('"')) ? QLatin1Char('"') + text + QLatin1Char('"')
                                                                                : text;
}

// An odd number of quotes so far means the blank lies inside a quoted part: with keepQuoted, `a "b
// c" d` becomes `a"b c"d`. Tabs are kept in either case.
QString RemoveBlanks(const QString &text, bool keepQuoted) {
    QString out;
    out.reserve(text.size());
    int quotes = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            ++quotes;
        if (c == QLatin1Char(' ') && !(keepQuoted && (quotes % 2) == 1))
            continue;
        out += c;
    }
    return out;
}

// Changes `line` in place and returns the same text. It trims the ends, reduces runs of blanks,
// then drops blanks next to commas: " MOV  R1 , R2 " becomes "MOV  R1 , R2", "MOV R1 , R2" and
// last "MOV R1,R2". Quotes have no effect on any of this.
QString NormalizeLine(QString &line) {
    qsizetype b = 0;
    while (b < line.size() && IsBlank(line[b]))
        ++b;
    qsizetype e = line.size();
    while (e > b && IsBlank(line[e - 1]))
        --e;
    QString s = line.mid(b, e - b);
    QString reduced;
    reduced.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The last blank of a run is the one that stays, turned from a tab into a blank below if
        // need be.
        if (IsBlank(s[i]) && i + 1 < s.size() && IsBlank(s[i + 1]))
            continue;
        reduced += (s[i] == QLatin1Char('\t')) ? QChar(QLatin1Char(' ')) : s[i];
    }
    QString out;
    out.reserve(reduced.size());
    // Looking one character ahead is enough only because the pass above left single blanks.
    for (qsizetype i = 0; i < reduced.size(); ++i) {
        const QChar c = reduced[i];
        if (c == QLatin1Char(' ')) {
            const bool beforeComma = i + 1 < reduced.size() && reduced[i + 1] == QLatin1Char(',');
            const bool afterComma = !out.isEmpty() && out.back() == QLatin1Char(',');
            if (beforeComma || afterComma)
                continue;
        }
        out += c;
    }
    line = out;
    return line;
}

QString StripBackslash(const QString &text) {
    return text.endsWith(QLatin1Char('\\')) ? text.left(text.size() - 1) : text;
}

// A missing separator counts as -1, so the larger index is the later separator of either kind. A
// path ending in a separator gives an empty name.
QString FileNameOnly(const QString &path) {
    const qsizetype p = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return p < 0 ? path : path.mid(p + 1);
}

QString ProgramFolder() {
    if (!programFolderOverride.isEmpty())
        return programFolderOverride;
    const QByteArray home = qgetenv("TAMRIK_HOME");
    // Absolute: a name joined to a relative folder would be joined again by
    // the next AppPath or LoadPath it passes through.
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(QString::fromLocal8Bit(home)).absolutePath());
    // Qt knows the executable's folder only once the application object exists; before that the
    // current folder is used.
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (QFileInfo(exeDir).isWritable())
            return exeDir;
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The data folder may not exist yet on a first run.
        QDir().mkpath(data);
        return data;
    }
    return QDir::currentPath();
}

void SetProgramFolder(const QString &folder) { programFolderOverride = folder; }

// A single leading backslash does not count: "\x" is still put under a folder by InFolder.
bool IsAbsoluteName(const QString &name) {
    return name.contains(QLatin1Char(':')) || name.contains(QStringLiteral("\\\\")) ||
           name.startsWith(QLatin1Char('/'));
}

QString AppPath(const QString &name) { return InFolder(ProgramFolder(), name); }
QString LoadPath(const QString &name) { return InFolder(MPreferences::PathLoad, name); }
QString SavePath(const QString &name) { return InFolder(MPreferences::PathSave, name); }
QString ScriptPath(const QString &name) { return InFolder(MPreferences::PathScript, name); }
QString LogPath(const QString &name) { return InFolder(MPreferences::PathLog, name); }

namespace {
#ifndef Q_OS_WIN
// The exact path when it exists; otherwise each component that does not exist
// as written is matched without regard to case in its folder (the first match
// in name order). Components after the first one that matches nothing stay as
// written, so a file that is about to be created keeps its name.
QString ResolveCase(const QString &path) {
    // Folders are listed only when the exact path fails, so an exact match wins over one that
    // differs in case.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done = absolute ? QStringLiteral("/") : QString();
    // Adds no separator after the root's own "/" and none before the first part of a relative
    // path.
    auto join = [](const QString &folder, const QString &part) {
        return folder.isEmpty() ? part : folder.endsWith(QLatin1Char('/')) ? folder + part : folder + QLatin1Char('/') + part;
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString exact = join(done, parts[i]);
        // "." and ".." are taken as they stand, since the listing below leaves them out.
        if (parts[i] == QLatin1String(".") || parts[i] == QLatin1String("..") || QFileInfo::exists(exact)) {
            done = exact;
            continue;
        }
        QString match;
        const QDir folder(done.isEmpty() ? QStringLiteral(".") : done);
        const QStringList entries =
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &entry : entries)
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        // With "cmddef" on disk and no such file in it, "/data/CmdDef/New.cmd" becomes
        // "/data/cmddef/New.cmd".
        if (match.isEmpty()) {
            for (qsizetype j = i; j < parts.size(); ++j)
                done = join(done, parts[j]);
            return done;
        }
        done = join(done, match);
    }
    return done;
}
#endif
} // namespace

// The order matters: the backslashes go first because the later steps look only for "/".
// "C:\Data\x.hex" becomes "C:/Data/x.hex", then "//Data/x.hex", and the doubled separator is
// reduced last to give "/Data/x.hex".
QString NativePath(const QString &name) {
#ifdef Q_OS_WIN
    return name;
#else
    QString p = name;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive has no meaning here: "X:\rest" is "/rest".
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter())
        p = QLatin1Char('/') + p.mid(2);
    // A doubled separator left by joining (folder + "\" + "\name") means one;
    // so does the "\\" of a network name.
    while (p.contains(QStringLiteral("//")))
        p.replace(QStringLiteral("//"), QStringLiteral("/"));
    return ResolveCase(p);
#endif
}

// With `ask`, a Yes to overwriting gives false, so the caller goes on as if the name were free. A
// regular file that can't be opened for reading also gives false.
bool FileExists(const QString &name, bool ask) {
    const QString native = NativePath(AppPath(name));
    const platform::FileKind kind = platform::KindOf(native);
    if (kind == platform::FileKind::Missing)
        return false;
    // Opening a FIFO or a device could block or never end: only a regular
    // file is opened to see that it can be read.
    if (kind == platform::FileKind::Regular) {
        QFile f(native);
        if (!f.open(QIODevice::ReadOnly))
            return false;
    }
    if (ask && platform::dialogs().MsgBox(QStringLiteral("File allready exists ! Overwrite ?"),
                                          platform::MsgButtons::YesNo, platform::MsgIcon::Question) ==
                   platform::MsgResult::Yes)
        return false;
    return true;
}

// `name` is what the user gave and `tried` the same name placed in its folder; the path is left
// out when it would repeat the name.
QString FileNotFound(const QString &name, const QString &tried) {
    const QString native = NativePath(tried);
    QString line = QStringLiteral("*ERROR: File ") + name + QStringLiteral(" not found");
    if (native != name)
        line += QStringLiteral(" (looked for ") + native + QLatin1Char(')');
    return line;
}

QString SpecialFileKind(const QString &name) {
    switch (platform::KindOf(NativePath(name))) {
    case platform::FileKind::Missing:
    case platform::FileKind::Regular: return QString();
    case platform::FileKind::Folder: return QStringLiteral("a folder");
    case platform::FileKind::Fifo: return QStringLiteral("a FIFO");
    case platform::FileKind::Device: return QStringLiteral("a device");
    case platform::FileKind::Socket: return QStringLiteral("a socket");
    case platform::FileKind::Other: break;
    }
    return QStringLiteral("no regular file");
}

bool RefuseSpecialFile(const QString &name, bool writing) {
    const QString kind = SpecialFileKind(name);
    if (kind.isEmpty())
        return false;
    Text2Buffer(QStringLiteral("*ERROR: File ") + NativePath(name) + QStringLiteral(" is ") + kind +
                (writing ? QStringLiteral(", not a file - nothing written") : QStringLiteral(", not a file - nothing read")) +
                NewLine());
    return true;
}

QDateTime FileDate(const QString &name) {
    if (!FileExists(name, false))
        return QDateTime();
    return QFileInfo(NativePath(AppPath(name))).lastModified();
}

int64_t FileSize(const QString &name) {
    if (!FileExists(name, false))
        return -1;
    return QFileInfo(NativePath(AppPath(name))).size();
}

void DeleteFile(const QString &name) {
    // Only a file goes: never a device node or a FIFO of the same name.
    if (FileExists(name, false) && SpecialFileKind(AppPath(name)).isEmpty())
        QFile::remove(NativePath(AppPath(name)));
}

bool WriteFileAtomic(const QString &name, const QByteArray &content) {
    AtomicFile file(name);
    file.Append(content);
    return file.Commit();
}

// A line that lies whole within one piece is passed straight from the read buffer; one that
// crosses pieces is gathered in `carried` first. The pointer given to fn therefore holds only
// during the call, and the text has no terminating zero. The result stays true when fn stops the
// reading early.
bool ForEachTextLine(const QString &name, LineEnds ends, qsizetype maxLength,
                     const std::function<bool(int32_t, const char *, qsizetype)> &fn) {
    if (RefuseSpecialFile(name, false))
        return false;
    const QString native = NativePath(name);
    QFile f(native);
    const auto readError = [&native] {
        Text2Buffer(QStringLiteral("*ERROR: File ") + native + QStringLiteral(" could not be read") + NewLine());
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return readError();
    const qsizetype limit = maxLength > 0 ? maxLength : std::numeric_limits<qsizetype>::max();
    int32_t number = 0;
    // The CR goes before the cut, so "abc\r" with a limit of 3 still gives "abc".
    const auto line = [&](const char *p, qsizetype length) {
        if (ends == LineEnds::Lf && length > 0 && p[length - 1] == '\r')
            --length;
        return fn(++number, p, std::min(length, limit));
    };
    constexpr qint64 Piece = 1 << 20;
    QByteArray piece(Piece, Qt::Uninitialized);
    QByteArray carried;          // the start of a line that a piece before began
    bool inLine = false;
    bool lfOfCrLf = false;       // a CR ended the line before: an LF next is its pair
    for (bool first = true;; first = false) {
        const qint64 n = f.read(piece.data(), Piece);
        if (n < 0)
            return readError();
        if (n == 0)
            break;
        const char *p = piece.constData();
        const char *const end = p + n;
        if (first && n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;
        while (p < end) {
            // The flag outlives the piece: a CR as the last byte of one and an LF as the first of
            // the next still make one line end.
            if (lfOfCrLf) {
                lfOfCrLf = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char *q = p;
            if (ends == LineEnds::Lf) {
                q = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
                if (!q)
                    q = end;
            } else {
                while (q < end && *q != '\n' && *q != '\r')
                    ++q;
            }
            // Only as much of a line as is taken is kept: a file without
            // line ends costs no more than its length.
            const auto carry = [&] { carried.append(p, std::min<qsizetype>(q - p, limit - carried.size())); };
            // No line end in the rest of this piece, so the line's start is saved before the next
            // read overwrites the buffer.
            if (q == end) {
                carry();
                inLine = true;
                break;
            }
            bool more;
            if (inLine) {
                carry();
                more = line(carried.constData(), carried.size());
                carried.clear();
                inLine = false;
            } else {
                more = line(p, q - p);
            }
            if (!more)
                return true;
            lfOfCrLf = ends == LineEnds::CrOrLf && *q == '\r';
            p = q + 1;
        }
    }
    // The last line may have no line end. "a\nb" gives two lines, "a\n" only one, because inLine
    // is then false.
    if (inLine)
        line(carried.constData(), carried.size());
    return true;
}

// Copies each line, as the pointer does not outlast the call; Latin-1 gives one character per
// byte. When a read fails part way, the lines before it stay in `lines`.
bool ReadTextLines(const QString &name, QStringList &lines) {
    lines.clear();
    return ForEachTextLine(name, LineEnds::Lf, 0, [&lines](int32_t, const char *p, qsizetype length) {
        lines.append(QString::fromLatin1(p, length));
        return true;
    });
}

bool ReadTextFile(const QString &name, QStringList &lines) {
    lines.clear();
    if (!FileExists(name, false)) {
        Text2Buffer(QStringLiteral("*ERROR: File ") + name + QStringLiteral(" not found") + NewLine());
        return false;
    }
    // FileExists placed the name in the program folder by itself; ReadTextLines does not, hence
    // AppPath here.
    return ReadTextLines(AppPath(name), lines);
}

void SetCommandLine(const QString &text) { commandLineText = text; }

namespace {
// Splits the text at blanks and tabs on every call. Runs of them give no empty words, and quotes
// do not hold words together.
QStringList CommandWords() {
    QStringList words;
    QString word;
    for (QChar c : commandLineText) {
        if (IsBlank(c)) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}
} // namespace

int CommandArgCount() { return int(CommandWords().size()); }

// Counts from 1; a number outside the words gives an empty text.
QString CommandArg(int n) {
    const QStringList w = CommandWords();
    return (n >= 1 && n <= w.size()) ? w[n - 1] : QString();
}

// The blank stands where the minus sign would: 5 gives " 5" and -5 gives "-5".
QString Str(int64_t value) {
    return value >= 0 ? QLatin1Char(' ') + QString::number(value) : QString::number(value);
}

} // namespace MMisc
