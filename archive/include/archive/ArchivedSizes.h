#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/Sqlite.h"

namespace orbilog::archive {

// The sizes of the logs archived from a path, read on a connection of its
// own, so that a log can be read on one thread while another writes: the
// lengths whose first bytes a log that has grown since is hashed at.
class ArchivedSizes {
public:
    explicit ArchivedSizes(const std::string& archivePath);

    // Distinct sizes of the logs archived from this path (absolute, as
    // archived: PathText), or, before paths were kept absolute, from the
    // path as given, whose size is known.
    std::vector<std::uint64_t> Of(const std::string& path, const std::string& givenPath);

private:
    Database db_;
    std::optional<Statement> query_;
};

}  // namespace orbilog::archive
