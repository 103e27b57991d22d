#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbilog::archive {

// A failed step of SQLite, with its message.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// How long a connection waits for another that holds the archive (a writer
// for another writer, say) before it gives up.
inline constexpr int BusyTimeoutMs = 60000;

// Opens the database at path with the flags of sqlite3_open_v2 and the busy
// timeout above; throws ArchiveError when it cannot.
Database Connect(const std::string& path, int flags);

// The file at path as an SQLite URI with options ("mode=ro"), for Connect
// with SQLITE_OPEN_URI among its flags.
std::string FileUri(const std::string& path, const char* options);

// Throws ArchiveError with the database's message unless code is OK, ROW or DONE.
void Check(sqlite3* db, int code);

// Runs SQL text that takes no parameters (one or more statements).
void Execute(sqlite3* db, const char* sql);

// One prepared statement; parameters are bound, never pasted into the text.
// Bound text and bytes are not copied: they must stay until the statement has run.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);

    Statement& Bind(int index, std::int64_t value);
    // The text is not copied: it must stay as it is until the statement has run.
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    Statement& BindReal(int index, double value);
    Statement& BindNull(int index);
    Statement& Bind(int index, const std::optional<std::int64_t>& value);

    // One step: true while it gives a row. Run steps to the end and resets.
    bool Step();
    void Run();
    void Reset();

    std::int64_t Integer(int column) const;
    bool IsNull(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;

private:
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement_;
};

// A transaction that rolls back unless committed, whatever left the scope:
// a write transaction (BEGIN IMMEDIATE, which waits for other writers up to
// the busy timeout) unless begin says otherwise.
class Transaction {
public:
    explicit Transaction(sqlite3* db, const char* begin = "BEGIN IMMEDIATE");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    sqlite3* db_;
    bool open_ = true;
};

// A single integer a query gives (its first column of its first row).
std::int64_t QueryInteger(sqlite3* db, const char* sql);

}  // namespace orbilog::archive
