// Writes the program's help document: how the main window is used, and the
// shell command reference taken from the command table itself, so the two
// can never disagree.
//   tamrik-helpdoc <file.html>
#include "shell/MShellcommands.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace {

// Turns angle brackets, ampersands and double quotes into entities, so a table text with a word in
// angle brackets appears as written and is not taken for a tag.
QString Html(const QString &text) { return text.toHtmlEscaped(); }

// Goes into the page unescaped because it carries its own markup, so a literal angle bracket or
// ampersand in it has to be written as an entity. A closing parenthesis directly followed by a
// double quote would end the raw string early.
const char *Introduction = R"(<h1>Tamrik</h1>
<p>Tamrik talks to a board with a 16-bit microcontroller over a serial port:
it launches the loader and the monitor kernel through the chip's bootstrap
loader, then reads and writes target memory, downloads, uploads and compares
program images, programs flash and runs scripts.</p>
<h2>Connecting</h2>
<p>Choose the port and its settings under <i>Settings &gt; Interface</i>, then
press <i>Connect target</i> (or <i>Target &gt; Connect</i>, Ctrl+T) and reset the
board when asked. The status bar shows the state with its light (red: not
connected, green: connected and ready, yellow: a program or driver runs) and
the port settings. While connected, the program checks every 10 ms that the
monitor still answers and reports "Connection to target lost !" when it does
not; <i>Reconnect</i> takes the link up again.</p>
<h2>The command line</h2>
<p>The line below the terminal takes three kinds of input, ended with Enter:</p>
<ul>
<li>a shell command, starting with "_" (for example <code>_download</code>):
it runs as in a script and is kept in the list of the last 50 commands;</li>
<li>raw bytes, ":" followed by pairs of hexadecimal digits (<code>:55AA</code>
sends the bytes 55 and AA);</li>
<li>any other text, sent character by character without a line end.</li>
</ul>
<p>Every byte sent is logged as a "-&gt; SENDING: " line. Double-click a
command in the terminal to take it back into the command line.</p>
<h2>Scripts</h2>
<p>A script (*.scm) is a text file of shell commands with variables %0 to
%99, expressions and IF / WHILE / DO-LOOP / GOTO. Run one with
<i>Script &gt; Execute</i>, from a user-script button or from the list of recent
scripts at the end of the Script menu. Esc in the memory view stops a running
script or transfer.</p>
)";

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tamrik-helpdoc <file.html>\n");
        return 2;
    }
    // Has to come before the loops below, which read the command table and the group headings.
    MShellcommands::InitShellCommands();
    // The whole page is built in memory first, so the output file is not touched until the text is
    // complete.
    QString page;
    QTextStream out(&page);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tamrik help</title>\n"
           "<style>body{font-family:sans-serif;max-width:60em;margin:2em auto;line-height:1.4}"
           "code{background:#eef}td{vertical-align:top;padding:2px 8px}"
           "table{border-collapse:collapse}tr:nth-child(even){background:#f4f4f8}</style>"
           "</head><body>\n"
        << Introduction << "<h2>Shell commands</h2>\n";
    // Groups count from 1 and index GroupHeading directly, so its element 0 is not used here. The
    // table is walked once per group: commands come out sorted by group and keep their table order
    // within it.
    for (int group = 1; group <= MShellcommands::GroupCount; ++group) {
        bool opened = false;
        for (int i = 0; i < MShellcommands::CommandCount; ++i) {
            const auto &c = MShellcommands::CommandTable[size_t(i)];
            if (c.Group != group || !c.Documented)
                continue;
            // Heading and table are opened at the group's first documented command, so a group
            // without one leaves no empty heading behind.
            if (!opened) {
                out << "<h3>" << Html(MShellcommands::GroupHeading[size_t(group)]) << "</h3>\n<table>\n";
                opened = true;
            }
            out << "<tr><td><code>" << Html(c.Usage) << "</code></td><td>" << Html(c.Description);
            for (int p = 0; p < c.ParamCount; ++p) {
                const auto &param = c.Parameters[size_t(p)];
                // A parameter reads "name: description (type)", or "(type or other type)" when
                // AltType is set.
                out << "<br><code>" << Html(param.Name) << "</code>: " << Html(param.Description) << " ("
                    << Html(param.Type) << (param.AltType.isEmpty() ? QString() : QStringLiteral(" or ") + Html(param.AltType))
                    << ")";
            }
            out << "</td></tr>\n";
        }
        if (opened)
            out << "</table>\n";
    }
    out << "</body></html>\n";
    // The string is read while the stream still exists, so anything the stream holds back must be
    // in it by now.
    out.flush();
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    // QSaveFile writes to a temporary file and puts it in place only in commit(), so a failed run
    // leaves an earlier document as it was. UTF-8 matches the charset named in the page's head.
    if (!file.open(QIODevice::WriteOnly) || file.write(page.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "tamrik-helpdoc: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
