/*
 * Saves the main window's position in the settings and restores it only when the restored frame's
 * top-left corner and centre each lie on some screen's available area. Restoring builds the outer
 * frame rectangle from the saved point and the widget size grown by the frame margins, checks it
 * with LiesOnScreens, picks the area holding the centre, then moves the window and lets
 * FitWindowInto clamp its size and position into that area through FitIntoArea. FrameMargins
 * measures the real frame once the window is shown and estimates it before. PlaceInMiddle centres
 * a window of a given size through the same fitting.
 */
#include "desktop/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace orbilog {

namespace {

// The one key that both saving and restoring use.
const QString PositionKey = QStringLiteral("MainWindow/Position");

}  // namespace

void SaveWindowPosition(const QWidget& window, QSettings& settings) {
    settings.setValue(PositionKey, window.pos());
}

bool RestoreWindowPosition(QWidget& window, const QSettings& settings) {
    const QVariant saved = settings.value(PositionKey);
    // A missing key, or a value that is not a point, leaves the window where it is and returns
    // false, so the caller chooses the placement.
    if (!saved.canConvert<QPoint>()) return false;
    const QPoint position = saved.toPoint();
    const QRect place(position, window.size().grownBy(FrameMargins(window)));
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    // This rejects, for example, a position saved on a screen that is no longer attached.
    if (!LiesOnScreens(place, areas)) return false;
    // Into the free area of the screen that holds the window's centre.
    QRect area = areas.front();
    // Since LiesOnScreens found the centre inside some area, this loop always replaces the
    // fallback; with overlapping areas the last one that matches wins.
    for (const QRect& candidate : areas) {
        if (candidate.contains(place.center())) area = candidate;
    }
    // The move comes first because FitWindowInto starts from window.pos().
    window.move(position);
    FitWindowInto(window, area);
    return true;
}

// The corner and the centre may lie on different screens, as with a window spanning two monitors;
// an empty list gives false.
bool LiesOnScreens(const QRect& place, const QList<QRect>& screenAreas) {
    bool cornerSeen = false;
    bool centreSeen = false;
    for (const QRect& area : screenAreas) {
        cornerSeen = cornerSeen || area.contains(place.topLeft());
        centreSeen = centreSeen || area.contains(place.center());
    }
    return cornerSeen && centreSeen;
}

// The size is first capped to the area, so each clamp's lower bound never exceeds its upper bound.
// Example: area 0..1920 wide, frame at x 1800 and 400 wide gives left 1520.
QRect FitIntoArea(const QRect& frame, const QRect& area) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}

QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    if (window.isVisible() && frame != inner) {
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    }
    // Child widgets and frameless windows have no frame to allow for.
    if (!window.isWindow() || window.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    // Not shown yet: a title bar somewhat taller than the style's, and a border.
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    return QMargins(4, title, 4, 4);
}

void FitWindowInto(QWidget& window, const QRect& area) { FitWindowInto(window, area, window.size()); }

// The size is the client size: margins are added for fitting and taken off again, and the minimum
// size wins over the area, so a window whose minimum is larger than the area can extend past it.
void FitWindowInto(QWidget& window, const QRect& area, const QSize& size) {
    const QMargins margins = FrameMargins(window);
    const QRect frame(window.pos(), size.grownBy(margins));
    const QRect fitted = FitIntoArea(frame, area);
    const QSize inner = fitted.size().shrunkBy(margins).expandedTo(window.minimumSize());
    // Resizing and moving only on change avoids needless resize and move events.
    if (inner != window.size()) window.resize(inner);
    if (fitted.topLeft() != window.pos()) window.move(fitted.topLeft());
}

void PlaceInMiddle(QWidget& window, const QSize& size, const QRect& area) {
    // Polishing first lets the style settle before FrameMargins reads its metrics.
    window.ensurePolished();
    // Example: a 1920×1080 area and an 800×600 frame put the top-left at (560, 240).
    const QSize frame = size.grownBy(FrameMargins(window)).boundedTo(area.size());
    window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, area).topLeft());
    FitWindowInto(window, area, size);
}

}  // namespace orbilog
