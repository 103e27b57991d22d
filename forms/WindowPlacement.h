#pragma once

#include <QList>
#include <QRect>

class QSettings;
class QWidget;

namespace orbilog {

// Keeps where the main window stands, from one run to the next.
void SaveWindowPosition(const QWidget& window, QSettings& settings);

// Moves the window to where it stood when last saved, when that place lies
// on one of the screens now. False, and the window not moved, when nothing
// was saved or the place is off every screen.
bool RestoreWindowPosition(QWidget& window, const QSettings& settings);

// Whether a window at this place can be seen and reached: its top left
// corner, where the title bar starts, and its centre both lie in the free
// area of a screen (not necessarily the same one).
bool LiesOnScreens(const QRect& place, const QList<QRect>& screenAreas);

}  // namespace orbilog
