/*
 * Saves the main window's position under one settings key and, on a later run, moves the window
 * back there only when that place can still be reached on today's screens. Restoring collects
 * every screen's available area and lets LiesOnScreens decide; a missing or unreadable value
 * leaves the window unmoved.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace orbilog {

namespace {

const QString PositionKey = QStringLiteral("MainWindow/Position");

}  // namespace

void SaveWindowPosition(const QWidget& window, QSettings& settings) {
    settings.setValue(PositionKey, window.pos());
}

bool RestoreWindowPosition(QWidget& window, const QSettings& settings) {
    const QVariant saved = settings.value(PositionKey);
    if (!saved.canConvert<QPoint>()) return false;
    const QPoint position = saved.toPoint();
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    // The tested rectangle pairs the saved position with the window's current frame size, so its
    // centre follows the present size.
    if (!LiesOnScreens(QRect(position, window.frameGeometry().size()), areas)) return false;
    window.move(position);
    return true;
}

// An empty list of areas gives false.
bool LiesOnScreens(const QRect& place, const QList<QRect>& screenAreas) {
    bool cornerSeen = false;
    bool centreSeen = false;
    for (const QRect& area : screenAreas) {
        cornerSeen = cornerSeen || area.contains(place.topLeft());
        centreSeen = centreSeen || area.contains(place.center());
    }
    return cornerSeen && centreSeen;
}

}  // namespace orbilog
