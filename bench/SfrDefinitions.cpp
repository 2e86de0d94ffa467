// Reading an SFR definition file by parsing its text against reading its
// binary cache, for a file of the shipped size and for one that fills the
// table. Prints milliseconds per read.
#include "core/MMisc.h"
#include "core/MSfrDefs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QByteArray Definitions(int registers) {
    QByteArray text;
    for (int r = 0; r < registers; ++r) {
        const QByteArray name = "REG" + QByteArray::number(r);
        text += "SFR 0x" + QByteArray::number(0xF000 + 2 * r, 16).toUpper() + " " + name + " ; register\r\n";
        for (int b = 0; b < 12; ++b)
            text += "BIT " + name + "." + QByteArray::number(b) + " B" + QByteArray::number(b) + "\r\n";
        text += "BFLD " + name + ".12-15 FIELD\r\n";
    }
    return text;
}

double Milliseconds(QElapsedTimer &t, int runs) { return double(t.nsecsElapsed()) / 1e6 / runs; }

void Run(const QString &folder, int registers) {
    const QString def = QStringLiteral("B.SFR");
    QFile f(folder + QStringLiteral("/B.SFR"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Definitions(registers));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    f.close();
    QFile::remove(folder + QStringLiteral("/B.sb"));

    constexpr int runs = 20;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) {
        QFile::remove(folder + QStringLiteral("/B.sb"));
        MPreferences::ReadSfrDefinitions(def);   // parse, sort, write the cache
    }
    const double parse = Milliseconds(t, runs);
    t.restart();
    for (int i = 0; i < runs; ++i)
        MPreferences::ReadSfrDefinitions(def);   // the cache is newer
    const double cached = Milliseconds(t, runs);
    std::printf("%5d registers (%6lld text bytes): parse %8.2f ms, cache %8.2f ms, ratio %5.1f\n", registers,
                static_cast<long long>(Definitions(registers).size()), parse, cached, cached > 0 ? parse / cached : 0.0);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    MMisc::SetProgramFolder(dir.path());
    for (int registers : {400, 2000, MPreferences::MaxSfrs - 2})
        Run(dir.path(), registers);
    return 0;
}
