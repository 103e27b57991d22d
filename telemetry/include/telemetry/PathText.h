#pragma once

#include <string>
#include <string_view>

namespace orbilog {

// A path's bytes as UTF-8 text that names exactly one file, for every place
// a path is written (JSON, CSV, the archive). A path that is valid UTF-8 is
// kept as it is. Otherwise each byte that is not part of a valid UTF-8
// sequence becomes \xHH (two upper-case hex digits), and each backslash
// becomes \x5C, so that an escape can never be mistaken for a name that
// holds a backslash. A valid path that already holds a backslash, an x and
// two hex digits is written in the escaped form too (its backslashes as
// \x5C): text without such an escape is always a name as it is, text with
// one always turns back, escape by escape, into the bytes of the name.
std::string PathText(std::string_view path);

}  // namespace orbilog
