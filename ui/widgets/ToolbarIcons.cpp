/*
 * Turns a button's object name into an icon by looking up a hand-written SVG drawing, rasterising
 * it at several sizes and offering the result to the desktop theme as a fallback. The drawings sit
 * in one table that is built on first use and only read afterwards, while the pixmaps are painted
 * again on each request. Status lights take a separate path and are painted directly, without SVG.
 */
#include "ui/widgets/ToolbarIcons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// 24 by 24 drawings; the frame adds the common header.
QByteArray Svg(const char *body) {
    // Shapes inherit these root attributes, so one that sets no fill of its own is drawn as an
    // outline only. The body is copied into the result, which lets callers pass a pointer into a
    // temporary.
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24' "
                      "fill='none' stroke='#2b3a55' stroke-width='1.6' stroke-linejoin='round' "
                      "stroke-linecap='round'>") +
           body + "</svg>";
}

// A chip: the target, used by the transfer and configuration pictures.
constexpr const char *chip = "<rect x='7' y='12' width='10' height='9' rx='1' fill='#dfe6f0'/>"
                             "<path d='M9 12v-2M12 12v-2M15 12v-2M9 21v2M12 21v2M15 21v2'/>";

// Draws white text on a coloured tile. The text goes into the XML unescaped, so it must not
// contain & or <. Up to two characters get size 12 and longer text gets 8: "Pr" is drawn at 12,
// "0>1" at 8.
QByteArray Letter(const QString &text, const char *colour) {
    return Svg(QStringLiteral("<rect x='2.5' y='2.5' width='19' height='19' rx='3' fill='%1'/>"
                              "<text x='12' y='16.5' font-family='sans-serif' font-size='%2' font-weight='bold' "
                              "text-anchor='middle' fill='#ffffff' stroke='none'>%3</text>")
                   .arg(QLatin1String(colour))
                   .arg(text.size() > 2 ? 8 : 12)
                   .arg(text)
                   .toUtf8()
                   .constData());
}

struct Picture {
    // Kept as a bare pointer, so it must outlive the table; string literals do.
    const char *theme;   // the freedesktop name, or nullptr
    QByteArray svg;
};

