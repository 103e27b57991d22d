#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QSettings;
class QWidget;

namespace orbilog {

// Keeps where the main window stands, from one run to the next.
void SaveWindowPosition(const QWidget& window, QSettings& settings);

// Moves the window to where it stood when last saved, when that place lies
// on one of the screens now, pulled fully into that screen's free area. False,
// and the window not moved, when nothing was saved or the place is off every
// screen.
bool RestoreWindowPosition(QWidget& window, const QSettings& settings);

// Whether a window at this place can be seen and reached: its top left
// corner, where the title bar starts, and its centre both lie in the free
// area of a screen (not necessarily the same one).
bool LiesOnScreens(const QRect& place, const QList<QRect>& screenAreas);

// The place of a window frame pulled into the area: no larger than the area,
// and moved by as little as it takes to lie wholly inside it.
QRect FitIntoArea(const QRect& frame, const QRect& area);

// The window's frame as the window system draws it around the client area;
// before the window is first shown, an estimate of a usual title bar and border.
QMargins FrameMargins(const QWidget& window);

// Makes the window's frame, title bar included, lie within the area,
// shrinking the window when it is larger (never below its minimum size).
void FitWindowInto(QWidget& window, const QRect& area);
// The same for the window at this size, from where it stands: at that size
// where the area has room, else as large as the area allows.
void FitWindowInto(QWidget& window, const QRect& area, const QSize& size);

// Places a window at this size in the middle of the area, made smaller when
// the area is, its whole frame in the area.
void PlaceInMiddle(QWidget& window, const QSize& size, const QRect& area);

}  // namespace orbilog
