#pragma once
// Pictures of the toolbar buttons and the status lights: the desktop theme's
// icon where the theme has one, else a small drawing of our own.
#include <QIcon>
#include <QPixmap>

// The icon of a toolbar button by its object name ("BConnect", "BFunc3").
QIcon ToolbarIcon(const QString &buttonName);
// A round light of the colour, 12 by 12 pixels.
QPixmap StatusLight(const QColor &colour);
