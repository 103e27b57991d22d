#pragma once

#include <QSize>

class QWidget;

namespace orbilog {

// A window manager draws the frame around a window only once the window is
// shown, and tells its size only then: until that, placing goes by an
// estimate (FrameMargins), which can miss by a border. This watches the
// window until the window manager has framed it, then fits it once more with
// the real frame: its whole frame on the free area of its screen, at the
// size it was placed for where the area has room. Only once: after that the
// user moves and sizes the window. It gives up on a platform that frames
// nothing.
void FitWhenFramed(QWidget& window, const QSize& size);

}  // namespace orbilog
