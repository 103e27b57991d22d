#pragma once

#include <QString>
#include <functional>

#include "desktop/FileDialogs.h"

namespace orbilog {

// What every part of the main window asks through: the file dialogs and
// where warnings go. The window owns it and hands it to each part, so that
// a test's scripted dialogs and warning list reach all of them at once.
struct WindowServices {
    using WarningSink = std::function<void(const QString& text)>;

    FileDialogs* Dialogs = nullptr;  // never null once the window is made
    WarningSink Warn;

    void Warning(const QString& text) const { Warn(text); }
};

}  // namespace orbilog
