/*
 * Gives the benchmarks their log: ORBILOG_BENCH_LOG when set, else a 20 MB log generated on first
 * need.
 */
#include "BenchLog.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace orbilog {

std::string LogPath() {
    if (const char* given = std::getenv("ORBILOG_BENCH_LOG")) return given;
    static const std::string generated = [] {
        // The process id keeps concurrent runs apart.
        const auto folder = std::filesystem::temp_directory_path() / ("orbilog-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "bench.raw").string();
        // The path is single-quoted for the shell that std::system runs.
        const std::string command = std::string(ORBILOG_GENLOG_PATH) + " --size 20 '" + path + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot generate " + path);
        // Registered only once generation has succeeded; LogPath then returns the stored path, and
        // its folder is removed.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(LogPath()).parent_path(), ignored);
        });
        return path;
    }();
    return generated;
}

}  // namespace orbilog
