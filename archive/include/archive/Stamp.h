#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orbilog::archive {

// A frame's date "DD.MM.YYYY" and time "HH:MM:SS" as seconds since
// 1970-01-01 00:00:00 UTC; nothing unless both name a real date and time,
// so that SQLite's strftime gives the same two texts back.
std::optional<std::int64_t> StampSeconds(std::string_view date, std::string_view time);

}  // namespace orbilog::archive
