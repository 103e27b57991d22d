/*
 * Answers, through one read-only connection and one prepared query kept for the object's life,
 * which byte sizes the archive already holds for a log's path.
 */
#include "archive/ArchivedSizes.h"

#include "archive/Layout.h"

namespace orbilog::archive {

ArchivedSizes::ArchivedSizes(const std::string& archivePath) {
    db_ = Connect(archivePath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    query_.emplace(db_.get(), sql::SizesOfPath);
}

std::vector<std::uint64_t> ArchivedSizes::Of(const std::string& path, const std::string& givenPath) {
    std::vector<std::uint64_t> sizes;
    // path and givenPath fill the query's first and second parameters; every row gives one size,
    // so no row means an empty list.
    query_->Bind(1, path).Bind(2, givenPath);
    while (query_->Step()) sizes.push_back(static_cast<std::uint64_t>(query_->Integer(0)));
    return sizes;
}

}  // namespace orbilog::archive