const QHash<QString, Picture> &Pictures() {
    static const QHash<QString, Picture> pictures = [] {
        QHash<QString, Picture> p;
        p.insert("BLoad", {"document-open", Svg("<path d='M3 7h6l2 2h10v11H3z' fill='#f3d58a'/>")});
        p.insert("BSaveAs", {"document-save-as", Svg("<path d='M4 3h13l3 3v15H4z' fill='#bcd0ea'/>"
                                                     "<rect x='8' y='3' width='8' height='5'/>"
                                                     "<rect x='7' y='13' width='10' height='8' fill='#ffffff'/>")});
        p.insert("BCopy", {"edit-copy", Svg("<rect x='4' y='3' width='11' height='14' fill='#ffffff'/>"
                                            "<rect x='9' y='7' width='11' height='14' fill='#ffffff'/>")});
        p.insert("BCut", {"edit-cut", Svg("<circle cx='7' cy='18' r='3'/><circle cx='17' cy='18' r='3'/>"
                                          "<path d='M9 16L18 3M15 16L6 3'/>")});
        p.insert("BPaste", {"edit-paste", Svg("<rect x='4' y='4' width='16' height='18' rx='1' fill='#e7c98f'/>"
                                              "<rect x='8' y='2' width='8' height='4' fill='#ffffff'/>"
                                              "<rect x='8' y='9' width='9' height='10' fill='#ffffff'/>")});
        // Wrapping chip in a QByteArray makes + join the strings, since two plain C strings cannot
        // be added. The chip starts at y=10 with its pins, which leaves the top of the picture for
        // the symbol.
        p.insert("BConfigure", {"preferences-system", Svg(QByteArray(chip) +
                                                          "<circle cx='12' cy='6' r='3.5'/><path d='M12 1v1.5M12 9.5V11M7 6h1.5M15.5 6H17'/>")});
        p.insert("BConnect", {"network-connect", Svg("<path d='M3 12h5M16 12h5' /><rect x='8' y='8' width='4' height='8' fill='#7fc47f'/>"
                                                     "<rect x='12' y='8' width='4' height='8' fill='#7fc47f'/>")});
        p.insert("BUnconnect", {"network-disconnect", Svg("<path d='M2 12h4M18 12h4'/><rect x='6' y='8' width='4' height='8' fill='#e08a8a'/>"
                                                          "<rect x='14' y='8' width='4' height='8' fill='#e08a8a'/>")});
        p.insert("BReconnect", {"view-refresh", Svg("<path d='M19 12a7 7 0 1 1-2.1-5'/><path d='M17 2v5h-5'/>")});
        p.insert("BDownload", {nullptr, Svg(QByteArray(chip) + "<path d='M12 1v8M8.5 5.5L12 9l3.5-3.5'/>")});
        p.insert("BUpload", {nullptr, Svg(QByteArray(chip) + "<path d='M12 9V1M8.5 4.5L12 1l3.5 3.5'/>")});
        p.insert("BCompare", {nullptr, Svg("<rect x='3' y='4' width='8' height='16' fill='#ffffff'/>"
                                           "<rect x='13' y='4' width='8' height='16' fill='#ffffff'/>"
                                           "<path d='M5 8h4M5 12h4M15 8h4M15 12h4M5 16h4M15 16h3'/>")});
        p.insert("BDebug", {nullptr, Svg("<ellipse cx='12' cy='14' rx='5' ry='6' fill='#c9e0a8'/><circle cx='12' cy='6' r='2.5'/>"
                                         "<path d='M7 11L3 9M7 15H3M7 18l-3 3M17 11l4-2M17 15h4M17 18l3 3M12 8v12'/>")});
        p.insert("BProgram", {nullptr, Letter("P", "#b5523b")});
        p.insert("BErase", {nullptr, Letter("E", "#b5523b")});
        p.insert("BStatus", {nullptr, Letter("S", "#b5523b")});
        p.insert("BProtect", {nullptr, Letter("Pr", "#8a5a2b")});
        p.insert("BUnprotect", {nullptr, Letter("Up", "#8a5a2b")});
        p.insert("BLock", {nullptr, Letter("L", "#8a5a2b")});
        p.insert("BUnlock", {nullptr, Letter("Ul", "#8a5a2b")});
        // Keys count from 0 but labels from 1: BFunc0 shows "1" and BFunc7 shows "8".
        for (int i = 0; i < 8; ++i)
            p.insert(QStringLiteral("BFunc%1").arg(i), {nullptr, Letter(QString::number(i + 1), "#3d6fa8")});
        p.insert("BASC02ASC1", {nullptr, Letter("0>1", "#557a3d")});
        return p;
    }();
    return pictures;
}

// Paints the drawing anew for each size instead of scaling one bitmap, so lines stay sharp. At 24
// one drawing unit is one pixel; at 48 the 1.6 stroke becomes 3.2 pixels wide.
QIcon Render(const QByteArray &svg) {
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (int side : {16, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        // A new pixmap has undefined contents, so it must be cleared before the drawing goes on
        // top.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting has to finish before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon ToolbarIcon(const QString &buttonName) {
    const auto it = Pictures().constFind(buttonName);
    // The match is exact and case-sensitive; an unknown name gives a null icon, which callers can
    // test with isNull().
    if (it == Pictures().constEnd())
        return QIcon();
    // Rendered even when the theme has its own icon, because fromTheme takes the fallback as a
    // ready argument.
    const QIcon own = Render(it->svg);
    return it->theme ? QIcon::fromTheme(QLatin1String(it->theme), own) : own;
}

QPixmap StatusLight(const QColor &colour) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A factor of 160 divides the colour's brightness by 1.6, so a value of 240 becomes 150 and
    // the rim stands out from the fill.
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    // The one-pixel inset leaves room for the pen, which straddles the outline and reaches from
    // 0.5 to 11.5 within the 12 pixels.
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return pixmap;
}
