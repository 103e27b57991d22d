#pragma once

#include <string>

namespace orbilog {

// The log the benchmarks read: $ORBILOG_BENCH_LOG when set, else a 20 MB log
// generated once into a temporary folder that is removed at exit.
std::string LogPath();

}  // namespace orbilog
