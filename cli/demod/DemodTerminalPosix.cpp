#include <unistd.h>

#include "DemodTerminal.h"

namespace orbilog::cli {

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace orbilog::cli
