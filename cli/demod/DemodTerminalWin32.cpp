#include <io.h>

#include <cstdio>

#include "DemodTerminal.h"

namespace orbilog::cli {

bool ErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace orbilog::cli
