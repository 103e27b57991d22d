#include "archive/ArchivedSizes.h"

namespace orbilog::archive {

ArchivedSizes::ArchivedSizes(const std::string& archivePath) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(archivePath.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (code != SQLITE_OK) throw ArchiveError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
    sqlite3_busy_timeout(raw, 60000);
    query_.emplace(raw, "SELECT DISTINCT bytes FROM logs WHERE path = ?1 AND bytes IS NOT NULL");
}

std::vector<std::uint64_t> ArchivedSizes::Of(const std::string& path) {
    std::vector<std::uint64_t> sizes;
    query_->Bind(1, path);
    while (query_->Step()) sizes.push_back(static_cast<std::uint64_t>(query_->Integer(0)));
    return sizes;
}

}  // namespace orbilog::archive
