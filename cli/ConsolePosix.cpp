#include "Console.h"

namespace orbilog::cli {

std::vector<std::string> PrepareConsole(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace orbilog::cli
