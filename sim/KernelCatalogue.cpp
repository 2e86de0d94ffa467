/*
 * Turns a text catalogue into one kernel record and resolves the paths in it on a file system that
 * may respect case. Lines are first gathered by record number, so the entries of a record may
 * stand in any order, and only then is the record looked up by name. Both path functions split a
 * path through components(), so the place searched and the place named in a message start from the
 * same root.
 */
#include "sim/KernelCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <utility>

namespace sim {

namespace {
// Missing entries arrive as empty text and count as address 0. Other text must be hexadecimal as a
// whole and fit 32 bits, or the result is false.
bool hexValue(const QString &text, quint32 &value) {
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = text.toUInt(&ok, 16);
    return ok;
}

// Components from the root or the folder; a drive ("C:") stands for "/".
QStringList components(const QString &programFolder, const QString &path, QString &root) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Everything up to the colon is dropped, so "C:\KERN\A.HEX" gives root "/" with the parts KERN
    // and A.HEX. Doubled separators leave no empty part.
    const int colon = p.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        root = QStringLiteral("/");
        p = p.mid(colon + 1);
    } else if (p.startsWith(QLatin1Char('/'))) {
        root = QStringLiteral("/");
    } else {
        root = QDir(programFolder).absolutePath();
    }
    return p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
}  // namespace

std::optional<CatalogueKernel> readCatalogueKernel(const QString &file, const QString &name, QString *why) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(file, f.errorString());
        return std::nullopt;
    }
    // KEY(n)=value, blanks removed and upper-cased as the program reads it;
    // the paths keep their case for the message.
    static const QRegularExpression entry(QStringLiteral("^([A-Z]+)\\((\\d+)\\)=(.*)$"));
    // When a key is repeated within a record, the later line replaces the earlier one.
    QMap<int, QMap<QString, QString>> records;
    while (!f.atEnd()) {
        QString line = QString::fromLatin1(f.readLine()).trimmed();
        // This also removes blanks inside the value, so a file name with a blank is looked for
        // without it.
        line.remove(QLatin1Char(' '));
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Only the part before "=" is upper-cased: "LoaderPath(2)=Boot\a.hex" is stored in record
        // 2 under LOADERPATH as "Boot\a.hex".
        const auto m = entry.match(line.left(eq).toUpper() + line.mid(eq));
        if (m.hasMatch())
            records[m.captured(2).toInt()][m.captured(1)] = m.captured(3);
    }
    // The map is ordered by number, so of two records with the same name the lower number wins.
    for (const auto &r : std::as_const(records)) {
        if (r.value(QStringLiteral("KERNELNAME")).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        CatalogueKernel k;
        k.name = r.value(QStringLiteral("KERNELNAME"));
        k.loaderPath = r.value(QStringLiteral("LOADERPATH"));
        k.monitorPath = r.value(QStringLiteral("TAMRIKPATH"));
        // Features are compared as whole items of the comma list, so a longer word that merely
        // contains RELOCATABLE does not count.
        k.relocatable = r.value(QStringLiteral("FEATURES")).toUpper().split(QLatin1Char(',')).contains(
            QStringLiteral("RELOCATABLE"));
        if (!hexValue(r.value(QStringLiteral("STARTADDRESS")), k.start) ||
            !hexValue(r.value(QStringLiteral("ENDADDRESS")), k.end) ||
            !hexValue(r.value(QStringLiteral("PATCHSTARTADDRESS")), k.patch)) {
            if (why)
                *why = QStringLiteral("%1: kernel %2 has an address that is not hexadecimal").arg(file, k.name);
            return std::nullopt;
        }
        return k;
    }
    if (why)
        *why = QStringLiteral("%1 has no kernel %2").arg(file, name);
    return std::nullopt;
}

QString findCatalogueFile(const QString &programFolder, const QString &path) {
    QString root;
    const QStringList parts = components(programFolder, path, root);
    if (parts.isEmpty())
        return QString();
    QString at = root;
    for (const QString &part : parts) {
        const QDir dir(at);
        // The exact spelling is tried first, so it wins over a neighbour that differs only in
        // case. The folder is listed only when that fails, and the first match in the listing is
        // taken.
        if (QFileInfo::exists(dir.filePath(part))) {
            at = dir.filePath(part);
            continue;
        }
        QString match;
        for (const QString &entryName : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (entryName.compare(part, Qt::CaseInsensitive) == 0) {
                match = entryName;
                break;
            }
        if (match.isEmpty())
            return QString();
        at = dir.filePath(match);
    }
    // A path that ends at a folder counts as not found.
    return QFileInfo(at).isFile() ? at : QString();
}

// Touches no files, so it also gives a path when the search found nothing.
QString catalogueFilePath(const QString &programFolder, const QString &path) {
    QString root;
    const QStringList parts = components(programFolder, path, root);
    return QDir(root).filePath(parts.join(QLatin1Char('/')));
}

}  // namespace sim
