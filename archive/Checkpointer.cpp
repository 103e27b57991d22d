#include "archive/Checkpointer.h"

#include <filesystem>
#include <system_error>

#include "archive/Layout.h"

namespace orbilog::archive {
namespace {

// SQLite's own bound for a checkpoint: pages in the log.
constexpr int StartPages = 1000;
// Past this many pages the writer checkpoints too (with pages of 16 KiB:
// 64 MiB of log).
constexpr int HoldPages = 4096;
// The size the log is cut back to whenever it starts over (journal_size_limit).
constexpr std::uintmax_t LogBoundBytes = std::uintmax_t{64} << 20;
// How long the end of a run waits for a reader to leave a log grown past that.
constexpr int EndWaitMs = 10000;

// A second connection, or none when it cannot be had: then the writer
// keeps SQLite's own checkpoints.
Database OpenSecond(const std::string& path) {
    try {
        Database db = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        // Whichever connection closes last checkpoints: the writer, after this one.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Execute(db.get(), sql::SecondConnectionSettings);
        return db;
    } catch (const ArchiveError&) {
        return nullptr;
    }
}

}  // namespace

Checkpointer::Checkpointer(const std::string& path, sqlite3* writer)
    : path_(path), writer_(writer), own_(OpenSecond(path)) {
    if (!own_) return;
    sqlite3_wal_hook(writer_, &Checkpointer::Committed, this);
    thread_ = std::thread([this] { Run(); });
}

Checkpointer::~Checkpointer() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        sqlite3_wal_autocheckpoint(writer_, StartPages);  // SQLite's own hook again
    }
    // The run ends: the log is cut back to nothing where no reader holds any
    // of it still, so that a log that grew while one did does not stay beside
    // the archive while another program keeps it open. A reader in the
    // middle of a read is waited for a while when the log has grown past its
    // bound (reads are short; once this run has ended, nothing of Orbilog's
    // would cut the log back while that program keeps the archive open),
    // else not at all.
    std::error_code error;
    const auto logBytes = std::filesystem::file_size(path_ + "-wal", error);
    sqlite3_busy_timeout(writer_, !error && logBytes > LogBoundBytes ? EndWaitMs : 0);
    sqlite3_wal_checkpoint_v2(writer_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(writer_, BusyTimeoutMs);
}

int Checkpointer::Committed(void* self, sqlite3* db, const char* schema, int pages) {
    auto& checkpointer = *static_cast<Checkpointer*>(self);
    if (pages >= HoldPages) {
        // After the second thread's checkpoint, and with no commit meanwhile,
        // this one copies all that no reader still needs: the next write
        // starts the log over. (SQLite's own checkpoints are of this kind.)
        std::lock_guard hold(checkpointer.checkpointing_);
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= StartPages) {
        {
            std::lock_guard lock(checkpointer.mutex_);
            checkpointer.wanted_ = true;
        }
        checkpointer.wake_.notify_one();
    }
    return SQLITE_OK;
}

void Checkpointer::Run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return wanted_ || stopping_; });
            if (stopping_) return;
            wanted_ = false;
        }
        // What is not copied now stays in the log, safe, for the next one.
        std::lock_guard hold(checkpointing_);
        sqlite3_wal_checkpoint_v2(own_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

}  // namespace orbilog::archive
