#pragma once

#include <csignal>
#include <cstdio>
#include <string>


namespace orbilog::cli {

// Reads the log at path from its start and keeps reading what is appended,
// writing a line per frame header and decoded row to standard output (whole
// lines only: a signal drops what is not yet written); "-" follows
// standard input until its end. Lines are written in large pieces, at the
// end of each read and at least every 100 ms while a backlog is caught up.
// Ends with 0 once stop is set (by a signal, checked between blocks) or at
// the end of standard input; with 1 when the log cannot be read, shrinks, is
// rewritten, removed or replaced (after every byte still readable through
// the open file was written), when a write fails or the reader of out has
// gone (the reason goes to err); and with 0 and a warning at a 502nd frame
// header.
int FollowLog(const std::string& path, std::FILE* err, const volatile std::sig_atomic_t& stop);

}  // namespace orbilog::cli
