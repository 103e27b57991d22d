/*
 * Thin owning wrappers over the SQLite C API. Connect opens a connection with a busy timeout.
 * Statement holds a prepared statement and turns bind, step and column calls into exceptions or
 * C++ values. Transaction executes its begin text and rolls back when destroyed unless Commit
 * succeeded. Every failure surfaces as ArchiveError carrying SQLite's message.
 */
#include "archive/Sqlite.h"

namespace orbilog::archive {

Database Connect(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // The handle is wrapped before the check, so a handle that sqlite3_open_v2 returns even on
    // failure is already owned by db when the throw happens.
    Database db(raw);
    if (code != SQLITE_OK) throw ArchiveError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
    // With the timeout set, a lock held by another connection is waited on before SQLITE_BUSY is
    // returned.
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    return db;
}

// Escapes only %, ? and # as uppercase %XX so the path is not read as URI syntax. For example,
// "a?b" becomes "file:a%3Fb?" followed by the options.
std::string FileUri(const std::string& path, const char* options) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + '?' + options;
}

void Check(sqlite3* db, int code) {
    // SQLITE_DONE and SQLITE_ROW count as success, so step results can be passed straight in.
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) throw ArchiveError(sqlite3_errmsg(db));
}

void Execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied into the error before it is freed.
        ArchiveError error(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw error;
    }
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    sqlite3_stmt* statement = nullptr;
    // The persistent flag suits statements that are kept and rebound many times, as the Writer's
    // members are.
    Check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    statement_.reset(statement);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    Check(db_, sqlite3_bind_int64(statement_.get(), index, value));
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // With SQLITE_STATIC, SQLite keeps only the pointer. The caller's text must outlive every step
    // until the parameter is rebound or the statement is finalised.
    Check(db_, sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    Check(db_, sqlite3_bind_blob64(statement_.get(), index, bytes.data(), bytes.size(), SQLITE_STATIC));
    return *this;
}

Statement& Statement::BindReal(int index, double value) {
    Check(db_, sqlite3_bind_double(statement_.get(), index, value));
    return *this;
}

Statement& Statement::BindNull(int index) {
    Check(db_, sqlite3_bind_null(statement_.get(), index));
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::int64_t>& value) {
    return value ? Bind(index, *value) : BindNull(index);
}

// Resets itself on DONE or on an error, so it can be stepped again without a Reset. After a row it
// does not, so a caller stopping early must call Reset.
bool Statement::Step() {
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW) return true;
    sqlite3_reset(statement_.get());
    if (code != SQLITE_DONE) throw ArchiveError(sqlite3_errmsg(db_));
    return false;
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() { sqlite3_reset(statement_.get()); }

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(statement_.get(), column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL; }

double Statement::Real(int column) const { return sqlite3_column_double(statement_.get(), column); }

// The length comes from sqlite3_column_bytes, so embedded NUL bytes survive, which lets blobs be
// read this way. A NULL column gives an empty string.
std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_.get(), column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)))
                : std::string();
}

Transaction::Transaction(sqlite3* db, const char* begin) : db_(db) { Execute(db, begin); }

Transaction::~Transaction() {
    // The autocommit check skips the ROLLBACK when SQLite has already ended the transaction.
    if (open_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    Execute(db_, "COMMIT");
    // open_ is cleared only after COMMIT succeeds, so a failed commit still rolls back in the
    // destructor.
    open_ = false;
}

std::int64_t QueryInteger(sqlite3* db, const char* sql) {
    Statement query(db, sql);
    // A query returning no row gives 0.
    const std::int64_t value = query.Step() ? query.Integer(0) : 0;
    query.Reset();
    return value;
}

}  // namespace orbilog::archive
