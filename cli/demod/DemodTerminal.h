#pragma once

namespace orbilog::cli {

// Whether standard error is a terminal, where a progress line may be shown;
// in DemodTerminalPosix.cpp and DemodTerminalWin32.cpp.
bool ErrorIsTerminal();

}  // namespace orbilog::cli
