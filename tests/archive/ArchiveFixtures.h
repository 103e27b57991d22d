#pragma once

// What the archive's tests share: a plain connection for checks with SQL, the
// values orbilog-decode writes, and archives of the layout before, made as
// that decoder made them.

#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orbilog::testing {

// The archive, opened for the checks. Text is bound, never pasted in.
class Sql {
public:
    explicit Sql(const std::string& path);
    ~Sql();
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // Every row, its columns as text joined by '|' ("<null>" for null), rows joined by "; ".
    std::string Rows(const std::string& sql, const std::vector<std::string>& texts = {});
    long Count(const std::string& sql, const std::vector<std::string>& texts = {});
    // (frame, channel) -> value of samples for the log of that path.
    std::map<std::pair<int, int>, double> Values(const std::string& path);
    void Execute(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

// (frame, channel) -> value of what orbilog-decode writes as JSON for the log.
std::map<std::pair<int, int>, double> JsonValues(const std::string& path);

// Makes a database at path with the given SQL through the sqlite3 library.
void MakeDatabase(const std::string& path, const std::string& sql);

// The archive's layout before it kept a version, as that decoder wrote it.
extern const char* const PreviousLayout;

// Writes a log into the previous layout as that decoder did: its row, a row
// per frame (date, time, stamp text, the status words; framesSql gives each
// frame's columns after the log) and per channel the values as the JSON
// array of the texts orbilog-decode writes.
void AddInPreviousLayout(const std::string& db, const std::string& path, const std::vector<std::string>& framesSql);

}  // namespace orbilog::testing
